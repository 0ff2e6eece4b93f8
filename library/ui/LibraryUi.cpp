/*
 * Builds, edits and picks library items by running a dialog and carrying its result into the item,
 * its node and its file. LibraryKind turns a library's type into the category that AddNewItem,
 * EditItem and EditLibrary branch on. Items made from scene nodes go through addFromScene, which
 * runs the dialog, then calls a filing step supplied by the caller. File-related dialogs run
 * inside a LibraryDirectory scope, and an item belongs to the adding function until AddSorted
 * takes it, so cancelled items are deleted here. The material editor and the scene redraw are
 * callbacks that must be installed first; without them an edit counts as cancelled and a redraw
 * does nothing.
 */
#include "library/ui/LibraryUi.h"

#include <QComboBox>
#include <QListWidget>

#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTexture2.h>

#include "library/Library.h"
#include "library/LibraryPaths.h"
#include "library/ui/LibItemDlgs.h"
#include "library/ui/LibNodeDlgs.h"
#include "library/ui/LibSelectDlg.h"
#include "library/ui/LibraryDlg.h"
#include "nodes/MwMaterial.h"
#include "nodes/MwTransform.h"
#include "platform/DirectoryStack.h"
#include "platform/Ui.h"

// While not empty, this replaces the type folder in setBrowse, for textures and worlds alike. The
// pattern is appended with no separator between, so the value has to end in one.
QString LastImageFolder;
const char kTexturePatterns[] = "*.gif;*.jpg;*.png;*.rgb";
// Label and pattern alternate, separated by single bars, and a double bar ends the list. Patterns
// within one entry are separated by semicolons.
const char kTextureFilter[] =
    "Texture Files (*.gif;*.jpg;*.png;*.rgb)|*.gif;*.jpg;*.png;*.rgb|GIF Files (*.gif)|*.gif|JPEG Files (*.jpg)|*.jpg|"
    "PNG Files (*.png)|*.png|RGB Files  (*.rgb)|*.rgb|All Files (*.*)|*.*||";
int LibraryPaletteShown[3] = {0, 0, 0};

namespace {
const char kObjectFilter[] = "VRML Worlds (*.wrl)|*.wrl|All Files (*.*)|*.*||";

// The function-local static is constructed on first use, so a runner can be installed even while
// other files' globals are still being initialised.
MaterialEditorRunner &materialEditor()
{
    static MaterialEditorRunner runner;
    return runner;
}

std::function<void()> &sceneViewsInvalidator()
{
    static std::function<void()> invalidate;
    return invalidate;
}

std::string text(const QString &s) { return s.toStdString(); }

// Reads the names of an OK'd item dialog into the item.
void takeNames(LibraryItem *item, const LibItemDlg &dlg)
{
    item->description = text(dlg.description);
    item->defName = text(dlg.defName);
}

// The browse settings of a dialog with a file field.
void setBrowse(LibItemTextureDlg &dlg, int kind, const QString &patterns, const char *filter)
{
    const QString folder = LastImageFolder.isEmpty() ? QString::fromStdString(LibraryPaths::typeFolder(kind))
                                                     : LastImageFolder;
    dlg.filePath = folder + patterns;
    dlg.defaultExt = patterns;
    dlg.filter = QLatin1String(filter);
}

// The image of a scene texture as an absolute path: relative names are
// taken from the current folder.
std::string absoluteImagePath(const std::string &image)
{
    // A leading slash or backslash, or a colon as second character, makes the name absolute. So
    // "/a.png" and "C:\a.png" are returned unchanged, while "wood.png" with current folder "/tmp"
    // becomes "/tmp/wood.png".
    const bool absolute = (!image.empty() && (image[0] == '/' || image[0] == '\\')) ||
                          (image.size() >= 2 && image[1] == ':');
    return absolute ? image : text(CurrentFolder::get()) + "/" + image;
}
}  // namespace

void SetMaterialEditorRunner(MaterialEditorRunner runner) { materialEditor() = std::move(runner); }

void SetSceneViewsInvalidator(std::function<void()> invalidate) { sceneViewsInvalidator() = std::move(invalidate); }

