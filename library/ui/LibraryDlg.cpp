/*
 * Edits the items of one library's current category and lets the user change or manage the
 * categories. Row n of the list stands for item n of the library, and SelectInLibrary moves the
 * dialog's index, the library's selection and the preview together. Files are removed late: OnAdd
 * and OnDelete only note paths in addedFiles and deletedFiles. Keeping the changes then deletes
 * the files of deleted items, while dropping them deletes those of added items. ReloadLibrary
 * brings library, combo and list back in step after a change of category or file.
 */
#include "library/ui/LibraryDlg.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTexture2.h>

#include "kit/SoMfcRenderArea.h"
#include "kit/SoMfcRenderWnd.h"
#include "dialogs/DialogParts.h"
#include "library/Library.h"
#include "library/LibraryCategories.h"
#include "library/LibraryPaths.h"
#include "library/ui/LibCategoryDlg.h"
#include "library/ui/LibItemDlgs.h"
#include "library/ui/LibraryUi.h"
#include "platform/DialogChecks.h"
#include "platform/DirectoryStack.h"
#include "platform/ProfileHelpers.h"

namespace {

struct KindTexts {
    const char *title, *label;
};
// Indexed by kind, 0 to 3; OnInitDialog checks that range before it uses the table.
const KindTexts kTexts[] = {{"Edit Material Library", "Material &Category"},
                            {"Edit Object Library", "Object &Category"},
                            {"Edit Texture Library", "Texture &Category"},
                            {"Edit Transform Library", "Transform &Category"}};
}  // namespace

QFrame *NewPreviewFrame(int id, QWidget *parent)
{
    auto *frame = withId(new QFrame(parent), id);
    frame->setFrameShape(QFrame::Box);
    frame->setFixedSize(113, 114);
    return frame;
}

void CreateLibraryPreview(SoMfcRenderWnd *preview, Library *library, QFrame *frame)
{
    preview->setObjectName(QStringLiteral("77"));
    SoMfcRenderArea *area = preview->GetRenderArea();
    area->SetTransparencyType(SoGLRenderAction::BLEND);
    // BuildPreviewScene has to run before previewRoot is handed over. Automatic redrawing is
    // switched on last, when scene, parent and size are all set.
    library->BuildPreviewScene();
    area->SetSceneGraph(library->previewRoot);
    preview->setParent(frame);
    // One pixel is left free on each side so that the frame's box line stays visible: 113 x 114
    // gives a preview of 111 x 112.
    preview->setGeometry(frame->rect().adjusted(1, 1, -1, -1));
    preview->raise();
    area->SetAutoRedraw(true);
}

LibraryDlg::LibraryDlg(short kind, Library *library, QWidget *parent)
    : QDialog(parent), library(library), kind(kind)
{
    setObjectName(QStringLiteral("353"));
    setWindowTitle(QStringLiteral("Edit Library"));
    m_label = withId(new QLabel(QStringLiteral("&Category:"), this), 1421);
    m_category = withId(new QComboBox(this), 1420);
    m_category->setEditable(true);
    m_category->setInsertPolicy(QComboBox::NoInsert);
    m_label->setBuddy(m_category);
    auto *options = withId(new QPushButton(QStringLiteral("&Options"), this), 1422);
    m_list = withId(new QListWidget(this), 1368);
    auto *add = withId(new QPushButton(QStringLiteral("&Add"), this), 1370);
    auto *remove = withId(new QPushButton(QStringLiteral("De&lete"), this), 1371);
    auto *edit = withId(new QPushButton(QStringLiteral("&Edit"), this), 1372);
    m_properties = withId(new QPushButton(QStringLiteral("&Properties"), this), 1429);
    m_frame = NewPreviewFrame(1369, this);
    auto *ok = withId(new QPushButton(QStringLiteral("OK"), this), 1);
    auto *cancel = withId(new QPushButton(QStringLiteral("Cancel"), this), 2);
    auto *apply = withId(new QPushButton(QStringLiteral("Apply"), this), 1438);
    ok->setDefault(true);

    auto *top = new QHBoxLayout;
    top->addWidget(m_label);
    top->addWidget(m_category, 1);
    top->addWidget(options);
    auto *side = new QVBoxLayout;
    for (QPushButton *b : {add, remove, edit, m_properties})
        side->addWidget(b);
    side->addWidget(m_frame);
    side->addStretch(1);
    auto *middle = new QHBoxLayout;
    middle->addWidget(m_list, 1);
    middle->addLayout(side);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    for (QPushButton *b : {ok, cancel, apply})
        bottom->addWidget(b);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(middle);
    all->addLayout(bottom);

    connect(m_category, &QComboBox::activated, this, [this] { OnCategoryChanged(); });
    connect(options, &QPushButton::clicked, this, &LibraryDlg::OnOptions);
    connect(add, &QPushButton::clicked, this, &LibraryDlg::OnAdd);
    connect(remove, &QPushButton::clicked, this, &LibraryDlg::OnDelete);
    connect(edit, &QPushButton::clicked, this, &LibraryDlg::OnEdit);
    connect(m_properties, &QPushButton::clicked, this, &LibraryDlg::OnProperties);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnEdit(); });
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { OnSelectionChanged(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply, &QPushButton::clicked, this, &LibraryDlg::OnApply);
}

