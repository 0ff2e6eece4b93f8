/*
 * Shows one library's current category for choosing or dragging an item, as a modeless palette or
 * a modal picker. The member modal decides which and must be set before DoModal or Create, since
 * OnInitDialog reads it. Each showing builds a new list and preview; reject and DestroyWindow take
 * them away, so both pointers can be null while the object lives on. A new category is saved as
 * preferred, then the library is reread and the list refilled; a new row goes to
 * Library::SelectItem, after which the preview is repainted.
 */
#include "library/ui/LibSelectDlg.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "dialogs/DialogParts.h"
#include "library/Library.h"
#include "library/LibraryCategories.h"
#include "library/ui/LibDragSources.h"
#include "library/ui/LibraryDlg.h"
#include "library/ui/LibraryUi.h"
#include "platform/AppGlobals.h"
#include "platform/DialogChecks.h"
#include "platform/ProfileHelpers.h"

namespace {
// Indexed by kind, so the order has to stay 0 material, 1 object, 2 texture, 3 transform.
const char *const kTitles[] = {"Select Material", "Select Object", "Select Texture", "Select Transform"};
const char kEmpty[] = "Library is Empty";
}  // namespace

LibSelectDlg::LibSelectDlg(short kind, Library *library, QWidget *parent)
    : QDialog(parent), library(library), kind(kind)
{
    setObjectName(QStringLiteral("352"));
    setWindowTitle(QStringLiteral("Select Library Item"));
    m_category = withId(new QComboBox(this), 1431);
    m_category->setEditable(true);
    // Text typed into the combo never becomes a row of it; OnCategoryChanged checks it against the
    // stored categories.
    m_category->setInsertPolicy(QComboBox::NoInsert);
    auto *categoryLabel = new QLabel(QStringLiteral("&Category"), this);
    categoryLabel->setBuddy(m_category);
    m_frame = NewPreviewFrame(1349, this);
    m_apply = withId(new QPushButton(QStringLiteral("Apply"), this), 1);
    m_close = withId(new QPushButton(QStringLiteral("Close"), this), 2);
    m_apply->setDefault(true);

    m_listPlace = new QVBoxLayout;
    m_listLabel = new QLabel(QStringLiteral("&Item List:"), this);
    m_listPlace->addWidget(m_listLabel);
    auto *middle = new QHBoxLayout;
    middle->addLayout(m_listPlace, 1);
    middle->addWidget(m_frame, 0, Qt::AlignTop);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_close);
    buttons->addStretch(1);
    auto *all = new QVBoxLayout(this);
    all->addWidget(categoryLabel);
    all->addWidget(m_category);
    all->addLayout(middle, 1);
    all->addLayout(buttons);

    connect(m_category, &QComboBox::activated, this, [this] { OnCategoryChanged(); });
    connect(m_apply, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

LibSelectDlg::~LibSelectDlg() = default;

void LibSelectDlg::DeleteControls()
{
    // Later: Close may come from inside their own event handling (a key, a
    // drag's nested loop).
    for (QWidget *w : {static_cast<QWidget *>(list), static_cast<QWidget *>(preview)})
        if (w) {
            w->hide();
            w->deleteLater();
        }
    // The pointers are cleared at once although the widgets live until the event loop deletes
    // them. Handlers that still run in between test for null.
    list = nullptr;
    preview = nullptr;
}

int LibSelectDlg::DoModal()
{
    OnInitDialog();
    const int result = runDialog(this);
    return result;
}

void LibSelectDlg::Create(QWidget *)
{
    // A palette floats over the main window as a tool window of its own.
    setWindowFlag(Qt::Tool, true);
    setModal(false);
    OnInitDialog();
    show();
    raise();
}

void LibSelectDlg::DestroyWindow()
{
    // Unlike reject, this neither marks the palette as closed in LibraryPaletteShown nor stores
    // its position.
    hide();
    DeleteControls();
}

void LibSelectDlg::CloseIfModeless()
{
    if (!modal)
        reject();
}

void LibSelectDlg::ReadPreferredCategory()
{
    // Expects the preferred category to be saved already, because LoadCategory follows it. Old
    // items are dropped before the new ones are read, and FillItemList then selects item 0 so that
    // the selection belongs to the new items.
    library->items.DeleteAll();
    library->LoadCategory();
    library->Read();
    FillItemList();
}

void LibSelectDlg::OnInitDialog()
{
    if (kind >= 0 && kind <= 3)
        setWindowTitle(QLatin1String(kTitles[kind]));
    // A picker closed with OK keeps its list and preview, so those of an earlier showing are taken
    // away before new ones are made.
    DeleteControls();
    {
        WaitCursor wait;
        list = new LibDragListBox(this);
        // The list box starts with kind 0 and no library; without these two lines a drag from it
        // would never start.
        list->gesture.kind = kind;
        list->gesture.library = library;
        m_listPlace->addWidget(list, 1);
        m_listLabel->setBuddy(list);
        connect(list, &QListWidget::currentRowChanged, this, [this] { OnSelectionChanged(); });
        connect(list, &QListWidget::itemDoubleClicked, this, [this] {
            // A double click chooses only in the picker. The count check is needed because an
            // empty library still shows one row, its "Library is Empty" text.
            if (modal && library->items.GetCount() > 0 && list->currentRow() >= 0) {
                selectedIndex = short(list->currentRow());
                QDialog::accept();
            }
        });

        const QSignalBlocker quiet(m_category);
        m_category->clear();
        LibraryCategories categories;
        for (const std::string &d : categories.GetDescriptions(kind))
            InsertSorted(m_category, QString::fromStdString(d));
        const std::string preferred = categories.GetPreferred(kind).description;
        m_category->setCurrentIndex(FindStringExact(m_category, QString::fromStdString(preferred)));
        categories.SetPreferred(kind, preferred);
        categories.Save();
        // The list must exist by now, as FillItemList returns without doing anything when it is
        // null.
        ReadPreferredCategory();
    }
    preview = new LibPreviewWnd(kind, library);
    CreateLibraryPreview(preview, library, m_frame);
    // FillItemList has selected item 0 already, but before CreateLibraryPreview built the preview
    // scene; it is selected again now that the scene is there.
    library->SelectItem(0);
    m_apply->setVisible(modal != 0);
    RestoreWindowPosition(this, QStringLiteral("Lib Select Dlg"));
}

void LibSelectDlg::FillItemList()
{
    if (!list)
        return;
    {
        // Clearing and filling would otherwise call OnSelectionChanged while the list and the
        // library do not match yet.
        const QSignalBlocker quiet(list);
        list->clear();
        if (library->items.GetCount() == 0) {
            list->addItem(QLatin1String(kEmpty));
            list->setCurrentRow(-1);
            selectedIndex = -1;
        } else {
            // Rows are used as item indexes everywhere in this dialog, so the library must keep
            // its items in the order that InsertSorted gives the rows.
            for (int i = 0; i < library->items.GetCount(); i++)
                InsertSorted(list, QString::fromStdString(library->items.GetAt(i)->description));
            list->setCurrentRow(0);
            selectedIndex = 0;
        }
    }
    library->SelectItem(0);
}

void LibSelectDlg::OnCategoryChanged()
{
    const std::string chosen = m_category->currentText().toStdString();
    LibraryCategories categories;
    if (!categories.FindByDescription(kind, chosen)) {
        showMessage(QStringLiteral("You must select a valid category"), MsgIcon::Exclamation);
        const QSignalBlocker quiet(m_category);
        const QString preferred = QString::fromStdString(categories.GetPreferred(kind).description);
        m_category->setCurrentIndex(FindStringExact(m_category, preferred));
        // Needed beside the index: when the preferred category is not in the list, index -1 leaves
        // the field empty and this puts its name back.
        m_category->setEditText(preferred);
        return;
    }
    categories.SetPreferred(kind, chosen);
    categories.Save();
    ReadPreferredCategory();
    if (preview)
        preview->update();
}

void LibSelectDlg::OnSelectionChanged()
{
    // A list waiting for its deferred deletion can still send signals after DeleteControls has
    // cleared the pointer.
    if (library->items.GetCount() == 0 || !list) {
        selectedIndex = -1;
        return;
    }
    WaitCursor wait;
    selectedIndex = short(list->currentRow());
    library->SelectItem(selectedIndex);
    if (preview)
        preview->update();
}

void LibSelectDlg::mouseReleaseEvent(QMouseEvent *event)
{
    if (theLibraryDrag.active)
        theLibraryDrag.Clear();
    QDialog::mouseReleaseEvent(event);
}

void LibSelectDlg::accept()
{
    // For the palette this closes nothing and stores nothing; it only has the scene views redrawn.
    if (modal) {
        SaveWindowPosition(this, QStringLiteral("Lib Select Dlg"));
        QDialog::accept();
    }
    InvalidateSceneViews();
}

void LibSelectDlg::reject()
{
    DeleteControls();
    // LibraryPaletteShown is written for materials, objects and textures only; a transform dialog,
    // kind 3, has no entry set here.
    if (kind >= 0 && kind <= 2)
        LibraryPaletteShown[kind] = 0;
    SaveWindowPosition(this, QStringLiteral("Lib Select Dlg"));
    QDialog::reject();
    InvalidateSceneViews();
}
