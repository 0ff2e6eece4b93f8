/*
 * Lets the user pick VRML keywords from drop-down lists. A shared base dialog pairs the displayed
 * entries with the words to write, and its subclasses supply only ids, titles, lists and a
 * starting index; justification has its own dialog because it edits two values of one field.
 * Selecting an entry updates the choice and, where the dialog writes, the field at once, before OK
 * or Cancel is known. Undoing a cancelled edit is therefore the caller's work.
 */
#include "dialogs/EditKeywordDlgs.h"

#include <Inventor/fields/SoMFString.h>
#include <Inventor/fields/SoSFString.h>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "dialogs/DialogParts.h"
#include "platform/DialogChecks.h"

namespace {
QString wordAt(const QStringList &words, int index)
{
    return index >= 0 && index < words.size() ? words[index] : QString();
}

int indexOf(const QStringList &words, const QString &word)
{
    // The searched word is trimmed and case is ignored, so " walk " finds WALK at index 3 of the
    // navigation words. The first match wins.
    for (int i = 0; i < words.size(); ++i)
        if (words[i].compare(word.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const QStringList &justifyWords()
{
    static const QStringList w = {QStringLiteral("BEGIN"), QStringLiteral("END"),
                                  QStringLiteral("FIRST"), QStringLiteral("MIDDLE")};
    return w;
}

const QStringList &navWords()
{
    static const QStringList w = {QStringLiteral("EXAMINE"), QStringLiteral("FLY"),
                                  QStringLiteral("NONE"), QStringLiteral("WALK")};
    return w;
}

QComboBox *keywordList(QWidget *parent, int id, const QStringList &entries)
{
    auto *list = withId(new QComboBox(parent), id);
    list->addItems(entries);
    return list;
}
}  // namespace

// entries and words are parallel lists: the combo box index is used directly in words, so both
// need the same length and order. A mismatch would write a different word from the one displayed.
KeywordChoiceDlg::KeywordChoiceDlg(QWidget *parent, int templateId, const QString &title,
                                   int listId, const QStringList &entries,
                                   const QStringList &words, int initialChoice, bool writesField)
    : QDialog(parent), choice(initialChoice), m_words(words), m_writesField(writesField)
{
    setObjectName(QString::number(templateId));
    setWindowTitle(title);
    m_list = keywordList(this, listId, entries);
    connect(m_list, qOverload<int>(&QComboBox::activated), this, &KeywordChoiceDlg::OnSelChange);
    auto *all = new QVBoxLayout(this);
    all->addWidget(m_list);
    addOkCancel(this, all);
}

int KeywordChoiceDlg::DoModal()
{
    OnInitDialog();
    return runDialog(this);
}

// A choice of -1 leaves the list with nothing selected. The dialog listens to activated, which
// only user action emits, so this starting selection does not write the field.
void KeywordChoiceDlg::OnInitDialog() { m_list->setCurrentIndex(choice); }

void KeywordChoiceDlg::OnSelChange(int index)
{
    // After a user's pick the list already stands at index; the call matters when the method is
    // invoked directly. Reading the index back then gives -1 for an index outside the list, and
    // the word for it is empty.
    if (m_list->currentIndex() != index)
        m_list->setCurrentIndex(index);
    choice = m_list->currentIndex();
    // The two conditions are separate: a dialog built with writesField false ignores field even
    // when the caller has set it.
    if (m_writesField && field)
        field->setValue(word(choice).toLatin1().constData());
}

QString KeywordChoiceDlg::word(int index) const { return wordAt(m_words, index); }

int KeywordChoiceDlg::choiceOf(const QString &w) const { return indexOf(m_words, w); }

EditFogTypeDlg::EditFogTypeDlg(QWidget *parent)
    : KeywordChoiceDlg(parent, 370, QStringLiteral("Edit Fog Type"), 1459,
                       {QStringLiteral("Exponential"), QStringLiteral("Linear")},
                       {QStringLiteral("EXPONENTIAL"), QStringLiteral("LINEAR")}, 1, true)
{
}

EditFontFamilyDlg::EditFontFamilyDlg(QWidget *parent)
    : KeywordChoiceDlg(parent, 372, QStringLiteral("Edit Font Style Family"), 1460,
                       {QStringLiteral("Sans"), QStringLiteral("Serif"),
                        QStringLiteral("Typewriter")},
                       {QStringLiteral("SANS"), QStringLiteral("SERIF"),
                        QStringLiteral("TYPEWRITER")},
                       -1, true)
{
}

// The displayed text may differ from the word: index 1 shows "Bold and Italic" but writes
// BOLDITALIC. Starting at 0 selects Bold.
EditTextStyleDlg::EditTextStyleDlg(QWidget *parent)
    : KeywordChoiceDlg(parent, 376, QStringLiteral("Edit Font Text Style"), 1463,
                       {QStringLiteral("Bold"), QStringLiteral("Bold and Italic"),
                        QStringLiteral("Italic"), QStringLiteral("Plain")},
                       {QStringLiteral("BOLD"), QStringLiteral("BOLDITALIC"),
                        QStringLiteral("ITALIC"), QStringLiteral("PLAIN")},
                       0, true)
{
}

EditNavTypeDlg::EditNavTypeDlg(QWidget *parent)
    : KeywordChoiceDlg(parent, 395, QStringLiteral("Edit NavigationInfo Type"), 1510,
                       {QStringLiteral("Examine"), QStringLiteral("Fly"), QStringLiteral("None"),
                        QStringLiteral("Walk")},
                       navWords(), -1, false)
{
}

// Static, so a caller can translate a stored choice without a dialog: 0 gives EXAMINE and -1 gives
// the empty word. It reads the same list the constructor passes to the base, which keeps both in
// agreement.
QString EditNavTypeDlg::NavWord(int choice) { return wordAt(navWords(), choice); }

EditJustifyDlg::EditJustifyDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("374"));
    setWindowTitle(QStringLiteral("Edit Font Style Justification"));
    const QStringList entries = {QStringLiteral("Begin"), QStringLiteral("End"),
                                 QStringLiteral("First"), QStringLiteral("Middle")};
    // Both lists share one set of entries, whose order must match justifyWords. With the default
    // choices, major 0 stands for BEGIN and minor 2 for FIRST.
    m_major = keywordList(this, 1461, entries);
    m_minor = keywordList(this, 1462, entries);
    connect(m_major, qOverload<int>(&QComboBox::activated), this, &EditJustifyDlg::OnMajorChange);
    connect(m_minor, qOverload<int>(&QComboBox::activated), this, &EditJustifyDlg::OnMinorChange);
    auto *groups = new QHBoxLayout;
    for (auto [name, list] : {std::pair<const char *, QComboBox *>{"Major Axis", m_major},
                              std::pair<const char *, QComboBox *>{"Minor Axis", m_minor}}) {
        auto *box = new QGroupBox(QLatin1String(name), this);
        (new QVBoxLayout(box))->addWidget(list);
        groups->addWidget(box);
    }
    auto *all = new QVBoxLayout(this);
    all->addLayout(groups);
    addOkCancel(this, all);
}

int EditJustifyDlg::DoModal()
{
    OnInitDialog();
    return runDialog(this);
}

void EditJustifyDlg::OnInitDialog()
{
    m_major->setCurrentIndex(majorChoice);
    m_minor->setCurrentIndex(minorChoice);
}

void EditJustifyDlg::OnMajorChange(int index)
{
    if (m_major->currentIndex() != index)
        m_major->setCurrentIndex(index);
    majorChoice = m_major->currentIndex();
    // Only value 0 is replaced, so the minor word at value 1 survives a change of the major axis.
    if (field)
        field->set1Value(0, JustifyWord(majorChoice).toLatin1().constData());
}

void EditJustifyDlg::OnMinorChange(int index)
{
    if (m_minor->currentIndex() != index)
        m_minor->setCurrentIndex(index);
    minorChoice = m_minor->currentIndex();
    // Picking Middle gives index 3 and writes MIDDLE as value 1; the major word at value 0 is not
    // rewritten.
    if (field)
        field->set1Value(1, JustifyWord(minorChoice).toLatin1().constData());
}

QString EditJustifyDlg::JustifyWord(int index) { return wordAt(justifyWords(), index); }

int EditJustifyDlg::JustifyIndex(const QString &word) { return indexOf(justifyWords(), word); }
