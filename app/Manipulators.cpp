// The document's side of picking and manipulators: a pick in a scene pane
// finds (or makes) the Transform that carries the picked shape, selects the
// shape's geometry in the object tree and gives the Transform the current
// manipulator; the document observes the manipulator's dragger to record one
// undo entry per drag and to show the values in the status bar.
#include "app/QbBuildDoc.h"

#include <Inventor/SoPath.h>
#include <Inventor/SoDB.h>
#include <Inventor/draggers/SoCenterballDragger.h>
#include <Inventor/draggers/SoTransformerDragger.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTransform.h>

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/KeyFrameHostView.h"
#include "app/QbMainFrame.h"
#include "app/QbBuildApp.h"
#include "kit/SoMfcRenderArea.h"
#include "core/MwDataLink.h"
#include "core/MwRuntime.h"
#include "nodes/MwAppearance.h"
#include "nodes/MwMaterial.h"
#include "nodes/MwShape.h"
#include "nodes/MwTransform.h"
#include "platform/Commands.h"
#include "res/CommandIds.h"
#include "tree/GroupingItems.h"
#include "tree/TreeBuilder.h"
#include "tree/TreeItem.h"
#include "tree/TreeView.h"
#include "tree/UndoRecord.h"

// One drag at a time in the whole program (the single mouse).
int QbBuildDoc::dragMotionKind = 0;

namespace {

// The transformer dragger's values at the start of the drag.
struct DragStart {
    SbVec3f scale{1, 1, 1};
    SbVec3f axis{0, 0, 1};
    float angle = 0;
    SbVec3f translation{0, 0, 0};
} dragStart;

bool testModeOn()
{
    auto *f = static_cast<SoSFBool *>(SoDB::getGlobalField("MwTestMode"));
    return f && f->getValue();
}

MwTransform *asTransform(SoNode *n)
{
    return n && n->isOfType(MwTransform::getClassTypeId()) ? static_cast<MwTransform *>(n) : nullptr;
}

TreeItem *itemOf(SoNode *n)
{
    MwDataLink *link = n ? MwRuntime::getDataLink(n) : nullptr;
    return link ? static_cast<TreeItem *>(link->treeItem) : nullptr;
}

SoTransformerDragger *transformerOf(SoDragger *d)
{
    return d && d->isOfType(SoTransformerDragger::getClassTypeId()) ? static_cast<SoTransformerDragger *>(d)
                                                                     : nullptr;
}

SoCenterballDragger *centerballOf(SoDragger *d)
{
    return d && d->isOfType(SoCenterballDragger::getClassTypeId()) ? static_cast<SoCenterballDragger *>(d)
                                                                    : nullptr;
}

SoDragger *draggerOf(MwTransform *t)
{
    SoNode *d = t ? t->getManipulatorDragger() : nullptr;
    return d && d->isOfType(SoDragger::getClassTypeId()) ? static_cast<SoDragger *>(d) : nullptr;
}

float absSum(const SbVec3f &a, const SbVec3f &b)
{
    return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]);
}

QString vectorText(const char *what, const SbVec3f &v)
{
    return QString::asprintf("%s: X: %0.4f  Y: %0.4f  Z: %0.4f", what, v[0], v[1], v[2]);
}

QString rotationText(const SbRotation &r)
{
    SbVec3f axis;
    float angle = 0;
    r.getValue(axis, angle);
    return QString::asprintf("Rotation: X: %0.4f  Y: %0.4f  Z: %0.4f  R: %0.4f", axis[0], axis[1], axis[2], angle);
}

// The nearest item above `item` that is not a field item: the item of the
// node that holds it.
TreeItem *holderOf(TreeItem *item)
{
    TreeItem *p = item ? item->parent : nullptr;
    while (p && IsFieldTypeCode(p->typeCode))
        p = p->parent;
    return p;
}

// Where an item stands in the tree, as the child indices from the root.
std::vector<int> treePlace(const TreeItem *item)
{
    std::vector<int> place;
    for (; item && item->parent; item = item->parent)
        place.insert(place.begin(), item->GetIndex());
    return place;
}

