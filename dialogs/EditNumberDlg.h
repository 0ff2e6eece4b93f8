// "Edit Number": one number in edit 1457 with a spin button 1458.
// Calling protocol: set mode (0 integer, 1 float, 2 time), title, value, field
// and, for one value of a multiple-value field, elementMode and elementIndex;
// SetRange(step, decimals, min, max) (default 0.1, 2, -1e9, 1e9); DoModal.
// Every change of the text to a number within min..max writes the field at
// once: mode 0 an SFInt32 (or MFInt32 element) from the whole-number part,
// mode 1 an SFFloat (or MFFloat element), mode 2 an SFTime in seconds
// (elements: nothing). While it is typed a number is not judged ("0" on the
// way to "0.5" when min is 0.01); once it is complete (OK, or the keyboard
// leaving the box) a number outside min..max shows the range message and is
// replaced by the nearer bound. After DoModal read value; on Cancel the
// caller restores the field.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class SoField;
class SpinButton;

class EditNumberDlg : public QDialog {
    Q_OBJECT
public:
    explicit EditNumberDlg(QWidget *parent = nullptr);

    double value = 0;    // seconds in time mode, kept in double precision
    QString title = QStringLiteral("Edit Number");
    SoField *field = nullptr;
    bool elementMode = false;
    int elementIndex = 0;
    int mode = 1;        // 0 integer, 1 float, 2 time
    float step = 0.1f;
    int decimals = 2;
    float min = -1000000000.0f;
    float max = 1000000000.0f;

    void SetRange(float step, int decimals, float min, float max);

    int DoModal();
    void OnInitDialog();
    // The edit box's text changed.
    void OnChangeValue();
    // The number in the box is complete: false (after the range message,
    // with the box holding the nearer bound) when it lies outside min..max.
    bool OnValueComplete();
    QLineEdit *edit() const { return m_edit; }
    SpinButton *spin() const { return m_spin; }

protected:
    void accept() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void writeField(double v);
    QLineEdit *m_edit;
    SpinButton *m_spin;
    bool m_inited = false;
};
