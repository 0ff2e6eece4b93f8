// "Edit Vector3": boxes 3409, 3406, 3410 (x, y, z), check boxes 1442-1444 link
// a component to slider 1441, increment box 3411 with spin 1446, "R&eset" 1445.
// On a field named "scale" (scale mode) the slider runs 0..200, components stay
// at least 0.001 and typed numbers at least 0. The increment is kept in the
// profile ("Default Increment"/"Vec3fDialog", thousandths), the position in
// "Vec3f Dlg".
#pragma once

#include "dialogs/FieldValueDlg.h"

class QCheckBox;
class QSlider;
class SpinButton;

class Vec3fDlg : public FieldValueDlg {
    Q_OBJECT
public:
    explicit Vec3fDlg(QWidget *parent = nullptr);

    float x = 0, y = 0, z = 0;
    bool linked[3] = {false, false, false};
    // Limits filled in by the opener (kept, not used by the dialog).
    float xMin = -1e8f, xMax = 1e8f, yMin = -1e8f, yMax = 1e8f, zMin = -1e8f, zMax = 1e8f;
    float increment = 0.1f;
    bool scaleMode = false;

    void OnInitDialog() override;
    void ReportOutOfRange(QLineEdit *box, QString &text, bool aboveMaximum) override;

    void OnCheck(int component);
    void OnSlider(int position);
    void OnReset();
    void OnChangeBox(int component);
    void OnChangeIncrement();
    // Leaving a component box (scale mode only).
    void OnLeaveBox(int component);

    QLineEdit *box(int component) const { return m_box[component]; }
    QLineEdit *incrementBox() const { return m_inc; }
    QCheckBox *check(int component) const { return m_check[component]; }
    QSlider *slider() const { return m_slider; }
    SpinButton *incrementSpin() const { return m_spin; }

protected:
    void accept() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void writeField();
    QLineEdit *m_box[3];
    QLineEdit *m_inc;
    QCheckBox *m_check[3];
    QSlider *m_slider;
    SpinButton *m_spin;
    int m_home = 0;
    int m_last = 0;
    float m_saved[3] = {0, 0, 0};
    bool m_inited = false;
};
