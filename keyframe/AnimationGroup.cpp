/*
 * Holds one animation together across its time sensor, its channels and the merged list of their
 * key times. Group and channel record each other, so joining and leaving update both sides. Key
 * edits go to the channels, and after a removal the merged list is rebuilt from their
 * interpolators. New nodes enter the scene through one helper that picks the add operation fitting
 * the root. A group lives until the last counted user of its sensor releases it.
 */
#include "keyframe/AnimationGroup.h"

#include "core/MwProto.h"
#include "core/MwReader.h"
#include "core/MwRoute.h"
#include "core/MwRuntime.h"
#include "keyframe/AnimationChannel.h"
#include "nodes/MwInterpolator.h"
#include "nodes/MwTimeSensor.h"

#include <Inventor/nodes/SoGroup.h>

#include <cstdio>
#include <string>
#include <vector>

int AnimationGroup::groupCount = 0;
int AnimationGroup::alive = 0;

AnimationGroup::AnimationGroup(SoNode *rootNode)
{
    name[0] = '\0';
    ++alive;
    // Counts groups ever made, so a number is not used again after its group is deleted.
    const int n = ++groupCount;
    timer = new MwTimeSensor(this);
    nameAfterTimer(n);
    addUnder(rootNode, timer);
    root = rootNode;
    setDuration(5.0f);
}

// Leaves the sensor's duration as it is and the root null; setRoot must supply a root before
// channels can add their nodes to a scene.
AnimationGroup::AnimationGroup(MwTimeSensor *timerNode)
{
    name[0] = '\0';
    ++alive;
    const int n = ++groupCount;
    timer = timerNode;
    nameAfterTimer(n);
}

// A sensor named "Clock" gives the group "Clock-AniGroup". An unnamed one with number 3 gives
// "AniGroup-3", and the sensor then becomes "AniGroup-3-TIMER", unless a file is being read, when
// its naming is deferred.
void AnimationGroup::nameAfterTimer(int number)
{
    if (!timer)
        return;
    if (timer->getName().getLength() > 0) {
        setName((std::string(timer->getName().getString()) + "-AniGroup").c_str());
    } else {
        setName(("AniGroup-" + std::to_string(number)).c_str());
        if (MwReader::parsing())
            timer->deferGroupName();
        else
            timer->setName(SbName((std::string(name) + "-TIMER").c_str()));
    }
}

AnimationGroup::~AnimationGroup()
{
    --alive;
    while (channels.getLength() > 0) {
        AnimationChannel *c = static_cast<AnimationChannel *>(channels[0]);
        // After this call the channel is only compared by address, not used, and the check below
        // guarantees that every pass shortens the list.
        c->removeGroup(this);
        // A channel that did not list the group still leaves it.
        if (channels.getLength() > 0 && channels[0] == c)
            channels.remove(0);
    }
    keys.setNum(0);
}

// Null keeps the present name. Longer text is cut to 127 characters, and the returned pointer is
// the group's own buffer, which the next call overwrites.
const char *AnimationGroup::setName(const char *text)
{
    if (text)
        std::snprintf(name, sizeof(name), "%s", text);
    return name;
}

AnimationChannel *AnimationGroup::getChannel(int index) const
{
    if (index < 0 || index >= channels.getLength())
        return nullptr;
    return static_cast<AnimationChannel *>(channels[index]);
}

double AnimationGroup::getDuration() const
{
    return timer ? static_cast<double>(timer->cycleInterval.getValue().getValue()) : 0.0;
}

void AnimationGroup::setDuration(float seconds)
{
    if (timer)
        timer->setCycleInterval(seconds);
}

void AnimationGroup::play(int, int, SbBool loop)
{
    // Channels resume before the sensor starts, so they are ready for its first fraction.
    for (int i = 0; i < channels.getLength(); i++)
        static_cast<AnimationChannel *>(channels[i])->resumeEvaluation();
    if (timer)
        timer->play(loop);
}

void AnimationGroup::stop()
{
    if (timer)
        timer->stop();
}

void AnimationGroup::setFraction(float fraction)
{
    if (timer)
        timer->fraction_changed.setValue(fraction);
}

// The order is not checked here, so the caller must pick a fitting index: with keys 0, 0.5, 1,
// inserting 0.25 at index 1 gives 0, 0.25, 0.5, 1.
void AnimationGroup::insertKey(int index, float fraction)
{
    if (index >= 0 && index < keys.getNum()) {
        keys.insertSpace(index, 1);
        keys.set1Value(index, fraction);
    }
    for (int i = 0; i < channels.getLength(); i++)
        static_cast<AnimationChannel *>(channels[i])->insertKey(index, fraction);
}

void AnimationGroup::goToKey(int index)
{
    if (index < 0 || index >= keys.getNum())
        return;
    goToTime(keys[index]);
}

void AnimationGroup::goToTime(float time)
{
    for (int i = 0; i < channels.getLength(); i++)
        static_cast<AnimationChannel *>(channels[i])->setCurrentTime(time);
}

