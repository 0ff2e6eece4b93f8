/*
 * Asks for one library item's data in three dialogs that share one flow. DoModal copies the preset
 * strings into the edits, and OK closes the dialog only after Validate has read the edits back and
 * accepted them. The two variants override OnInitDialog and Validate as they need, call the base
 * version first, and add their row to m_rows, which lies above OK and Cancel. The category variant
 * also acts while it is open: a chosen category is saved and loaded at once, and Cancel does not
 * take that back.
 */
#include "library/ui/LibItemDlgs.h"

#include <algorithm>

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/DialogParts.h"
#include "library/Library.h"
#include "library/LibraryCategories.h"
#include "library/ui/LibraryUi.h"
#include "platform/DialogChecks.h"
#include "platform/ProfileHelpers.h"

namespace {
constexpr int kMaxText = 80;

// The file name filter's first pattern without "*." ("*.gif;*.jpg" -> "gif").
QString extensionOf(const QString &pattern)
{
    // Only the first pattern counts. "*.*" is cut to "*", which yields an empty string, as a plain
    // "*" does: no default extension.
    QString first = pattern.section(QLatin1Char(';'), 0, 0).trimmed();
    if (first.startsWith(QLatin1String("*.")))
        first = first.mid(2);
    return first == QLatin1String("*") ? QString() : first;
}
}  // namespace

// --- Library Item ------------------------------------------------------------------------------

LibItemDlg::LibItemDlg(int templateId, QWidget *parent) : QDialog(parent)
{
    setObjectName(QString::number(templateId));
    setWindowTitle(QStringLiteral("Library Item"));
    m_description = withId(new QLineEdit(this), 1343);
    m_defName = withId(new QLineEdit(this), 1332);
    m_description->setMaxLength(kMaxText);
    m_defName->setMaxLength(kMaxText);
    m_description->setMinimumWidth(260);
    auto *all = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Description:"), m_description);
    form->addRow(QStringLiteral("DEF &Name:"), m_defName);
    all->addLayout(form);
    m_rows = new QVBoxLayout;
    all->addLayout(m_rows);
    addOkCancel(this, all);
}

int LibItemDlg::DoModal()
{
    // Called from here and not from the constructor, because the creator sets the strings after
    // construction and a virtual call in the base constructor would not reach the variants'
    // overrides.
    OnInitDialog();
    const int result = runDialog(this);
    if (result == IdOk)
        InvalidateSceneViews();
    return result;
}

void LibItemDlg::OnInitDialog()
{
    m_description->setText(description);
    m_defName->setText(defName);
}

bool LibItemDlg::Validate()
{
    // The members are overwritten before the checks, so they may hold refused text if the user
    // then cancels. Callers read them only after IdOk.
    description = m_description->text().left(kMaxText);
    defName = m_defName->text().left(kMaxText);
    QString walked = defName;
    // A blank at the start is removed without moving i; a later one becomes '_' and is stepped
    // over on the next turn. "  my node" ends as "my_node", "a " as "a_", and a name of blanks
    // alone ends empty and is refused below.
    for (int i = 0; i < walked.size();) {
        if (walked[i] != QLatin1Char(' ')) {
            ++i;
        } else if (i == 0) {
            walked.remove(0, 1);   // a leading blank goes and the walk starts again
        } else {
            walked[i] = QLatin1Char('_');
        }
    }
    const bool changed = walked != defName;
    defName = walked;
    if (defName.isEmpty()) {
        showMessage(QStringLiteral("You must enter a DEF name."), MsgIcon::Exclamation);
        m_defName->setFocus();
        return false;
    }
    if (description.isEmpty()) {
        showMessage(QStringLiteral("You must enter an item description."), MsgIcon::Exclamation);
        m_description->setFocus();
        return false;
    }
    // The corrected name goes back into the edit because the dialog can stay open after this
    // returns true: LibItemTextureDlg::Validate may still refuse the file.
    if (changed) {
        m_defName->setText(defName);
        m_description->setText(description);
    }
    return true;
}

void LibItemDlg::accept()
{
    if (!Validate())
        return;
    SaveWindowPosition(this, positionSection());
    QDialog::accept();
}

// --- with a file field ------------------------------------------------------------------------------