void InvalidateSceneViews()
{
    // Calling an empty std::function throws, so the callback is tested first.
    if (sceneViewsInvalidator())
        sceneViewsInvalidator()();
}

int LibraryKind(const Library *library)
{
    // Library types and item categories are separate sets of constants, so one must not be passed
    // where the other is expected. A type with no case here gives -1.
    switch (library ? library->libraryType : 0) {
    case LibTexture: return LibCatTexture;
    case LibMaterial: return LibCatMaterial;
    case LibObject: return LibCatObject;
    case LibTransform: return LibCatTransform;
    default: return -1;
    }
}

// --- new items ---------------------------------------------------------------------------------------

LibraryItem *AddNewItem(Library *library)
{
    const int kind = LibraryKind(library);
    // Until AddSorted is reached the item is owned by this function, so each early return has to
    // delete it.
    LibraryItem *item = library->createItem();
    item->setNode(library->newEmptyNode());
    if (kind == LibCatTexture || kind == LibCatObject) {
        LibItemTextureDlg dlg;
        // The image or world named must be there: the field starts with the
        // file dialog's patterns, which name no file.
        dlg.fileMustExist = 1;
        if (kind == LibCatTexture) {
            setBrowse(dlg, kind, QLatin1String(kTexturePatterns), kTextureFilter);
        } else {
            setBrowse(dlg, kind, QStringLiteral("*.wrl"), kObjectFilter);
        }
        int result;
        {
            LibraryDirectory base(library);
            result = dlg.DoModal();
        }
        if (result != IdOk) {
            delete item;
            return nullptr;
        }
        takeNames(item, dlg);
        item->ApplyDefName(item->defName);
        const std::string chosen = text(dlg.filePath);
        if (kind == LibCatTexture) {
            auto *texture = static_cast<TextureLibraryItem *>(item);
            // The chosen path is set in the node before the copy is made, since
            // CopyImageIntoLibrary receives no path of its own. ChooseItemFile is given the path
            // the user picked.
            texture->setImageFileName(chosen);
            texture->CopyImageIntoLibrary();
            texture->ChooseItemFile(chosen);
            // An item file that is already there is kept rather than written again.
            if (!item->FileExists(true))
                item->SaveFile();
        } else {
            // LoadFile takes no path, so filePath has to name the chosen world while it runs; only
            // then is the item given a file name of its own. The local copy in `chosen` still
            // names the source for CopyFromFile.
            item->filePath = chosen;
            item->LoadFile();
            item->MakeUniqueFileName();
            // The item file is a byte copy of the chosen world; without it
            // there is no item.
            if (!static_cast<ObjectLibraryItem *>(item)->CopyFromFile(chosen)) {
                delete item;
                return nullptr;
            }
        }
        library->items.AddSorted(item);
        return item;
    }
    // The kinds that get here start from an empty node rather than a chosen file, so only the
    // names are asked for.
    LibItemDlg dlg(349);
    if (dlg.DoModal() != IdOk) {
        delete item;
        return nullptr;
    }
    takeNames(item, dlg);
    item->ApplyDefName(item->defName);
    item->MakeUniqueFileName();
    // A material is filed first and then always saved; the other kinds are saved only if no file
    // is found, and filed afterwards.
    if (kind == LibCatMaterial) {
        library->items.AddSorted(item);
        item->SaveFile();
    } else {
        if (!item->FileExists(true))
            item->SaveFile();
        library->items.AddSorted(item);
    }
    return item;
}

// --- adding the highlighted scene node ---------------------------------------------------------------------

namespace {
// The category dialog for a new item of the scene's node, with the base
// folder current around it and around `added`, which files an OK'd item;
// a cancelled item is deleted. The library is written after OK.
bool addFromScene(Library *library, LibraryItem *item, const QString &defName,
                  const std::function<void()> &added)
{
    LibItemCategoryDlg dlg(library);
    dlg.defName = defName;
    bool ok;
    {
        LibraryDirectory base(library);
        ok = dlg.DoModal() == IdOk;
        // The names are taken before added() runs, so the item is filed with its description and
        // name already set.
        takeNames(item, dlg);
        if (ok)
            added();
        else
            delete item;
    }
    if (ok)
        library->Write();
    // After false the item no longer exists, and the caller must not touch its pointer again.
    return ok;
}

QString nameOf(const SoNode *node) { return QString::fromUtf8(node->getName().getString()); }
}  // namespace