LibraryDlg::~LibraryDlg()
{
    // The preview is a child of m_frame by now. Deleting it here takes it out of its parent, so
    // the frame does not delete it a second time. Clearing LastImageFolder makes the texture
    // dialog's browse folder last no longer than this dialog.
    delete preview;
    LastImageFolder.clear();
}

int LibraryDlg::DoModal()
{
    OnInitDialog();
    const int result = runDialog(this);
    InvalidateSceneViews();
    return result;
}

void LibraryDlg::FillCategoryCombo()
{
    const QSignalBlocker quiet(m_category);
    m_category->clear();
    for (const std::string &d : LibraryCategories().GetDescriptions(kind))
        InsertSorted(m_category, QString::fromStdString(d));
    // The name comes from the library and not from the preferred category. It also becomes the old
    // name that OnCategoryChanged compares a new choice with. The edit text is set as well, so
    // that a name missing from the list is still shown.
    category = QString::fromStdString(library->description);
    m_category->setCurrentIndex(FindStringExact(m_category, category));
    m_category->setEditText(category);
}

void LibraryDlg::OnInitDialog()
{
    if (kind >= 0 && kind <= 3) {
        setWindowTitle(QLatin1String(kTexts[kind].title));
        m_label->setText(QLatin1String(kTexts[kind].label));
    }
    m_properties->setEnabled(kind == LibCatMaterial || kind == LibCatTransform);
    {
        WaitCursor wait;
        // A library not yet pointed at a category (nothing shown since the
        // start) takes the preferred one rather than naming a new, empty one.
        if (library->description.empty())
            library->LoadCategory();
        FillCategoryCombo();
        LibraryCategories categories;
        // The library's own category is made the preferred one before ReloadLibrary, because the
        // LoadCategory call in there follows the preference. Otherwise the dialog could open on
        // another category than the library had.
        categories.SetPreferred(kind, category.toStdString());
        categories.Save();
        ReloadLibrary(false);
        m_list->setCurrentRow(0);
    }
    preview = new SoMfcRenderWnd;
    CreateLibraryPreview(preview, library, m_frame);
    currentIndex = 0;
    // Selecting row 0 above could reach the library only before the preview scene was built, so
    // item 0 is selected once more for the new scene.
    library->SelectItem(0);
    RestoreWindowPosition(this, QStringLiteral("Library Dlg"));
}

void LibraryDlg::ReloadLibrary(bool writeFirst)
{
    // Writing must come first: the items are still in memory and the library still points at their
    // category. DeleteAll and LoadCategory below end both conditions.
    if (writeFirst)
        library->Write();
    // The remembered index belongs to the items about to be deleted. Callers select a row again
    // after the reload.
    library->currentIndex = -1;
    library->items.DeleteAll();
    library->LoadCategory();
    library->Read();
    FillCategoryCombo();
    FillItemList();
}

void LibraryDlg::FillItemList()
{
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    // An empty library is given a new item, and the list shows the placeholder description in its
    // first row.
    if (library->items.GetCount() == 0) {
        library->NewItem();
        m_list->addItem(QString::fromLatin1(LibraryItem::kPlaceholderDescription));
        return;
    }
    for (int i = 0; i < library->items.GetCount(); i++)
        InsertSorted(m_list, QString::fromStdString(library->items.GetAt(i)->description));
}

