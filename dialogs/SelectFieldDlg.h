// Chooses one line of a list (list box 1528, label 1529).
// Calling protocol: append lines (each followed by '\n'; an empty line ends
// the list), set mode (0 IS connection, 1 PROTO instance); DoModal; after
// IdOk read chosenIndex (-1 when nothing was chosen). OK also puts the chosen
// line's text into lines; a double click ends with IdOk at once and leaves
// lines as they were.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;

class SelectFieldDlg : public QDialog {
    Q_OBJECT
public:
    explicit SelectFieldDlg(QWidget *parent = nullptr);

    QString lines;
    int chosenIndex = -1;
    int mode = -1;

    int DoModal();
    void OnInitDialog();
    void OnSelChangeList();
    void OnDblClkList();
    QListWidget *list() const { return m_list; }
    QLabel *label() const { return m_label; }

protected:
    void accept() override;

private:
    QListWidget *m_list;
    QLabel *m_label;
};
