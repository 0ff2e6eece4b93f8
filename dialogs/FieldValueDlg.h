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

class QLineEdit;
class SoField;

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
};