bool LibraryDlg::ValidateCategory()
{
    // The combo is editable, so its text may name no category. Handlers that depend on the
    // category call this first and stop when it fails.
    const QString typed = m_category->currentText();
    if (FindStringExact(m_category, typed) < 0) {
        showMessage(QStringLiteral("You must enter a valid category."), MsgIcon::Exclamation);
        m_category->setFocus();
        return false;
    }
    return true;
}

int LibraryDlg::AskSaveChanges(const QString &name)
{
    // Only added and deleted items count as changes to ask about; edits are written to the library
    // file when they are made. With both lists empty the answer is yes without a question.
    if (deletedFiles.isEmpty() && addedFiles.isEmpty())
        return IdYes;
    const int answer = showMessage(QStringLiteral("Save changes to ") + name + QStringLiteral(" category?"),
                                   MsgIcon::Question, MsgYesNoCancel);
    if (answer == IdCancel)
        return answer;
    // Yes removes the files of deleted items and keeps the added ones; No does the reverse. Cancel
    // has returned above with both lists intact. The library file itself is not written here:
    // callers do that according to the answer.
    DeleteFiles(answer == IdYes ? deletedFiles : addedFiles);
    deletedFiles.clear();
    addedFiles.clear();
    return answer;
}

void LibraryDlg::DeleteFiles(const QStringList &paths)
{
    // Deleting or cancelling texture items leaves their files on disk.
    if (kind == LibCatTexture)
        return;
    DirectoryStack stack;
    stack.PushCurrent();
    stack.Push(QString::fromStdString(LibraryPaths::baseFolder()));
    stack.Pop();
    // Whatever a library file names, nothing outside the base folder goes.
    for (const QString &path : paths)
        LibraryPaths::removeInsideBase(path.toStdString());
    stack.Pop();
}

void LibraryDlg::SelectInLibrary(int index)
{
    // Until this line currentIndex still names the item being left, which OnSelectionChanged
    // relies on to save it first.
    currentIndex = short(index);
    library->SelectItem(short(index));
    if (preview)
        preview->update();
}

void LibraryDlg::OnCategoryChanged()
{
    const QString old = category;
    if (!ValidateCategory()) {
        FillCategoryCombo();
        return;
    }
    // The list's own spelling is taken, not the typed text, since it is compared with the old name
    // and stored as the preference.
    const QString chosen = m_category->itemText(FindStringExact(m_category, m_category->currentText()));
    bool writeFirst = true;
    // Choosing the same category again asks nothing and keeps writeFirst true, so the current
    // items are written and read back.
    if (!old.isEmpty() && old != chosen) {
        const int answer = AskSaveChanges(old);
        if (answer == IdCancel) {
            // Cancel leaves category and the library untouched; only the combo has to return to
            // the old name.
            const QSignalBlocker quiet(m_category);
            m_category->setCurrentIndex(FindStringExact(m_category, old));
            m_category->setEditText(old);
            return;
        }
        writeFirst = answer == IdYes;
    }
    category = chosen;
    LibraryCategories categories;
    // The new preference is saved before the reload, yet a write in ReloadLibrary still concerns
    // the old category, because the library changes over only in LoadCategory. Going from A to B,
    // Yes writes A and then loads B; No loads B and leaves A's file as it was.
    categories.SetPreferred(kind, chosen.toStdString());
    categories.Save();
    ReloadLibrary(writeFirst);
    m_list->setCurrentRow(0);
    SelectInLibrary(0);
}

void LibraryDlg::OnOptions()
{
    if (!ValidateCategory())
        return;
    // Pending changes are settled before the category dialog opens, because it can rename or
    // delete the category they belong to. After No the library is reread, so memory matches its
    // file again.
    const int answer = AskSaveChanges(category);
    if (answer == IdCancel)
        return;
    if (answer == IdYes)
        library->Write();
    else
        ReloadLibrary(false);
    LibraryCategories categories;
    LibCategoryDlg dlg(&categories, kind, this);
    if (dlg.DoModal() != IdOk)
        return;
    categories.Save();
    // If the current category was renamed or deleted, its items are dropped and nothing is written
    // under the old name; the reload then follows the preferred category. If it still exists, the
    // items are written and read back.
    if (!categories.FindByDescription(kind, category.toStdString())) {
        library->items.DeleteAll();
        ReloadLibrary(false);
    } else {
        ReloadLibrary(true);
    }
    m_list->setCurrentRow(0);
    library->currentIndex = -1;
    SelectInLibrary(0);
}

