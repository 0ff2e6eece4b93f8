/*
 * Keeps the public fields, a plain transform node that traversal applies, and an inner group of
 * children in step with one another. Field changes come in through notify, which copies them to
 * the transform node; child operations change the children field and the inner group together. A
 * manipulator can take the transform node's slot in the library child list. Field sensors then
 * carry field values to it, while its drag callbacks carry values back to the fields and to the
 * key targets. Reading, duplicating and removing a manipulator each refill the inner group from
 * the children field.
 */
#include "nodes/MwTransform.h"

#include "core/MwProto.h"

#include <Inventor/SbRotation.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/draggers/SoCenterballDragger.h>
#include <Inventor/draggers/SoTransformerDragger.h>
#include <Inventor/manips/SoCenterballManip.h>
#include <Inventor/manips/SoTransformerManip.h>
#include <Inventor/misc/SoNotification.h>
#include <Inventor/nodes/SoTransform.h>
#include <Inventor/sensors/SoFieldSensor.h>

void (*MwTransform::setPositionKeyValue)(SoNode *, const SbVec3f &) = nullptr;
void (*MwTransform::setOrientationKeyValue)(SoNode *, const SbRotation &) = nullptr;
int MwTransform::bboxChangeCount = 0;

namespace {
// The slots after CHILDREN are made and deleted together with a manipulator, in loops from
// TRANSLATION to SENSOR_COUNT, so they must stay contiguous. Their order matches the watched array
// in createManipulator, and SENSOR_COUNT must not pass the 6 entries of the sensors member.
enum SensorSlot { CHILDREN, TRANSLATION, ROTATION, SCALE, SCALE_ORIENTATION, CENTER, SENSOR_COUNT };

// Keeps the node alive while one of its own operations runs: releasing a
// manipulator can release paths that hold the node.
class SelfRef {
public:
    explicit SelfRef(SoNode *n) : node(n) { node->ref(); }
    // unrefNoDelete lets the count fall back to zero without deleting, so a Transform that nobody
    // has referenced yet survives its own operation.
    ~SelfRef() { node->unrefNoDelete(); }
    SelfRef(const SelfRef &) = delete;
    SelfRef &operator=(const SelfRef &) = delete;

private:
    SoNode *node;
};
}  // namespace

void MwTransform::initClass(const char *privateName, const char *vrmlName)
{
    MwNode::initClass(privateName, vrmlName);
    const SoType t = getClassTypeId();
    MwRuntime::registerCopy(t, [](SoNode *n) -> SoNode * { return static_cast<MwTransform *>(n)->duplicate(); });
    MwRuntime::registerAddChild(t, [](SoNode *parent, SoNode *child) {
        static_cast<MwTransform *>(parent)->addChild(child);
    });
    MwRuntime::registerSyncChildren(t, [](SoNode *n) { static_cast<MwTransform *>(n)->syncChildren(); });
    MwRuntime::registerClearReferences(t, [](SoNode *n) {
        MwTransform *t = static_cast<MwTransform *>(n);
        // The qualified call empties the library child list, the plain one the VRML children and
        // the inner group. The transform node and the inner group themselves live on through the
        // references taken in the constructor, and setLibraryChildren can put them back.
        t->SoGroup::removeAllChildren();
        t->removeAllChildren();
    });
}

