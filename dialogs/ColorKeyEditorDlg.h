// "Color Editor" (308): the colour key value of a colour interpolator's
// current key, picked on the hue and saturation wheel or set with the Red,
// Green, Blue and Value rows.
#pragma once

#include "kit/SoMfcColorValue.h"
#include "dialogs/KeyValueEditorDlg.h"

#include <QPoint>
#include <QPointF>
#include <QVector>

class MwColorInterpolator;
class SoMfcFullSlider;
class SoMfcWheelBox;

class ColorKeyEditorDlg : public KeyValueEditorDlg {
    Q_OBJECT
public:
    explicit ColorKeyEditorDlg(QWidget *parent = nullptr);

    void ShowKeyValue() override;
    // The new and the previous colour become `color` (nothing when it is the
    // new colour already); the controls follow. Writes nothing.
    void SetColor(const SbColor &color);
    void OnReset();

    // The wheel, in its own box's coordinates (the box is control 1020).
    void OnWheelPress(const QPoint &p);
    void OnWheelMove(const QPoint &p);
    void OnWheelRelease() { m_capture = false; }
    // A slider row (600 red, 601 green, 602 blue, 603 value) was moved.
    void OnSliderChanged(int id);

    const SoMfcColorValue &newColor() const { return m_new; }
    const SoMfcColorValue &previousColor() const { return m_previous; }
    QPoint centre() const { return m_centre; }
    int radius() const { return m_radius; }
    QPoint marker() const { return m_marker; }
    SoMfcFullSlider *row(int i) const { return m_rows[i]; }   // 0 red .. 3 value

    // Enter and Escape write the key value; the editor stays open.
    void accept() override { write(); }
    void reject() override { write(); }

protected:
    bool OnInitDialog() override;
    SoType interpolatorType() const override;
    MwInterpolator *newInterpolator() const override;
    void enableValueControls(bool on) override;

private:
    MwColorInterpolator *interpolator() const;
    void write();
    void updateControls();
    void setFromWheel(const QPoint &p);

    SoMfcColorValue m_new, m_previous;
    SoMfcFullSlider *m_rows[4];
    SoMfcWheelBox *m_wheel;
    QWidget *m_previousSwatch, *m_newSwatch;
    QVector<QPointF> m_points;
    QVector<SbColor> m_colors;
    int m_radius = 0;
    QPoint m_centre;
    QPoint m_marker;
    bool m_capture = false;
};