void LibraryDlg::OnAdd()
{
    LibraryItem *item = AddNewItem(library);
    if (!item)
        return;
    // The path is noted so that Cancel, or No to saving, can remove the new item's file.
    addedFiles << QString::fromStdString(item->filePath);
    const QString text = QString::fromStdString(item->description);
    int row;
    {
        // The new item may have shifted the others, so currentIndex can name a different item now.
        // With signals on, OnSelectionChanged would use it as the item being left; SelectInLibrary
        // is called directly instead.
        const QSignalBlocker quiet(m_list);
        InsertSorted(m_list, text);
        // The row is looked up after sorting has placed the text; if it is not found, row 0 is
        // taken.
        row = std::max(0, FindStringExact(m_list, text));
        m_list->setCurrentRow(row);
    }
    library->currentIndex = -1;
    SelectInLibrary(row);
}

void LibraryDlg::OnDelete()
{
    const int row = m_list->currentRow();
    LibraryItem *item = library->items.GetAt(row);
    if (library->items.GetCount() == 0 || row < 0 || !item)
        return;
    {
        const QSignalBlocker quiet(m_list);
        // takeItem hands the row's object over to the caller, so it is deleted here.
        delete m_list->takeItem(row);
    }
    // The file stays on disk until the change is kept. The path is copied now because the item is
    // deleted a few lines further on.
    deletedFiles << QString::fromStdString(item->filePath);
    library->RemoveItem(row);
    // The library must not keep a pointer to the item that is about to be deleted.
    if (library->currentItem == item) {
        library->currentItem = nullptr;
        library->currentIndex = -1;
    }
    delete item;
    const int count = library->items.GetCount();
    if (count > 0) {
        // The next item moves up into the freed row and is selected. Deleting row 4 of 5 leaves 4
        // items and selects row 3; deleting row 1 selects row 1 again. After the last item nothing
        // is selected.
        const int next = std::min(row, count - 1);
        {
            const QSignalBlocker quiet(m_list);
            m_list->setCurrentRow(next);
        }
        SelectInLibrary(next);
    }
}

void LibraryDlg::OnEdit()
{
    if (library->items.GetCount() == 0) {
        OnAdd();
        return;
    }
    const int row = m_list->currentRow();
    LibraryItem *item = library->items.GetAt(row);
    if (!item)
        return;
    if (kind == LibCatTexture)
        EditTextureItem(item);
    else
        EditPlainItem(item);
    {
        const QSignalBlocker quiet(m_list);
        // The text changes in place and the row is not sorted anew, so row and item index still
        // match.
        m_list->item(row)->setText(QString::fromStdString(item->description));
        m_list->setCurrentRow(row);
    }
    SelectInLibrary(row);
}

void LibraryDlg::EditPlainItem(LibraryItem *item)
{
    LibItemDlg dlg(349, this);
    dlg.description = QString::fromStdString(item->description);
    dlg.defName = QString::fromStdString(item->defName);
    if (dlg.DoModal() != IdOk)
        return;
    const std::string description = dlg.description.toStdString(), defName = dlg.defName.toStdString();
    // The item keeps its old texts while the file is updated and takes the new ones only on
    // success, so the two do not drift apart.
    if (library->UpdateItemInFile(item, description, defName, item->filePath)) {
        item->description = description;
        item->defName = defName;
    }
}

