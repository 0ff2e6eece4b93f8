/*
 * Draws face sets through the library's own indexed face set, after replacing index lists that do
 * not fit the data at hand. The node's build turns its fields into children: the data nodes first,
 * then a checked face set whose index lists point at the node's own values, and a changed list is
 * pointed at again before the notice travels on. For an action, the guard compares the state's
 * counts and bindings with the indices and hands back either the shape itself or a cleaned copy,
 * whose pushed state end() has to pop.
 */
#include "nodes/MwIndexedFaceSet.h"

#include "nodes/MwColor.h"
#include "nodes/MwFaceSetBuilder.h"
#include "nodes/MwCoordinate.h"
#include "nodes/MwNormal.h"
#include "nodes/MwShape.h"
#include "nodes/MwTextureCoordinate.h"

#include <Inventor/SoInput.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/actions/SoGetPrimitiveCountAction.h>
#include <Inventor/elements/SoCoordinateElement.h>
#include <Inventor/elements/SoCreaseAngleElement.h>
#include <Inventor/elements/SoLazyElement.h>
#include <Inventor/elements/SoMaterialBindingElement.h>
#include <Inventor/elements/SoMultiTextureCoordinateElement.h>
#include <Inventor/elements/SoNormalBindingElement.h>
#include <Inventor/elements/SoNormalElement.h>
#include <Inventor/elements/SoOverrideElement.h>
#include <Inventor/elements/SoShapeHintsElement.h>
#include <Inventor/elements/SoTextureCoordinateBindingElement.h>
#include <Inventor/misc/SoState.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoNormalBinding.h>
#include <Inventor/nodes/SoShapeHints.h>
#include <Inventor/nodes/SoSubNode.h>

#include <algorithm>
#include <array>
#include <cstring>

// ---------------------------------------------------------------------------
// Index checking

namespace {

enum Binding {   // the library's binding values (material and normal alike)
    OVERALL = SoMaterialBindingElement::OVERALL,
    PER_PART = SoMaterialBindingElement::PER_PART,
    PER_PART_INDEXED = SoMaterialBindingElement::PER_PART_INDEXED,
    PER_FACE = SoMaterialBindingElement::PER_FACE,
    PER_FACE_INDEXED = SoMaterialBindingElement::PER_FACE_INDEXED,
    PER_VERTEX = SoMaterialBindingElement::PER_VERTEX,
    PER_VERTEX_INDEXED = SoMaterialBindingElement::PER_VERTEX_INDEXED
};

// One attribute (colours, normals or texture coordinates) as the library
// would read it for a shape.
struct Attribute {
    bool used = false;
    int binding = OVERALL;
    const int32_t *index = nullptr;   // nullptr: the library's unset index
    int numIndex = 0;
    int count = 0;                    // entries in the indexed list

    void setIndex(const SoMFInt32 &f)
    {
        // A first value below zero marks the whole list as unset, as the library's default of a
        // single -1 does. The pointer holds only while the field is unchanged, which is enough for
        // the one check() that uses it.
        numIndex = f.getNum();
        index = numIndex > 0 && f[0] >= 0 ? f.getValues(0) : nullptr;
    }

    // Whether the library's reading is safe whatever the walk below finds.
    bool bindingSafe(int numCoords) const
    {
        if (!used)
            return true;
        switch (binding) {
        case PER_VERTEX_INDEXED:
            // Without an index the library may read one entry per point.
            return index || count >= numCoords;
        case PER_FACE_INDEXED:
        case PER_PART_INDEXED:
            // Without a list these two bindings fail the check, so that checked lists are built
            // with the running face or part number as the index.
            return index != nullptr;
        default:
            return true;
        }
    }

    // Entry used at coordIndex position j (face f, segment s, vertex v).
    int at(const int32_t *coordIndex, int j, int f, int s, int v, bool lines) const
    {
        // A part is a segment for polylines and a whole face for face sets. A list too short for
        // the position gives -1, which fits() rejects, while an unset list falls back: per vertex
        // to the coordinate index, per face or part to the running number.
        const int part = lines ? s : f;
        switch (binding) {
        case PER_VERTEX: return v;
        case PER_VERTEX_INDEXED: return index ? (j < numIndex ? index[j] : -1) : coordIndex[j];
        case PER_FACE: return f;
        case PER_FACE_INDEXED: return index ? (f < numIndex ? index[f] : -1) : f;
        case PER_PART: return part;
        case PER_PART_INDEXED: return index ? (part < numIndex ? index[part] : -1) : part;
        default: return 0;
        }
    }
    bool fits(int i) const { return i >= 0 && i < count; }
};

}  // namespace

