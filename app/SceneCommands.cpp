// The document's commands on the scene as a whole: Color mode and its
// painter window, Hide and Show, light manipulators, the movement speed,
// IS connections of PROTO body fields and showing a PROTO's body.
#include "app/SceneCommands.h"

#include <Inventor/SoDB.h>
#include <Inventor/fields/SoMFColor.h>
#include <Inventor/fields/SoMFFloat.h>
#include <Inventor/fields/SoMFInt32.h>
#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoMFRotation.h>
#include <Inventor/fields/SoMFString.h>
#include <Inventor/fields/SoMFVec2f.h>
#include <Inventor/fields/SoMFVec3f.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFColor.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFImage.h>
#include <Inventor/fields/SoSFInt32.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/fields/SoSFRotation.h>
#include <Inventor/fields/SoSFString.h>
#include <Inventor/fields/SoSFTime.h>
#include <Inventor/fields/SoSFVec2f.h>
#include <Inventor/fields/SoSFVec3f.h>
#include <Inventor/nodes/SoGroup.h>

#include <QDialog>
#include <QPointer>

#include <algorithm>

#include "app/QbBuildDoc.h"
#include "app/QbBuildView.h"
#include "app/QbBuildViewer.h"
#include "app/QbMainFrame.h"
#include "kit/SoMfcRenderArea.h"
#include "core/MwDataLink.h"
#include "core/MwProto.h"
#include "core/MwRuntime.h"
#include "app/DocPainterLink.h"
#include "app/KeyFrameHostView.h"
#include "dialogs/MoveSpeedDlg.h"
#include "dialogs/SelectFieldDlg.h"
#include "nodes/MwTransform.h"
#include "platform/Commands.h"
#include "platform/Ui.h"
#include "res/CommandIds.h"
#include "tree/ProtoItems.h"
#include "tree/TreeItem.h"
#include "tree/TreeView.h"

namespace {

// SoDB::getGlobalField gives null for a name that no global field has, so each caller tests the
// result before use. The cast is unchecked: the name must belong to an SoSFBool.
SoSFBool *globalBool(const char *name) { return static_cast<SoSFBool *>(SoDB::getGlobalField(name)); }

// The field item's owner node (the parent item's, or the grandparent's for
// an element of a field) and its field of the item's name.
struct SelectedField {
    // Can be set while field is null, so users of the pair test both.
    SoNode *owner = nullptr;
    SoField *field = nullptr;
};

SelectedField selectedField(TreeItem *item)
{
    SelectedField s;
    // Anything but a field item with a parent gives a pair of nulls.
    if (!item || !IsFieldTypeCode(item->typeCode) || !item->parent)
        return s;
    TreeItem *owner = item->parent;
    // An element of a multiple-value field hangs under the field's own item, so one more step up
    // reaches the node: element, field item, node item. For a plain field the first parent is
    // already the node's item.
    if (IsFieldTypeCode(owner->typeCode))
        owner = owner->parent;
    s.owner = owner ? owner->GetNode() : nullptr;
    s.field = s.owner ? NodeItem::FieldOf(s.owner, item->fieldName) : nullptr;
    return s;
}

// OnIS treats these two types as interchangeable; other types must have the same name to be
// connected.
bool isColorType(const QString &type) { return type == QLatin1String("SFColor") || type == QLatin1String("MFColor"); }

}  // namespace

// The painter's link to the document it paints for.
DocPainterLink &painterLink()
{
    // Built on the first call without a document and shared by all documents afterwards, so
    // OnColorMode sets the document before it opens the painter.
    static DocPainterLink link(nullptr);
    return link;
}

// The painter while it is up (closing it from its title bar hides it).
QDialog *QbBuildDoc::colorPainter()
{
    MaterialPainterDlg *painter = MaterialPainterDlg::Instance();
    // A painter that exists but is hidden counts as closed, so the next Color mode command opens
    // it again instead of leaving the mode.
    return painter && painter->isVisible() ? painter : nullptr;
}

bool SceneCommands::SetMovementSpeed(QbBuildViewer *viewer, int speed)
{
    // The range is tested on the int, before the cast to short. Without it 70000 would wrap to
    // 4464 and be taken as a speed.
    if (!viewer || speed < 1 || speed > 10000)
        return false;
    viewer->SetSpeed(short(speed));
    return true;
}

// --- Color mode ------------------------------------------------------------------------------------

