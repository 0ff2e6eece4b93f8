// "Edit Boolean": two radio buttons, "&True" (1455) and "&False" (1456).
// Calling protocol: set choice (0 True, 1 False) and, to edit live, field;
// DoModal. Each click writes TRUE or FALSE into field at once. After DoModal
// read choice; on Cancel the caller writes its old value back.
#pragma once

#include <QDialog>

class QRadioButton;
class SoSFBool;

class EditBooleanDlg : public QDialog {
    Q_OBJECT
public:
    explicit EditBooleanDlg(QWidget *parent = nullptr);

    int choice = -1;
    SoSFBool *field = nullptr;

    // IdOk or IdCancel.
    int DoModal();
    void OnInitDialog();
    void OnTrue();
    void OnFalse();

private:
    QRadioButton *m_true, *m_false;
};