bool MwIndexGuard::Key::operator==(const Key &o) const
{
    return coords == o.coords && colours == o.colours && normals == o.normals && texCoords == o.texCoords &&
           texType == o.texType && mbind == o.mbind && nbind == o.nbind && tbind == o.tbind;
}

MwIndexGuard::~MwIndexGuard()
{
    if (clean)
        clean->unref();
}

// Walks the faces (or polylines) of `shape`. Without `fill`, returns whether
// the library can read every index as it is; with `fill`, builds the checked
// per-vertex index lists.
bool MwIndexGuard::check(SoIndexedShape *shape, const Key &k, Lists *fill)
{
    Attribute m, n, t;
    m.used = k.mbind != OVERALL;
    m.binding = k.mbind;
    m.count = k.colours;
    m.setIndex(shape->materialIndex);
    n.used = k.normals > 0 && k.nbind != OVERALL;
    n.binding = k.nbind;
    n.count = k.normals;
    n.setIndex(shape->normalIndex);
    t.used = k.texType == SoMultiTextureCoordinateElement::EXPLICIT && k.texCoords > 0;
    t.binding = k.tbind == SoTextureCoordinateBindingElement::PER_VERTEX ? PER_VERTEX : PER_VERTEX_INDEXED;
    t.count = k.texCoords;
    t.setIndex(shape->textureCoordIndex);
    Attribute *attrs[3] = {&m, &n, &t};
    std::vector<int32_t> *lists[3] = {};
    if (fill) {
        lists[0] = &fill->mi;
        lists[1] = &fill->ni;
        lists[2] = &fill->ti;
    }

    const int32_t *c = shape->coordIndex.getValues(0);
    const int num = shape->coordIndex.getNum();
    // Explicit texture coordinates with no entries fail at once, so that begin() can switch to the
    // default ones; the attribute counts as unused then, and the walk below would not notice.
    bool ok = !(k.texType == SoMultiTextureCoordinateElement::EXPLICIT && k.texCoords == 0);
    for (Attribute *a : attrs)
        ok = ok && a->bindingSafe(k.coords);
    const int minVerts = lines ? 2 : 3;
    int f = 0, s = 0, v = 0;
    for (int start = 0; start < num;) {
        // A negative index closes a face and so does the end of the list, so a last face without
        // its closing -1 is still walked.
        int end = start;
        while (end < num && c[end] >= 0)
            end++;
        const int len = end - start;
        bool faceOk = len >= minVerts;
        if (!faceOk)
            ok = false;   // empty and degenerate faces make the library's counts uncertain
        // A coordinate index past the points drops the whole face: with four points, 0 1 2 3 -1 0
        // 9 2 -1 keeps the first face and loses the second because of the 9.
        for (int j = start; j < end; j++)
            if (c[j] >= k.coords) {
                faceOk = false;
                ok = false;
            }
        for (int j = start; j < end; j++) {
            const int i = j - start;
            // The first two points of a polyline share a segment: four points starting at segment
            // s give s, s, s+1 and s+2. For face sets at() ignores this number.
            const int seg = s + (i > 0 ? i - 1 : 0);
            for (int a = 0; a < 3; a++) {
                if (!attrs[a]->used)
                    continue;
                int e = attrs[a]->at(c, j, f, seg, v + i, lines);
                // An attribute index that does not fit becomes 0 and the face is kept, unlike one
                // with a bad coordinate index.
                if (!attrs[a]->fits(e)) {
                    ok = false;
                    e = 0;
                }
                // One entry per corner is written whatever the binding was: with one colour per
                // face, the triangle numbered 1 gets 1 1 1 -1. That is why begin() can switch the
                // used attributes to PER_VERTEX_INDEXED.
                if (fill && faceOk)
                    lists[a]->push_back(e);
            }
            if (fill && faceOk)
                fill->ci.push_back(c[j]);
        }
        if (fill && faceOk) {
            fill->ci.push_back(-1);
            for (int a = 0; a < 3; a++)
                if (attrs[a]->used)
                    lists[a]->push_back(-1);
        }
        // The counters advance over dropped faces too, so the faces after them keep their own
        // entries. After 0 1 2 3 -1 0 9 2 -1 the next face is number 2 and starts at vertex 7 and
        // segment 5, although only one face was copied.
        v += len;
        f++;
        s += len > 1 ? len - 1 : 0;
        start = end + 1;
    }
    return ok;
}

