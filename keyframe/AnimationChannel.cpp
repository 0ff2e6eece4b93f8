/*
 * Ties one field of the scene to an interpolator and a time sensor, so that the sensor's fraction
 * drives the field. Built from a target field, a channel names itself after the timer, records
 * timer and target, makes an interpolator that suits the field's type and then the two ROUTEs; the
 * later steps read what the earlier ones stored. Built from an existing interpolator, it starts
 * with that alone. Field sensors clear the timer and target pointers when those go away, while the
 * ROUTEs are held by reference. The key methods pass straight on to the interpolator.
 */
#include "keyframe/AnimationChannel.h"

#include "core/MwRoute.h"
#include "core/MwRuntime.h"
#include "keyframe/AnimationGroup.h"
#include "nodes/MwColorInterpolator.h"
#include "nodes/MwCoordinateInterpolator.h"
#include "nodes/MwOrientationInterpolator.h"
#include "nodes/MwPositionInterpolator.h"
#include "nodes/MwScalarInterpolator.h"
#include "nodes/MwTimeSensor.h"

#include <Inventor/fields/SoMFColor.h>
#include <Inventor/fields/SoMFFloat.h>
#include <Inventor/fields/SoMFVec3f.h>
#include <Inventor/fields/SoSFColor.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFRotation.h>
#include <Inventor/fields/SoSFVec3f.h>
#include <Inventor/sensors/SoFieldSensor.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int AnimationChannel::channelCount = 0;

namespace {
void copyName(char *dst, size_t size, const std::string &text)
{
    // Text longer than the buffer is cut, and snprintf still ends it with a zero.
    std::snprintf(dst, size, "%s", text.c_str());
}

// The name a class is registered under in world text: the VRML name with the
// capital of "Transform", "Group", "Switch", "FaceSet" and "LineSet" lowered.
std::string registeredTypeName(SoNode *node)
{
    const char *vrml = MwRuntime::vrmlNameOf(node->getTypeId());
    std::string name = vrml ? vrml : node->getTypeId().getName().getString();
    if (!vrml)
        return name;
    // Lowers the first match of each word and leaves the rest alone: "IndexedFaceSet" becomes
    // "IndexedfaceSet".
    for (const char *word : {"Transform", "Group", "Switch", "FaceSet", "LineSet"}) {
        size_t at = name.find(word);
        if (at != std::string::npos)
            name[at] = static_cast<char>(name[at] - 'A' + 'a');
    }
    return name;
}

SoNode *containerNode(SoField *field)
{
    // A field can sit in a container that is no node, such as an engine; the result is then null,
    // as it is for a null field.
    SoFieldContainer *c = field ? field->getContainer() : nullptr;
    if (c && c->isOfType(SoNode::getClassTypeId()))
        return static_cast<SoNode *>(c);
    return nullptr;
}

const char *fieldNameIn(SoNode *node, SoField *field)
{
    // SbName keeps its text in a table for the life of the process, so a returned pointer stays
    // good after a later call overwrites this variable.
    static SbName name;
    if (!node || !field || !node->getFieldName(field, name))
        return nullptr;
    return name.getString();
}

void setRouteSlot(MwRoute *&slot, MwRoute *route)
{
    if (slot == route)
        return;
    // The new route is referenced and stored before the old one is released, so the slot never
    // names a route that the unref has just destroyed.
    if (route)
        route->ref();
    MwRoute *old = slot;
    slot = route;
    if (old)
        old->unref();
}
}  // namespace

AnimationChannel::AnimationChannel(MwInterpolator *interp)
{
    // Sets the name and the interpolator alone: kind stays ANIM_NONE, and there is no timer,
    // target or ROUTE yet.
    channelCount++;
    std::snprintf(name, sizeof(name), "Ani-%d", channelCount);
    interpolator = interp;
}