void QbBuildDoc::OnColorMode()
{
    SoMfcRenderArea::RequestIdleProcessing();
    // The command is a toggle: with the painter up it closes it and goes back to the mode saved
    // when Color mode was entered.
    if (colorPainter()) {
        CloseColorPainter();
        RestorePreviousMode(previousViewerMode);
        return;
    }
    // The flag and the global field are cleared together, because OnLightManipulators derives its
    // next state from the flag while the menu's check mark reads the field.
    if (lightDraggersShown) {
        lightDraggersShown = false;
        if (SoSFBool *f = globalBool("showLightDragger"))
            f->setValue(FALSE);
    }
    RemoveAllManipulators();
    // Saved before viewerMode changes. Taken later it would hold ModeColor, for which
    // RestorePreviousMode has no case, and leaving Color mode would end in Pick mode.
    previousViewerMode = viewerMode;
    if (keyFrameMode) {
        // Key framing: the picked shape's colour is animated instead.
        if (keyFrameColorField && keyFrameView)
            keyFrameView->AnimateField(keyFrameColorField, true);
        // No painter is opened on this path, and viewerMode keeps its value.
        return;
    }
    SetViewerMode(ModeColor);
    viewerMode = ModeColor;
    if (SoSFBool *f = globalBool("MwTestMode"))
        f->setValue(FALSE);
    painterLink().setDocument(this);
    MaterialPainterDlg::Open(&painterLink(), mainFrame());
    SoMfcRenderArea::RequestIdleProcessing();
    if (QbMainFrame *main = mainFrame())
        main->SetModeText(QStringLiteral("COLOR"));
}

void QbBuildDoc::CloseColorPainter() { MaterialPainterDlg::Close(); }

void QbBuildDoc::RestorePreviousMode(int mode)
{
    // The On...Mode handlers are called instead of assigning viewerMode, so the switch back runs
    // the same code as the user's own command. A mode without a case here falls back to Pick.
    switch (mode) {
    case ModeModel: OnModelMode(); break;
    case ModeNavigation: OnNavigationMode(); break;
    case ModePan: OnPanMode(); break;
    default: OnPickMode(); break;
    }
}

void QbBuildDoc::UpdatePaintMode()
{
    // Slots without a view are skipped. Only the viewers change between painting and acquiring a
    // colour; the document's own viewerMode is not touched here.
    for (int i = 0; i < 4; ++i)
        if (QbBuildView *v = sceneView(i)) {
            v->viewer()->SetViewerMode(MaterialPainterDlg::acquireFlag ? ModeAcquireColor : ModeColor);
            v->viewer()->SetModeCursor();
        }
}

// --- Hide and Show ---------------------------------------------------------------------------------

namespace {

NodeItem *asNode(TreeItem *item) { return dynamic_cast<NodeItem *>(item); }

}  // namespace

// The hidden item still lives in the tree with its node (a deleted item is
// no longer listed for its node).
bool QbBuildDoc::hiddenItemAlive(const HiddenNode &h)
{
    if (!h.item || !m_tree)
        return false;
    const NodeItemList *items = m_tree->ItemsOfNode(h.node);
    // The item may have been deleted since it was hidden, so its address is first looked for in
    // the node's list, and h.item is dereferenced only after it was found there.
    return items && std::find(items->begin(), items->end(), h.item) != items->end() && h.item->parent;
}

void QbBuildDoc::swapHiddenNode(const HiddenNode &h, bool hide)
{
    // One routine serves both directions: hiding puts the placeholder where the node was, showing
    // puts the node where the placeholder is.
    SoNode *from = hide ? h.node : h.placeholder;
    SoNode *to = hide ? h.placeholder : h.node;
    if (!hiddenItemAlive(h))
        return;
    if (NodeItem *parent = asNode(h.item->parent)) {
        // A counter raised for this one replacement. Each increment needs its decrement: a return
        // added between them would leave it raised for later replacements.
        ++NodeItem::keepNodesOnReplace;
        parent->ReplaceChildNode(from, to);
        --NodeItem::keepNodesOnReplace;
    }
}

// Gives back the two references OnHide took. The scene is not changed, so a node that should
// return to it must be swapped in first.
void QbBuildDoc::dropHiddenNode(int i)
{
    // A copy, because removeAt destroys the list's record while its pointers are still needed for
    // unref.
    const HiddenNode h = m_hidden[i];
    m_hidden.removeAt(i);
    h.node->unref();
    h.placeholder->unref();
}

void QbBuildDoc::putBackHiddenNodes(const std::function<bool(const HiddenNode &)> &which)
{
    // Runs backwards because dropHiddenNode shortens the list: removing record 1 of 0 to 2 moves
    // record 2 to index 1, which has already been visited. Going forwards would skip it.
    for (int i = int(m_hidden.size()) - 1; i >= 0; --i)
        if (which(m_hidden[i])) {
            // Swap before drop: the record's reference may be the only one keeping the node alive
            // until its parent holds it again. A record whose item is gone is not swapped, but its
            // references are still released.
            swapHiddenNode(m_hidden[i], false);
            dropHiddenNode(i);
        }
}

