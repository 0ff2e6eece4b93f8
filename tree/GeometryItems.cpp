/*
 * Describes the geometry, appearance property and texture nodes to the tree as tables of fields,
 * and runs the editors some of them open. Most items are just a spec passed to the SpecNodeItem
 * constructor; the rest add a held item, a link or an Edit. The three geometry Edits share one
 * path: copyOf takes a snapshot before the editor touches the node in place, and on OK
 * pushEditUndo wraps node and snapshot in a GeometryEditRecord, whose Undo copies the values and
 * then the default flags back. Material keeps its own snapshot in local fields and uses it only
 * for Cancel.
 */
#include "tree/GeometryItems.h"

#include <Inventor/fields/SoSFNode.h>

#include <QApplication>

#include <memory>
#include <utility>

#include "core/MwDataLink.h"
#include "core/MwRuntime.h"
#include "dialogs/MaterialEditorDlg.h"
#include "nodes/MwElevationGrid.h"
#include "nodes/MwExtrusion.h"
#include "nodes/MwIndexedFaceSet.h"
#include "nodes/MwMaterial.h"
#include "nodes/MwMovieTexture.h"
#include "platform/Ui.h"
#include "tree/FieldItems.h"
#include "tree/GeometryEditors.h"
#include "tree/GroupingItems.h"
#include "tree/ProtoItems.h"
#include "tree/TreeHost.h"
#include "tree/TreeView.h"
#include "tree/UndoRecord.h"