// Collects the counts and bindings the state holds for this shape, runs check() only if they or
// the shape have changed since the last call, and returns the shape or its cleaned copy. Each call
// needs its end() once the shape is done with, as the copy comes with a pushed state.
SoIndexedShape *MwIndexGuard::begin(SoAction *action, SoIndexedShape *shape)
{
    pushed = false;
    SoState *state = action->getState();
    // Only elements enabled for the running action may be fetched from its state; a disabled one
    // is treated as having no data, which leaves its attribute out of the check.
    auto on = [state](int stackIndex) { return state->isElementEnabled(stackIndex); };
    Key k;
    k.coords = on(SoCoordinateElement::getClassStackIndex()) ? SoCoordinateElement::getInstance(state)->getNum() : 0;
    // A pick sets no colours (colour nodes do nothing in it): the colour
    // indices are then neither checked nor used, and a face set with more
    // than one colour stays pickable face by face.
    const bool colours = !action->isOfType(SoRayPickAction::getClassTypeId()) &&
                         on(SoLazyElement::getClassStackIndex()) && on(SoMaterialBindingElement::getClassStackIndex());
    k.colours = colours ? SoLazyElement::getInstance(state)->getNumDiffuse() : 0;
    k.mbind = colours ? int(SoMaterialBindingElement::get(state)) : int(OVERALL);
    const bool normals = on(SoNormalElement::getClassStackIndex()) && on(SoNormalBindingElement::getClassStackIndex());
    k.normals = normals ? SoNormalElement::getInstance(state)->getNum() : 0;
    k.nbind = normals ? int(SoNormalBindingElement::get(state)) : int(OVERALL);
    const bool tex = on(SoMultiTextureCoordinateElement::getClassStackIndex());
    k.texType = tex ? SoMultiTextureCoordinateElement::getType(state, 0) : SoMultiTextureCoordinateElement::DEFAULT;
    k.texCoords = tex ? SoMultiTextureCoordinateElement::getInstance(state)->getNum(0) : 0;
    k.tbind = on(SoTextureCoordinateBindingElement::getClassStackIndex()) ? SoTextureCoordinateBindingElement::get(state)
                                                                         : SoTextureCoordinateBindingElement::PER_VERTEX_INDEXED;
    // Any change of the shape gives it a new node id.
    if (!checked || shape->getNodeId() != checkedId || !(k == key)) {
        key = k;
        checked = true;
        checkedId = shape->getNodeId();
        safe = check(shape, k, nullptr);
        if (!safe) {
            // The lists are built by a second walk, after the first has failed, so shapes whose
            // indices fit cost no copying. The result is used again until the shape, a count or a
            // binding changes.
            Lists checked;
            check(shape, k, &checked);
            const std::vector<int32_t> &ci = checked.ci;
            if (!clean) {
                clean = lines ? static_cast<SoIndexedShape *>(new SoIndexedLineSet)
                              : static_cast<SoIndexedShape *>(new SoIndexedFaceSet);
                clean->ref();
            }
            const int32_t unset = -1;
            // setValues() enlarges the field but does not shorten it; setNum() cuts off what an
            // earlier, longer result left behind.
            clean->coordIndex.setValues(0, static_cast<int>(ci.size()), ci.data());
            clean->coordIndex.setNum(static_cast<int>(ci.size()));
            // An unused attribute, or a shape with no face left, gives an empty list. It is
            // written as the single -1 that the library takes as unset, which also clears indices
            // from an earlier check.
            auto put = [&unset](SoMFInt32 &f, const std::vector<int32_t> &list) {
                if (list.empty())
                    f.setValues(0, 1, &unset), f.setNum(1);
                else
                    f.setValues(0, static_cast<int>(list.size()), list.data()), f.setNum(static_cast<int>(list.size()));
            };
            put(clean->materialIndex, checked.mi);
            put(clean->normalIndex, checked.ni);
            put(clean->textureCoordIndex, checked.ti);
        }
    }
    if (safe)
        return shape;

    // The bindings have to match the rewritten lists, but for this shape alone: the push keeps
    // them from reaching whatever is traversed next.
    state->push();
    pushed = true;
    if (key.mbind != OVERALL)
        SoMaterialBindingElement::set(state, SoMaterialBindingElement::PER_VERTEX_INDEXED);
    if (key.normals > 0 && key.nbind != OVERALL)
        SoNormalBindingElement::set(state, SoNormalBindingElement::PER_VERTEX_INDEXED);
    if (key.texType == SoMultiTextureCoordinateElement::EXPLICIT) {
        if (key.texCoords > 0)
            SoTextureCoordinateBindingElement::set(state, SoTextureCoordinateBindingElement::PER_VERTEX_INDEXED);
        else
            SoMultiTextureCoordinateElement::setDefault(state, clean, 0);
    }
    return clean;
}

