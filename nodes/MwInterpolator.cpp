/*
 * Holds the key times, the current key and the animation channel that interpolator nodes share,
 * and links them to ROUTEs. initClass installs two hooks in MwRoute: one records a route in the
 * channels of the nodes at its ends, the other passes a resolved target on to addRouteTo. Edits
 * given by time are turned into an index here and handed to virtual methods that do nothing in
 * this class, so a concrete class can change its values together with the keys.
 */
#include "nodes/MwInterpolator.h"

#include "core/MwRoute.h"
#include "keyframe/AnimationChannel.h"
#include "nodes/MwTimeSensor.h"

SO_NODE_SOURCE(MwInterpolator);

namespace {
MwInterpolator *asInterpolator(SoNode *node)
{
    if (node && node->isOfType(MwInterpolator::getClassTypeId()))
        return static_cast<MwInterpolator *>(node);
    return nullptr;
}

void noteRouteEnds(MwRoute *route, SoNode *from, SoNode *to)
{
    // The two tests are independent: a route from one interpolator to another is the fraction
    // route of its target and also the value route of its source.
    if (MwInterpolator *i = asInterpolator(to))
        if (i->channel)
            i->channel->setFractionRoute(route);
    if (MwInterpolator *i = asInterpolator(from))
        if (i->channel)
            i->channel->setValueRoute(route);
}

void routeResolved(SoNode *from, const char *fromFieldName, SoField *toField)
{
    // Classes derived from MwInterpolator match here too, while a time sensor must have exactly
    // the MwTimeSensor type.
    if (MwInterpolator *i = asInterpolator(from))
        i->addRouteTo(fromFieldName, toField);
    else if (from && from->getTypeId() == MwTimeSensor::getClassTypeId())
        static_cast<MwTimeSensor *>(from)->addRouteTo(fromFieldName, toField);
}
}  // namespace

void MwInterpolator::initClass()
{
    if (classTypeId != SoType::badType())
        return;
    SO_NODE_INIT_CLASS(MwInterpolator, SoNode, "Node");
    MwRoute::hooks.noteEnds = &noteRouteEnds;
    MwRoute::hooks.routeResolved = &routeResolved;
}

MwInterpolator::MwInterpolator()
{
    SO_NODE_CONSTRUCTOR(MwInterpolator);
    keys.setValue(1.0f);
    const float k[2] = {0.0f, 1.0f};
    key.setValues(0, 2, k);
    set_fraction.setValue(0.0f);
    channel = new AnimationChannel(this);
}

MwInterpolator::~MwInterpolator()
{
    // The member is cleared before the delete, so noteRouteEnds, which tests it, finds no channel
    // while this one is being destroyed.
    AnimationChannel *c = channel;
    channel = nullptr;
    delete c;
}

void MwInterpolator::addRouteTo(const char *fromFieldName, SoField *toField)
{
    if (!fromFieldName)
        return;
    if (SoField *f = getField(SbName(fromFieldName)))
        connectField(f, toField);
}

void MwInterpolator::connectField(SoField *from, SoField *to)
{
    if (from && to)
        to->connectFrom(from);
}

void MwInterpolator::insertKeyAt(int, float) {}

int MwInterpolator::findKey(float time) const
{
    return const_cast<MwMFFloat &>(key).find(time);
}

void MwInterpolator::insertKey(float time)
{
    if (!keyEditing || findKey(time) >= 0)
        return;
    // Stops at the first later key, which keeps sorted keys sorted: with keys 0, 0.5 and 1, time
    // 0.7 gives index 2, and time 2 gives 3, the end of the list.
    int index = 0;
    const int n = key.getNum();
    while (index < n && !(key[index] > time))
        index++;
    insertKeyAt(index, time);
}

// The given index is ignored, since the position follows from the time.
void MwInterpolator::insertKey(int, float time) { insertKey(time); }

void MwInterpolator::deleteKey(float time)
{
    if (!keyEditing)
        return;
    const int i = findKey(time);
    if (i >= 0)
        deleteKeyAt(i);
}

void MwInterpolator::deleteKeyAt(int) {}
void MwInterpolator::setKeyValue(int, const void *) {}

void MwInterpolator::setCurrentTime(float time)
{
    const int i = findKey(time);
    if (i >= 0) {
        setCurrentKey(i);
        return;
    }
    // No key at that time: no current key either, so that an edit made
    // there cannot land in the key that happened to be current before.
    currentKey = key.getNum();
    set_fraction.setValue(time);
}

void MwInterpolator::setCurrentKey(int index)
{
    // Out-of-range indexes are clamped, but past the end the result is the key count, which names
    // no key: with 3 keys, 7 gives 3 and -2 gives 0.
    const int n = key.getNum();
    if (n == 0)
        currentKey = 0;
    else if (index > n - 1)
        currentKey = n;
    else
        currentKey = index < 0 ? 0 : index;
}

void MwInterpolator::moveKeys(int, int, int) {}

void MwInterpolator::setKeyTime(int index, float time)
{
    if (!keyEditing || index < 0 || index >= key.getNum())
        return;
    // The key keeps its index whatever its new time; nothing is sorted here.
    key.set1Value(index, time);
    currentKey = index;
    keysChanged = 1;
    valuesChanged = 1;
}

const float *MwInterpolator::getKeys(int &count) const
{
    count = key.getNum();
    return key.getValues(0);
}
