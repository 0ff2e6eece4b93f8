#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/nodes/SoBaseColor.h>

// Colours that geometry nodes refer to. The library's rgb follows `color`.
//
// color  0.8 0.8 0.8
class MwColor : public MwNode<MwColor, SoBaseColor> {
public:
    MwColor();
    MwMFColor color;

    SbBool readInstance(SoInput *in, unsigned short flags) override;

protected:
    ~MwColor() override;
};
