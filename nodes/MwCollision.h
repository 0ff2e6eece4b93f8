#pragma once

#include "nodes/MwGroupingNode.h"

#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/fields/SoSFTime.h>
#include <Inventor/fields/SoSFVec3f.h>

// The VRML Collision: collide and proxy are held and written only (nothing
// tests collisions, so collideTime is never sent); its children keep the
// file's order.
//
// collide     TRUE
// bboxCenter  0 0 0
// bboxSize    -1 -1 -1
// proxy       NULL
// children    []
class MwCollision : public MwGroupingNode<MwCollision> {
public:
    static constexpr bool kMovesLightsFirst = false;
    static constexpr bool kHandsItselfToDragSensors = true;

    MwCollision();
    static void initClass();

    SoSFBool collide;
    SoSFVec3f bboxCenter;
    SoSFVec3f bboxSize;
    SoSFNode proxy;
    MwChildren children;
    // eventIns of every grouping node: worlds bind and route them; the
    // editor changes children through its own operations.
    MwChildren addChildren;
    MwChildren removeChildren;
    SoSFTime collideTime;   // eventOut: worlds route from it; nothing sends it

    MwCollision *duplicate() const;

protected:
    ~MwCollision() override;
};
