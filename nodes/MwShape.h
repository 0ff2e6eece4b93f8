#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/fields/SoSFNode.h>
#include <Inventor/nodes/SoSeparator.h>

class SoColorPacker;
class SoFieldSensor;
class SoState;
class SbColor;
class SoSensor;

// VRML Shape: an appearance and one geometry node. The library children
// mirror the two fields: child 0 holds the appearance or a placeholder,
// child 1 the geometry or the placeholder.
//
// appearance  NULL
// geometry    NULL
class MwShape : public MwNode<MwShape, SoSeparator> {
public:
    MwShape();
    static void initClass(const char *privateName, const char *vrmlName);

    SoSFNode appearance;
    SoSFNode geometry;

    void addNode(SoNode *node);
    void removeNode(SoNode *node);
    void removeAll();
    void setAppearance(SoNode *node);
    void setGeometry(SoNode *node);
    void syncChildren();
    void attachSensors(SbBool on);

    SbBool readInstance(SoInput *in, unsigned short flags) override;
    void notify(SoNotList *list) override;
    void GLRenderBelowPath(SoGLRenderAction *action) override;

    // Geometry classes the geometry slot takes (derived classes count).
    // `colourSource`: the class's "color" node makes the shape count as
    // coloured for the alpha handling of textures.
    static void registerGeometryType(SoType type, SbBool colourSource = FALSE);
    static SbBool isGeometry(const SoNode *node);

    // Lines and points are not lit: without colours of their own they take
    // the material's emissive colour, and white without a material. Sets
    // the state's colour to that (`colour` must live while the state does).
    static void setUnlitColour(SoState *state, SoNode *node, SbColor &colour, SoColorPacker *packer);

    // What a texture class with an alpha channel offers the Shape that
    // draws it (registered by exact type).
    struct TextureBlendHooks {
        int (*numComponents)(SoNode *texture);
        SbBool (*blendAlpha)(SoNode *texture);
        void (*setBlendAlpha)(SoNode *texture, SbBool blend);
    };
    static void registerTextureBlend(SoType textureType, const TextureBlendHooks &hooks);

    // The empty group in the slots without a node; nullptr while every slot
    // has one (most shapes: it is made only while a slot is empty).
    SoNode *getPlaceholder() const { return placeholder; }

protected:
    ~MwShape() override;

private:
    static void appearanceChangedCB(void *data, SoSensor *);
    static void geometryChangedCB(void *data, SoSensor *);
    void followIsField(const char *name, SoSFNode &field, int slot);
    void putChild(int slot, SoNode *node);
    SoNode *standIn();
    void dropUnusedStandIn();

    // The sensors that carry a PROTO instance's appearance or geometry into
    // the slots: made at the first change of a field bound that way, and
    // then attached while `sensorsOn`.
    SoFieldSensor *appearanceSensor = nullptr;
    SoFieldSensor *geometrySensor = nullptr;
    bool sensorsOn = false;
    SoGroup *placeholder = nullptr;
};
