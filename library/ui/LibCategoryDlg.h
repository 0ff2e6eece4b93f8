// "Categories" (281): adds, renames and deletes the categories of one library
// kind in the caller's category list, which the caller saves after OK; and
// "New Category" (284), which asks for one description.
#pragma once

#include <QDialog>
#include <QString>

class LibraryCategories;
class NotifyEdit;
class QLineEdit;
class QListWidget;
class QPushButton;

class NewCategoryDlg : public QDialog {
    Q_OBJECT
public:
    explicit NewCategoryDlg(QWidget *parent = nullptr);

    QString name;   // edit 1427, at most 32 characters

    int DoModal();
    QLineEdit *nameEdit() const { return m_name; }

protected:
    void accept() override;

private:
    QLineEdit *m_name;
};

class LibCategoryDlg : public QDialog {
    Q_OBJECT
public:
    LibCategoryDlg(LibraryCategories *categories, int kind, QWidget *parent = nullptr);

    QString description;   // edit 1426, at most 32 characters
    short selectedIndex = 0;
    LibraryCategories *categories;
    int kind;

    int DoModal();
    void OnInitDialog();
    void OnAdd();
    void OnRename();
    void OnDelete();
    void OnSelectionChanged();
    // The notice of the description edit losing the focus; 1 lets it go.
    int OnEditFocusLost(bool toRename);

    QListWidget *list() const { return m_list; }
    NotifyEdit *descriptionEdit() const { return m_edit; }
    QPushButton *renameButton() const { return m_rename; }

protected:
    void accept() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillList();
    bool CheckDescription();
    QString selectedText() const;

    QListWidget *m_list;
    NotifyEdit *m_edit;
    QPushButton *m_rename;
};