// The USE item of the occurrence that the path runs through, or nullptr
// when it runs through none. Walking down the path, each node's occurrence
// is told apart from the node's other items by the item of the node above
// it and, when that node holds it more than once, by its place among them.
TreeItem *pickedUseItem(TreeView *tree, SoPath *path)
{
    TreeItem *holder = nullptr;
    for (int i = 0; path && i < path->getLength(); i++) {
        SoNode *n = path->getNode(i);
        if (n == tree->root()->GetNode()) {
            holder = tree->root();
            continue;
        }
        const NodeItemList *items = tree->ItemsOfNode(n);
        if (!items || items->empty())
            continue;   // a node of the program's own, between the world's
        std::vector<NodeItem *> here;
        for (NodeItem *c : *items)
            if (holderOf(c) == (holder ? holder : tree->root()))
                here.push_back(c);
        if (here.empty())
            return nullptr;
        std::sort(here.begin(), here.end(),
                  [](const NodeItem *a, const NodeItem *b) { return treePlace(a) < treePlace(b); });
        size_t occurrence = 0;
        if (i > 0 && path->getNode(i - 1)->isOfType(SoGroup::getClassTypeId())) {
            auto *group = static_cast<SoGroup *>(path->getNode(i - 1));
            for (int k = 0; k < path->getIndex(i) && k < group->getNumChildren(); k++)
                occurrence += group->getChild(k) == n;
        }
        NodeItem *item = here[std::min(occurrence, here.size() - 1)];
        if (item->IsType(TypeUse))
            return item;
        holder = item;
    }
    return nullptr;
}

// Selects (and shows) the item of the picked geometry below the holder.
void selectGeometryItem(TreeItem *holder, SoNode *geometry)
{
    auto *node = dynamic_cast<NodeItem *>(holder);
    if (TreeItem *item = node && geometry ? node->FindItemByNode(geometry) : nullptr)
        item->Select();
}

QbMainFrame *theMainFrame()
{
    QbBuildApp *app = QbBuildApp::instance();
    return app ? app->mainFrame() : nullptr;
}

}  // namespace

// --- the dragger callbacks -------------------------------------------------------------------

// The library's callback lists must not be asked to remove a callback they
// do not hold, so the document keeps the draggers it observes (referenced,
// so that no new dragger can take an old one's place).
void QbBuildDoc::addDragCallbacks(MwTransform *transform)
{
    SoDragger *d = draggerOf(transform);
    if (!d)
        return;
    manipulationTarget = transform;
    if (std::find(m_observedDraggers.begin(), m_observedDraggers.end(), d) != m_observedDraggers.end())
        return;
    d->ref();
    d->addStartCallback(&QbBuildDoc::DragStartCallback, this);
    d->addMotionCallback(&QbBuildDoc::DragMotionCallback, this);
    d->addFinishCallback(&QbBuildDoc::DragFinishCallback, this);
    m_observedDraggers.push_back(d);
}

void QbBuildDoc::forgetDragger(SoDragger *d)
{
    auto at = std::find(m_observedDraggers.begin(), m_observedDraggers.end(), d);
    if (!d || at == m_observedDraggers.end())
        return;
    m_observedDraggers.erase(at);
    d->removeStartCallback(&QbBuildDoc::DragStartCallback, this);
    d->removeMotionCallback(&QbBuildDoc::DragMotionCallback, this);
    d->removeFinishCallback(&QbBuildDoc::DragFinishCallback, this);
    d->unref();
}

void QbBuildDoc::removeDragCallbacks(MwTransform *transform) { forgetDragger(draggerOf(transform)); }