void QbBuildDoc::RestoreHiddenNodes(TreeItem *item)
{
    putBackHiddenNodes([this, item](const HiddenNode &h) {
        // The item itself is left out, only those below it match. The test for a live item must
        // come before IsDescendantOf, which dereferences it.
        return h.item && h.item != item && hiddenItemAlive(h) && h.item->IsDescendantOf(item);
    });
}

bool QbBuildDoc::CanHideSelection()
{
    TreeItem *item = objectTree()->GetSelectedItem();
    // The parent must be a node item, since swapHiddenNode replaces the child through it.
    return item && item->visible && item->parent && !IsFieldTypeCode(item->typeCode) && asNode(item->parent);
}

bool QbBuildDoc::CanShowSelection()
{
    TreeItem *item = objectTree()->GetSelectedItem();
    // Inside a hidden parent an item cannot be shown by itself; the parent has to be shown first.
    return item && !item->visible && !IsFieldTypeCode(item->typeCode) && item->parent && item->parent->visible &&
           asNode(item->parent);
}

void QbBuildDoc::OnHide()
{
    SoMfcRenderArea::RequestIdleProcessing();
    if (!CanHideSelection())
        return;
    auto *item = asNode(objectTree()->GetSelectedItem());
    SoNode *node = item ? item->GetNode() : nullptr;
    if (!node)
        return;
    // Hidden nodes below this one go back first, so that the node is taken out with its real
    // children and no record remains for a place inside a hidden part.
    RestoreHiddenNodes(item);
    HiddenNode h{node, item->Placeholder(), item};
    // Inventor deletes a node when its last reference goes. The swap takes the node out of its
    // parent, and showing it later does the same to the placeholder, so the record holds both
    // until dropHiddenNode.
    h.node->ref();
    h.placeholder->ref();
    item->Hide();
    swapHiddenNode(h, true);
    m_hidden << h;
    objectTree()->MarkHidden(item->treeHandle);
    OnSceneEdited();
}

void QbBuildDoc::OnShow()
{
    SoMfcRenderArea::RequestIdleProcessing();
    if (!CanShowSelection())
        return;
    auto *item = asNode(objectTree()->GetSelectedItem());
    if (!item)
        return;
    item->Show();
    // Picks the record by the item's address, puts its node back and releases the references.
    putBackHiddenNodes([item](const HiddenNode &h) { return h.item == item; });
    objectTree()->MarkShown(item->treeHandle);
    OnSceneEdited();
}

// --- light manipulators and movement speed ------------------------------------------------------

void QbBuildDoc::OnLightManipulators()
{
    SoMfcRenderArea::RequestIdleProcessing();
    // Flipped first, so the field below receives the new state.
    lightDraggersShown = !lightDraggersShown;
    if (SoSFBool *f = globalBool("showLightDragger"))
        f->setValue(lightDraggersShown);
    InvalidateSceneViews();
}

void QbBuildDoc::OnMovementSpeed()
{
    QbBuildView *v = GetMainView();
    if (!v)
        return;
    MoveSpeedDlg dlg;
    dlg.speed = v->viewer()->GetSpeed();
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    // The dialog's value is cut to a whole number.
    SceneCommands::SetMovementSpeed(v->viewer(), int(dlg.speed));
    // Shows the speed read back from the viewer, not the dialog's value: 0.5 is cut to 0 and
    // refused, and the text then still gives the old speed.
    if (QbMainFrame *main = mainFrame())
        main->SetSpeedText(v->viewer()->GetSpeed());
}

void QbBuildDoc::OnIncreaseSpeed()
{
    if (QbBuildView *v = GetMainView()) {
        // At 10000 this asks for 10001, which SetMovementSpeed refuses, so the speed stays at its
        // upper limit.
        SceneCommands::SetMovementSpeed(v->viewer(), v->viewer()->GetSpeed() + 1);
        if (QbMainFrame *main = mainFrame())
            main->SetSpeedText(v->viewer()->GetSpeed());
    }
}

void QbBuildDoc::OnDecreaseSpeed()
{
    if (QbBuildView *v = GetMainView()) {
        // At 1 this asks for 0, which is refused, so the speed never steps below 1.
        SceneCommands::SetMovementSpeed(v->viewer(), v->viewer()->GetSpeed() - 1);
        if (QbMainFrame *main = mainFrame())
            main->SetSpeedText(v->viewer()->GetSpeed());
    }
}

