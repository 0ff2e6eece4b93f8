#pragma once

#include "nodes/MwGroupingNode.h"

#include <Inventor/fields/SoSFVec3f.h>

// The VRML Group.
class MwGroup : public MwGroupingNode<MwGroup> {
public:
    static constexpr bool kMovesLightsFirst = true;
    static constexpr bool kHandsItselfToDragSensors = true;

    MwGroup();
    static void initClass();

    SoSFVec3f bboxCenter;
    SoSFVec3f bboxSize;
    MwChildren children;

    MwGroup *duplicate() const;

protected:
    ~MwGroup() override;
};