void QbBuildDoc::DragStartCallback(void *data, SoDragger *dragger)
{
    auto *doc = static_cast<QbBuildDoc *>(data);
    if (doc->manipulationTarget) {
        NodeItem *root = doc->objectTree()->root();
        if (TreeItem *item = root->FindItemByNode(doc->manipulationTarget)) {
            doc->manipulationTarget = asTransform(item->GetNode());
            auto *record = new UndoRecord(UndoKindTransform);
            record->SaveTransform(item);
            doc->PushUndo(record);
            item->Select();
        }
    }
    doc->manipulatorDragged = true;
    dragMotionKind = 0;
    if (SoTransformerDragger *t = transformerOf(dragger)) {
        dragStart.scale = t->scaleFactor.getValue();
        t->rotation.getValue().getValue(dragStart.axis, dragStart.angle);
        dragStart.translation = t->translation.getValue();
        doc->m_manipValues->scaleFactor = t->scaleFactor.getValue();
        doc->m_manipValues->translation = t->translation.getValue();
        doc->m_manipValues->rotation = t->rotation.getValue();
    } else if (SoCenterballDragger *c = centerballOf(dragger)) {
        doc->m_manipValues->rotation = c->rotation.getValue();
        doc->m_manipValues->center = c->center.getValue();
    }
    doc->setModifiedFlag(true);
}

void QbBuildDoc::DragMotionCallback(void *data, SoDragger *dragger)
{
    auto *doc = static_cast<QbBuildDoc *>(data);
    doc->manipulatorDragged = true;
    QString text;
    if (SoTransformerDragger *t = transformerOf(dragger)) {
        const SbVec3f s = t->scaleFactor.getValue();
        const SbVec3f tr = t->translation.getValue();
        const SbRotation r = t->rotation.getValue();
        SbVec3f axis;
        float angle = 0;
        r.getValue(axis, angle);
        const float dS = absSum(s, dragStart.scale);
        const float dR = std::fabs(angle - dragStart.angle) + absSum(axis, dragStart.axis);
        const float dT = absSum(tr, dragStart.translation);
        // Decided once per drag, by the first motion that is not a tie.
        if (dragMotionKind == 0) {
            if (dT > dR && dT > dS)
                dragMotionKind = 3;
            else if (dR > dT && dR > dS)
                dragMotionKind = 2;
            else if (dS > dR && dS > dT)
                dragMotionKind = 1;
        }
        switch (dragMotionKind) {
        case 1: text = vectorText("Scale", s); break;
        case 2: text = rotationText(r); break;
        case 3: text = vectorText("Translation", tr); break;
        default: break;
        }
        doc->m_manipValues->scaleFactor = s;
        doc->m_manipValues->translation = tr;
        doc->m_manipValues->rotation = r;
    } else if (SoCenterballDragger *c = centerballOf(dragger)) {
        const SbRotation r = c->rotation.getValue();
        if (r == doc->m_manipValues->rotation.getValue())
            text = vectorText("Center", c->center.getValue());
        else
            text = rotationText(r);
        doc->m_manipValues->rotation = r;
        doc->m_manipValues->center = c->center.getValue();
    } else {
        return;
    }
    if (!text.isEmpty())
        if (QbMainFrame *main = theMainFrame())
            main->SetManipulatorText(text);
}

void QbBuildDoc::DragFinishCallback(void *data, SoDragger *)
{
    auto *doc = static_cast<QbBuildDoc *>(data);
    doc->manipulatorDragged = false;
    QbMainFrame *main = theMainFrame();
    if (main && dragMotionKind != 0) {
        doc->focusTree();
        // Undo is offered at once, and the bars follow.
        CommandRouter::instance().updateAction(CmdEditUndo);
        CommandRouter::instance().updateAll();
    }
    doc->InvalidateSceneViews();
}

// --- attaching and removing ------------------------------------------------------------------

void QbBuildDoc::RememberTransform(MwTransform *transform)
{
    if (manipulatedTransforms.getNum() > 0)
        if (MwTransform *old = asTransform(manipulatedTransforms[0]))
            if (old != transform) {
                removeDragCallbacks(old);
                old->setManipulator(ManipNone);
            }
    manipulatedTransforms.set1Value(0, transform);
}

