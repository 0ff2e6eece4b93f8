// The "Color" page of the shape editors: a hue and saturation wheel, Red,
// Green, Blue and Value sliders, the "New Color" and "Current Color" swatches
// and the editing window with the painting tools. The new colour changes with
// the wheel, the sliders and SetColor; the current colour only with SetColor
// (Cancel returns to it). Every change goes out at once through ApplyColor.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QVector>

#include "kit/SoMfcColorValue.h"
#include "editors/RenderingPropPage.h"

class SoMfcFullSlider;

// The colour wheel of the page: white at the centre, five rings of hues at
// saturations 0.2 to 1, drawn once into a 200 x 200 picture.
struct ColorWheelGeometry {
    // Geometry for a wheel shown in a w x h box centred at `centre`.
    void layout(int w, int h, QPoint centre);
    bool contains(QPoint p) const;
    void hueSat(QPoint p, float &hue, float &sat) const;
    QPoint markerFor(const SoMfcColorValue &c) const;

    int radius = 0;
    QPoint centre;
    QVector<QPointF> points;   // 166, in picture pixels
    QVector<SbColor> colors;   // 166
};

class CPropertyColor : public RenderingPropPage {
    Q_OBJECT
public:
    explicit CPropertyColor(int templateId = 357, QWidget *parent = nullptr);
    ~CPropertyColor() override;

    void OnInitDialog() override;

    virtual void OnPaintVertexTool() {}
    virtual void OnPaintFaceTool() {}
    virtual void OnEyedropperTool() {}
    virtual void OnModelTool() {}
    virtual void OnZoomTool() {}
    virtual void OnResetViewerTool() {}
    virtual void OnUndoTool() {}
    virtual void OnRedoTool() {}
    // Hands the new colour to whoever uses it.
    virtual void ApplyColor() {}

    void SetColor(const SbColor &c);
    // Return in a slider's number field: applies the typed value; FALSE
    // when no field is being edited.
    bool CommitTypedValue();
    void OnOK();
    void OnCancel();
    // A tool-bar command.
    void OnCommand(int id);
    // A slider row changed (queued from the row).
    void OnSliderChanged(int id);
    // The wheel's mouse handling, in page coordinates.
    void WheelPress(QPoint p);
    void WheelMove(QPoint p);
    void WheelRelease();

    const SoMfcColorValue &newColor() const { return m_new; }
    const SoMfcColorValue &currentColor() const { return m_current; }
    const ColorWheelGeometry &wheel() const { return m_wheel; }
    QRect wheelRect() const { return m_wheelRect; }
    QPoint marker() const { return m_marker; }
    SoMfcFullSlider *slider(int i) const { return m_sliders[i]; }
    const QImage &wheelImage() const { return m_wheelImage; }

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void UpdateSliders();
    void UpdateMarker();
    void colorChanged();

    SoMfcColorValue m_new, m_current;

private:
    bool m_wheelNeedsDrawing = true;
    QImage m_wheelImage;
    SoMfcFullSlider *m_sliders[4] = {nullptr, nullptr, nullptr, nullptr};
    bool m_dragging = false;
    QRect m_wheelRect, m_currentRect, m_newRect, m_sliderRects[4];
    ColorWheelGeometry m_wheel;
    QPoint m_marker;
};