void AddTexture(TextureLibrary *library, SoNode *texture)
{
    if (!library || !texture)
        return;
    auto *item = new TextureLibraryItem;
    item->setNode(texture);
    // The path is resolved before addFromScene makes the base folder current; a relative name
    // resolved later would be looked up in the wrong folder.
    const std::string image = absoluteImagePath(item->imageFileName());
    // Capturing by reference works because addFromScene calls the function before it returns,
    // while these locals are still alive.
    addFromScene(library, item, QString(), [&] {
        item->filePath = LibraryPaths::typeFolder(LibCatTexture) + LibraryItem::MakeWrlFileName(image);
        item->setImageFileName(image);
        item->CopyImageIntoLibrary();
        library->items.AddSorted(item);
    });
}

void AddMaterial(MaterialLibrary *library, MwMaterial *material)
{
    if (!library || !material)
        return;
    auto *item = new MaterialLibraryItem;
    item->setNode(material);
    // The scene node's own name is offered as the initial name in the dialog.
    addFromScene(library, item, nameOf(material), [&] {
        item->MakeUniqueFileName();
        library->items.AddSorted(item);
    });
}

void AddObject(ObjectLibrary *library, SoNode *node)
{
    if (!library || !node)
        return;
    WaitCursor wait;
    auto *item = new ObjectLibraryItem;
    // addChild shares the scene's node instead of copying it, so the item refers to live scene
    // data until ReleaseNode.
    auto *holder = new SoSeparator;
    holder->addChild(node);
    item->setNode(holder);
    // SaveFile has to run before ReleaseNode, because afterwards the file is the item's only
    // source. The result must be checked too: on cancel addFromScene has already deleted the item.
    const bool ok = addFromScene(library, item, nameOf(node), [&] {
        library->items.AddSorted(item);
        item->MakeUniqueFileName();
        item->SaveFile();
    });
    // The library keeps no part of the scene: the item is read from its
    // file when it is next selected.
    if (ok)
        item->ReleaseNode();
}

// --- editing items -------------------------------------------------------------------------------------------

void EditItem(Library *library, int index)
{
    if (!library || index < 0 || index >= library->items.GetCount())
        return;
    LibraryItem *item = library->items.GetAt(index);
    SoNode *node = item->getNode();
    if (!node)
        return;
    // Object libraries have no node editor here, so they take the default branch and return
    // without saving.
    switch (LibraryKind(library)) {
    case LibCatTexture: EditTextureNode(library, node); break;
    case LibCatMaterial: EditMaterialNode(node); break;
    case LibCatTransform: EditTransformNode(node); break;
    default: return;
    }
    // The edit functions may rename the node, so its name is copied back into the item before
    // saving. They return no result, so the item is saved after a cancelled edit as well.
    item->defName = node->getName().getString();
    item->SaveFile();
}

void EditTextureNode(Library *library, SoNode *node)
{
    if (!node || !node->isOfType(SoTexture2::getClassTypeId()))
        return;
    auto *texture = static_cast<SoTexture2 *>(node);
    // The dialog is handed the node itself, so the old file, name and wrap modes are kept here for
    // the cancel branch to put back.
    const SbString oldFile = texture->filename.getValue();
    const SbName oldName = texture->getName();
    const int oldS = texture->wrapS.getValue(), oldT = texture->wrapT.getValue();
    Texture2Dlg dlg(0);
    dlg.name = QString::fromUtf8(oldName.getString());
    dlg.fileName = QString::fromUtf8(oldFile.getString());
    dlg.repeatS = oldS == SoTexture2::REPEAT;
    dlg.repeatT = oldT == SoTexture2::REPEAT;
    dlg.node = node;
    int result;
    {
        LibraryDirectory base(library);
        result = dlg.DoModal();
    }
    if (result == IdOk) {
        texture->setName(SbName(text(dlg.name).c_str()));
        texture->filename.setValue(text(dlg.fileName).c_str());
    } else {
        texture->setName(oldName);
        texture->filename.setValue(oldFile);
        texture->wrapS.setValue(oldS);
        texture->wrapT.setValue(oldT);
    }
}