namespace {

// The item classes differ mainly in the spec their constructors pass, so a plain node such as Box
// needs a table here and no code of its own.
const NodeItemSpec kBox{TypeBox, "Box", "Box", nullptr, true, {{"size", TypeSFVec3f}}};
const NodeItemSpec kCone{TypeCone, "Cone", "Cone", nullptr, true,
                         {{"bottomRadius", TypeSFFloat}, {"height", TypeSFFloat}, {"bottom", TypeSFBool},
                          {"side", TypeSFBool}}};
const NodeItemSpec kCylinder{TypeCylinder, "Cylinder", "Cylinder", nullptr, true,
                             {{"bottom", TypeSFBool}, {"height", TypeSFFloat}, {"radius", TypeSFFloat},
                              {"side", TypeSFBool}, {"top", TypeSFBool}}};
const NodeItemSpec kSphere{TypeSphere, "Sphere", "Sphere", nullptr, true, {{"radius", TypeSFFloat}}};
const NodeItemSpec kText{TypeText, "Text", "Text", nullptr, true,
                         {{"string", 0}, {"fontStyle", TypeSFNode}, {"length", 0}, {"maxExtent", TypeSFFloat}}};
// The field list is empty: the grid's values are edited as a whole through
// ElevationGridItem::Edit(), as those of Extrusion and IndexedFaceSet are through theirs.
const NodeItemSpec kElevationGrid{TypeElevationGrid, "ElevationGrid", "ElevationGrid", nullptr, true, {}};
const NodeItemSpec kExtrusion{TypeExtrusion, "Extrusion", "Extrusion", nullptr, true, {}};
const NodeItemSpec kIndexedFaceSet{TypeIndexedFaceSet, "IndexedFaceSet", "Indexed Face Set", nullptr, true, {}};
const NodeItemSpec kIndexedLineSet{TypeIndexedLineSet, "IndexedLineSet", "Indexed Line Set", nullptr, true, {}};
const NodeItemSpec kPointSet{TypePointSet, "PointSet", "Point Set", nullptr, true,
                             {{"color", TypeSFNode}, {"coord", TypeSFNode}}};
const NodeItemSpec kCoordinate{TypeCoordinate, "Coordinate", "Coordinate", nullptr, true, {{"point", 0}}};
const NodeItemSpec kColor{TypeColor, "Color", "Color", nullptr, true, {{"color", 0}}};
const NodeItemSpec kNormal{TypeNormal, "Normal", "Normal", nullptr, true, {{"vector", 0}}};
const NodeItemSpec kTextureCoordinate{TypeTextureCoordinate, "TextureCoordinate", "TextureCoordinate", nullptr, true,
                                      {{"point", 0}}};
const NodeItemSpec kMaterial{TypeMaterial, "Material", "Material", nullptr, true,
                             {{"ambientIntensity", TypeSFFloat}, {"diffuseColor", TypeSFColor},
                              {"emissiveColor", TypeSFColor}, {"shininess", TypeSFFloat},
                              {"specularColor", TypeSFColor}, {"transparency", TypeSFFloat}}};
const NodeItemSpec kFontStyle{TypeFontStyle, "FontStyle", "FontStyle", nullptr, true,
                              {{"family", TypeSFString}, {"horizontal", TypeSFBool}, {"justify", 0},
                               {"language", TypeSFString}, {"leftToRight", TypeSFBool}, {"size", TypeSFFloat},
                               {"spacing", TypeSFFloat}, {"style", TypeSFString}, {"topToBottom", TypeSFBool}}};
const NodeItemSpec kImageTexture{TypeImageTexture, "ImageTexture", "ImageTexture", nullptr, true,
                                 {{"url", 0}, {"repeatS", TypeSFBool}, {"repeatT", TypeSFBool}}};
const NodeItemSpec kMovieTexture{TypeMovieTexture, "MovieTexture", "MovieTexture", nullptr, true,
                                 {{"loop", TypeSFBool}, {"speed", TypeSFFloat}, {"startTime", TypeSFTime},
                                  {"stopTime", TypeSFTime}, {"url", 0}, {"repeatS", TypeSFBool},
                                  {"repeatT", TypeSFBool}}};
const NodeItemSpec kPixelTexture{TypePixelTexture, "PixelTexture", "PixelTexture", nullptr, true,
                                 {{"image", TypeSFImage}, {"repeatS", TypeSFBool}, {"repeatT", TypeSFBool}}};
const NodeItemSpec kTextureTransform{TypeTextureTransform, "TextureTransform", "TextureTransform", nullptr, true,
                                     {{"center", TypeSFVec2f}, {"rotation", TypeSFFloat}, {"scale", TypeSFVec2f},
                                      {"translation", TypeSFVec2f}}};

void markModified(TreeItem *item)
{
    // An item may have no view, and a view no host; the change then goes unmarked.
    if (item->treeView && item->treeView->host())
        item->treeView->host()->SetModifiedFlag();
}

// Which fields hold their default (and so are not written) goes with the
// values, in the node and in the data nodes it holds.
void copyDefaults(SoNode *to, SoNode *from, int depth = 0)
{
    MwDataLink *t = to ? MwRuntime::getDataLink(to) : nullptr;
    MwDataLink *f = from ? MwRuntime::getDataLink(from) : nullptr;
    // Nodes of different types, or without a data link, are left alone, as their field entries
    // could not be paired.
    if (!t || !f || to->getTypeId() != from->getTypeId())
        return;
    // The entries pair up by index, which relies on both nodes being of the same type.
    for (size_t i = 0; i < t->entries.size() && i < f->entries.size(); i++) {
        SoField *tf = t->entries[i]->field, *ff = f->entries[i]->field;
        if (!tf || !ff)
            continue;
        // This has to follow the copying of the values, since setting a field in Open Inventor
        // clears its default flag.
        tf->setDefault(ff->isDefault());
        // Depth stops the walk after one step: a grid at depth 0 leads to its data nodes at depth
        // 1, whose own node fields are not followed.
        if (depth == 0 && t->entries[i]->holdsNodes == 1 && tf->isOfType(SoSFNode::getClassTypeId()))
            copyDefaults(static_cast<SoSFNode *>(tf)->getValue(), static_cast<SoSFNode *>(ff)->getValue(), 1);
    }
}

// A geometry node takes the values of another of its class: a grid or face
// set with its data nodes, an Extrusion (values only) field by field, each
// one that differs (a set sweeps the Extrusion again).
template <class Node>
void copyValues(Node *to, const Node *from)
{
    to->copyFrom(from);
}

// This plain overload wins over the template for an Extrusion. It must stay above the templates
// that call it, or their lookup would miss it and take copyFrom instead.
void copyValues(MwExtrusion *to, const MwExtrusion *from)
{
    const std::pair<SoField *, const SoField *> fields[] = {
        {&to->beginCap, &from->beginCap}, {&to->endCap, &from->endCap},
        {&to->ccw, &from->ccw},           {&to->convex, &from->convex},
        {&to->creaseAngle, &from->creaseAngle}, {&to->solid, &from->solid},
        {&to->crossSection, &from->crossSection}, {&to->orientation, &from->orientation},
        {&to->scale, &from->scale},       {&to->spine, &from->spine}};
    // Fields that already agree are not set, so undoing a change of the spine alone sets one field
    // and not ten.
    for (const auto &f : fields)
        if (!f.first->isSame(*f.second))
            f.first->copyFrom(*f.second);
}

// The undo of an accepted geometry editor: the node takes back the values it
// had when the editor opened.
template <class Node>
class GeometryEditRecord : public UndoRecord {
public:
    GeometryEditRecord(Node *node, Node *before) : UndoRecord(UndoKindUseEdit), m_node(node), m_before(before)
    {
        // The record holds its own references to both nodes, so the caller may drop the snapshot
        // right after pushing and the node outlasts its removal from the scene.
        m_node->ref();
        m_before->ref();
    }
    ~GeometryEditRecord() override
    {
        m_before->unref();
        m_node->unref();
    }
    bool Undo(TreeView *view) override
    {
        // Values first, then the flags; the other way round, the copying would spoil the flags
        // just set.
        copyValues(m_node, m_before);
        copyDefaults(m_node, m_before);
        // The node is restored even without a view or host; only the notices to the host are left
        // out.
        if (view && view->host()) {
            view->host()->SetModifiedFlag();
            view->host()->OnSceneEdited();
        }
        return true;
    }

private:
    Node *m_node, *m_before;
};

// The node as it is now, for the undo of an editor's OK.
template <class Node>
Node *copyOf(Node *node)
{
    Node *before = new Node;
    // The reference comes before the copying, so that a passing ref and unref during it cannot
    // delete the new node. It is handed to the caller, who must unref the result once.
    before->ref();
    copyValues(before, node);
    copyDefaults(before, node);
    return before;
}

template <class Node>
void pushEditUndo(TreeItem *item, Node *node, Node *before)
{
    // Without a host no record is made, and the snapshot goes when the caller drops its reference.
    if (item->treeView && item->treeView->host())
        item->treeView->host()->PushUndo(new GeometryEditRecord<Node>(node, before));
}

}  // namespace

