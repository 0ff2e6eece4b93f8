// "Edit String": one text in edit 1045 (at most 128 characters, checked on OK).
// Calling protocol: set text; DoModal; on IdOk read text and write it. The
// dialog writes nothing itself.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

class EditStringDlg : public QDialog {
    Q_OBJECT
public:
    explicit EditStringDlg(QWidget *parent = nullptr);

    QString text;

    int DoModal();
    void OnInitDialog();
    QLineEdit *edit() const { return m_edit; }

protected:
    void accept() override;

private:
    QLineEdit *m_edit;
};