MwMaterial *NewMaterialFrom(const SoMaterial *from)
{
    // Multiple-value fields can be empty, and reading element 0 would then be invalid; black or 0
    // stands in.
    auto first = [](const SoMFColor &f) { return f.getNum() > 0 ? f[0] : SbColor(0, 0, 0); };
    auto firstFloat = [](const SoMFFloat &f) { return f.getNum() > 0 ? f[0] : 0.0f; };
    // The node is returned with no reference held, so the caller must ref it, as EditMaterialNode
    // does.
    auto *material = new MwMaterial;
    // This compares the exact type; a class derived from MwMaterial would take the averaging
    // branch.
    if (from->getTypeId() == MwMaterial::getClassTypeId()) {
        material->ambientIntensity.setValue(static_cast<const MwMaterial *>(from)->ambientIntensity.getValue());
    } else {
        // A plain material's ambient intensity: the mean of its ambient colour.
        const SbColor a = first(from->ambientColor);
        // An ambient colour of (0.3, 0.6, 0.0) gives an intensity of 0.3.
        material->ambientIntensity.setValue((a[0] + a[1] + a[2]) * 0.33333334f);
    }
    material->diffuseColor.setValue(first(from->diffuseColor));
    material->specularColor.setValue(first(from->specularColor));
    material->emissiveColor.setValue(first(from->emissiveColor));
    material->shininess.setValue(firstFloat(from->shininess));
    material->transparency.setValue(firstFloat(from->transparency));
    return material;
}

void EditMaterialNode(SoNode *node)
{
    if (!node || !node->isOfType(SoMaterial::getClassTypeId()))
        return;
    auto *material = static_cast<SoMaterial *>(node);
    const bool own = node->getTypeId() == MwMaterial::getClassTypeId();
    auto first = [](const SoMFColor &f) { return f.getNum() > 0 ? f[0] : SbColor(0, 0, 0); };
    auto firstFloat = [](const SoMFFloat &f) { return f.getNum() > 0 ? f[0] : 0.0f; };
    // Editing happens on a copy, so the original node stays unchanged unless the result is OK. The
    // reference keeps the copy alive if the editor refs and unrefs it, and the final unref frees
    // it.
    auto *working = NewMaterialFrom(material);
    working->ref();
    MaterialEditorRequest request;
    // The values in the request only describe the starting state. Results are read back from the
    // working node, so a runner has to write its changes there.
    request.ambientIntensity = working->ambientIntensity.getValue();
    request.diffuse = working->diffuseColor[0];
    request.specular = working->specularColor[0];
    request.emissive = working->emissiveColor[0];
    request.shininess = working->shininess[0];
    request.transparency = working->transparency[0];
    request.material = working;
    request.libraryItem = 1;
    // The Material Editor, as the editor installs it.
    const int result = materialEditor() ? materialEditor()(request) : IdCancel;
    if (result == IdOk) {
        // Only an exact MwMaterial is known to have the ambientIntensity field, so the cast
        // depends on this test.
        if (own)
            static_cast<MwMaterial *>(node)->ambientIntensity.setValue(working->ambientIntensity.getValue());
        material->ambientColor.setValue(first(working->ambientColor));
        // Only the first value of a field goes through the editor, and setValue leaves the field
        // holding that single value.
        material->diffuseColor.setValue(first(working->diffuseColor));
        material->specularColor.setValue(first(working->specularColor));
        material->emissiveColor.setValue(first(working->emissiveColor));
        material->shininess.setValue(firstFloat(working->shininess));
        material->transparency.setValue(firstFloat(working->transparency));
    }
    working->unref();
}

