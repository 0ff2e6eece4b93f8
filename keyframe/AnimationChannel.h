// One animated field of a key-frame animation: an interpolator, the ROUTE
// into it from the time sensor and the ROUTE out of it to the field.
#pragma once

#include <Inventor/SbBasic.h>
#include <Inventor/lists/SbPList.h>

class AnimationGroup;
class MwInterpolator;
class MwRoute;
class MwTimeSensor;
class SoField;
class SoFieldSensor;
class SoNode;
class SoSensor;

enum AnimationChannelKind {
    ANIM_NONE = 0,
    ANIM_POSITION = 1,
    ANIM_COLOR = 2,
    ANIM_ORIENTATION = 3,
    ANIM_SCALAR = 4,
    ANIM_COORDINATE = 5
};

class AnimationChannel {
public:
    // A channel that animates `target`: makes the interpolator and both ROUTEs.
    AnimationChannel(SoField *target, MwTimeSensor *timer);
    // The channel of an existing interpolator (made by its constructor).
    explicit AnimationChannel(MwInterpolator *interpolator);
    ~AnimationChannel();
    AnimationChannel(const AnimationChannel &) = delete;
    AnimationChannel &operator=(const AnimationChannel &) = delete;

    SbPList groups;   // AnimationGroup*, not owned
    MwInterpolator *interpolator = nullptr;
    // Both ROUTE nodes are referenced by the channel while it names them.
    MwRoute *fractionRoute = nullptr;
    MwRoute *valueRoute = nullptr;
    MwTimeSensor *timer = nullptr;
    SoField *timerFraction = nullptr;
    SoNode *targetNode = nullptr;
    SoField *targetField = nullptr;
    int kind = ANIM_NONE;
    char name[132];

    // Process-wide count of channels made.
    static int channelCount;

    void createInterpolator();
    void createRoutes();

    void setFractionRoute(MwRoute *route);
    void setValueRoute(MwRoute *route);
    // The animated field (its container becomes the target node); forgotten
    // when the field's node goes away.
    void setTarget(SoField *field);
    // The time sensor driving the channel; NULL detaches it.
    void setTimer(MwTimeSensor *timer);

    const char *getTargetNodeName();
    const char *getTargetFieldName() const;
    const char *getTimerName() const;
    const char *getTimerFieldName() const;

    void addGroup(AnimationGroup *group);
    void removeGroup(AnimationGroup *group);

    // Forwarders to the interpolator (nothing without one).
    void resumeEvaluation();
    void insertKey(int index, float time);
    void deleteKey(float time);
    void deleteKeyAt(int index);
    void setKeyTime(int index, float time);
    void setKeyValue(int index, const void *value);
    void moveKeys(int from, int to, int count);
    void setCurrentKey(int index);
    void setCurrentTime(float time);
    const float *getKeys(int &count) const;
    void setKeyEditing(SbBool on);

private:
    static void targetDeletedCB(void *data, SoSensor *sensor);
    static void timerDeletedCB(void *data, SoSensor *sensor);

    SoFieldSensor *targetSensor = nullptr;
    SoFieldSensor *timerSensor = nullptr;
};