// --- IS connections and PROTO bodies ----------------------------------------------------------------

QString QbBuildDoc::GetKindName(int kind)
{
    // Other kinds, MW_INTERNAL among them, give an empty string; OnIS skips internal entries
    // before asking for a name.
    switch (kind) {
    case MW_FIELD: return QStringLiteral("field");
    case MW_EXPOSED_FIELD: return QStringLiteral("exposedField");
    case MW_EVENT_IN: return QStringLiteral("eventIn");
    case MW_EVENT_OUT: return QStringLiteral("eventOut");
    default: return QString();
    }
}

QString QbBuildDoc::GetFieldTypeName(const SoField *field)
{
    if (!field)
        return QString();
    static const struct {
        // A function instead of a stored SoType, so the type is asked for at each lookup and not
        // fixed when the table is built.
        SoType (*type)();
        const char *name;
    } kTypes[] = {
        {SoMFColor::getClassTypeId, "MFColor"},       {SoMFFloat::getClassTypeId, "MFFloat"},
        {SoMFInt32::getClassTypeId, "MFInt32"},       {SoMFNode::getClassTypeId, "MFNode"},
        {SoMFRotation::getClassTypeId, "MFRotation"}, {SoMFString::getClassTypeId, "MFString"},
        {SoMFVec2f::getClassTypeId, "MFVec2f"},       {SoMFVec3f::getClassTypeId, "MFVec3f"},
        {SoSFBool::getClassTypeId, "SFBool"},         {SoSFColor::getClassTypeId, "SFColor"},
        {SoSFFloat::getClassTypeId, "SFFloat"},       {SoSFImage::getClassTypeId, "SFImage"},
        {SoSFInt32::getClassTypeId, "SFInt32"},       {SoSFNode::getClassTypeId, "SFNode"},
        {SoSFRotation::getClassTypeId, "SFRotation"}, {SoSFString::getClassTypeId, "SFString"},
        {SoSFTime::getClassTypeId, "SFTime"},         {SoSFVec2f::getClassTypeId, "SFVec2f"},
        {SoSFVec3f::getClassTypeId, "SFVec3f"},
    };
    for (const auto &t : kTypes)
        if (field->isOfType(t.type()))
            return QLatin1String(t.name);
    return QString();
}

bool QbBuildDoc::CanInsertIS()
{
    TreeItem *item = objectTree()->GetSelectedItem();
    // Only fields inside a PROTO qualify, since the connection goes to an entry of that PROTO.
    return item && IsFieldTypeCode(item->typeCode) && item->HasAncestorOfType(TypeProto);
}

void QbBuildDoc::OnIS()
{
    if (!CanInsertIS())
        return;
    TreeItem *item = objectTree()->GetSelectedItem();
    const SelectedField sel = selectedField(item);
    if (!sel.owner || !sel.field)
        return;
    auto *protoItem = dynamic_cast<PrototypeItem *>(item->FindAncestorOfType(TypeProto));
    MwProto *proto = protoItem ? protoItem->GetProto() : nullptr;
    if (!proto)
        return;
    const QString type = GetFieldTypeName(sel.field);
    std::vector<MwFieldLink *> matches;
    QString lines;
    for (MwFieldLink *e : proto->entries) {
        if (e->kind == MW_INTERNAL || !e->field)
            continue;
        const QString declared = GetFieldTypeName(e->field);
        // For a selected SFColor field, entries of type SFColor and MFColor pass and an SFVec3f
        // entry is skipped.
        if (declared != type && !(isColorType(declared) && isColorType(type)))
            continue;
        // One match and one line are added together, so the dialog's index into the lines is also
        // the index into matches. A line such as "exposedField SFColor tint" must not be added
        // without its entry.
        matches.push_back(e);
        lines += GetKindName(e->kind) + QLatin1Char(' ') + declared + QLatin1Char(' ') +
                 QString::fromUtf8(e->name.getString()) + QLatin1Char('\n');
    }
    // This line stands for no entry. Accepting it with index 0 fails the test against the size 0
    // below, so nothing is connected.
    if (matches.empty())
        lines = QStringLiteral("No ") + type + QStringLiteral(" fields in prototype definition\n");
    SelectFieldDlg dlg;
    dlg.mode = 0;
    dlg.lines = lines;
    if (dlg.DoModal() != QDialog::Accepted || dlg.chosenIndex < 0 || dlg.chosenIndex >= int(matches.size()))
        return;
    MwDataLink *link = MwRuntime::getDataLink(sel.owner);
    // The entry changed is that of the selected field on its own node; the chosen PROTO entry is
    // only read.
    MwFieldLink *entry = link ? link->findLinkByField(sel.field) : nullptr;
    if (!entry)
        return;
    const MwFieldLink *chosen = matches[size_t(dlg.chosenIndex)];
    // Name and target come from the same entry and are set together, so they cannot refer to
    // different fields.
    entry->setIsName(chosen->name);
    entry->setIsTarget(chosen->field);
    // The connection is written with the world: it must not be lost unsaved.
    setModifiedFlag(true);
}

