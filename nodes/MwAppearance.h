#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/fields/SoSFNode.h>
#include <Inventor/nodes/SoGroup.h>

class SoLightModel;

// VRML Appearance: material, texture transform and texture. Its three
// library children mirror the fields; a missing material is stood in for by
// a BASE_COLOR light model, the others by an empty group.
//
// material          NULL
// textureTransform  NULL
// texture           NULL
class MwAppearance : public MwNode<MwAppearance, SoGroup> {
public:
    MwAppearance();
    static void initClass(const char *privateName, const char *vrmlName);

    SoSFNode material;
    SoSFNode textureTransform;
    SoSFNode texture;

    using SoGroup::removeChild;
    void addChild(SoNode *node) override;
    void removeChild(SoNode *node) override;
    void removeAllChildren() override;
    void setMaterial(SoNode *node);
    void setTexture(SoNode *node);
    void setTextureTransform(SoNode *node);
    void syncChildren();

    SbBool readInstance(SoInput *in, unsigned short flags) override;
    // A change of one of the three fields puts its slot right.
    void notify(SoNotList *list) override;

    // Texture classes the texture slot takes (exact types); each texture
    // class registers itself.
    static void registerTextureType(SoType type);
    static SbBool isTexture(const SoNode *node);

    // The light model standing in for a missing material (made when needed).
    SoNode *getDefaultLightModel();
    SoNode *getPlaceholder() const { return placeholder; }

protected:
    ~MwAppearance() override;

private:
    void putChild(int slot, SoNode *node);

    SoLightModel *lightModel = nullptr;
    SoGroup *placeholder = nullptr;
};
