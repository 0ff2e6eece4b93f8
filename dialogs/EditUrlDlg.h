// "Edit URL": a url in edit 1411 (at most 80 characters, checked on OK) with
// "Browse" (1509).
// Calling protocol: set text and filter (pairs "Name (*.a)|*.a|...||", may be
// empty); DoModal; on IdOk read text. Browse opens a file dialog in the folder
// of the url in the box (relative urls resolve against the current folder, so
// "../x.gif" names the parent folder and "x.gif" the current folder), or, with
// an empty box, in the folder of the last file chosen in any Edit URL browse;
// the chosen file comes back relative to the current folder. The current
// folder itself never changes.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

class EditUrlDlg : public QDialog {
    Q_OBJECT
public:
    explicit EditUrlDlg(QWidget *parent = nullptr);

    QString text;
    QString filter;

    // The folder of the file chosen in the last browse (program-wide).
    static QString lastBrowseFolder;

    int DoModal();
    void OnInitDialog();
    void OnBrowse();
    QLineEdit *edit() const { return m_edit; }

protected:
    void accept() override;

private:
    QLineEdit *m_edit;
};