void MwIndexGuard::end(SoAction *action)
{
    if (pushed)
        action->getState()->pop();
    pushed = false;
}

SO_NODE_SOURCE(MwCheckedFaceSet)

void MwCheckedFaceSet::initClass()
{
    if (getClassTypeId() == SoType::badType())
        SO_NODE_INIT_CLASS(MwCheckedFaceSet, SoIndexedFaceSet, "IndexedFaceSet");
}

MwCheckedFaceSet::MwCheckedFaceSet() : MwGuardedShape(false)
{
    SO_NODE_CONSTRUCTOR(MwCheckedFaceSet);
}

MwCheckedFaceSet::~MwCheckedFaceSet() {}

// The hints are plain members and not fields, so no notification comes by itself; touch() sends
// one, which gives the node a new id and makes the index check start over.
void MwCheckedFaceSet::setHints(int vertexOrdering, int shape, int face, float creaseAngle, int materialBinding)
{
    hinted = true;
    ordering = static_cast<signed char>(vertexOrdering);
    shapeType = static_cast<signed char>(shape);
    faceType = static_cast<signed char>(face);
    crease = creaseAngle;
    binding = static_cast<signed char>(materialBinding);
    touch();
}

// What a shape hints node and a material binding node in front of the face
// set would set, overrides included.
void MwCheckedFaceSet::applyHints(SoAction *action)
{
    // Until setHints() is called the state stays as the scene left it, which is how face sets
    // built outside the VRML 2.0 branch of rebuild() are drawn.
    if (!hinted)
        return;
    SoState *state = action->getState();
    const bool overrides = state->isElementEnabled(SoOverrideElement::getClassStackIndex());
    if (state->isElementEnabled(SoShapeHintsElement::getClassStackIndex()) &&
        !(overrides && SoOverrideElement::getShapeHintsOverride(state)))
        SoShapeHintsElement::set(state, this, static_cast<SoShapeHintsElement::VertexOrdering>(ordering),
                                 static_cast<SoShapeHintsElement::ShapeType>(shapeType),
                                 static_cast<SoShapeHintsElement::FaceType>(faceType));
    if (state->isElementEnabled(SoCreaseAngleElement::getClassStackIndex()) &&
        !(overrides && SoOverrideElement::getCreaseAngleOverride(state)))
        SoCreaseAngleElement::set(state, this, crease);
    if (state->isElementEnabled(SoMaterialBindingElement::getClassStackIndex()) &&
        !(overrides && SoOverrideElement::getMaterialBindingOverride(state)))
        SoMaterialBindingElement::set(state, this, static_cast<SoMaterialBindingElement::Binding>(binding));
}

void MwCheckedFaceSet::GLRender(SoGLRenderAction *action)
{
    applyHints(action);
    MwGuardedShape::GLRender(action);
}

void MwCheckedFaceSet::rayPick(SoRayPickAction *action)
{
    applyHints(action);
    MwGuardedShape::rayPick(action);
}

void MwCheckedFaceSet::callback(SoCallbackAction *action)
{
    applyHints(action);
    MwGuardedShape::callback(action);
}

