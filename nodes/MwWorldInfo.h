#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/fields/SoSFString.h>
#include <Inventor/nodes/SoNode.h>

// A title and free text about the world; draws nothing.
//
// info   ""
// title  ""
class MwWorldInfo : public MwNode<MwWorldInfo, SoNode> {
public:
    MwWorldInfo();
    MwMFString info;
    SoSFString title;

protected:
    ~MwWorldInfo() override;
};
