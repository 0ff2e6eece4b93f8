// "Edit MFField": the values of a multiple-value field (MFColor, MFFloat,
// MFInt32, MFRotation, MFString, MFVec2f, MFVec3f) as rows "[i]" + value, with
// "&Add" 1540, "&Insert" 1541, "&Delete" 1542 and "&Edit Value" 1543 (which
// opens the value's own editor).
// Calling protocol: save the field's text (SoField::get); set field; DoModal.
// Every button changes the field at once; on a result other than IdOk the
// caller sets the field back from its saved text, on IdOk it marks its
// document modified.
#pragma once

#include <QDialog>
#include <QStringList>

class OwnerDrawListCtrl;
class SoMField;
class QWidget;

class EditMFFieldDlg : public QDialog {
    Q_OBJECT
public:
    explicit EditMFFieldDlg(QWidget *parent = nullptr);
    ~EditMFFieldDlg() override;

    SoMField *field = nullptr;
    int selectedIndex = 0;
    // The row texts, one per value.
    QStringList texts;
    // Parent of the value editors (the main window); this dialog when unset.
    QWidget *editorParent = nullptr;

    int DoModal();
    void OnInitDialog();
    void OnAdd();
    void OnInsert();
    void OnDelete();
    void OnEditValue();
    void OnClickList();

    // The text of a new value of the field's type ("0.0" for an MFFloat).
    QString defaultText() const;
    // The row text of value i.
    QString valueText(int i) const;
    OwnerDrawListCtrl *list() const { return m_list; }

private:
    void insertRow(int i, const QString &text);
    void refreshRows();
    void setValueFromText(int i, const QString &text);
    OwnerDrawListCtrl *m_list;
};