void MwCheckedFaceSet::getPrimitiveCount(SoGetPrimitiveCountAction *action)
{
    applyHints(action);
    MwGuardedShape::getPrimitiveCount(action);
}

// ---------------------------------------------------------------------------
// MwIndexedFaceSet

void MwIndexedFaceSet::initClass(const char *privateName, const char *vrmlName)
{
    MwNode::initClass(privateName, vrmlName);
    MwCheckedFaceSet::initClass();
    const SoType t = getClassTypeId();
    MwShape::registerGeometryType(t, TRUE);
    // The hooks lead to this class's own methods: a copy gets its own data nodes, a synchronised
    // node is built if it has not been yet, and clearing references empties the child list, which
    // holds references to the field nodes besides those of the fields.
    MwRuntime::registerCopy(t, [](SoNode *n) { return static_cast<MwIndexedFaceSet *>(n)->duplicate(); });
    MwRuntime::registerAfterSync(t, [](SoNode *n) { static_cast<MwIndexedFaceSet *>(n)->rebuild(); });
    MwRuntime::registerClearReferences(
        t, [](SoNode *n) { static_cast<MwIndexedFaceSet *>(n)->SoGroup::removeAllChildren(); });
}

MwIndexedFaceSet::MwIndexedFaceSet()
{
    MW_ADD_FIELD(color, (nullptr), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(coord, (nullptr), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(normal, (nullptr), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(texCoord, (nullptr), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(ccw, (TRUE), MW_FIELD);
    MW_ADD_FIELD(colorPerVertex, (TRUE), MW_FIELD);
    MW_ADD_FIELD(convex, (TRUE), MW_FIELD);
    MW_ADD_FIELD(normalPerVertex, (TRUE), MW_FIELD);
    MW_ADD_FIELD(creaseAngle, (0.0f), MW_FIELD);
    MW_ADD_FIELD(solid, (TRUE), MW_FIELD);
    MW_ADD_FIELD(coordIndex, (0), MW_FIELD);
    MW_ADD_FIELD(colorIndex, (-1), MW_FIELD);
    MW_ADD_FIELD(normalIndex, (-1), MW_FIELD);
    MW_ADD_FIELD(texCoordIndex, (-1), MW_FIELD);
    MW_ADD_FIELD(textureCoordIndex, (-1), MW_FIELD);
    finishConstruction();
}

MwIndexedFaceSet::~MwIndexedFaceSet()
{
    releaseFaceSet();
    for (SoNode *n : {drawingNormals, drawingBinding})
        if (n)
            n->unref();
}

void MwIndexedFaceSet::setDrawingNormals(SoNode *normals, SoNode *binding)
{
    if (!normals || !binding)
        normals = binding = nullptr;
    if (normals == drawingNormals && binding == drawingBinding)
        return;
    // The new nodes are referenced before the old ones are released, since a node may be in both
    // pairs, as when only the binding changes; the other order could destroy it in between.
    for (SoNode *n : {normals, binding})
        if (n)
            n->ref();
    for (SoNode *n : {drawingNormals, drawingBinding})
        if (n)
            n->unref();
    drawingNormals = normals;
    drawingBinding = binding;
    if (built)
        forceRebuild();
}

const std::array<MwIndexedFaceSet::IndexPass, 5> &MwIndexedFaceSet::indexPasses()
{
    // Each entry ties a flag in following to one of this node's lists and to the face set's list
    // it feeds. The last two feed the same target, and rebuild() sets at most one of their flags:
    // the first for VRML 2.0, the second otherwise.
    static const std::array<IndexPass, 5> passes = {{
        {FOLLOW_COORD, &MwIndexedFaceSet::coordIndex, &SoIndexedShape::coordIndex},
        {FOLLOW_NORMAL, &MwIndexedFaceSet::normalIndex, &SoIndexedShape::normalIndex},
        {FOLLOW_COLOR, &MwIndexedFaceSet::colorIndex, &SoIndexedShape::materialIndex},
        {FOLLOW_TEX_COORD, &MwIndexedFaceSet::texCoordIndex, &SoIndexedShape::textureCoordIndex},
        {FOLLOW_TEXTURE_COORD, &MwIndexedFaceSet::textureCoordIndex, &SoIndexedShape::textureCoordIndex},
    }};
    return passes;
}

void MwIndexedFaceSet::releaseFaceSet()
{
    detachIndices();
    following = 0;
    if (faceSet)
        faceSet->unref();
    faceSet = nullptr;
}

SbBool MwIndexedFaceSet::readInstance(SoInput *in, unsigned short flags)
{
    // The header picks the reading routine and, through vrml2, the branch the build takes, so it
    // is settled before either runs. rebuild() is called even when reading has failed.
    vrml2 = std::strstr(in->getHeader().getString(), "V2.0") != nullptr;
    const SbBool ok = vrml2 ? MwDataLink::readInstance(in) : SoGroup::readInstance(in, flags);
    rebuild();
    return ok;
}

void MwIndexedFaceSet::forceRebuild()
{
    built = FALSE;
    rebuild();
}

void MwIndexedFaceSet::rebuild()
{
    if (built)
        return;
    // Set before the work starts, so a call that comes back here during the build returns at once.
    built = TRUE;
    SoGroup::removeAllChildren();
    releaseFaceSet();

    MwCheckedFaceSet *fs = new MwCheckedFaceSet;
    // This reference is the node's own, apart from the child list's, so the face set outlives the
    // removal of the children and detachIndices() can still reach it.
    fs->ref();
    faceSet = fs;
    SoNormalBinding *normalBinding = nullptr;
    SoNode *texNode = nullptr;
    if (vrml2) {
        const int binding = !color.getValue()            ? SoMaterialBinding::OVERALL
                            : colorPerVertex.getValue() ? SoMaterialBinding::PER_VERTEX_INDEXED
                                                        : SoMaterialBinding::PER_FACE_INDEXED;
        // FALSE for solid or convex becomes the library's unknown value: both sides of the faces
        // are then shown, and concave faces are split into triangles.
        fs->setHints(ccw.getValue() ? SoShapeHints::COUNTERCLOCKWISE : SoShapeHints::CLOCKWISE,
                     solid.getValue() ? SoShapeHints::SOLID : SoShapeHints::UNKNOWN_SHAPE_TYPE,
                     convex.getValue() ? SoShapeHints::CONVEX : SoShapeHints::UNKNOWN_FACE_TYPE,
                     creaseAngle.getValue(), binding);
        if (normal.getValue()) {
            normalBinding = new SoNormalBinding;
            normalBinding->value =
                normalPerVertex.getValue() ? SoNormalBinding::PER_VERTEX_INDEXED : SoNormalBinding::PER_FACE_INDEXED;
        }
        texNode = texCoord.getValue();
    }

    if (coordIndex.getNum() > 1)
        following |= FOLLOW_COORD;
    if (normalIndex.getNum() > 1)
        following |= FOLLOW_NORMAL;
    // A single value in colorIndex is followed unless it is -1, while the other lists need at
    // least two values to be followed.
    if (vrml2 && (colorIndex.getNum() > 1 || (colorIndex.getNum() == 1 && colorIndex[0] != -1)))
        following |= FOLLOW_COLOR;
    if (vrml2) {
        if (texCoordIndex.getNum() > 1) {
            // A list with two -1 in a row, such as 0 1 2 -1 -1, is not followed; the texture
            // coordinates are then indexed by coordIndex.
            bool doubleEnd = false;
            for (int i = 1; i < texCoordIndex.getNum(); i++)
                if (texCoordIndex[i] == -1 && texCoordIndex[i - 1] == -1)
                    doubleEnd = true;
            if (!doubleEnd)
                following |= FOLLOW_TEX_COORD;
        } else if (!texCoord.getValue()) {
            SoNode *c = coord.getValue();
            if (c && c->getTypeId() == MwCoordinate::getClassTypeId()) {
                // With neither texture indices nor a texCoord node, one to four points get
                // computed coordinates, one per point in the same order, so coordIndex serves for
                // both. Larger sets get no texture coordinate node here.
                const int n = static_cast<MwCoordinate *>(c)->point.getNum();
                if (n >= 1 && n <= 4) {
                    MwTextureCoordinate *tc = new MwTextureCoordinate;
                    computeDefaultTexCoords(static_cast<MwCoordinate *>(c), tc);
                    texNode = tc;
                }
            }
        }
    } else if (textureCoordIndex.getNum() > 1) {
        following |= FOLLOW_TEXTURE_COORD;
    }
    copyIndices(nullptr);
    // The face set's lists that no list of ours feeds keep the library's
    // unset index; they read one copy of it that all face sets share
    // (nothing writes to the face set's lists but this node).
    static const int32_t kUnset = -1;
    const struct {
        unsigned char fedBy;
        SoMFInt32 SoIndexedShape::*list;
    } unfed[] = {
        {FOLLOW_COLOR, &SoIndexedShape::materialIndex},
        {FOLLOW_NORMAL, &SoIndexedShape::normalIndex},
        {FOLLOW_TEX_COORD | FOLLOW_TEXTURE_COORD, &SoIndexedShape::textureCoordIndex},
    };
    for (const auto &u : unfed)
        if (!(following & u.fedBy))
            (fs->*u.list).setValuesPointer(1, &kUnset);

    int at = 0;
    auto put = [this, &at](SoNode *n) {
        if (n)
            insertChild(n, at++);
    };
    // Order matters: a data node affects what follows it in the group, so the face set goes last,
    // after colours, points, texture coordinates, normals and the normal binding.
    put(color.getValue());
    put(coord.getValue());
    put(texNode);
    if (vrml2)
        put(normal.getValue());
    put(normalBinding);
    // The drawing normals stand in only when the normal field is empty. They bring their own
    // binding, as normalBinding is null in that case.
    if (vrml2 && !normal.getValue() && drawingNormals) {
        put(drawingNormals);
        put(drawingBinding);
    }
    put(fs);
}

// The library face set reads the index lists this node passes on (which
// ones is settled by the build) where this node keeps them: its fields are
// pointed at our values, never copied, and pointed again whenever one of our
// lists changes (a change may move the values). Our lists change only through
// their fields, whose notification comes here, so the face set never reads
// values that are gone.
void MwIndexedFaceSet::copyIndices(const SoField *changed)
{
    if (!faceSet || !following)
        return;
    for (const IndexPass &p : indexPasses()) {
        if (!(following & p.flag) || (changed && changed != &(this->*p.from)))
            continue;
        const SoMFInt32 &from = this->*p.from;
        SoMFInt32 &to = faceSet->*p.to;
        // Reading the list first brings a connected one up to date.
        const int num = from.getNum();
        const int32_t *values = from.getValues(0);
        if (num > 0) {
            to.setValuesPointer(num, values);   // notifies the face set
        } else {
            to.setValuesPointer(0, static_cast<const int32_t *>(nullptr));
            to.touch();   // emptied without a word: the face set is told here
        }
    }
}

// The face set lets go of our lists before they or it may go.
void MwIndexedFaceSet::detachIndices()
{
    if (!faceSet)
        return;
    for (const IndexPass &p : indexPasses())
        if (following & p.flag)
            (faceSet->*p.to).setValuesPointer(0, static_cast<const int32_t *>(nullptr));
}

void MwIndexedFaceSet::notify(SoNotList *list)
{
    // The list is pointed at again before the notice goes on to the parents, so whatever reacts to
    // it finds the face set reading the current values. A changed field that is not an index list
    // matches no pass and alters nothing.
    if (following)
        if (const SoField *f = list ? list->getLastField() : nullptr)
            if (f->getContainer() == this)
                copyIndices(f);
    SoGroup::notify(list);
}

// Maps the points by their bounding box: s runs along the longest side and t along the second
// longest, both divided by the longest so that proportions are kept. The points 0 0 0, 4 0 0, 4 2
// 0 and 0 2 0 have sides of 4, 2 and 0, and the third one maps to 1 0.5.
void MwIndexedFaceSet::computeDefaultTexCoords(MwCoordinate *coordNode, MwTextureCoordinate *target)
{
    if (!coordNode || !target)
        return;
    const int n = coordNode->point.getNum();
    const SbVec3f *p = coordNode->point.getValues(0);
    target->point.setNum(n);
    if (n == 0)
        return;
    SbVec3f lo = p[0], hi = p[0];
    for (int i = 1; i < n; i++)
        for (int a = 0; a < 3; a++) {
            lo[a] = std::min(lo[a], p[i][a]);
            hi[a] = std::max(hi[a], p[i][a]);
        }
    const SbVec3f size = hi - lo;
    int sAxis = 0;
    // The strict comparison leaves a tie with the lower axis: a cube takes x for s and y for t.
    for (int a = 1; a < 3; a++)
        if (size[a] > size[sAxis])
            sAxis = a;
    int others[2], k = 0;
    for (int a = 0; a < 3; a++)
        if (a != sAxis)
            others[k++] = a;
    const int tAxis = size[others[1]] > size[others[0]] ? others[1] : others[0];
    SbVec2f *out = target->point.startEditing();
    for (int i = 0; i < n; i++) {
        // All points in one place: every point maps to 0 0.
        if (size[sAxis] > 0.0f)
            out[i].setValue((p[i][sAxis] - lo[sAxis]) / size[sAxis], (p[i][tAxis] - lo[tAxis]) / size[sAxis]);
        else
            out[i].setValue(0.0f, 0.0f);
    }
    target->point.finishEditing();
}

SoNode *MwIndexedFaceSet::duplicate() const
{
    MwIndexedFaceSet *copy = new MwIndexedFaceSet;
    copy->copyFrom(this);
    return copy;
}

namespace {
// This node's own data node of `type` for `field`: NULL when the source has
// none (or one of another kind), otherwise the existing node or a new one.
template <class T>
T *ownDataNode(SoSFNode &field, const SoNode *sourceNode)
{
    if (!sourceNode || sourceNode->getTypeId() != T::getClassTypeId()) {
        field.setValue(nullptr);
        return nullptr;
    }
    SoNode *mine = field.getValue();
    // A node shared with the source is replaced by a new one, since the values copied afterwards
    // would otherwise be written into the source's own node.
    if (!mine || mine->getTypeId() != T::getClassTypeId() || mine == sourceNode) {
        mine = new T;
        field.setValue(mine);
    }
    return static_cast<T *>(mine);
}
}  // namespace

void MwIndexedFaceSet::copyFrom(const MwIndexedFaceSet *source)
{
    if (!source || source == this)
        return;
    // The build below makes the face set again.
    detachIndices();
    // With no flag set, notify() leaves the face set alone while the lists below change one after
    // another. detachIndices() has to come first because it reads these flags.
    following = 0;
    if (MwCoordinate *c = ownDataNode<MwCoordinate>(coord, source->coord.getValue())) {
        const MwCoordinate *sc = static_cast<const MwCoordinate *>(source->coord.getValue());
        mwfaceset::copyList<SoMFVec3f>(c->point, sc->point);
    }
    if (MwColor *c = ownDataNode<MwColor>(color, source->color.getValue())) {
        const MwColor *sc = static_cast<const MwColor *>(source->color.getValue());
        mwfaceset::copyList<SoMFColor>(c->color, sc->color);
        mwfaceset::copyList<SoMFColor>(c->rgb, sc->rgb);
    }
    if (MwNormal *nn = ownDataNode<MwNormal>(normal, source->normal.getValue()))
        nn->copyFieldValues(source->normal.getValue(), FALSE);
    if (MwTextureCoordinate *tc = ownDataNode<MwTextureCoordinate>(texCoord, source->texCoord.getValue()))
        tc->copyFieldValues(source->texCoord.getValue(), FALSE);

    ccw = source->ccw.getValue();
    convex = source->convex.getValue();
    colorPerVertex = source->colorPerVertex.getValue();
    normalPerVertex = source->normalPerVertex.getValue();
    solid = source->solid.getValue();
    mwfaceset::copyList<SoMFInt32>(normalIndex, source->normalIndex);
    mwfaceset::copyList<SoMFInt32>(coordIndex, source->coordIndex);
    mwfaceset::copyList<SoMFInt32>(colorIndex, source->colorIndex);
    mwfaceset::copyList<SoMFInt32>(texCoordIndex, source->texCoordIndex);
    mwfaceset::copyList<SoMFInt32>(textureCoordIndex, source->textureCoordIndex);
    creaseAngle = source->creaseAngle.getValue();
    // Copied before the build, which branches on it. The build is forced because the flag of an
    // earlier one may still be set, and rebuild() alone would then return at once.
    vrml2 = source->vrml2;
    forceRebuild();
}
