// "Orientation Editor" (13400): the rotation key value of an orientation
// interpolator's current key as an axis and an angle in degrees, the angle
// also on a track bar.
#pragma once

#include "dialogs/KeyValueEditorDlg.h"

class MwOrientationInterpolator;
class QSlider;
class SpinButton;

class OrientationEditorDlg : public KeyValueEditorDlg {
    Q_OBJECT
public:
    explicit OrientationEditorDlg(QWidget *parent = nullptr);

    void ShowKeyValue() override;
    void ReportOutOfRange(QLineEdit *edit, QString &text, bool aboveMax) override;
    void OnTrackBar(int position);
    void OnReset();

    float angle = 0.0f;   // degrees
    float axis[3] = {0, 0, 0};
    static constexpr int AngleMin = -180;
    static constexpr int AngleMax = 180;
    int homePosition = 0;
    float resetAxis[3] = {0, 0, 0};
    float resetAngle = 0.0f;

    // 0..2: the axis edits x, y, z; 3: the angle edit.
    QLineEdit *edit(int i) const { return m_edit[i]; }
    QSlider *trackBar() const { return m_track; }

protected:
    bool OnInitDialog() override;
    SoType interpolatorType() const override;
    MwInterpolator *newInterpolator() const override;
    void enableValueControls(bool on) override;

private:
    MwOrientationInterpolator *interpolator() const;
    void OnEdit(int i);
    void write();
    void showTexts();

    QLineEdit *m_edit[4];
    SpinButton *m_spin[3];
    QSlider *m_track;
};