void QbBuildDoc::RemoveAllManipulators()
{
    for (int i = 0; i < manipulatedTransforms.getNum(); i++)
        if (MwTransform *t = asTransform(manipulatedTransforms[i])) {
            removeDragCallbacks(t);
            t->setManipulator(ManipNone);
        }
    manipulatedTransforms.setNum(0);
    // Draggers whose manipulator went some other way.
    while (!m_observedDraggers.empty())
        forgetDragger(m_observedDraggers.back());
}

void QbBuildDoc::RemoveManipulator(TreeItem *item)
{
    MwTransform *t = asTransform(item ? item->GetNode() : nullptr);
    if (!t)
        return;
    if (manipulatedTransforms.find(t) >= 0) {
        removeDragCallbacks(t);
        t->setManipulator(ManipNone);
    }
    manipulatedTransforms.setNum(0);
    // The item goes and may take the node with it.
    if (manipulationTarget == t)
        manipulationTarget = nullptr;
    if (keyFrameTransform == t)
        keyFrameTransform = nullptr;
}

void QbBuildDoc::SuspendManipulator()
{
    if (manipulatedTransforms.getNum() == 0)
        return;
    if (MwTransform *t = asTransform(manipulatedTransforms[0])) {
        removeDragCallbacks(t);
        t->setManipulator(ManipNone);
    }
}

void QbBuildDoc::ResumeManipulator()
{
    if (testModeOn() && !keyFrameMode)
        return;
    if (manipulatedTransforms.getNum() == 0)
        return;
    MwTransform *t = asTransform(manipulatedTransforms[0]);
    if (!t || t->getManipulatorDragger())
        return;
    t->setManipulator(manipulatorKind);
    addDragCallbacks(t);
}

// Key-frame mode: the key framer animates what the manipulator moves.
void QbBuildDoc::animateTransformFields(MwTransform *t)
{
    if (manipulatorKind == ManipTransformer) {
        AnimateField(&t->translation, false);
        AnimateField(&t->rotation, false);
        AnimateField(&t->scale, false);
    } else {
        AnimateField(&t->rotation, false);
    }
}

void QbBuildDoc::SetManipulatorKind(int kind)
{
    manipulatorKind = kind;
    for (int i = 0; i < manipulatedTransforms.getNum(); i++) {
        MwTransform *t = asTransform(manipulatedTransforms[i]);
        if (!t)
            continue;
        removeDragCallbacks(t);
        if (keyFrameMode) {
            animateTransformFields(t);
        } else if (!testModeOn()) {
            t->setManipulator(kind);
        }
        addDragCallbacks(t);
    }
    InvalidateSceneViews();
}

void QbBuildDoc::SetManipulatorTarget(MwTransform *transform, SoField *field, SoNode *target)
{
    if (transform != manipulationTarget) {
        manipulationTarget = nullptr;
        keyFrameScaleTarget = keyFrameTranslationTarget = keyFrameRotationTarget = nullptr;
        if (keyFrameTransform) {
            removeDragCallbacks(keyFrameTransform);
            keyFrameTransform->setManipulatorWithCallbacks(ManipNone, nullptr, nullptr, nullptr);
        }
        RemoveAllManipulators();
    }
    keyFrameTransform = transform;
    if (!transform)
        return;
    if (field == &transform->scale)
        keyFrameScaleTarget = target;
    else if (field == &transform->translation)
        keyFrameTranslationTarget = target;
    else if (field == &transform->rotation)
        keyFrameRotationTarget = target;
    removeDragCallbacks(transform);
    transform->setManipulatorWithCallbacks(manipulatorKind, keyFrameTranslationTarget, keyFrameRotationTarget,
                                           keyFrameScaleTarget);
    manipulationTarget = transform;
    addDragCallbacks(transform);
    manipulatedTransforms.set1Value(0, transform);
}

