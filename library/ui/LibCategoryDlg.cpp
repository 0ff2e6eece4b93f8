/*
 * Lets the user add, rename and delete the categories of one library kind. LibCategoryDlg shows
 * them in a list beside an edit field, and NewCategoryDlg asks for a name when one is added or
 * renamed. Each confirmed change goes to the LibraryCategories object at once, after which the
 * list is filled again from it, so OK has nothing left to store but the window position. The list,
 * the edit field, the description member and the preferred category have to be kept in step, and
 * code that changes the list blocks its signals so that the selection handler does not run
 * halfway.
 */
#include "library/ui/LibCategoryDlg.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "dialogs/DialogParts.h"
#include "dialogs/NotifyEdit.h"
#include "library/LibraryCategories.h"
#include "library/ui/LibraryUi.h"
#include "platform/DialogChecks.h"
#include "platform/ProfileHelpers.h"

namespace {
// Limits both the description edit and the name field of the New Category dialog.
constexpr int kMaxDescription = 32;
constexpr int kFocusLostNotice = 1051;   // the description edit's notice
const char kExists[] = "This category already exists";
}  // namespace

// --- New Category -------------------------------------------------------------------------------------

NewCategoryDlg::NewCategoryDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("284"));
    setWindowTitle(QStringLiteral("New Category"));
    m_name = withId(new QLineEdit(this), 1427);
    m_name->setMaxLength(kMaxDescription);
    auto *all = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("&Name"), this);
    label->setBuddy(m_name);
    row->addWidget(label);
    row->addWidget(m_name, 1);
    all->addLayout(row);
    addOkCancel(this, all);
}

int NewCategoryDlg::DoModal()
{
    // The caller's name is shown first, and the member keeps what was typed, so running the same
    // dialog again offers the last entry for correction.
    m_name->setText(name);
    return runDialog(this);
}

void NewCategoryDlg::accept()
{
    name = m_name->text();
    // Only a completely empty name is refused, and the dialog then stays open. Spaces count as a
    // name.
    if (name.isEmpty()) {
        showMessage(QStringLiteral("You must enter a Name"), MsgIcon::Exclamation);
        return;
    }
    QDialog::accept();
}

// --- Categories ------------------------------------------------------------------------------------------

LibCategoryDlg::LibCategoryDlg(LibraryCategories *categories, int kind, QWidget *parent)
    : QDialog(parent), categories(categories), kind(kind)
{
    setObjectName(QStringLiteral("281"));
    setWindowTitle(QStringLiteral("Categories"));
    m_list = withId(new QListWidget(this), 1428);
    m_edit = withId(new NotifyEdit(this), 1426);
    m_edit->setMaxLength(kMaxDescription);
    auto *add = withId(new QPushButton(QStringLiteral("&Add"), this), 1424);
    m_rename = withId(new QPushButton(QStringLiteral("&Rename"), this), 1430);
    auto *remove = withId(new QPushButton(QStringLiteral("De&lete"), this), 1425);
    // Rename is available only while the edit field is in use: eventFilter enables it when the
    // field gains focus, and OnEditFocusLost disables it again.
    m_rename->setEnabled(false);

    auto *items = new QGroupBox(QStringLiteral("&Items"), this);
    auto *left = new QVBoxLayout;
    left->addWidget(m_list);
    auto *label = new QLabel(QStringLiteral("&Description"), items);
    label->setBuddy(m_edit);
    left->addWidget(label);
    left->addWidget(m_edit);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {add, m_rename, remove})
        buttons->addWidget(b);
    buttons->addStretch(1);
    // The buttons share the edit's parent, which tells where its focus went.
    auto *top = new QHBoxLayout(items);
    // Adding the columns to the group box's own layout makes Qt move their widgets into that box,
    // although they were created as children of the dialog.
    top->addLayout(left, 1);
    top->addLayout(buttons);
    auto *all = new QVBoxLayout(this);
    all->addWidget(items);
    addOkCancel(this, all);

    connect(add, &QPushButton::clicked, this, &LibCategoryDlg::OnAdd);
    connect(m_rename, &QPushButton::clicked, this, &LibCategoryDlg::OnRename);
    connect(remove, &QPushButton::clicked, this, &LibCategoryDlg::OnDelete);
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { OnSelectionChanged(); });
    // The filter is how the dialog learns that the edit field gained focus; losing it is reported
    // through the notify callback set in OnInitDialog.
    m_edit->installEventFilter(this);
}

int LibCategoryDlg::DoModal()
{
    OnInitDialog();
    return runDialog(this);
}

QString LibCategoryDlg::selectedText() const
{
    const QListWidgetItem *item = m_list->currentItem();
    return item ? item->text() : QString();
}

void LibCategoryDlg::FillList()
{
    // Without the blocker, clearing the list and choosing a row would call OnSelectionChanged and
    // change the preferred category. The description and edit text are therefore set here by hand.
    // An empty list leaves both as they were.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (const std::string &d : categories->GetDescriptions(kind))
        InsertSorted(m_list, QString::fromStdString(d));
    if (m_list->count() > 0) {
        m_list->setCurrentRow(0);
        description = m_list->item(0)->text();
        m_edit->setText(description);
    }
}