// Each line defines the two constructors its class declares in the header: one taking `create`,
// one taking an existing node.
QB_SPEC_ITEM_CTORS(BoxItem, kBox)
QB_SPEC_ITEM_CTORS(ConeItem, kCone)
QB_SPEC_ITEM_CTORS(CylinderItem, kCylinder)
QB_SPEC_ITEM_CTORS(SphereItem, kSphere)
QB_SPEC_ITEM_CTORS(TextItem, kText)
QB_SPEC_ITEM_CTORS(ElevationGridItem, kElevationGrid)
QB_SPEC_ITEM_CTORS(ExtrusionItem, kExtrusion)
QB_SPEC_ITEM_CTORS(IndexedFaceSetItem, kIndexedFaceSet)
QB_SPEC_ITEM_CTORS(IndexedLineSetItem, kIndexedLineSet)
QB_SPEC_ITEM_CTORS(PointSetItem, kPointSet)
QB_SPEC_ITEM_CTORS(MaterialItem, kMaterial)
QB_SPEC_ITEM_CTORS(FontStyleItem, kFontStyle)
QB_SPEC_ITEM_CTORS(ImageTextureItem, kImageTexture)
QB_SPEC_ITEM_CTORS(MovieTextureItem, kMovieTexture)
QB_SPEC_ITEM_CTORS(PixelTextureItem, kPixelTexture)
QB_SPEC_ITEM_CTORS(TextureTransformItem, kTextureTransform)
CoordinateItem::CoordinateItem(SoNode *existing) : SpecNodeItem(kCoordinate, existing, false) {}
// Written out by hand, like its three neighbours, because these classes have no `create`
// constructor for the macro to define.
ColorItem::ColorItem(SoNode *existing) : SpecNodeItem(kColor, existing, false) {}
NormalItem::NormalItem(SoNode *existing) : SpecNodeItem(kNormal, existing, false) {}
TextureCoordinateItem::TextureCoordinateItem(SoNode *existing)
    : SpecNodeItem(kTextureCoordinate, existing, false) {}

