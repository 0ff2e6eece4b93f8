// "Select Library Item" (352): one per library, shown modeless as a palette
// from which the user drags items into the scene, or run modally as the
// material picker. The object lives as long as the program; its list and
// preview exist while it is shown.
#pragma once

#include <QDialog>

class LibDragListBox;
class LibPreviewWnd;
class Library;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

class LibSelectDlg : public QDialog {
    Q_OBJECT
public:
    LibSelectDlg(short kind, Library *library, QWidget *parent = nullptr);
    ~LibSelectDlg() override;

    LibDragListBox *list = nullptr;
    Library *library;
    LibPreviewWnd *preview = nullptr;
    short selectedIndex = -1;
    short kind;
    int modal = 0;

    // The picker's modal run.
    int DoModal();
    // Shows the palette modeless.
    void Create(QWidget *parent);
    // Takes the palette's window away (it may be shown again).
    void DestroyWindow();
    void OnInitDialog();
    void FillItemList();
    // Runs Close unless this is the picker.
    void CloseIfModeless();

    void OnCategoryChanged();
    void OnSelectionChanged();

    QComboBox *categoryCombo() const { return m_category; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *closeButton() const { return m_close; }

protected:
    void accept() override;
    void reject() override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void ReadPreferredCategory();
    void DeleteControls();

    QComboBox *m_category;
    QVBoxLayout *m_listPlace;
    QLabel *m_listLabel = nullptr;
    QFrame *m_frame;
    QPushButton *m_apply;
    QPushButton *m_close;
};
