#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/nodes/SoNormal.h>

// Normal vectors that geometry nodes refer to (the library's own `vector`).
//
// vector  [ ]
class MwNormal : public MwNode<MwNormal, SoNormal> {
public:
    MwNormal();

    SbBool readInstance(SoInput *in, unsigned short flags) override;

protected:
    ~MwNormal() override;
};