AnimationChannel::AnimationChannel(SoField *target, MwTimeSensor *timerNode)
{
    channelCount++;
    const int m = channelCount;
    std::string base;
    if (timerNode) {
        base = timerNode->getName().getString();
        // With channel number 3, a timer named "DoorTIMER" gives "DoorIntrp3"; without a timer the
        // name is just the number.
        size_t at = base.find("TIMER");
        if (at != std::string::npos)
            base.replace(at, 5, "Intrp");
    }
    copyName(name, sizeof(name), base + std::to_string(m));
    // Keep the number when a long timer name had to be cut.
    if (base.size() + std::to_string(m).size() >= sizeof(name)) {
        // The digits overwrite the end of the cut text, just before the closing zero: in 132 bytes
        // the number 57 lands at offsets 129 and 130.
        std::string number = std::to_string(m);
        std::memcpy(name + sizeof(name) - 1 - number.size(), number.c_str(), number.size());
    }
    // createInterpolator() reads the target, and createRoutes() needs the interpolator as well as
    // both ends, so the routes must come last.
    setTimer(timerNode);
    setTarget(target);
    createInterpolator();
    createRoutes();
}

AnimationChannel::~AnimationChannel()
{
    // removeGroup() takes the entry out of the list, which is what ends this loop.
    while (groups.getLength() > 0)
        removeGroup(static_cast<AnimationGroup *>(groups[0]));
    // The interpolator is not deleted here. It loses its back pointer, but not when that already
    // names another channel.
    if (interpolator && interpolator->channel == this)
        interpolator->channel = nullptr;
    delete targetSensor;
    delete timerSensor;
    setRouteSlot(fractionRoute, nullptr);
    setRouteSlot(valueRoute, nullptr);
}

void AnimationChannel::setFractionRoute(MwRoute *route) { setRouteSlot(fractionRoute, route); }
void AnimationChannel::setValueRoute(MwRoute *route) { setRouteSlot(valueRoute, route); }

namespace {
// Puts `sensor` (made on first use, telling `deleted` when its field goes)
// on `field`; without a field it is detached.
void watchField(SoFieldSensor *&sensor, SoField *field, SoSensorCB *deleted, void *data)
{
    if (!field) {
        if (sensor)
            sensor->detach();
        return;
    }
    if (!sensor) {
        // There is no change callback: the sensor exists for its delete callback, so a new value
        // in the field triggers nothing here.
        sensor = new SoFieldSensor(nullptr, nullptr);
        sensor->setPriority(0);
        sensor->setDeleteCallback(deleted, data);
    }
    sensor->attach(field);
}
}  // namespace

void AnimationChannel::setTarget(SoField *field)
{
    targetField = field;
    // Null when the field is not in a node. An interpolator can still be made then, but
    // createRoutes() makes no value ROUTE.
    targetNode = containerNode(field);
    watchField(targetSensor, field, &AnimationChannel::targetDeletedCB, this);
}

void AnimationChannel::setTimer(MwTimeSensor *timerNode)
{
    timer = timerNode;
    // This points inside the timer node and is valid just as long as the node, so timerDeletedCB()
    // clears both together.
    timerFraction = timerNode ? &timerNode->fraction_changed : nullptr;
    watchField(timerSensor, timerFraction, &AnimationChannel::timerDeletedCB, this);
}

void AnimationChannel::targetDeletedCB(void *data, SoSensor *)
{
    // Drops the pointers and leaves interpolator and ROUTEs as they are; the target getters return
    // null from here on.
    AnimationChannel *c = static_cast<AnimationChannel *>(data);
    c->targetField = nullptr;
    c->targetNode = nullptr;
}

void AnimationChannel::timerDeletedCB(void *data, SoSensor *)
{
    AnimationChannel *c = static_cast<AnimationChannel *>(data);
    c->timer = nullptr;
    c->timerFraction = nullptr;
}