void EditTransformNode(SoNode *node)
{
    if (!node || !node->isOfType(MwTransform::getClassTypeId()))
        return;
    auto *transform = static_cast<MwTransform *>(node);
    const SbName oldName = transform->getName();
    TransformDlg dlg(0);
    dlg.name = QString::fromUtf8(oldName.getString());
    // Rotations are split into an axis and an angle in radians for the dialog, and rebuilt from
    // the same pair on OK.
    transform->rotation.getValue().getValue(dlg.rotationAxis, dlg.rotationAngle);
    transform->scaleOrientation.getValue().getValue(dlg.scaleOrientationAxis, dlg.scaleOrientationAngle);
    dlg.translation = transform->translation.getValue();
    dlg.center = transform->center.getValue();
    dlg.scaleFactor = transform->scale.getValue();
    if (dlg.DoModal() == IdOk) {
        // The dialog worked on copies, so the transform's fields change only in this branch.
        transform->setName(SbName(text(dlg.name).c_str()));
        transform->scale.setValue(dlg.scaleFactor);
        transform->translation.setValue(dlg.translation);
        transform->center.setValue(dlg.center);
        transform->scaleOrientation.setValue(SbRotation(dlg.scaleOrientationAxis, dlg.scaleOrientationAngle));
        transform->rotation.setValue(SbRotation(dlg.rotationAxis, dlg.rotationAngle));
    } else {
        transform->setName(oldName);
    }
}

// --- whole libraries -------------------------------------------------------------------------------------------

int EditLibrary(Library *library)
{
    if (!library)
        return IdCancel;
    int result;
    {
        LibraryDirectory base(library);
        LibraryDlg dlg(short(LibraryKind(library)), library, nullptr);
        result = dlg.DoModal();
    }
    // The library is written once the directory scope has closed, and only for OK; other results
    // are passed back without writing.
    if (result == IdOk)
        library->Write();
    return result;
}

SoNode *ShowSelectDialog(MaterialLibrary *library)
{
    if (!library)
        return nullptr;
    LibSelectDlg dlg(LibCatMaterial, library, nullptr);
    dlg.modal = 1;
    int result;
    {
        LibraryDirectory base(library);
        result = dlg.DoModal();
    }
    // OK with nothing selected also yields null, which keeps a negative index away from GetAt.
    if (result != IdOk || dlg.selectedIndex < 0)
        return nullptr;
    LibraryItem *item = library->items.GetAt(dlg.selectedIndex);
    // The node remains the item's and no reference is added here, so a caller that keeps it should
    // ref it.
    return item ? item->getNode() : nullptr;
}

// --- sorted lists ---------------------------------------------------------------------------------------------

namespace {
// Finds the first row whose text sorts after the new one, ignoring case; the rows must already be
// in that order. Equal texts are passed over, so a duplicate lands behind the existing ones:
// "brick" into "Brick", "Stone" gives row 1. An empty list gives 0, and a text greater than all
// others gives the count, which appends.
template <class Get> int sortedRow(int count, const QString &text, Get textAt)
{
    int row = 0;
    while (row < count && QString::compare(textAt(row), text, Qt::CaseInsensitive) <= 0)
        ++row;
    return row;
}
}  // namespace

int InsertSorted(QListWidget *list, const QString &text)
{
    // The returned row is reliable only while the widget's own sorting is off; with sorting
    // enabled Qt picks the position itself.
    const int row = sortedRow(list->count(), text, [list](int i) { return list->item(i)->text(); });
    list->insertItem(row, text);
    return row;
}

int InsertSorted(QComboBox *combo, const QString &text)
{
    const int row = sortedRow(combo->count(), text, [combo](int i) { return combo->itemText(i); });
    combo->insertItem(row, text);
    return row;
}

int FindStringExact(const QListWidget *list, const QString &text)
{
    // The whole text must match, ignoring case: "Wood" finds "wood" but not "wood 2". With
    // duplicates the lowest row is returned.
    for (int i = 0; i < list->count(); i++)
        if (QString::compare(list->item(i)->text(), text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int FindStringExact(const QComboBox *combo, const QString &text)
{
    // Same matching rule as for lists; -1 means not found and must be checked before the result is
    // used as an index.
    for (int i = 0; i < combo->count(); i++)
        if (QString::compare(combo->itemText(i), text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
