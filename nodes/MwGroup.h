#pragma once

#include "nodes/MwGroupingNode.h"

#include <Inventor/fields/SoSFVec3f.h>

// The VRML Group.
//
// bboxCenter  0 0 0
// bboxSize    -1 -1 -1
// children    []
class MwGroup : public MwGroupingNode<MwGroup> {
public:
    static constexpr bool kMovesLightsFirst = true;
    static constexpr bool kHandsItselfToDragSensors = true;

    MwGroup();
    static void initClass();

    SoSFVec3f bboxCenter;
    SoSFVec3f bboxSize;
    MwChildren children;
    // eventIns of every grouping node: worlds bind and route them; the
    // editor changes children through its own operations.
    MwChildren addChildren;
    MwChildren removeChildren;

    MwGroup *duplicate() const;

protected:
    ~MwGroup() override;
};
