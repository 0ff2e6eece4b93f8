// The document's library commands: the Select Library Item palettes, the
// Edit Library dialogs, Add To Library, and the drop of a library item on a
// 3-D pane.
#include "app/QbBuildDoc.h"

#include <Inventor/SoPath.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoTexture2.h>

#include <memory>

#include <QPointer>

#include "app/QbBuildApp.h"
#include "app/QbMainFrame.h"
#include "kit/SoMfcRenderArea.h"
#include "core/MwDataLink.h"
#include "core/MwRuntime.h"
#include "dialogs/MaterialEditorDlg.h"
#include "library/Library.h"
#include "library/LibraryPaths.h"
#include "library/ui/LibSelectDlg.h"
#include "library/ui/LibraryUi.h"
#include "nodes/MwAppearance.h"
#include "nodes/MwImageTexture.h"
#include "nodes/MwMaterial.h"
#include "nodes/MwMovieTexture.h"
#include "nodes/MwPixelTexture.h"
#include "nodes/MwShape.h"
#include "platform/AppGlobals.h"
#include "res/CommandIds.h"
#include "tree/LibraryDrop.h"
#include "tree/TreeItem.h"
#include "tree/TreeView.h"

namespace {
// The palette of a show/hide command, with its kind (0 material, 1 object,
// 2 texture) and library.
struct Palette {
    LibSelectDlg *dlg = nullptr;
    Library *library = nullptr;
    int kind = -1;
};

Palette paletteOf(int id)
{
    QbBuildApp *app = QbBuildApp::instance();
    if (!app)
        return {};
    switch (id) {
    case CmdMaterialLibrary: return {app->selectDialog(LibCatMaterial), app->materialLibrary, LibCatMaterial};
    case CmdObjectLibrary: return {app->selectDialog(LibCatObject), app->objectLibrary, LibCatObject};
    case CmdTextureLibrary: return {app->selectDialog(LibCatTexture), app->textureLibrary, LibCatTexture};
    default: return {};
    }
}

void hidePalette(const Palette &p)
{
    if (p.dlg) {
        p.dlg->CloseIfModeless();
        p.dlg->DestroyWindow();
    }
    LibraryPaletteShown[p.kind] = 0;
}

// The Appearance item's field item of that name under a Shape item.
TreeItem *appearanceField(TreeItem *shape, const QString &fieldName)
{
    for (TreeItem *field : shape->children)
        if (field->fieldName == QLatin1String("appearance"))
            for (TreeItem *appearance : field->children)
                if (appearance->IsType(TypeAppearance))
                    for (TreeItem *f : appearance->children)
                        if (f->fieldName == fieldName)
                            return f;
    return nullptr;
}

}  // namespace

bool QbBuildDoc::handlesLibraryCommand(int id)
{
    switch (id) {
    case CmdMaterialLibrary:
    case CmdObjectLibrary:
    case CmdTextureLibrary:
    case CmdOpenMaterialLibrary:
    case CmdOpenObjectLibrary:
    case CmdOpenTextureLibrary:
    case CmdAddToMaterialLibrary:
    case CmdAddToObjectLibrary:
    case CmdAddToTextureLibrary:
        return true;
    default:
        return false;
    }
}

SoNode *QbBuildDoc::libraryTarget(int id)
{
    TreeView *tree = objectTree();
    TreeItem *item = tree ? tree->GetSelectedItem() : nullptr;
    // One shown node item under a parent: not a USE of a node that is
    // defined elsewhere, not a field, and not one of several selected.
    if (!item || !item->visible || item->sharesNode || item->IsType(TypeUse) || IsFieldTypeCode(item->typeCode) ||
        !item->parent || tree->GetNextSelectedItem(item))
        return nullptr;
    SoNode *node = item->GetNode();
    if (!node)
        return nullptr;
    switch (id) {
    case CmdAddToMaterialLibrary: return node->isOfType(SoMaterial::getClassTypeId()) ? node : nullptr;
    case CmdAddToTextureLibrary: return node->isOfType(MwImageTexture::getClassTypeId()) ? node : nullptr;
    case CmdAddToObjectLibrary:
        // Materials and textures have libraries of their own.
        for (SoType t : {MwMaterial::getClassTypeId(), MwImageTexture::getClassTypeId(),
                         MwMovieTexture::getClassTypeId(), MwPixelTexture::getClassTypeId()})
            if (node->isOfType(t))
                return nullptr;
        return node;
    default: return nullptr;
    }
}