void LibCategoryDlg::OnInitDialog()
{
    FillList();
    m_edit->armed = 1;
    // Must be the id given to the Rename button in the constructor.
    m_edit->watchedControl = 1430;
    m_edit->message = kFocusLostNotice;
    m_edit->notify = [this](int, bool toRename) { return OnEditFocusLost(toRename); };
    // FillList chose row 0 silently, so the preferred category has to be set explicitly.
    if (m_list->count() > 0)
        categories->SetPreferred(kind, m_list->item(0)->text().toStdString());
    m_list->setFocus();
    RestoreWindowPosition(this, QStringLiteral("LibCategory Dlg"));
}

bool LibCategoryDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::FocusIn)
        m_rename->setEnabled(true);
    // The event is passed on, so the edit field still handles its focus as usual.
    return QDialog::eventFilter(watched, event);
}

int LibCategoryDlg::OnEditFocusLost(bool toRename)
{
    description = m_edit->text();
    // When focus moves to Rename itself, the button must stay enabled, or the click that took the
    // focus would meet a disabled button.
    if (!toRename)
        m_rename->setEnabled(false);
    return 1;
}

bool LibCategoryDlg::CheckDescription()
{
    // Tests the member, not the edit field, so callers copy the field's text into description
    // first.
    if (!description.isEmpty())
        return true;
    showMessage(QStringLiteral("You must enter a category description"), MsgIcon::Exclamation);
    m_edit->setFocus();
    return false;
}

void LibCategoryDlg::OnSelectionChanged()
{
    const QString text = selectedText();
    // No current row, or one without text: the last remembered row is chosen again, with signals
    // blocked so that this handler does not call itself.
    if (text.isEmpty()) {
        const QSignalBlocker quiet(m_list);
        m_list->setCurrentRow(selectedIndex);
        return;
    }
    description = text;
    selectedIndex = short(m_list->currentRow());
    categories->SetPreferred(kind, text.toStdString());
    m_edit->setText(text);
}

void LibCategoryDlg::OnAdd()
{
    description = m_edit->text();
    NewCategoryDlg dlg(this);
    const QString selected = selectedText();
    // Text that differs from the selected category is taken as the proposed new name, and the
    // field goes back to the selection. With "Wood" selected and "Oak" typed, the dialog opens
    // with "Oak" and the field shows "Wood" again; with "wood" typed, it opens empty.
    if (QString::compare(description, selected, Qt::CaseInsensitive) != 0) {
        m_edit->setText(selected);
        dlg.name = description;
    }
    // A refused name brings the dialog back with that name still in it, until one is accepted or
    // the user cancels.
    while (dlg.DoModal() == IdOk) {
        if (categories->AddCategory(kind, dlg.name.toStdString()))
            break;
        showMessage(QLatin1String(kExists), MsgIcon::Exclamation);
    }
    FillList();
}

void LibCategoryDlg::OnRename()
{
    const QString old = description;
    NewCategoryDlg dlg;
    dlg.name = old;
    if (dlg.DoModal() != IdOk) {
        description = old;
        return;
    }
    description = dlg.name;
    if (categories->FindByDescription(kind, description.toStdString())) {
        showMessage(QLatin1String(kExists), MsgIcon::Exclamation);
        return;
    }
    categories->Rename(old.toStdString(), description.toStdString(), kind);
    FillList();
    description = QString::fromStdString(categories->GetPreferred(kind).description);
    // FillList has just selected row 0, so the preferred category's row is looked up here. The
    // first row that begins with its description, in any case, wins: with "Metal", "Wood" and
    // "Wooden", "wood" gives row 1. As the handler is blocked, selectedIndex and the edit text are
    // updated by hand.
    const QSignalBlocker quiet(m_list);
    for (int i = 0; i < m_list->count(); i++)
        if (m_list->item(i)->text().startsWith(description, Qt::CaseInsensitive)) {
            m_list->setCurrentRow(i);
            selectedIndex = short(i);
            break;
        }
    m_edit->setText(description);
    m_rename->setEnabled(false);
}

void LibCategoryDlg::OnDelete()
{
    description = m_edit->text();
    if (!CheckDescription())
        return;
    // At least one category must remain, so the last one is refused before any question is asked.
    if (m_list->count() == 1) {
        showMessage(QStringLiteral("You can not delete all the library categories"), MsgIcon::Exclamation);
        return;
    }
    // Row and text are read before the item is taken out, since removal changes the current row.
    const int row = m_list->currentRow();
    const QString selected = selectedText();
    const QString question = QStringLiteral("Deleting the '") + selected +
                             QStringLiteral("' category will delete all associated library items.\n\n") +
                             QStringLiteral("Do you want to continue and delete this category? ");
    if (UiService::get().messageBox(question, QStringLiteral("Confirm"), MsgIcon::Question, MsgYesNo) != IdYes)
        return;
    {
        const QSignalBlocker quiet(m_list);
        // takeItem hands the item over to the caller, so it has to be deleted here.
        delete m_list->takeItem(row);
    }
    categories->MarkDeleted(kind, selected.toStdString());
    // The neighbour above becomes preferred, or the new first row when the first was deleted:
    // removing row 2 gives row 1, and removing row 0 gives the former row 1. The index refers to
    // the shortened list, so this has to precede FillList.
    const int preferred = row > 0 ? row - 1 : 0;
    if (preferred < m_list->count())
        categories->SetPreferred(kind, m_list->item(preferred)->text().toStdString());
    FillList();
}

void LibCategoryDlg::accept()
{
    description = m_edit->text();
    if (!CheckDescription())
        return;
    // Uses the same key as RestoreWindowPosition in OnInitDialog; with another key the position
    // would not be found again.
    SaveWindowPosition(this, QStringLiteral("LibCategory Dlg"));
    QDialog::accept();
}
