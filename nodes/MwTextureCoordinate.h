#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/nodes/SoTextureCoordinate2.h>

// Texture coordinates that geometry nodes refer to (the library's `point`).
//
// point  [ ]
class MwTextureCoordinate : public MwNode<MwTextureCoordinate, SoTextureCoordinate2> {
public:
    MwTextureCoordinate();

protected:
    ~MwTextureCoordinate() override;
};
