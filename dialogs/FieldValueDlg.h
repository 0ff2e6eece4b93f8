// Base of the rotation and vector dialogs: the field being edited (a single
// value, or value `index` of a multiple-value field when `multiple` is set)
// and the range typed components must respect.
//
// Calling protocol (RotationDlg, Vec2fDlg, Vec3fDlg): construct with the parent;
// set field, and multiple + index for an element; set the values (for a
// rotation the axis and the angle in radians; for Vec2fDlg also the two spin
// ranges); DoModal. Every accepted change is written into the field at once;
// on IdOk the field holds the last value, on IdCancel the caller writes its old
// value back.
#pragma once

#include <QDialog>
#include <Inventor/fields/SoField.h>

class QCheckBox;
class QLineEdit;
class QSlider;

class FieldValueDlg : public QDialog {
    Q_OBJECT
public:
    FieldValueDlg(int templateId, QWidget *parent);

    float rangeMin = -1e8f;
    float rangeMax = 1e8f;
    SoField *field = nullptr;
    bool multiple = false;
    int index = -1;

    int DoModal();
    virtual void OnInitDialog() = 0;

    // Shows the range message for a component box and puts the violated bound
    // into text and the box.
    virtual void ReportOutOfRange(QLineEdit *box, QString &text, bool aboveMaximum);

protected:
    // Reads a component box (up to 15 characters): below lo or above hi it is
    // reported and replaced by the bound. Returns the accepted number.
    float checkComponent(QLineEdit *box, float lo, float hi);
    QLineEdit *addEdit(int id);
    // Writes v into the field: SF's setValue, or MF's set1Value at index.
    template <class SF, class MF, class V> void writeValue(const V &v);
    // The range message for box with the bounds at their decimals; the
    // violated bound goes into text and the box.
    void reportBounds(QLineEdit *box, QString &text, bool aboveMaximum, float lo, int loDecimals,
                      float hi, int hiDecimals);
    // A link check box clicked: the flag flips; a new link puts the slider
    // home; the box is enabled while linked; the current value is saved.
    void toggleLink(bool &flag, QCheckBox *check, QLineEdit *box, QSlider *slider, int home,
                    float &saved, float current);
    // OK's data exchange: every box must hold a number.
    bool boxesHoldNumbers(QLineEdit *const *boxes, int count);
};

template <class SF, class MF, class V> void FieldValueDlg::writeValue(const V &v)
{
    if (!field)
        return;
    if (multiple) {
        if (index >= 0 && field->isOfType(MF::getClassTypeId()))
            static_cast<MF *>(field)->set1Value(index, v);
    } else if (field->isOfType(SF::getClassTypeId())) {
        static_cast<SF *>(field)->setValue(v);
    }
}
