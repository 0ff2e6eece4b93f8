// The small modal dialogs that ask for one library item's data: "Library
// Item" (349: description and DEF name), with a file field (354) for texture
// images and object files, and with a category list (355) when a scene node
// is added to a library. The creator presets the strings, runs DoModal and
// reads them back after OK.
#pragma once

#include <QDialog>
#include <QString>

class Library;
class QComboBox;
class QLineEdit;
class QVBoxLayout;

class LibItemDlg : public QDialog {
    Q_OBJECT
public:
    explicit LibItemDlg(int templateId = 349, QWidget *parent = nullptr);

    QString defName;       // edit 1332, at most 80 characters
    QString description;   // edit 1343, at most 80 characters

    int DoModal();
    virtual void OnInitDialog();
    // The names' check: leading blanks go, inner ones become '_'; both must
    // be given. FALSE after a message, with the focus on the field.
    virtual bool Validate();

    QLineEdit *defNameEdit() const { return m_defName; }
    QLineEdit *descriptionEdit() const { return m_description; }

protected:
    void accept() override;
    // The profile section of the position written on OK.
    virtual QString positionSection() const { return QStringLiteral("Lib Item Dlg"); }
    // Where the variants add their own rows (before OK and Cancel).
    QVBoxLayout *m_rows;

private:
    QLineEdit *m_defName;
    QLineEdit *m_description;
};

class LibItemTextureDlg : public LibItemDlg {
    Q_OBJECT
public:
    explicit LibItemTextureDlg(QWidget *parent = nullptr);

    QString unused;
    QString defaultExt;   // of the browse dialog ("*.wrl")
    QString filter;       // "Name|*.x|...||"
    int fileMustExist = 0;
    QString filePath;     // edit 1344, at most 80 characters

    void OnInitDialog() override;
    bool Validate() override;
    void OnBrowse();

    QLineEdit *fileEdit() const { return m_file; }

protected:
    QString positionSection() const override { return QStringLiteral("Lib Item Dlg Texture"); }

private:
    QLineEdit *m_file;
};

class LibItemCategoryDlg : public LibItemDlg {
    Q_OBJECT
public:
    explicit LibItemCategoryDlg(Library *library, QWidget *parent = nullptr);

    Library *library;
    int kind = 0;

    void OnInitDialog() override;
    // The combo's text becomes the preferred category and the library loads it.
    void OnCategoryChosen();

    QComboBox *categoryCombo() const { return m_category; }

private:
    QComboBox *m_category;
};