void LibraryDlg::EditTextureItem(LibraryItem *item)
{
    // The cast relies on OnEdit, which comes here only for a texture library.
    auto *texture = static_cast<TextureLibraryItem *>(item);
    LibItemTextureDlg dlg(this);
    dlg.description = QString::fromStdString(item->description);
    dlg.defName = QString::fromStdString(item->defName);
    // Without a node there is no image name to show, so the field gets the file patterns. The
    // dialog refuses these on OK, which makes the user name a real file.
    dlg.filePath = item->getNode() ? QString::fromStdString(texture->imageFileName()) : QLatin1String(kTexturePatterns);
    dlg.defaultExt = QLatin1String(kTexturePatterns);
    dlg.filter = QLatin1String(kTextureFilter);
    if (dlg.DoModal() != IdOk)
        return;
    const std::string image = dlg.filePath.toStdString();
    // The item's file is named after the image and not after the description, so choosing another
    // image also changes filePath.
    const std::string path = LibraryPaths::typeFolder(LibCatTexture) + LibraryItem::MakeWrlFileName(image);
    const std::string description = dlg.description.toStdString(), defName = dlg.defName.toStdString();
    if (!library->UpdateItemInFile(item, description, defName, path))
        return;
    item->description = description;
    item->defName = defName;
    item->filePath = path;
    // With the same image, compared without regard to case, only the texts have changed and the
    // texture stays as it is.
    if (item->getNode() && LibraryPaths::sameIgnoringCase(texture->imageFileName(), image))
        return;
    library->currentIndex = -1;
    if (item->getNode()) {
        texture->setImageFileName(image);
    } else if (!item->FileExists(false) && LibraryItem::FileExistsAt(image)) {
        auto *node = new SoTexture2;
        node->filename.setValue(image.c_str());
        item->setNode(node);
    } else {
        return;
    }
    texture->CopyImageIntoLibrary();
    item->SaveFile();
}

void LibraryDlg::OnProperties()
{
    const int row = m_list->currentRow();
    if (library->items.GetCount() > 0 && row >= 0)
        EditItem(library, row);
}

void LibraryDlg::OnSelectionChanged()
{
    const int row = m_list->currentRow();
    if (!ValidateCategory() || library->items.GetCount() == 0 || row < 0)
        return;
    WaitCursor wait;
    // currentIndex is still the row being left, so unsaved changes of that item are written before
    // the selection moves on.
    if (LibraryItem *previous = library->items.GetAt(currentIndex))
        if (previous->modified)
            previous->SaveFile();
    SelectInLibrary(row);
}

void LibraryDlg::OnApply()
{
    const int previous = currentIndex;
    // Apply makes the changes final: files of deleted items go now, and addedFiles is emptied so
    // that a later Cancel no longer removes items already applied.
    DeleteFiles(deletedFiles);
    deletedFiles.clear();
    addedFiles.clear();
    ReloadLibrary(true);
    // The reload has replaced the items, so the old row is selected again by number, provided it
    // still exists.
    if (previous >= 0 && previous < library->items.GetCount()) {
        {
            const QSignalBlocker quiet(m_list);
            m_list->setCurrentRow(previous);
        }
        SelectInLibrary(previous);
        m_list->setFocus();
    }
}

void LibraryDlg::RemoveItemsWithFiles(const QStringList &paths)
{
    // Going from the end down, RemoveAt shifts only items that have been looked at already.
    for (int i = library->items.GetCount() - 1; i >= 0; i--) {
        LibraryItem *item = library->items.GetAt(i);
        for (const QString &path : paths)
            if (LibraryPaths::sameIgnoringCase(item->filePath, path.toStdString())) {
                library->items.RemoveAt(i);
                if (library->currentItem == item) {
                    library->currentItem = nullptr;
                    library->currentIndex = -1;
                }
                delete item;
                // The item is gone, so the remaining paths must not be compared with it.
                break;
            }
    }
}

void LibraryDlg::accept()
{
    if (!ValidateCategory())
        return;
    DeleteFiles(deletedFiles);
    // OnDelete has already taken the deleted items out of the library; this pass removes others
    // that name one of the same files.
    RemoveItemsWithFiles(deletedFiles);
    SaveWindowPosition(this, QStringLiteral("Library Dlg"));
    QDialog::accept();
}

void LibraryDlg::reject()
{
    // Cancel takes back what was added since the last Apply or settled category change, both files
    // and items. The files of deleted items are not touched, and the window position is not
    // stored.
    DeleteFiles(addedFiles);
    RemoveItemsWithFiles(addedFiles);
    QDialog::reject();
}
