// Small node classes used only by the core tests: one with a field of every
// multiple-value type, node-valued fields, and entries named "bind" and
// "set_bind".
#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFNode.h>

class TestNode : public MwNode<TestNode, SoNode> {
public:
    TestNode();
    static void registerOnce();

    MwMFFloat floats;
    MwMFInt32 ints;
    MwMFVec2f vec2s;
    MwMFVec3f vec3s;
    MwMFColor colors;
    MwMFRotation rotations;
    MwMFString strings;
    MwChildren children;
    SoSFNode link;
    SoSFFloat bind;
    SoSFFloat setBind;

    static int liveCount;

protected:
    ~TestNode() override;
};
