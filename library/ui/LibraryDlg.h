// "Edit Library" (353): the modal dialog in which the user chooses a category
// of one library, adds, deletes, renames and edits its items with a 3-D
// preview, and manages the categories. Added and deleted item files are
// pending until Yes, OK or Apply (deletions) or No and Cancel (additions).
#pragma once

#include <QDialog>
#include <QStringList>

class Library;
class LibraryItem;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class SoMfcRenderWnd;

class LibraryDlg : public QDialog {
    Q_OBJECT
public:
    LibraryDlg(short kind, Library *library, QWidget *parent = nullptr);
    ~LibraryDlg() override;

    QString category;   // at most 32 characters
    Library *library;
    SoMfcRenderWnd *preview = nullptr;
    short kind;
    short currentIndex = 0;
    QStringList deletedFiles;
    QStringList addedFiles;

    int DoModal();
    void OnInitDialog();
    void ReloadLibrary(bool writeFirst);
    void FillItemList();
    bool ValidateCategory();
    // Yes, No or Cancel; Yes without a question when nothing is pending.
    int AskSaveChanges(const QString &category);
    // Deletes item files, only inside the base folder; nothing for textures.
    void DeleteFiles(const QStringList &paths);

    void OnCategoryChanged();
    void OnOptions();
    void OnAdd();
    void OnDelete();
    void OnEdit();
    void OnProperties();
    void OnSelectionChanged();
    void OnApply();

    QComboBox *categoryCombo() const { return m_category; }
    QListWidget *itemList() const { return m_list; }

protected:
    void accept() override;
    void reject() override;

private:
    void FillCategoryCombo();
    void EditPlainItem(LibraryItem *item);
    void EditTextureItem(LibraryItem *item);
    void SelectInLibrary(int index);
    void RemoveItemsWithFiles(const QStringList &paths);

    QLabel *m_label;
    QComboBox *m_category;
    QListWidget *m_list;
    QFrame *m_frame;
    QPushButton *m_properties;
};

// Puts a preview window into the frame of a library dialog: blended
// transparency, the library's new preview scene, one pixel inside the frame,
// redrawn automatically.
void CreateLibraryPreview(SoMfcRenderWnd *preview, Library *library, QFrame *frame);
// A preview frame of the dialogs' size.
QFrame *NewPreviewFrame(int id, QWidget *parent);