LibItemTextureDlg::LibItemTextureDlg(QWidget *parent) : LibItemDlg(354, parent)
{
    m_file = withId(new QLineEdit(this), 1344);
    m_file->setMaxLength(kMaxText);
    auto *browse = withId(new QPushButton(QStringLiteral("&Browse..."), this), 1345);
    connect(browse, &QPushButton::clicked, this, &LibItemTextureDlg::OnBrowse);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("&Image:"), this);
    label->setBuddy(m_file);
    row->addWidget(label);
    row->addWidget(m_file, 1);
    row->addWidget(browse);
    m_rows->addLayout(row);
}

void LibItemTextureDlg::OnInitDialog()
{
    LibItemDlg::OnInitDialog();
    m_file->setText(filePath);
}

bool LibItemTextureDlg::Validate()
{
    // The names are checked first, so one attempt at OK shows one message at most.
    if (!LibItemDlg::Validate())
        return false;
    filePath = m_file->text().left(kMaxText);
    // Patterns such as the field's first text name no file.
    bool usable = !filePath.isEmpty() && !filePath.contains(QLatin1Char('*')) && !filePath.contains(QLatin1Char('?'));
    // With fileMustExist at 0 a path to a missing file passes, and the creator has to check for
    // the file itself.
    if (usable && fileMustExist)
        usable = LibraryItem::FileExistsAt(filePath.toStdString());
    if (!usable) {
        ShowInvalidFileMessage();
        m_file->setFocus();
        return false;
    }
    return true;
}

void LibItemTextureDlg::OnBrowse()
{
    FileDialogRequest request;
    request.filters = filtersFromPairs(filter);
    request.defaultExt = extensionOf(defaultExt);
    request.fileName = m_file->text().left(kMaxText);
    request.folder = LastImageFolder;
    request.overwritePrompt = true;
    const QString chosen = UiService::get().fileDialog(request);
    if (chosen.isEmpty())
        return;
    m_file->setText(chosen);
    // Either kind of slash ends the folder, and the last one is kept: "C:\img\a.gif" has it at
    // index 6 and leaves "C:\img\". A name without a slash gives -1, so the folder becomes empty.
    const int slash = std::max(chosen.lastIndexOf(QLatin1Char('/')), chosen.lastIndexOf(QLatin1Char('\\')));
    LastImageFolder = chosen.left(slash + 1);
}

// --- with a category list ------------------------------------------------------------------------------

LibItemCategoryDlg::LibItemCategoryDlg(Library *library, QWidget *parent) : LibItemDlg(355, parent), library(library)
{
    m_category = withId(new QComboBox(this), 1439);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("&Category"), this);
    label->setBuddy(m_category);
    row->addWidget(label);
    row->addWidget(m_category, 1);
    m_rows->addLayout(row);
    // The activated signal comes from the user's choices alone. Filling the combo in OnInitDialog
    // therefore does not reload the library.
    connect(m_category, &QComboBox::activated, this, [this] { OnCategoryChosen(); });
}

void LibItemCategoryDlg::OnInitDialog()
{
    LibItemDlg::OnInitDialog();
    kind = LibraryKind(library);
    // An unknown library is reported and then treated as kind 0, material, so that the category
    // calls below get a valid kind.
    if (kind < 0) {
        showMessage(QStringLiteral("Undefined library type"), MsgIcon::Exclamation);
        kind = 0;
    }
    m_category->clear();
    LibraryCategories categories;
    for (const std::string &d : categories.GetDescriptions(kind))
        InsertSorted(m_category, QString::fromStdString(d));
    // If the preferred category is not in the list, the index is -1 and the combo shows no choice.
    const int at = FindStringExact(m_category, QString::fromStdString(categories.GetPreferred(kind).description));
    m_category->setCurrentIndex(at);
}

void LibItemCategoryDlg::OnCategoryChosen()
{
    const std::string chosen = m_category->currentText().toStdString();
    if (chosen.empty() || !library)
        return;
    LibraryCategories categories;
    // The order matters: LoadCategory takes no argument and follows the preferred category, so the
    // choice is saved before it runs. The old items go before Read brings in those of the new
    // category.
    categories.SetPreferred(kind, chosen);
    categories.Save();
    library->items.DeleteAll();
    library->LoadCategory();
    library->Read();
}