bool QbBuildDoc::libraryCommand(int id)
{
    QbBuildApp *app = QbBuildApp::instance();
    if (!app || !handlesLibraryCommand(id))
        return false;
    SoMfcRenderArea::RequestIdleProcessing();
    switch (id) {
    case CmdMaterialLibrary:
    case CmdObjectLibrary:
    case CmdTextureLibrary: {
        const Palette p = paletteOf(id);
        if (!p.dlg)
            return true;
        if (LibraryPaletteShown[p.kind]) {
            hidePalette(p);
        } else {
            p.library->LoadCategory();
            p.dlg->DestroyWindow();
            p.dlg->Create(mainFrame());
            LibraryPaletteShown[p.kind] = 1;
        }
        return true;
    }
    case CmdOpenMaterialLibrary: EditLibrary(app->materialLibrary); return true;
    case CmdOpenObjectLibrary: EditLibrary(app->objectLibrary); return true;
    case CmdOpenTextureLibrary: EditLibrary(app->textureLibrary); return true;
    default: break;
    }
    SoNode *node = libraryTarget(id);
    if (!node)
        return true;
    if (id == CmdAddToMaterialLibrary)
        AddMaterial(app->materialLibrary, static_cast<MwMaterial *>(node));
    else if (id == CmdAddToTextureLibrary)
        AddTexture(app->textureLibrary, node);
    else
        AddObject(app->objectLibrary, node);
    InvalidateSceneViews();
    return true;
}

bool QbBuildDoc::libraryUpdate(int id, CmdUi &ui)
{
    switch (id) {
    case CmdMaterialLibrary:
    case CmdObjectLibrary:
    case CmdTextureLibrary:
        ui.Enable(!loading && !keyFrameMode);
        ui.SetCheck(LibraryPaletteShown[paletteOf(id).kind] != 0);
        return true;
    case CmdAddToMaterialLibrary:
    case CmdAddToObjectLibrary:
    case CmdAddToTextureLibrary:
        ui.Enable(!loading && libraryTarget(id));
        return true;
    default:
        return false;
    }
}

void QbBuildDoc::CloseLibraryPalettes()
{
    for (int id : {CmdMaterialLibrary, CmdObjectLibrary, CmdTextureLibrary}) {
        const Palette p = paletteOf(id);
        if (p.kind >= 0 && LibraryPaletteShown[p.kind])
            hidePalette(p);
    }
}

SoNode *QbBuildDoc::MakeLibraryNode(int dragKind)
{
    // The drag carries the library's node: a texture or a material (or the
    // paint material).
    auto *source = static_cast<SoNode *>(theLibraryDrag.item);
    if (!source)
        return nullptr;
    SoNode *node = nullptr;
    if (dragKind == LibDragTexture && source->isOfType(SoTexture2::getClassTypeId())) {
        // Library images are named from the base folder; the world gets a
        // path that finds them from wherever it is.
        std::string image = static_cast<SoTexture2 *>(source)->filename.getValue().getString();
        if (!image.empty() && !LibraryPaths::baseFolder().empty() && image[0] != '/' && image[0] != '\\')
            image = LibraryPaths::baseFolder() + "/" + image;
        for (char &c : image)
            if (c == '\\')
                c = '/';
        auto *texture = new MwImageTexture;
        texture->url.setValue(image.c_str());
        node = texture;
    } else if (dragKind == LibDragMaterial && source->isOfType(SoMaterial::getClassTypeId())) {
        auto *material = NewMaterialFrom(static_cast<SoMaterial *>(source));
        node = material;
    } else {
        return nullptr;
    }
    // The library item's name, where it can be a DEF name.
    const QString name = QString::fromUtf8(source->getName().getString());
    if (!name.isEmpty() && TreeView::IsValidName(name))
        node->setName(name.toUtf8().constData());
    return node;
}

