/*
 * Builds a node whose interface table follows the order of the calls in its constructor and counts
 * the living nodes in liveCount, so tests can tell whether a release freed them.
 */
#include "TestNodes.h"

int TestNode::liveCount = 0;

TestNode::TestNode()
{
    // Tests count on this order: floats first, set_bind last.
    addMemberField(floats, "floats", MW_EXPOSED_FIELD);
    addMemberField(ints, "ints", MW_FIELD);
    addMemberField(vec2s, "vec2s", MW_FIELD);
    addMemberField(vec3s, "vec3s", MW_FIELD);
    addMemberField(colors, "colors", MW_FIELD);
    addMemberField(rotations, "rotations", MW_FIELD);
    addMemberField(strings, "strings", MW_FIELD);
    addMemberField(children, "children", MW_EXPOSED_FIELD);
    addMemberField(link, "link", MW_EXPOSED_FIELD);
    bind.setValue(0);
    addMemberField(bind, "bind", MW_EXPOSED_FIELD);
    setBind.setValue(0);
    addMemberField(setBind, "set_bind", MW_EVENT_IN);
    finishConstruction();
    liveCount++;
}

TestNode::~TestNode() { liveCount--; }

void TestNode::registerOnce() { initClass("MwTestNode", "TestNode"); }
