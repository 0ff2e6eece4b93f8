#pragma once

#include "nodes/MwGroupingNode.h"

#include <Inventor/fields/SoMFString.h>
#include <Inventor/fields/SoSFString.h>
#include <Inventor/fields/SoSFVec3f.h>

// The VRML Anchor. "parameters" is accepted when reading as another name for
// "parameter" (its values are appended) and is never written.
//
// children     []
// bboxCenter   0 0 0
// bboxSize     -1 -1 -1
// description  ""
// parameter    ""
// url          ""
class MwAnchor : public MwGroupingNode<MwAnchor> {
public:
    static constexpr bool kMovesLightsFirst = false;
    static constexpr bool kHandsItselfToDragSensors = false;

    MwAnchor();
    static void initClass();

    MwChildren children;
    // eventIns of every grouping node: worlds bind and route them; the
    // editor changes children through its own operations.
    MwChildren addChildren;
    MwChildren removeChildren;
    SoSFVec3f bboxCenter;
    SoSFVec3f bboxSize;
    SoSFString description;
    SoMFString parameter;
    SoMFString url;
    SoMFString parameters;

    MwAnchor *duplicate() const;
    SbBool readInstance(SoInput *in, unsigned short flags) override;

protected:
    ~MwAnchor() override;
};