void TextItem::fieldAppended(FieldItem *item, SoField *)
{
    if (item->fieldName != QLatin1String("fontStyle"))
        return;
    // The value is read from the item's own field, not from the argument; the type check is what
    // makes the cast to SoSFNode below valid.
    SoField *f = item->GetField();
    if (!f || !f->isOfType(SoSFNode::getClassTypeId()))
        return;
    appendUnder(item, MakeHeldNodeItem(treeView, static_cast<SoSFNode *>(f)->getValue(),
                                       {{"FontStyle", MakeItemOn<FontStyleItem>},
                                        {"PROTO instance", MakeItemOn<ProtoInstanceItem>}}));
}

// --- MovieTexture -----------------------------------------------------------------------------

void MovieTextureItem::AddFieldItems()
{
    SpecNodeItem::AddFieldItems();
    // The node gets a pointer to the run-mode word, not a copy of its value, so it can see later
    // changes of mode.
    if (node)
        static_cast<MwMovieTexture *>(node)->documentMode = TestStateWord();
}

MovieTextureItem::~MovieTextureItem()
{
    // Takes back the pointer set in AddFieldItems, so that the node does not go on reading the
    // word once its item is gone. An item with sharesNode set leaves the link in place.
    if (node && !sharesNode)
        static_cast<MwMovieTexture *>(node)->documentMode = nullptr;
}

// --- geometry editors -------------------------------------------------------------------------

short ElevationGridItem::Edit()
{
    // 1 means that no editor was run; OK and Cancel both return 0, so the result does not tell
    // them apart.
    if (!visible || !node)
        return 1;
    // The editor keeps or puts back the grid itself; Edit > Undo takes an
    // accepted edit back.
    auto *grid = static_cast<MwElevationGrid *>(node);
    // Taken before the editor opens, because the editor changes the grid itself and the old values
    // would be lost.
    MwElevationGrid *before = copyOf(grid);
    if (GeometryEditors::get().EditElevationGrid(grid)) {
        markModified(this);
        pushEditUndo(this, grid, before);
    }
    // Drops the reference from copyOf: after OK the undo record keeps the snapshot alive, after
    // Cancel this frees it.
    before->unref();
    return 0;
}

ExtrusionItem *ExtrusionItem::EditedItem() { return GeometryEditors::get().EditedExtrusion(); }

