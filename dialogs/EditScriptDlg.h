// "Edit Script": the url text of a Script as a multi-line script, in a dialog
// the user can size; the script box follows the dialog's size, but never
// below a client area of 100 by 100 pixels.
#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;

class EditScriptDlg : public QDialog {
public:
    explicit EditScriptDlg(QWidget *parent);

    // The script text: set before DoModal, read after OK.
    QString text;

    int DoModal();
    void OnInitDialog();
    void accept() override;

    QPlainTextEdit *ScriptBox() const { return m_box; }

    // Smallest client width and height the controls follow.
    static constexpr int kMinimumClient = 100;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *m_box = nullptr;
};