MwTransform::MwTransform()
{
    MW_ADD_FIELD(bboxCenter, (0, 0, 0), MW_FIELD);
    MW_ADD_FIELD(bboxSize, (-1, -1, -1), MW_FIELD);
    MW_ADD_FIELD(translation, (0, 0, 0), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(rotation, (SbRotation(SbVec3f(0, 0, 1), 0)), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(scale, (1, 1, 1), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(scaleOrientation, (SbRotation(SbVec3f(0, 0, 1), 0)), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(center, (0, 0, 0), MW_EXPOSED_FIELD);
    MW_ADD_EMPTY_FIELD(children, MW_EXPOSED_FIELD);

    transformNode = new SoTransform;
    transformNode->ref();
    inner = new SoGroup;
    inner->ref();
    buildingUnseen = true;
    SoGroup::addChild(transformNode);
    SoGroup::addChild(inner);
    buildingUnseen = false;

    // The sensors that carry the other fields to a manipulator come with
    // it; the children sensor comes with an IS binding of children.
    lastBox.makeEmpty();
    MW_ADD_EMPTY_FIELD(addChildren, MW_EVENT_IN);
    MW_ADD_EMPTY_FIELD(removeChildren, MW_EVENT_IN);
    // readInstance copies the fields to the transform node and fills the inner group.
    quietBodyRead = true;
    finishConstruction();
}

MwTransform::~MwTransform()
{
    // Deleting a field sensor detaches it from its field, so this must happen while the fields
    // still exist; members are destroyed only after this body has run.
    for (SoFieldSensor *&s : sensors) {
        delete s;
        s = nullptr;
    }
    // The manipulator goes without the search and rebuild of
    // removeManipulator: the node is already on its way out.
    if (manip) {
        // Someone else may hold the manipulator and keep its dragger alive, so callbacks left on
        // it would later be called with a pointer to a dead node.
        dragger->removeStartCallback(&MwTransform::dragStartCB, this);
        dragger->removeMotionCallback(&MwTransform::dragMotionCB, this);
        dragger->removeFinishCallback(&MwTransform::dragFinishCB, this);
        manip->unref();
        manip = nullptr;
        dragger = nullptr;
    }
    manipKind = -1;
    setKeyTarget(translationTarget, nullptr);
    setKeyTarget(rotationTarget, nullptr);
    setKeyTarget(scaleTarget, nullptr);
    SoGroup::removeAllChildren();
    transformNode->unref();
    inner->removeAllChildren();
    inner->unref();
}

// The transform node holds a copy of the five fields; a change of one
// reaches the node's notify first, which copies it (no field connections:
// they would cost several times the node itself).
namespace {
template <class Field>
void copyIfDifferent(Field &to, const Field &from)
{
    if (!(to.getValue() == from.getValue()))
        to.setValue(from.getValue());
}
}  // namespace

void MwTransform::copyToTransformNode(const SoField *changed)
{
    if (!transformNode)
        return;
    // The transform node's own notification would only repeat this one.
    const SbBool was = transformNode->enableNotify(FALSE);
    if (!changed || changed == &translation)
        copyIfDifferent(transformNode->translation, translation);
    if (!changed || changed == &rotation)
        copyIfDifferent(transformNode->rotation, rotation);
    if (!changed || changed == &scale)
        copyIfDifferent(transformNode->scaleFactor, scale);
    if (!changed || changed == &scaleOrientation)
        copyIfDifferent(transformNode->scaleOrientation, scaleOrientation);
    if (!changed || changed == &center)
        copyIfDifferent(transformNode->center, center);
    transformNode->enableNotify(was);
}

void MwTransform::notify(SoNotList *list)
{
    if (buildingUnseen)
        return;
    if (const SoField *f = list ? list->getLastField() : nullptr) {
        copyToTransformNode(f);
        // Children bound to a PROTO field are rebuilt by the children
        // sensor, made at the first change that arrives that way.
        if (f == &children && !sensors[CHILDREN] && !readingBody) {
            MwFieldLink *e = findLinkByName("children");
            if (e && e->isTarget()) {
                // The sensor is attached after the change that led here and would miss it, so
                // schedule() queues the first run by hand. Later changes trigger it in the usual
                // way, and fieldCB then refills the inner group.
                sensors[CHILDREN] = new SoFieldSensor(&MwTransform::fieldCB, this);
                sensors[CHILDREN]->attach(&children);
                sensors[CHILDREN]->schedule();
            }
        }
    }
    // Passed on after the copy, so whoever hears of the change finds the transform node up to
    // date. It also lets the separator drop its caches, which the silenced transform node did not
    // ask for.
    SoSeparator::notify(list);
}

// --- child operations --------------------------------------------------------------

void MwTransform::fillInner()
{
    // Several children are taken out and put in with one notification for
    // the whole list instead of one each.
    int changes = inner->getNumChildren() > 0 ? 1 : 0;
    // Emptying a filled group counts as one change and each non-null child as one more; counting
    // stops at two. One child put into an empty group gives 1 and keeps its normal notification,
    // while one child replacing old contents gives 2, so both steps run silently and a single
    // touch() reports them.
    for (int i = 0; i < children.getNum() && changes < 2; i++)
        if (children[i])
            changes++;
    const SbBool notify = changes > 1 ? inner->enableNotify(FALSE) : FALSE;
    inner->removeAllChildren();
    for (int i = 0; i < children.getNum(); i++)
        if (SoNode *n = children[i])
            inner->addChild(n);
    if (changes > 1) {
        inner->enableNotify(notify);
        if (notify)
            inner->touch();
    }
}

void MwTransform::attachDragSensors() { MwRuntime::attachDragSensors(this, children); }

void MwTransform::insertChild(SoNode *node, int index)
{
    if (!node || index < 0 || index > children.getNum())
        return;
    children.insertSpace(index, 1);
    children.set1Value(index, node);
    if (index < inner->getNumChildren())
        inner->insertChild(node, index);
    else
        inner->addChild(node);
    attachDragSensors();
}

int MwTransform::findChild(SoNode *node) { return inner->findChild(node); }

int MwTransform::getNumChildren() { return inner->getNumChildren(); }

// findChild returns -1 for a node that is not a child, and the index version turns that away, so
// an unknown node is ignored.
void MwTransform::removeChild(SoNode *node) { removeChild(findChild(node)); }

void MwTransform::removeChild(int index)
{
    if (index < 0 || index >= children.getNum())
        return;
    children.deleteValues(index, 1);
    if (index < inner->getNumChildren())
        inner->removeChild(index);
}

void MwTransform::removeAllChildren()
{
    children.deleteValues(0);
    inner->removeAllChildren();
}

void MwTransform::syncChildren()
{
    fillInner();
    setLibraryChildren();
    attachDragSensors();
}

void MwTransform::setLibraryChildren()
{
    // Already in place after construction and after most reads: left as
    // they are, without the notifications of taking them out and back.
    if (SoGroup::getNumChildren() == 2 && SoGroup::getChild(0) == transformNode && SoGroup::getChild(1) == inner)
        return;
    SoGroup::removeAllChildren();
    SoGroup::addChild(transformNode);
    SoGroup::addChild(inner);
}

void MwTransform::replaceChild(SoNode *oldNode, SoNode *newNode) { replaceChild(findChild(oldNode), newNode); }

void MwTransform::replaceChild(int index, SoNode *newNode)
{
    if (newNode && index >= 0 && index < children.getNum()) {
        children.set1Value(index, newNode);
        if (index < inner->getNumChildren())
            inner->replaceChild(index, newNode);
    }
    attachDragSensors();
}

void MwTransform::addChild(SoNode *node)
{
    if (!node)
        return;
    children.set1Value(children.getNum(), node);
    inner->addChild(node);
    attachDragSensors();
}

MwTransform *MwTransform::duplicate()
{
    // The copy starts without a manipulator, key targets or drag state; only field values and
    // copied children are carried over. No reference is taken here, so the caller must hold the
    // result.
    MwTransform *copy = new MwTransform;
    MwRuntime::enableNotify(copy, FALSE);
    copy->bboxCenter.setValue(bboxCenter.getValue());
    copy->bboxSize.setValue(bboxSize.getValue());
    copy->translation.setValue(translation.getValue());
    copy->rotation.setValue(rotation.getValue());
    copy->scale.setValue(scale.getValue());
    copy->scaleOrientation.setValue(scaleOrientation.getValue());
    copy->center.setValue(center.getValue());
    // The fields were set with notification off, so the transform node is filled by an explicit
    // full copy instead of by notify.
    copy->copyToTransformNode(nullptr);
    const int n = children.getNum();
    copy->children.setNum(n);
    for (int i = 0; i < n; i++)
        copy->children.set1Value(i, MwRuntime::copyNode(children[i]));
    copy->syncChildren();
    MwRuntime::enableNotify(copy, TRUE);
    return copy;
}

// --- reading and writing ---------------------------------------------------------

SbBool MwTransform::readInstance(SoInput *in, unsigned short flags)
{
    // While this is set notify does not create the children sensor, and an existing one is
    // detached until the end, so a half-read children list is not taken for an update through a
    // PROTO.
    readingBody = true;
    if (sensors[CHILDREN])
        sensors[CHILDREN]->detach();
    const SbBool ok = MwNode::readInstance(in, flags);
    // The new node is not in the scene yet: its own changes below need not
    // be passed on.
    buildingUnseen = true;
    copyToTransformNode(nullptr);
    // The order of children must be final before fillInner copies it to the inner group. ROUTE
    // statements are appended to children, where write looks for them, and have to be picked out
    // before statements is cut down.
    MwRuntime::moveLightsFirst(&children);
    for (int i = 0; i < statements.getNum(); i++)
        if (MwRuntime::isRoute(statements[i]))
            children.set1Value(children.getNum(), statements[i]);
    if (statements.getNum() > 0)
        MwProto::keepOnlyProtoStatements(statements);
    setLibraryChildren();
    fillInner();
    buildingUnseen = false;
    if (sensors[CHILDREN])
        sensors[CHILDREN]->attach(&children);
    readingBody = false;
    attachDragSensors();
    return ok;
}

void MwTransform::write(SoWriteAction *action)
{
    SoOutput *out = action->getOutput();
    // Only the fields are written: the library children (the transform node
    // or a manipulator, the inner group) are not visited.
    if (out->getStage() == SoOutput::COUNT_REFS) {
        addWriteReference(out, FALSE);
    } else if (!MwDataLink::writeHeader(out, this)) {
        SoField *const fields[8] = {&center, &rotation, &scale, &scaleOrientation,
                                    &translation, &bboxCenter, &bboxSize, &children};
        // With connections disabled the fields keep their present values while they are tested and
        // written. isConnected still reports a disabled connection, so the loop after writeFields
        // finds the same fields and enables them again.
        for (SoField *f : fields)
            if (f->isConnected())
                f->enableConnection(FALSE);
        const SbBool wasNotifying = SoFieldContainer::enableNotify(FALSE);

        const SbRotation identity(SbVec3f(0, 0, 1), 0);
        // A field set to its default value by hand still counts as set. Marking it default lets
        // the writer leave it out, as with a translation that was moved to 1 0 0 and then back to
        // 0 0 0.
        if (center.getValue() == SbVec3f(0, 0, 0))
            center.setDefault(TRUE);
        if (rotation.getValue() == identity)
            rotation.setDefault(TRUE);
        if (scale.getValue() == SbVec3f(1, 1, 1))
            scale.setDefault(TRUE);
        if (translation.getValue() == SbVec3f(0, 0, 0))
            translation.setDefault(TRUE);
        if (scaleOrientation.getValue() == identity)
            scaleOrientation.setDefault(TRUE);
        if (bboxSize.getValue() == SbVec3f(-1, -1, -1))
            bboxSize.setDefault(TRUE);
        if (bboxCenter.getValue() == SbVec3f(0, 0, 0))
            bboxCenter.setDefault(TRUE);

        writeFields(out, TRUE);
        SoFieldContainer::enableNotify(wasNotifying);
        for (SoField *f : fields)
            if (f->isConnected())
                f->enableConnection(TRUE);

        for (int i = 0; i < children.getNum(); i++)
            if (MwRuntime::isRoute(children[i]))
                children[i]->writeInstance(out);
        MwDataLink::writeFooter(out);
    }
}

// --- bounding box and knob refresh -------------------------------------------------

void MwTransform::getBoundingBox(SoGetBoundingBoxAction *action)
{
    SoSeparator::getBoundingBox(action);
    const SbBox3f box = action->getBoundingBox();
    const SbVec3f size = box.getMax() - box.getMin();
    const SbVec3f lastSize = lastBox.getMax() - lastBox.getMin();
    // Only the size is compared, so a box that moves from 0..2 to 5..7 does not count, while one
    // that grows to 0..3 does. lastBox starts empty, so the first box with contents counts as
    // well.
    if (size[0] != lastSize[0] || size[1] != lastSize[1] || size[2] != lastSize[2])
        bboxChangeCount++;
    lastBox = box;
}

void MwTransform::doAction(SoAction *action)
{
    if (bboxChangeCount >= 3) {
        bboxChangeCount = 0;
        // A drag in progress is left alone, and the cast holds only for kind 1, whose manipulator
        // is an SoTransformerManip.
        if (!dragging && manipKind == 1 && manip)
            static_cast<SoTransformerManip *>(manip)->unsquishKnobs();
    }
    SoSeparator::doAction(action);
}

// --- manipulators ------------------------------------------------------------------

void MwTransform::setKeyTarget(SoNode *&slot, SoNode *node)
{
    // The new node is referenced before the old one is released, so passing the node already in
    // the slot cannot delete it.
    if (node)
        node->ref();
    if (slot)
        slot->unref();
    slot = node;
}

SoNode *MwTransform::getManipulatorDragger() const { return dragger; }

SoNode *MwTransform::setManipulator(int kind) { return attachOrRemove(kind); }

SoNode *MwTransform::setManipulatorWithCallbacks(int kind, SoNode *translationKey, SoNode *rotationKey,
                                                 SoNode *scaleKey)
{
    setKeyTarget(translationTarget, translationKey);
    setKeyTarget(rotationTarget, rotationKey);
    setKeyTarget(scaleTarget, scaleKey);
    return attachOrRemove(kind);
}

SoNode *MwTransform::attachOrRemove(int kind)
{
    SelfRef keep(this);
    if (kind != 1 && kind != 2) {
        createManipulator(-1);
        return nullptr;
    }
    // The dragger is returned only when a transformer is already in place; a fresh attach returns
    // null, and the dragger can then be had from getManipulatorDragger.
    if (kind == 1 && manipKind == 1)
        return dragger;
    createManipulator(kind);
    const int at = SoGroup::findChild(transformNode);
    if (at >= 0 && manip) {
        manip->scaleFactor.setValue(scale.getValue());
        manip->translation.setValue(translation.getValue());
        manip->rotation.setValue(rotation.getValue());
        manip->center.setValue(center.getValue());
        // Replacing the entry in place keeps the transform ahead of the inner group, which it must
        // precede to move the children.
        getChildren()->set(at, manip);
    }
    return nullptr;
}

void MwTransform::createManipulator(int kind)
{
    if (kind == manipKind)
        return;
    removeManipulator();
    if (kind != 1 && kind != 2)
        return;
    if (kind == 1) {
        SoTransformerManip *m = new SoTransformerManip;
        m->setLocateHighlighting(FALSE);
        manip = m;
    } else {
        manip = new SoCenterballManip;
    }
    manip->ref();
    SoField *watched[SENSOR_COUNT] = {nullptr, &translation, &rotation, &scale, &scaleOrientation, &center};
    for (int i = TRANSLATION; i < SENSOR_COUNT; i++) {
        sensors[i] = new SoFieldSensor(&MwTransform::fieldCB, this);
        sensors[i]->attach(watched[i]);
    }
    dragger = manip->getDragger();
    dragger->addStartCallback(&MwTransform::dragStartCB, this);
    dragger->addMotionCallback(&MwTransform::dragMotionCB, this);
    dragger->addFinishCallback(&MwTransform::dragFinishCB, this);
    manipKind = kind;
}

void MwTransform::removeManipulator()
{
    SelfRef keep(this);
    manipKind = -1;
    if (!manip)
        return;
    // The transform node goes back into the slot before the manipulator is let go. Since the drag
    // callbacks write the fields only at the finish, a drag cut short here leaves them at their
    // values from before it.
    const int at = SoGroup::findChild(manip);
    if (at >= 0)
        getChildren()->set(at, transformNode);
    syncChildren();
    dragger->removeStartCallback(&MwTransform::dragStartCB, this);
    dragger->removeMotionCallback(&MwTransform::dragMotionCB, this);
    dragger->removeFinishCallback(&MwTransform::dragFinishCB, this);
    for (int i = TRANSLATION; i < SENSOR_COUNT; i++) {
        delete sensors[i];
        sensors[i] = nullptr;
    }
    // The members are cleared before the release, because that unref may delete the manipulator
    // and nothing may then reach it or its dragger through this node.
    SoTransformManip *old = manip;
    manip = nullptr;
    dragger = nullptr;
    dragging = FALSE;
    old->unref();
}

void MwTransform::dragStartCB(void *data, SoDragger *)
{
    static_cast<MwTransform *>(data)->dragging = TRUE;
}

void MwTransform::dragMotionCB(void *data, SoDragger *)
{
    MwTransform *t = static_cast<MwTransform *>(data);
    if (!t->manip)
        return;
    // During the drag only the key targets follow; the fields wait for dragFinishCB. A centerball
    // passes on its rotation alone, so its translation and scale targets stay untouched.
    if (t->manipKind == 1) {
        if (t->translationTarget && setPositionKeyValue)
            setPositionKeyValue(t->translationTarget, t->manip->translation.getValue());
        if (t->rotationTarget && setOrientationKeyValue)
            setOrientationKeyValue(t->rotationTarget, t->manip->rotation.getValue());
        if (t->scaleTarget && setPositionKeyValue)
            setPositionKeyValue(t->scaleTarget, t->manip->scaleFactor.getValue());
    } else if (t->manipKind == 2 && t->rotationTarget && setOrientationKeyValue) {
        setOrientationKeyValue(t->rotationTarget, t->manip->rotation.getValue());
    }
}

void MwTransform::dragFinishCB(void *data, SoDragger *)
{
    MwTransform *t = static_cast<MwTransform *>(data);
    if (t->manip && (t->manipKind == 1 || t->manipKind == 2)) {
        // Each assignment goes through notify, which copies the value to the transform node
        // although the manipulator holds its slot, so that node is current when it is put back.
        t->translation.setValue(t->manip->translation.getValue());
        t->rotation.setValue(t->manip->rotation.getValue());
        t->scale.setValue(t->manip->scaleFactor.getValue());
        t->center.setValue(t->manip->center.getValue());
    }
    t->dragging = FALSE;
}

// --- field sensors -----------------------------------------------------------------

void MwTransform::fieldCB(void *data, SoSensor *sensor)
{
    MwTransform *t = static_cast<MwTransform *>(data);
    // During a drag values flow from the manipulator outwards; writing field values into it would
    // work against the pointer.
    if (t->dragging)
        return;
    SoTransformManip *m = t->manip;
    SoTransformerDragger *td =
        (m && t->manipKind == 1) ? static_cast<SoTransformerDragger *>(t->dragger) : nullptr;
    SoCenterballDragger *cd =
        (m && t->manipKind == 2) ? static_cast<SoCenterballDragger *>(t->dragger) : nullptr;

    if (sensor == t->sensors[TRANSLATION]) {
        const SbVec3f v = t->translation.getValue();
        if (td)
            td->translation.setValue(v);
        if (m)
            m->translation.setValue(v);
    } else if (sensor == t->sensors[ROTATION]) {
        const SbRotation r = t->rotation.getValue();
        if (td)
            td->rotation.setValue(r);
        if (cd)
            cd->rotation.setValue(r);
        if (m)
            m->rotation.setValue(r);
    } else if (sensor == t->sensors[SCALE]) {
        const SbVec3f v = t->scale.getValue();
        if (td)
            td->scaleFactor.setValue(v);
        if (m)
            m->scaleFactor.setValue(v);
    } else if (sensor == t->sensors[CENTER]) {
        const SbVec3f v = t->center.getValue();
        if (cd)
            cd->center.setValue(v);
        if (m)
            m->center.setValue(v);
    } else if (sensor == t->sensors[CHILDREN]) {
        // The link is looked up again because the sensor can run later than the change, and
        // children may no longer be bound by then.
        MwFieldLink *e = t->findLinkByName("children");
        if (e && e->isTarget())
            t->fillInner();
    }
}
