// "Edit Rotation": axis boxes 3405, 34070, 3408, angle box 34090 (degrees),
// check boxes 3401-3403 ("&X axis".."&Z axis") and 3404 ("&Rotation") link a
// component to slider 10150 (-100..100); "R&eset" 1443 brings the linked
// components back. An axis of length 0 is never written: the field keeps its
// previous axis. Position kept in the profile section "Rotation Dlg".
#pragma once

#include "dialogs/FieldValueDlg.h"

class QCheckBox;
class QSlider;

class RotationDlg : public FieldValueDlg {
    Q_OBJECT
public:
    explicit RotationDlg(QWidget *parent = nullptr);

    float angle = 0;   // radians
    float x = 0, y = 1, z = 0;
    bool linked[4] = {false, false, false, false};   // x, y, z, rotation

    void OnInitDialog() override;
    void ReportOutOfRange(QLineEdit *box, QString &text, bool aboveMaximum) override;

    // Component 0..3 (x, y, z, rotation): flips its link.
    void OnCheck(int component);
    void OnSlider(int position);
    void OnReset();
    // A component box changed (0..3).
    void OnChangeBox(int component);

    QLineEdit *box(int component) const { return m_box[component]; }
    QCheckBox *check(int component) const { return m_check[component]; }
    QSlider *slider() const { return m_slider; }

protected:
    void accept() override;

private:
    void writeField();
    QLineEdit *m_box[4];
    QCheckBox *m_check[4];
    QSlider *m_slider;
    int m_home = 0;
    int m_last = 0;
    float m_scale = 0.1f;
    float m_saved[4] = {0, 1, 0, 0};
    bool m_angleCheck = false;
    bool m_inited = false;
};