void QbBuildDoc::ForgetKeyFrameTarget(SoNode *target)
{
    bool held = false;
    for (SoNode **slot : {&keyFrameScaleTarget, &keyFrameTranslationTarget, &keyFrameRotationTarget})
        if (target && *slot == target) {
            *slot = nullptr;
            held = true;
        }
    if (held && keyFrameTransform)
        keyFrameTransform->setManipulatorWithCallbacks(keyFrameTransform->getManipulatorKind(),
                                                       keyFrameTranslationTarget, keyFrameRotationTarget,
                                                       keyFrameScaleTarget);
}

// --- picking ---------------------------------------------------------------------------------

MwTransform *QbBuildDoc::FindPickedTransform(SoPath *path)
{
    if (!path)
        return nullptr;
    SoNode *geometry = nullptr;
    bool shapeMet = false;
    for (int i = path->getLength() - 1; i >= 0; i--) {
        SoNode *n = path->getNode(i);
        if (!shapeMet && n->isOfType(MwShape::getClassTypeId())) {
            shapeMet = true;
            geometry = static_cast<MwShape *>(n)->geometry.getValue();
        }
        MwTransform *t = asTransform(n);
        TreeItem *transformItem = t ? itemOf(t) : nullptr;
        if (!transformItem)
            continue;
        if (!testModeOn())
            selectGeometryItem(transformItem, geometry);
        return t;
    }
    return nullptr;
}

SoNode *QbBuildDoc::FindPickedShape(SoPath *path)
{
    for (int i = path ? path->getLength() - 1 : -1; i >= 0; i--)
        if (path->getNode(i)->isOfType(MwShape::getClassTypeId()))
            return path->getNode(i);
    return nullptr;
}

SoNode *QbBuildDoc::FindPickedItemNode(SoPath *path, TreeItem **item)
{
    for (int i = path ? path->getLength() - 2 : -1; i >= 0; i--) {
        SoNode *n = path->getNode(i);
        if (TreeItem *found = itemOf(n)) {
            if (item)
                *item = found;
            return n;
        }
    }
    return nullptr;
}

namespace {

// The diffuse colour of the Shape's Material; only a Shape with an
// Appearance that holds a Material has one.
SoField *diffuseColorOf(SoNode *shape)
{
    if (!shape || !shape->isOfType(MwShape::getClassTypeId()))
        return nullptr;
    SoNode *appearance = static_cast<MwShape *>(shape)->appearance.getValue();
    if (!appearance || !appearance->isOfType(MwAppearance::getClassTypeId()))
        return nullptr;
    SoNode *material = static_cast<MwAppearance *>(appearance)->material.getValue();
    if (!material || !material->isOfType(MwMaterial::getClassTypeId()))
        return nullptr;
    return NodeItem::FieldOf(material, QStringLiteral("diffuseColor"));
}

}  // namespace

void QbBuildDoc::SetKeyFrameColorField(SoPath *path)
{
    if (SoField *f = diffuseColorOf(FindPickedShape(path)))
        keyFrameColorField = f;
}