short ExtrusionItem::Edit()
{
    if (!visible || !node)
        return 1;
    QWidget *main = nullptr;
    // The first top-level main window becomes the sheet's parent; if there is none, `main` stays
    // null.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("QMainWindow")) {
            main = w;
            break;
        }
    // The open sheet goes first (its edits stay); then this item is the one
    // under edit. The sheet edits the node as it goes: its OK records the
    // values it opened with for Undo (the sheet never outlives this item).
    auto *extrusion = static_cast<MwExtrusion *>(node);
    // The snapshot must outlive this call, as the sheet is modeless, and std::function needs
    // captures that can be copied; hence a shared_ptr. Its deleter calls unref, since a
    // reference-counted node must not be deleted directly. If no sheet opens, the snapshot goes
    // with the callback.
    std::shared_ptr<MwExtrusion> before(copyOf(extrusion), [](MwExtrusion *n) { n->unref(); });
    // The document counts as modified as soon as the sheet opens, not at OK, as the sheet edits
    // the node while it is open.
    if (GeometryEditors::get().OpenExtrusion(extrusion, main, this,
                                             [this, extrusion, before] { pushEditUndo(this, extrusion, before.get()); }))
        markModified(this);
    return 0;
}

ExtrusionItem::~ExtrusionItem()
{
    // The callback given to OpenExtrusion holds a bare `this`, so the sheet must end before the
    // item does. The call is made for every Extrusion item, whether or not its sheet is open.
    GeometryEditors::get().EndExtrusion(this);
}

short IndexedFaceSetItem::Edit()
{
    if (!node || !visible)
        return 1;
    auto *faces = static_cast<MwIndexedFaceSet *>(node);
    MwIndexedFaceSet *before = copyOf(faces);
    const bool accepted = GeometryEditors::get().EditIndexedFaceSet(faces);
    if (treeView && treeView->host()) {
        if (accepted) {
            treeView->host()->SetModifiedFlag();
            pushEditUndo(this, faces, before);
        }
        // Called after Cancel too: the editor worked on the node in place, so the scene may have
        // changed and been put back meanwhile.
        treeView->host()->OnSceneEdited();
    }
    before->unref();
    return 0;
}

// --- Material Editor --------------------------------------------------------------------------

short MaterialItem::Edit()
{
    // The exact type is checked here because the cast below does not check it.
    if (!node || !visible || !node->isOfType(MwMaterial::getClassTypeId()))
        return 1;
    auto *material = static_cast<MwMaterial *>(node);
    SoSFFloat ambientIntensity;
    SoMFColor diffuseColor, specularColor, emissiveColor;
    SoMFFloat shininess, transparency;
    // These fields stand outside any node and hold whole copies, so Cancel can restore every value
    // of a multi-valued field and not just the first.
    ambientIntensity = material->ambientIntensity;
    diffuseColor = material->diffuseColor;
    specularColor = material->specularColor;
    emissiveColor = material->emissiveColor;
    shininess = material->shininess;
    transparency = material->transparency;

    int result;
    {
        // The inner block destroys the dialog before its result is acted on.
        MaterialEditorDlg dialog(nullptr);
        dialog.ambientIntensity = ambientIntensity.getValue();
        // The dialog takes one number: shininess [0.2, 0.8] gives 0.2, and an empty field gives 0,
        // where reading element 0 would be out of range.
        dialog.shininess = shininess.getNum() > 0 ? shininess[0] : 0.0f;
        dialog.transparency = transparency.getNum() > 0 ? transparency[0] : 0.0f;
        // The dialog gets the node itself, which is why the fields have to be written back on
        // Cancel.
        dialog.material = material;
        dialog.libraryEdit = false;
        result = dialog.DoModal();
    }
    if (result == IdOk) {
        // The node's name is read again after OK and becomes the label; an unnamed node leaves the
        // label as it was.
        const SbName name = material->getName();
        if (name.getLength() > 0)
            SetLabel(QString::fromUtf8(name.getString()));
        markModified(this);
    } else {
        material->ambientIntensity = ambientIntensity;
        material->diffuseColor = diffuseColor;
        material->specularColor = specularColor;
        material->emissiveColor = emissiveColor;
        material->shininess = shininess;
        material->transparency = transparency;
    }
    return 0;
}