int AnimationGroup::removeKeys(int index, int count)
{
    if (index >= 0) {
        // Deleting by time: take the times first, the list is rebuilt below.
        std::vector<float> times;
        // The count is cut at the end of the list: with 3 keys, index 1 and count 5, two times are
        // taken. A negative index deletes nothing and only rebuilds.
        for (int i = 0; i < count && index + i < keys.getNum(); i++)
            times.push_back(keys[index + i]);
        for (float t : times)
            for (int c = 0; c < channels.getLength(); c++)
                static_cast<AnimationChannel *>(channels[c])->deleteKey(t);
    }
    // Rebuilding instead of dropping entries keeps a time for as long as some interpolator still
    // has a key there.
    keys.setNum(0);
    for (int c = 0; c < channels.getLength(); c++) {
        AnimationChannel *ch = static_cast<AnimationChannel *>(channels[c]);
        if (ch->interpolator)
            mergeKeys(&ch->interpolator->key);
    }
    return keys.getNum();
}

void AnimationGroup::mergeKeys(const SoMFFloat *fractions)
{
    if (!fractions)
        return;
    for (int i = 0; i < fractions->getNum(); i++) {
        const float f = (*fractions)[i];
        // Times count as equal only when the floats match exactly; nearly equal ones stay separate
        // keys.
        if (keys.find(f) >= 0)
            continue;
        // Finds the first key above the new one. Merging 0.5 into 0, 1 stops at index 1 and gives
        // 0, 0.5, 1.
        int at = 0;
        while (at < keys.getNum() && !(keys[at] > f))
            at++;
        // At the end no gap is needed, because set1Value lengthens the field itself.
        if (at < keys.getNum())
            keys.insertSpace(at, 1);
        keys.set1Value(at, f);
    }
}

// A null or already listed channel comes straight back, so a repeated call changes nothing. Unlike
// findOrCreateChannel, this adds no nodes under the root.
AnimationChannel *AnimationGroup::addChannel(AnimationChannel *channel)
{
    if (!channel || channels.find(channel) >= 0)
        return channel;
    channel->setTimer(timer);
    channels.append(channel);
    if (channel->interpolator)
        mergeKeys(&channel->interpolator->key);
    channel->addGroup(this);
    return channel;
}

AnimationChannel *AnimationGroup::findOrCreateChannel(SoField *target)
{
    if (!target)
        return nullptr;
    for (int i = 0; i < channels.getLength(); i++) {
        AnimationChannel *c = static_cast<AnimationChannel *>(channels[i]);
        if (c->targetField == target)
            return c;
    }
    AnimationChannel *c = new AnimationChannel(target, timer);
    // Without an interpolator the field cannot be animated; the channel is dropped before it
    // reaches the scene or the list.
    if (!c->interpolator) {
        delete c;
        return nullptr;
    }
    // The interpolator owns the channel from here on.
    addUnder(root, c->interpolator);
    if (c->fractionRoute)
        addUnder(root, c->fractionRoute);
    if (c->valueRoute)
        addUnder(root, c->valueRoute);
    mergeKeys(&c->interpolator->key);
    channels.append(c);
    c->addGroup(this);
    return c;
}

void AnimationGroup::removeChannel(AnimationChannel *channel)
{
    const int i = channels.find(channel);
    if (i < 0)
        return;
    channels.remove(i);
    channel->removeGroup(this);
}

// The kind is written only on a match, so the caller should preset it.
MwInterpolator *AnimationGroup::findInterpolator(SoField *target, int *kind) const
{
    for (int i = 0; i < channels.getLength(); i++) {
        AnimationChannel *c = static_cast<AnimationChannel *>(channels[i]);
        if (c->targetField == target) {
            if (kind)
                *kind = c->kind;
            return c->interpolator;
        }
    }
    return nullptr;
}

void AnimationGroup::addUser(MwTimeSensor *timerNode)
{
    if (timerNode && timerNode->animationGroup)
        timerNode->animationGroup->useCount++;
}

void AnimationGroup::releaseUser(MwTimeSensor *timerNode)
{
    if (!timerNode || !timerNode->animationGroup)
        return;
    AnimationGroup *g = timerNode->animationGroup;
    // With two users the first release leaves 1 and returns; the second reaches 0 and deletes the
    // group.
    if (--g->useCount > 0)
        return;
    // Cleared before the delete, so the sensor does not point to a group that is being destroyed.
    timerNode->animationGroup = nullptr;
    delete g;
}

void AnimationGroup::addUnder(SoNode *rootNode, SoNode *node)
{
    if (!rootNode || !node)
        return;
    // A PROTO takes the node into its body, not as an ordinary child. A root that fits none of the
    // cases here is left unchanged.
    if (rootNode->getTypeId() == MwProto::getClassTypeId()) {
        static_cast<MwProto *>(rootNode)->addBodyNode(node);
        return;
    }
    // Classes with an add operation of their own (grouping nodes, PROTOs)
    // register it with the runtime; plain library groups take the child as is.
    if (MwRuntime::getDataLink(rootNode) || rootNode->getTypeId() == SoGroup::getClassTypeId())
        MwRuntime::addChild(rootNode, node);
    else if (rootNode->isOfType(SoGroup::getClassTypeId()))
        static_cast<SoGroup *>(rootNode)->addChild(node);
}
