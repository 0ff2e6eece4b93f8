#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/fields/SoMFInt32.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoIndexedShape.h>

#include <array>
#include <cstdint>
#include <vector>

class SoAction;
class MwCoordinate;
class MwTextureCoordinate;

// VRML IndexedFaceSet. Builds, as its own children, shape hints, bindings,
// its data nodes and a library face set whose index fields follow its own;
// the build runs once and again only on request. It is a plain group: the
// Shape around it (a separator, with the geometry last) keeps what its
// children set from the nodes after it.
//
// color              NULL
// coord              NULL
// normal             NULL
// texCoord           NULL
// ccw                TRUE
// colorPerVertex     TRUE
// convex             TRUE
// normalPerVertex    TRUE
// creaseAngle        0
// solid              TRUE
// coordIndex         0
// colorIndex         -1
// normalIndex        -1
// texCoordIndex      -1
// textureCoordIndex  -1
class MwIndexedFaceSet : public MwNode<MwIndexedFaceSet, SoGroup> {
public:
    MwIndexedFaceSet();
    static void initClass(const char *privateName, const char *vrmlName);

    SoSFNode color;
    SoSFNode coord;
    SoSFNode normal;
    SoSFNode texCoord;
    SoSFBool ccw;
    SoSFBool colorPerVertex;
    SoSFBool convex;
    SoSFBool normalPerVertex;
    SoSFFloat creaseAngle;
    SoSFBool solid;
    SoMFInt32 coordIndex;
    SoMFInt32 colorIndex;
    SoMFInt32 normalIndex;
    SoMFInt32 texCoordIndex;
    SoMFInt32 textureCoordIndex;

    virtual SoNode *duplicate() const;
    void copyFrom(const MwIndexedFaceSet *source);
    void rebuild();
    void forceRebuild();
    static void computeDefaultTexCoords(MwCoordinate *coord, MwTextureCoordinate *target);
    // Normals (and their binding) to draw with while the node has none of
    // its own, made and kept up to date by an editor in place of the ones
    // the library would make on every change of a point; nullptr: none.
    // Neither written nor copied.
    void setDrawingNormals(SoNode *normals, SoNode *binding);

    SbBool isVrml2() const { return vrml2; }
    SbBool isBuilt() const { return built; }

    SbBool readInstance(SoInput *in, unsigned short flags) override;
    void notify(SoNotList *list) override;

protected:
    ~MwIndexedFaceSet() override;

private:
    enum : unsigned char {
        FOLLOW_COORD = 1,
        FOLLOW_NORMAL = 2,
        FOLLOW_COLOR = 4,
        FOLLOW_TEX_COORD = 8,
        FOLLOW_TEXTURE_COORD = 16
    };
    // One index list of ours and the face set's list that reads it.
    struct IndexPass {
        unsigned char flag;
        SoMFInt32 MwIndexedFaceSet::*from;
        SoMFInt32 SoIndexedShape::*to;
    };
    static const std::array<IndexPass, 5> &indexPasses();
    void copyIndices(const SoField *changed);
    void detachIndices();
    void releaseFaceSet();
    unsigned char following = 0;   // the index lists the face set reads

    SbBool vrml2 = TRUE;
    SbBool built = FALSE;
    SoIndexedShape *faceSet = nullptr;   // the library face set of the last build (referenced)
    SoNode *drawingNormals = nullptr, *drawingBinding = nullptr;   // referenced
};

// Keeps a library indexed shape from reading outside the lists its indices
// point into. Each traversal compares the indices with the state's lists
// (the result is kept until the shape or the list sizes change); when they
// do not fit, the traversal goes to a checked copy with explicit per-vertex
// indices: faces and lines with a bad coordinate index are left out, other
// bad indices fall back to entry 0.
class MwIndexGuard {
public:
    explicit MwIndexGuard(bool lines) : lines(lines) {}
    ~MwIndexGuard();
    MwIndexGuard(const MwIndexGuard &) = delete;
    MwIndexGuard &operator=(const MwIndexGuard &) = delete;

    // The node to traverse in place of `shape`; `end` must follow.
    SoIndexedShape *begin(SoAction *action, SoIndexedShape *shape);
    void end(SoAction *action);

private:
    struct Key {
        int coords = -1, colours = -1, normals = -1, texCoords = -1, texType = -1;
        int mbind = -1, nbind = -1, tbind = -1;
        bool operator==(const Key &o) const;
    };
    // The checked per-vertex index lists (made only for a shape that needs them).
    struct Lists {
        std::vector<int32_t> ci, mi, ni, ti;
    };
    bool check(SoIndexedShape *shape, const Key &k, Lists *fill);

    bool lines;
    bool checked = false;
    SbUniqueId checkedId = 0;   // the shape's node id at the last check
    bool safe = true;
    bool pushed = false;
    Key key;
    SoIndexedShape *clean = nullptr;
};