void AnimationChannel::createInterpolator()
{
    if (!targetField)
        return;
    const std::string fieldName = getTargetFieldName() ? getTargetFieldName() : "";
    // Called for its side effect: a target node without a name gets one.
    getTargetNodeName();
    const SoType type = targetField->getTypeId();
    MwInterpolator *made = nullptr;
    int madeKind = ANIM_NONE;
    // Types are compared exactly. Each branch fills two key values with the field's present value,
    // so the new animation starts out holding the field still. A type not listed leaves `made`
    // null, and the channel keeps its interpolator and kind unchanged.
    if (type == SoSFVec3f::getClassTypeId()) {
        auto *p = new MwPositionInterpolator;
        const SbVec3f v = static_cast<SoSFVec3f *>(targetField)->getValue();
        p->keyValue.setValues(0, 2, std::vector<SbVec3f>(2, v).data());
        made = p;
        madeKind = ANIM_POSITION;
    } else if (type == SoSFFloat::getClassTypeId() || type == SoMFFloat::getClassTypeId()) {
        auto *p = new MwScalarInterpolator;
        float v = 0.0f;
        if (type == SoSFFloat::getClassTypeId())
            v = static_cast<SoSFFloat *>(targetField)->getValue();
        else if (static_cast<SoMFFloat *>(targetField)->getNum() > 0)
            v = (*static_cast<SoMFFloat *>(targetField))[0];
        p->keyValue.setValues(0, 2, std::vector<float>(2, v).data());
        made = p;
        madeKind = ANIM_SCALAR;
    } else if (type == SoSFRotation::getClassTypeId()) {
        auto *p = new MwOrientationInterpolator;
        const SbRotation v = static_cast<SoSFRotation *>(targetField)->getValue();
        p->keyValue.setValues(0, 2, std::vector<SbRotation>(2, v).data());
        made = p;
        madeKind = ANIM_ORIENTATION;
    } else if (type == SoSFColor::getClassTypeId() || type == SoMFColor::getClassTypeId()) {
        auto *p = new MwColorInterpolator;
        SbColor v(0, 0, 0);
        if (type == SoSFColor::getClassTypeId())
            v = static_cast<SoSFColor *>(targetField)->getValue();
        else if (static_cast<SoMFColor *>(targetField)->getNum() > 0)
            v = (*static_cast<SoMFColor *>(targetField))[0];
        p->keyValue.setValues(0, 2, std::vector<SbColor>(2, v).data());
        made = p;
        madeKind = ANIM_COLOR;
    } else if (type == SoMFVec3f::getClassTypeId()) {
        auto *p = new MwCoordinateInterpolator;
        SbVec3f v(0, 0, 0);
        // One point per key: the first point of the field, or the origin when the field is empty.
        if (static_cast<SoMFVec3f *>(targetField)->getNum() > 0)
            v = (*static_cast<SoMFVec3f *>(targetField))[0];
        // Two keys holding the field's value, as for the other classes.
        const float k[2] = {0.0f, 1.0f};
        p->key.setValues(0, 2, k);
        p->keyValue.setValues(0, 2, std::vector<SbVec3f>(2, v).data());
        made = p;
        madeKind = ANIM_COORDINATE;
    }
    if (!made)
        return;
    // The two keys [0, 1] are only this program's starting value: a world
    // file without them has no keys at all, so they are always written.
    made->key.setDefault(FALSE);
    AnimationChannel *own = made->channel;
    // If the new interpolator already carries a channel of its own, this one replaces it. With the
    // back pointer cleared first, the old channel's destructor has nothing to undo on the
    // interpolator.
    made->channel = nullptr;
    delete own;
    // For example "DoorIntrp3-translation". The name must be set before createRoutes(), which
    // copies it into both ROUTEs.
    made->setName(SbName((std::string(name) + "-" + fieldName).c_str()));
    made->channel = this;
    interpolator = made;
    kind = madeKind;
}

