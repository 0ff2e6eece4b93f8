// The keyword choices: fog type, font family, text style, justification and
// navigation type. Each list index stands for a VRML word; an index outside
// the list gives the empty word.
// Calling protocol: set choice (the starting index) and field; DoModal. Fog
// type, family and style write the chosen word into their SFString field at
// every selection change; justification writes its major choice as value 0
// and its minor choice as value 1 of its MFString field. The navigation type
// writes nothing: after IdOk read choice and write NavWord(choice).
#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class SoSFString;
class SoMFString;

// A dialog with one drop-down list of keywords.
class KeywordChoiceDlg : public QDialog {
    Q_OBJECT
public:
    int choice;
    SoSFString *field = nullptr;

    int DoModal();
    void OnInitDialog();
    // The list's selection changed (to index).
    void OnSelChange(int index);
    QString word(int index) const;
    // The index of a word (any case), -1 when none: the caller's starting choice.
    int choiceOf(const QString &word) const;
    QComboBox *list() const { return m_list; }

protected:
    KeywordChoiceDlg(QWidget *parent, int templateId, const QString &title, int listId,
                     const QStringList &entries, const QStringList &words, int initialChoice,
                     bool writesField);

private:
    QComboBox *m_list;
    QStringList m_words;
    bool m_writesField;
};

class EditFogTypeDlg : public KeywordChoiceDlg {
    Q_OBJECT
public:
    explicit EditFogTypeDlg(QWidget *parent = nullptr);   // choice 1
};

class EditFontFamilyDlg : public KeywordChoiceDlg {
    Q_OBJECT
public:
    explicit EditFontFamilyDlg(QWidget *parent = nullptr);   // choice -1
};

class EditTextStyleDlg : public KeywordChoiceDlg {
    Q_OBJECT
public:
    explicit EditTextStyleDlg(QWidget *parent = nullptr);   // choice 0
};

// Writes nothing into a field: its user writes NavWord(choice) after OK.
class EditNavTypeDlg : public KeywordChoiceDlg {
    Q_OBJECT
public:
    explicit EditNavTypeDlg(QWidget *parent = nullptr);   // choice -1
    static QString NavWord(int choice);
};

// Two lists, "Major Axis" (1461) and "Minor Axis" (1462), each Begin, End,
// First, Middle; a change writes value 0 (major) or 1 (minor) of field.
class EditJustifyDlg : public QDialog {
    Q_OBJECT
public:
    explicit EditJustifyDlg(QWidget *parent = nullptr);

    int majorChoice = 0;
    int minorChoice = 2;
    SoMFString *field = nullptr;

    int DoModal();
    void OnInitDialog();
    void OnMajorChange(int index);
    void OnMinorChange(int index);
    // "BEGIN" 0, "END" 1, "FIRST" 2, "MIDDLE" 3, else "".
    static QString JustifyWord(int index);
    // The index of a word (any case), -1 when none.
    static int JustifyIndex(const QString &word);
    QComboBox *majorList() const { return m_major; }
    QComboBox *minorList() const { return m_minor; }

private:
    QComboBox *m_major, *m_minor;
};
