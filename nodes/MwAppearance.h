#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/fields/SoSFNode.h>
#include <Inventor/nodes/SoGroup.h>

class SoLightModel;

// VRML Appearance: material, texture transform and texture. Its library
// children mirror the fields in that order; a missing material is stood in
// for by a BASE_COLOR light model, a missing texture transform before a
// texture by an empty group. Empty slots at the end have no child.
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
    // The empty group in an empty slot before a filled one (nullptr when
    // there is none).
    SoNode *getPlaceholder() const { return placeholder; }

protected:
    ~MwAppearance() override;

private:
    // Puts `node` into a slot; nullptr empties it.
    void putChild(int slot, SoNode *node);
    void clearSlot(int slot);
    SoNode *standIn();
    void dropUnused();

    SoLightModel *lightModel = nullptr;
    SoGroup *placeholder = nullptr;
};