void QbBuildDoc::PickCallback(void *data, SoPath *path)
{
    auto *doc = static_cast<QbBuildDoc *>(data);
    TreeView *tree = doc->objectTree();
    // A big world's tree is still being built in slices: building the rest
    // at once would hold the window, so the pick waits for the build's end.
    // A click on nothing or another pick meanwhile takes its place.
    if (tree->PutOffUntilBuilt([doc = QPointer<QbBuildDoc>(doc), ticket = doc->m_pickTicket + 1] {
            if (doc && doc->m_pickTicket == ticket)
                doc->RunDeferredPick();
        })) {
        doc->DeferPick(path);
        return;
    }
    MwTransform *transform = doc->FindPickedTransform(path);
    // Wrapping the shape shortens the path: what it needs is taken first.
    SoNode *pickedShape = doc->FindPickedShape(path);
    if (testModeOn() && !doc->keyFrameMode) {
        // No manipulator in test mode: it comes when test mode ends.
        doc->RememberTransform(transform);
        return;
    }
    // A USE copy picked: its USE item is selected (the DEF node it shows is
    // not wrapped on its behalf).
    TreeItem *use = pickedUseItem(tree, path);
    if (use)
        use->Select();
    if (!transform) {
        SoNode *shape = pickedShape;
        if (use)
            return;
        if (!shape)
            return;
        // The shape moves into a new Transform at its own place; nothing
        // is recorded for undo and the world is not marked modified.
        SoSeparator *hold = new SoSeparator;
        hold->ref();
        hold->addChild(shape);
        NodeItem *root = tree->root();
        TreeItem *item = root->FindItemByNode(shape);
        SoNode *moved = shape;
        if (!item) {
            moved = doc->FindPickedItemNode(path, &item);
            if (moved)
                hold->addChild(moved);
        }
        auto *owner = item ? dynamic_cast<NodeItem *>(item) : nullptr;
        auto *parent = owner ? dynamic_cast<NodeItem *>(owner->parent) : nullptr;
        if (!moved || !parent || moved == doc->root() || item->IsType(TypeUse)) {
            hold->unref();
            return;
        }
        const int index = owner->GetIndex();
        owner->RemoveChildNode(nullptr, true);
        auto *transformItem = new TransformItem(true);
        transform = asTransform(transformItem->GetNode());
        if (!transform) {
            delete transformItem;
            hold->unref();
            return;
        }
        parent->InsertChildItem(transformItem, index);
        transform->addChild(moved);
        TreeBuilder(root).AddChildItems(transformItem);
        if (moved == shape)
            selectGeometryItem(transformItem, static_cast<MwShape *>(shape)->geometry.getValue());
        hold->unref();
    }
    if (doc->keyFrameMode) {
        if (SoField *f = diffuseColorOf(pickedShape))
            doc->keyFrameColorField = f;
        doc->animateTransformFields(transform);
        return;
    }
    transform->setManipulator(doc->manipulatorKind);
    doc->addDragCallbacks(transform);
    doc->RememberTransform(transform);
}

void QbBuildDoc::DeselectCallback(void *data, SoPath *)
{
    auto *doc = static_cast<QbBuildDoc *>(data);
    doc->DeferPick(nullptr);
    doc->RemoveAllManipulators();
}

void QbBuildDoc::DeferPick(SoPath *path)
{
    if (path)
        path->ref();
    if (m_deferredPick)
        m_deferredPick->unref();
    m_deferredPick = path;
    ++m_pickTicket;
}

void QbBuildDoc::RunDeferredPick()
{
    SoPath *path = m_deferredPick;
    if (!path)
        return;
    path->ref();
    DeferPick(nullptr);
    PickCallback(this, path);
    path->unref();
}

// --- commands --------------------------------------------------------------------------------

void QbBuildDoc::OnUniversal()
{
    SoMfcRenderArea::RequestIdleProcessing();
    SetManipulatorKind(ManipTransformer);
    OnSceneEdited();
}

void QbBuildDoc::OnCenterBall()
{
    SoMfcRenderArea::RequestIdleProcessing();
    SetManipulatorKind(ManipCenterBall);
    OnSceneEdited();
}

bool QbBuildDoc::manipulatorCommand(int id)
{
    switch (id) {
    case CmdManipUniversal: OnUniversal(); return true;
    case CmdManipCenterBall: OnCenterBall(); return true;
    // Offered in the menus; they change nothing.
    case CmdManipBoundingBox:
    case CmdManipHandleBox:
    case CmdManipPositionBall:
    case CmdManipTrackBall:
    case CmdManipTabBox: return true;
    default: return false;
    }
}

bool QbBuildDoc::manipulatorUpdate(int id, CmdUi &ui)
{
    switch (id) {
    case CmdManipUniversal:
    case CmdManipCenterBall:
        ui.Enable(!loading);
        if (!loading)
            ui.SetCheck(manipulatorKind == (id == CmdManipUniversal ? ManipTransformer : ManipCenterBall));
        return true;
    case CmdManipBoundingBox:
    case CmdManipHandleBox:
    case CmdManipPositionBall:
    case CmdManipTrackBall:
    case CmdManipTabBox:
        ui.Enable(true);
        return true;
    default: return false;
    }
}
