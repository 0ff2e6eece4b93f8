#pragma once

#include "nodes/MwGroupingNode.h"

#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/fields/SoSFVec3f.h>

// The VRML Collision: collide and proxy are held and written only (nothing
// tests collisions); its children keep the file's order.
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

    MwCollision *duplicate() const;

protected:
    ~MwCollision() override;
};
