// "Position Editor" (13100): the key value of a position interpolator's
// current key along X, Y and Z, typed or moved together with a slider in
// steps of an adjustable increment.
#pragma once

#include "dialogs/KeyValueEditorDlg.h"

class MwPositionInterpolator;
class QCheckBox;
class QSlider;
class SpinButton;

class PositionEditorDlg : public KeyValueEditorDlg {
    Q_OBJECT
public:
    explicit PositionEditorDlg(QWidget *parent = nullptr);

    void ShowKeyValue() override;
    void ReportOutOfRange(QLineEdit *edit, QString &text, bool aboveMax) override;

    // The axis check boxes, the slider, the increment, Reset.
    void OnAxis(int axis, bool on);
    void OnSlider(int position);
    void OnReset();

    int axisOn[3] = {0, 0, 0};
    float value[3] = {0, 0, 0};
    int sliderPreset = 0;
    int sliderPosition = 0;
    float base[3] = {0, 0, 0};
    float loaded[3] = {0, 0, 0};
    float increment = 0.0f;
    int scaleField = 0;

    QLineEdit *axisEdit(int axis) const { return m_edit[axis]; }

protected:
    bool OnInitDialog() override;
    SoType interpolatorType() const override;
    MwInterpolator *newInterpolator() const override;
    void enableValueControls(bool on) override;
    void OnHiding() override;

private:
    MwPositionInterpolator *interpolator() const;
    void OnAxisEdit(int axis);
    void OnIncrementEdit();
    void apply();
    void setSliderQuietly(int position);

    QCheckBox *m_check[3];
    QLineEdit *m_edit[3];
    QLineEdit *m_increment;
    SpinButton *m_spin;
    QSlider *m_slider;
};
