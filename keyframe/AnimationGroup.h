// A key-frame animation: one time sensor, the node under which the animation
// nodes are added, the union of all key times and the channels.
#pragma once

#include <Inventor/fields/SoMFFloat.h>
#include <Inventor/lists/SbPList.h>

class AnimationChannel;
class MwInterpolator;
class MwTimeSensor;
class SoField;
class SoNode;

class AnimationGroup {
public:
    // A new animation under `root` with a new time sensor of its own.
    explicit AnimationGroup(SoNode *root);
    // The group of an existing time sensor (made by its constructor).
    explicit AnimationGroup(MwTimeSensor *timer);
    ~AnimationGroup();
    AnimationGroup(const AnimationGroup &) = delete;
    AnimationGroup &operator=(const AnimationGroup &) = delete;

    SoNode *root = nullptr;            // not referenced
    MwTimeSensor *timer = nullptr;     // owns this group
    int useCount = 0;                  // object-tree items of the time sensor
    char name[128];
    SoMFFloat keys;                    // ascending union of the channels' keys
    SbPList channels;                  // AnimationChannel*, not owned

    // Process-wide count of groups made.
    static int groupCount;
    // Groups that exist now.
    static int alive;

    const char *setName(const char *text);
    void setRoot(SoNode *node) { root = node; }
    int getNumChannels() const { return channels.getLength(); }
    AnimationChannel *getChannel(int index) const;
    double getDuration() const;
    void setDuration(float seconds);

    void play(int, int, SbBool loop);
    void stop();
    void setFraction(float fraction);

    void insertKey(int index, float fraction);
    void goToKey(int index);
    // Every channel's interpolator makes its key at `time` current, or none
    // when it has no key there (and shows its value at that time).
    void goToTime(float time);
    int removeKeys(int index, int count);
    void mergeKeys(const SoMFFloat *fractions);

    AnimationChannel *addChannel(AnimationChannel *channel);
    AnimationChannel *findOrCreateChannel(SoField *target);
    void removeChannel(AnimationChannel *channel);
    MwInterpolator *findInterpolator(SoField *target, int *kind) const;

    // The time sensor's object-tree items count themselves as users. When
    // the last one goes, the group is destroyed and the time sensor's
    // pointer to it cleared.
    static void addUser(MwTimeSensor *timer);
    static void releaseUser(MwTimeSensor *timer);

    // Adds `node` under `root` through the root's own add operation.
    static void addUnder(SoNode *root, SoNode *node);

private:
    void nameAfterTimer(int number);
};