TreeItem *QbBuildDoc::LibraryDropTarget(SoPath *path)
{
    TreeView *tree = objectTree();
    if (!tree)
        return nullptr;
    // A world still being attached gets its whole tree first.
    tree->FinishAttach();
    const int kind = theLibraryDrag.kind;
    if (!path)
        return kind == LibDragObject ? tree->root() : nullptr;
    for (int i = path->getLength() - 1; i >= 0; i--) {
        SoNode *node = path->getNode(i);
        if (!node->isOfType(MwShape::getClassTypeId()))
            continue;
        MwDataLink *link = MwRuntime::getDataLink(node);
        auto *shape = link ? static_cast<TreeItem *>(link->treeItem) : nullptr;
        if (!shape)
            continue;
        if (kind == LibDragTexture)
            return appearanceField(shape, QStringLiteral("texture"));
        if (kind == LibDragMaterial)
            return appearanceField(shape, QStringLiteral("material"));
        if (kind == LibDragObject)
            return shape;
        return nullptr;   // only the first shape counts
    }
    return nullptr;
}

bool QbBuildDoc::LibraryDropTakes(SoPath *path)
{
    TreeView *tree = objectTree();
    if (!tree)
        return false;
    if (!tree->workWaits())
        return LibraryDropTarget(path) != nullptr;
    // While the tree is being built the shape may have no item yet: the
    // answer comes from the nodes (an object goes anywhere; a texture or
    // material into the first shape's Appearance).
    const int kind = theLibraryDrag.kind;
    if (kind == LibDragObject)
        return true;
    if (kind != LibDragTexture && kind != LibDragMaterial)
        return false;
    auto *shape = static_cast<MwShape *>(FindPickedShape(path));
    SoNode *appearance = shape ? shape->appearance.getValue() : nullptr;
    return appearance && appearance->isOfType(MwAppearance::getClassTypeId());
}

void QbBuildDoc::DropLibraryItem(SoPath *path)
{
    TreeView *tree = objectTree();
    if (!tree)
        return;
    // During a build the drop waits for its end, with the picked path and
    // the drag as they are now.
    if (path)
        path->ref();
    const std::shared_ptr<SoPath> held(path, [](SoPath *p) {
        if (p)
            p->unref();
    });
    if (tree->PutOffUntilBuilt([doc = QPointer<QbBuildDoc>(this), held, drag = HeldLibraryDrag()] {
            if (doc)
                drag.Run([&] { doc->DropLibraryItem(held.get()); });
        }))
        return;
    if (TreeItem *target = LibraryDropTarget(path))
        tree->DropOn(target);
}

void QbBuildDoc::InstallLibraryServices()
{
    // The material library's items are edited in the Material Editor, and
    // the Material Editor and the painter take materials from the library
    // and add to it.
    SetMaterialEditorRunner([](MaterialEditorRequest &r) {
        MaterialEditorDlg dialog(nullptr);
        dialog.ambientIntensity = r.ambientIntensity;
        dialog.shininess = r.shininess;
        dialog.transparency = r.transparency;
        dialog.material = r.material;
        dialog.libraryEdit = r.libraryItem != 0;
        return dialog.DoModal();
    });
    MaterialLibraryLink::selectMaterial = [](QWidget *) -> SoNode * {
        QbBuildApp *app = QbBuildApp::instance();
        return app && app->materialLibrary ? ShowSelectDialog(app->materialLibrary) : nullptr;
    };
    MaterialLibraryLink::addMaterial = [](SoNode *material) {
        QbBuildApp *app = QbBuildApp::instance();
        if (app && app->materialLibrary && material && material->isOfType(MwMaterial::getClassTypeId()))
            AddMaterial(app->materialLibrary, static_cast<MwMaterial *>(material));
    };
    SetSceneViewsInvalidator([] {
        QbBuildApp *app = QbBuildApp::instance();
        QbMainFrame *main = app ? app->mainFrame() : nullptr;
        if (QbBuildDoc *doc = main ? main->currentDoc() : nullptr)
            doc->InvalidateSceneViews();
    });
}