QString QbBuildDoc::GetISFieldName() const
{
    // Uses m_tree directly and accepts a missing tree. If any step of the lookup finds nothing,
    // the result is an empty string.
    TreeItem *item = m_tree ? m_tree->GetSelectedItem() : nullptr;
    const SelectedField sel = selectedField(item);
    MwDataLink *link = sel.owner && sel.field ? MwRuntime::getDataLink(sel.owner) : nullptr;
    MwFieldLink *entry = link ? link->findLinkByField(sel.field) : nullptr;
    return entry ? QString::fromUtf8(entry->isName().getString()) : QString();
}

bool QbBuildDoc::IsPrototypeSelected()
{
    TreeItem *item = objectTree()->GetSelectedItem();
    return item && item->IsType(TypeProto);
}

bool QbBuildDoc::AreProtoChildrenShown() const
{
    auto *item = dynamic_cast<PrototypeItem *>(m_tree ? m_tree->GetSelectedItem() : nullptr);
    MwProto *proto = item ? item->GetProto() : nullptr;
    return proto && proto->bodyShown;
}

void QbBuildDoc::OnShowProtoChildren()
{
    auto *item = dynamic_cast<PrototypeItem *>(objectTree()->GetSelectedItem());
    MwProto *proto = item ? item->GetProto() : nullptr;
    if (!proto)
        return;
    // The direction comes from the PROTO's own state, the same one AreProtoChildrenShown reports.
    if (proto->bodyShown)
        proto->hideBody();
    else
        proto->showBody();
    OnSceneEdited();
}

// --- routing ---------------------------------------------------------------------------------------

bool SceneCommands::Handles(int id)
{
    // The same nine ids as in sceneCommand; a new command has to be added to both switches.
    switch (id) {
    case CmdModeColor:
    case CmdHideItem:
    case CmdShowItem:
    case CmdLightManipulators:
    case CmdMovementSpeed:
    case CmdIncreaseSpeed:
    case CmdDecreaseSpeed:
    case CmdInsertIS:
    case CmdShowProtoChildren:
        return true;
    default:
        return false;
    }
}

// True means that the id belongs here, not that something changed: a Hide without a suitable
// selection also returns true.
bool QbBuildDoc::sceneCommand(int id)
{
    switch (id) {
    case CmdModeColor: OnColorMode(); return true;
    case CmdHideItem: OnHide(); return true;
    case CmdShowItem: OnShow(); return true;
    case CmdLightManipulators: OnLightManipulators(); return true;
    case CmdMovementSpeed: OnMovementSpeed(); return true;
    case CmdIncreaseSpeed: OnIncreaseSpeed(); return true;
    case CmdDecreaseSpeed: OnDecreaseSpeed(); return true;
    case CmdInsertIS: OnIS(); return true;
    case CmdShowProtoChildren: OnShowProtoChildren(); return true;
    default: return false;
    }
}

// True means that the state was set here. Color mode has no case, so its id returns false although
// sceneCommand runs it.
bool QbBuildDoc::sceneUpdate(int id, CmdUi &ui)
{
    switch (id) {
    case CmdHideItem: ui.Enable(!loading && CanHideSelection()); return true;
    case CmdShowItem: ui.Enable(!loading && CanShowSelection()); return true;
    case CmdLightManipulators: {
        SoSFBool *f = globalBool("showLightDragger");
        ui.Enable(!loading && !keyFrameMode && viewerMode != ModeColor && f && WorldHasLight());
        // Checked from the global field, so the mark is also right after OnColorMode has switched
        // the draggers off.
        ui.SetCheck(f && f->getValue());
        return true;
    }
    case CmdMovementSpeed:
    case CmdIncreaseSpeed:
    case CmdDecreaseSpeed:
        // Unlike the editing commands these stay enabled during loading; they need only a main
        // view.
        ui.Enable(GetMainView() != nullptr);
        return true;
    case CmdInsertIS: ui.Enable(!loading && CanInsertIS()); return true;
    case CmdShowProtoChildren: ui.Enable(!loading && IsPrototypeSelected()); return true;
    default: return false;
    }
}