void AnimationChannel::createRoutes()
{
    if (targetNode && targetField && interpolator && !valueRoute) {
        MwRoute *route = new MwRoute;
        // This reference keeps the route alive while it is set up. The slot then takes its own, so
        // the unref below leaves the channel's reference. A slot already filled is skipped, so a
        // second call adds nothing.
        route->ref();
        // A field called "translation" is written as "set_translation" in the ROUTE's names, while
        // connect() gets the field itself.
        const std::string toField = std::string("set_") + (getTargetFieldName() ? getTargetFieldName() : "");
        route->setNames(interpolator->getName().getString(), getTargetNodeName(), "value_changed", toField.c_str());
        route->connect(interpolator, targetNode, interpolator->getField(SbName("value_changed")), targetField);
        setValueRoute(route);
        route->unref();
    }
    if (timer && timerFraction && interpolator && !fractionRoute) {
        MwRoute *route = new MwRoute;
        route->ref();
        std::string fromField = getTimerFieldName() ? getTimerFieldName() : "";
        // A name such as "fraction" gets the suffix; one that has it already is left alone.
        if (fromField.find("_changed") == std::string::npos)
            fromField += "_changed";
        route->setNames(timer->getName().getString(), interpolator->getName().getString(), fromField.c_str(),
                        "set_fraction");
        route->connect(timer, interpolator, timerFraction, &interpolator->set_fraction);
        setFractionRoute(route);
        route->unref();
    }
}

const char *AnimationChannel::getTargetNodeName()
{
    if (!targetNode)
        return nullptr;
    if (targetNode->getName().getLength() == 0) {
        // An unnamed node cannot be named in a ROUTE, so it gets a name built from the channel's,
        // such as "DoorIntrp3-transform". A node with a name keeps it.
        const std::string n = std::string(name) + "-" + registeredTypeName(targetNode);
        targetNode->setName(SbName(n.c_str()));
    }
    return targetNode->getName().getString();
}

const char *AnimationChannel::getTargetFieldName() const { return fieldNameIn(targetNode, targetField); }

const char *AnimationChannel::getTimerName() const { return timer ? timer->getName().getString() : nullptr; }

const char *AnimationChannel::getTimerFieldName() const { return fieldNameIn(timer, timerFraction); }

void AnimationChannel::addGroup(AnimationGroup *group)
{
    if (group && groups.find(group) < 0)
        groups.append(group);
}

void AnimationChannel::removeGroup(AnimationGroup *group)
{
    const int i = groups.find(group);
    if (i < 0)
        return;
    // The entry goes before the group is told, so a call back into removeGroup() would find
    // nothing and return.
    groups.remove(i);
    group->removeChannel(this);
}

void AnimationChannel::resumeEvaluation()
{
    if (interpolator)
        interpolator->resumeEvaluation();
}
void AnimationChannel::insertKey(int index, float time)
{
    if (interpolator)
        interpolator->insertKey(index, time);
}
void AnimationChannel::deleteKey(float time)
{
    if (interpolator)
        interpolator->deleteKey(time);
}
void AnimationChannel::deleteKeyAt(int index)
{
    if (interpolator)
        interpolator->deleteKeyAt(index);
}
void AnimationChannel::setKeyTime(int index, float time)
{
    if (interpolator)
        interpolator->setKeyTime(index, time);
}
void AnimationChannel::setKeyValue(int index, const void *value)
{
    if (interpolator)
        interpolator->setKeyValue(index, value);
}
void AnimationChannel::moveKeys(int from, int to, int count)
{
    if (interpolator)
        interpolator->moveKeys(from, to, count);
}
void AnimationChannel::setCurrentKey(int index)
{
    if (interpolator)
        interpolator->setCurrentKey(index);
}
void AnimationChannel::setCurrentTime(float time)
{
    if (interpolator)
        interpolator->setCurrentTime(time);
}
const float *AnimationChannel::getKeys(int &count) const
{
    // Cleared first, so a channel without an interpolator gives null and a count of 0.
    count = 0;
    return interpolator ? interpolator->getKeys(count) : nullptr;
}
void AnimationChannel::setKeyEditing(SbBool on)
{
    if (interpolator)
        interpolator->setKeyEditing(on ? 1 : 0);
}
