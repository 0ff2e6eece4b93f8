/*
 * Turns a scene of Inventor nodes into one of the program's own VRML node classes. The walk goes
 * from convert through convertNode and makeNode. Containers recurse through convertChildren, while
 * a piece of geometry becomes a Shape whose material, texture, coordinates and bindings are looked
 * up along its path, because Inventor passes these down from earlier siblings instead of storing
 * them in the shape. A memo from source node to made node keeps shared nodes shared, and the
 * converter holds a reference on remembered nodes until it is destroyed. Indices and numbers are
 * checked while geometry is built, so faces and lines name existing points. Child lists are
 * synchronised at the end, once the fields are filled.
 */
#include "nodes/MwImportConverter.h"

#include "core/MwRuntime.h"
#include "nodes/MwAnchor.h"
#include "nodes/MwAppearance.h"
#include "nodes/MwBackground.h"
#include "nodes/MwBox.h"
#include "nodes/MwColor.h"
#include "nodes/MwCone.h"
#include "nodes/MwCoordinate.h"
#include "nodes/MwCylinder.h"
#include "nodes/MwFontStyle.h"
#include "nodes/MwGroup.h"
#include "nodes/MwImageTexture.h"
#include "nodes/MwImportFilter.h"
#include "nodes/MwIndexedFaceSet.h"
#include "nodes/MwIndexedLineSet.h"
#include "nodes/MwInline.h"
#include "nodes/MwLOD.h"
#include "nodes/MwLights.h"
#include "nodes/MwMaterial.h"
#include "nodes/MwNavigationInfo.h"
#include "nodes/MwNormal.h"
#include "nodes/MwPixelTexture.h"
#include "nodes/MwPointSet.h"
#include "nodes/MwShape.h"
#include "nodes/MwSphere.h"
#include "nodes/MwSwitch.h"
#include "nodes/MwText.h"
#include "nodes/MwTextureCoordinate.h"
#include "nodes/MwTextureTransform.h"
#include "nodes/MwTransform.h"
#include "nodes/MwViewpoint.h"

#include <Inventor/SoPath.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoAsciiText.h>
#include <Inventor/nodes/SoCone.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoCylinder.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoFontStyle.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoInfo.h>
#include <Inventor/nodes/SoLOD.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoMatrixTransform.h>
#include <Inventor/nodes/SoNormal.h>
#include <Inventor/nodes/SoNormalBinding.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoPointLight.h>
#include <Inventor/nodes/SoPointSet.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShapeHints.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoSpotLight.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoTexture2.h>
#include <Inventor/nodes/SoTexture2Transform.h>
#include <Inventor/nodes/SoTextureCoordinate2.h>
#include <Inventor/nodes/SoTransform.h>
#include <Inventor/nodes/SoTransformSeparator.h>
#include <Inventor/nodes/SoTranslation.h>
#include <Inventor/nodes/SoWWWAnchor.h>
#include <Inventor/nodes/SoWWWInline.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {
// Indexed by Stem in makeDefName, so an entry has to stand at the position of its enumerator;
// adding or moving a stem means changing both.
const char *const kStems[] = {"_mat", "_tex", "_texTrans", "_texCoord", "_coord", "_norm"};

// Accepts null, and counts derived classes as a match: is<SoGroup> also holds for an SoSeparator.
// Tests for special groups therefore have to come before the test for SoGroup.
template <class T>
bool is(const SoNode *n)
{
    return n && n->isOfType(T::getClassTypeId());
}

// Groups whose transformations and properties reach the siblings after them.
bool isPlainGroup(const SoNode *n)
{
    // SoTransformSeparator passes this test, since the properties inside it do reach later
    // siblings. Its transformations do not, so accumulateTransforms excludes it separately.
    return is<SoGroup>(n) && !is<SoSeparator>(n) && !is<SoLOD>(n) && !is<SoSwitch>(n) && !is<SoWWWAnchor>(n);
}

// A node that passes may be given to makeTransform, which treats whatever is not one of the first
// four classes as an SoMatrixTransform. The two lists have to stay in step.
bool isTransformation(const SoNode *n)
{
    return is<SoTransform>(n) || is<SoTranslation>(n) || is<SoScale>(n) || is<SoRotation>(n) ||
           is<SoMatrixTransform>(n);
}

// Converted property nodes met again among the children are not children.
bool isPropertyNode(const SoNode *n)
{
    // Null stands for a source node without a counterpart, so convertChildren skips it through the
    // same test.
    if (!n)
        return true;
    // These turn up because convertNode answers from the memo: an SoMaterial yields nothing when
    // it is first walked, but yields its MwMaterial when the same node occurs again after a shape
    // has used it. In the new scene it belongs to the Appearance or geometry, not to a child list.
    const SoType t = n->getTypeId();
    return t == MwMaterial::getClassTypeId() || t == MwColor::getClassTypeId() ||
           t == MwCoordinate::getClassTypeId() || t == MwTextureCoordinate::getClassTypeId() ||
           t == MwAppearance::getClassTypeId() || t == MwImageTexture::getClassTypeId() ||
           t == MwPixelTexture::getClassTypeId() || t == MwTextureTransform::getClassTypeId() ||
           t == MwNormal::getClassTypeId();
}

// Searches backwards and depth first, so the result is the node a traversal would have met last,
// which is the one still in force after the group. Separators, switches, LODs and anchors are not
// entered, as isPlainGroup refuses them.
SoNode *findLastOfType(SoGroup *group, const SoType &type)
{
    for (int i = group->getNumChildren() - 1; i >= 0; i--) {
        SoNode *c = group->getChild(i);
        if (c->isOfType(type))
            return c;
        if (isPlainGroup(c))
            if (SoNode *found = findLastOfType(static_cast<SoGroup *>(c), type))
                return found;
    }
    return nullptr;
}

// Compares with the defaults of a new SoTransform. The comparison is exact, so a sum that is off
// by a rounding error still counts as a transformation.
bool isIdentityTransform(const SoTransform *t)
{
    SoTransform *fresh = new SoTransform;
    // The ref and unref pair frees the temporary node; without the reference it would stay
    // allocated.
    fresh->ref();
    const bool same = t->translation.getValue() == fresh->translation.getValue() &&
                      t->rotation.getValue() == fresh->rotation.getValue() &&
                      t->scaleFactor.getValue() == fresh->scaleFactor.getValue() &&
                      t->scaleOrientation.getValue() == fresh->scaleOrientation.getValue() &&
                      t->center.getValue() == fresh->center.getValue();
    fresh->unref();
    return same;
}

void copyTransform(MwTransform *to, const SoTransform *from)
{
    to->translation = from->translation.getValue();
    to->rotation = from->rotation.getValue();
    to->scale = from->scaleFactor.getValue();
    to->scaleOrientation = from->scaleOrientation.getValue();
    to->center = from->center.getValue();
}

// Emptying the field first removes further entries; set1Value alone would replace just the first.
void setOneString(SoMFString &field, const SbString &value)
{
    field.setNum(0);
    field.set1Value(0, value);
}

// An Info node named BACKGROUNDCOLOR (in any case) becomes a Background
// whose sky has the colour its text gives; any other Info is dropped.
SoNode *makeBackground(SoInfo *source)
{
    SbString name(source->getName().getString());
    std::string upper = name.getString();
    for (char &c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Null makes convertChildren leave the Info node out.
    if (upper != "BACKGROUNDCOLOR")
        return nullptr;
    MwBackground *bg = new MwBackground;
    float r, g, b;
    const char *text = source->string.getValue().getString();
    // All three numbers must be read: "0 0 0.5" gives a dark blue sky, while "0 0" yields two and
    // leaves the Background with its default sky.
    if (std::sscanf(text, "%f %f %f", &r, &g, &b) == 3)
        bg->skyColor.set1Value(0, SbColor(r, g, b));
    return bg;
}

SoNode *makeViewpoint(SoCamera *source)
{
    MwViewpoint *vp = new MwViewpoint;
    vp->setName(source->getName());
    vp->position = source->position.getValue();
    vp->orientation = source->orientation.getValue();
    // An orthographic camera has a height but no angle, so its Viewpoint keeps the default
    // fieldOfView and cameraName.
    if (is<SoPerspectiveCamera>(source)) {
        vp->fieldOfView = static_cast<SoPerspectiveCamera *>(source)->heightAngle.getValue();
        vp->cameraName = source->getName().getString();
    }
    return vp;
}

SoNode *makeInline(SoWWWInline *src)
{
    MwInline *in = new MwInline;
    in->setName(src->getName());
    in->bboxCenter = src->bboxCenter.getValue();
    in->bboxSize = src->bboxSize.getValue();
    // The name field of an SoWWWInline holds the address to load; it is separate from the node
    // name copied above.
    setOneString(in->url, src->name.getValue());
    return in;
}

// The light of a directional, point or spot light; nullptr for any other node.
SoNode *makeLight(SoNode *source)
{
    // The tests are tried in turn, and the null at the end lets makeNode use this function as a
    // test and go on to the groups.
    if (is<SoDirectionalLight>(source)) {
        SoDirectionalLight *src = static_cast<SoDirectionalLight *>(source);
        MwDirectionalLight *l = new MwDirectionalLight;
        l->setName(source->getName());
        l->color = src->color.getValue();
        l->direction = src->direction.getValue();
        l->intensity = src->intensity.getValue();
        l->on = src->on.getValue();
        return l;
    }
    if (is<SoPointLight>(source)) {
        SoPointLight *src = static_cast<SoPointLight *>(source);
        MwPointLight *l = new MwPointLight;
        l->setName(source->getName());
        l->color = src->color.getValue();
        l->location = src->location.getValue();
        l->intensity = src->intensity.getValue();
        l->on = src->on.getValue();
        return l;
    }
    if (is<SoSpotLight>(source)) {
        SoSpotLight *src = static_cast<SoSpotLight *>(source);
        MwSpotLight *l = new MwSpotLight;
        l->setName(source->getName());
        l->color = src->color.getValue();
        l->cutOffAngle = src->cutOffAngle.getValue();
        l->direction = src->direction.getValue();
        l->intensity = src->intensity.getValue();
        l->location = src->location.getValue();
        l->on = src->on.getValue();
        return l;
    }
    return nullptr;
}

// The Transform of a rotation, scale, translation, transform or matrix
// transform node.
MwTransform *makeTransform(SoNode *source)
{
    // The source must have passed isTransformation, because the last branch casts without
    // checking.
    MwTransform *t = new MwTransform;
    t->setName(source->getName());
    if (is<SoRotation>(source)) {
        t->rotation = static_cast<SoRotation *>(source)->rotation.getValue();
    } else if (is<SoScale>(source)) {
        t->scale = static_cast<SoScale *>(source)->scaleFactor.getValue();
    } else if (is<SoTranslation>(source)) {
        t->translation = static_cast<SoTranslation *>(source)->translation.getValue();
    } else if (is<SoTransform>(source)) {
        copyTransform(t, static_cast<SoTransform *>(source));
    } else {
        // The matrix is split into translation, rotation, scale and scale orientation. A centre
        // cannot be told apart in a matrix: its effect is already part of the translation, so
        // center keeps its default.
        SbVec3f tr, sc;
        SbRotation rot, so;
        static_cast<SoMatrixTransform *>(source)->matrix.getValue().getTransform(tr, rot, sc, so);
        t->translation = tr;
        t->rotation = rot;
        t->scale = sc;
        t->scaleOrientation = so;
    }
    return t;
}

// The geometry of a cone, cube, cylinder or sphere; nullptr for any other node.
SoNode *makePrimitive(SoNode *source)
{
    if (is<SoCone>(source)) {
        SoCone *s = static_cast<SoCone *>(source);
        MwCone *c = new MwCone;
        c->bottomRadius = s->bottomRadius.getValue();
        c->height = s->height.getValue();
        // SIDES alone switches the bottom off and BOTTOM alone switches the side off; with both
        // bits set the defaults stay and the whole cone is drawn.
        const int parts = s->parts.getValue();
        if (parts == SoCone::SIDES)
            c->bottom = FALSE;
        else if (parts == SoCone::BOTTOM)
            c->side = FALSE;
        c->setName(source->getName());
        return c;
    }
    if (is<SoCube>(source)) {
        SoCube *s = static_cast<SoCube *>(source);
        MwBox *b = new MwBox;
        b->size = SbVec3f(s->width.getValue(), s->height.getValue(), s->depth.getValue());
        b->setName(source->getName());
        return b;
    }
    if (is<SoCylinder>(source)) {
        SoCylinder *s = static_cast<SoCylinder *>(source);
        MwCylinder *c = new MwCylinder;
        c->radius = s->radius.getValue();
        c->height = s->height.getValue();
        // The parts field of Inventor names what is drawn, whereas the VRML flags switch single
        // parts off, so a case clears the two parts it does not name.
        switch (s->parts.getValue()) {
        case SoCylinder::SIDES: c->top = FALSE; c->bottom = FALSE; break;
        case SoCylinder::TOP: c->bottom = FALSE; c->side = FALSE; break;
        case SoCylinder::BOTTOM: c->side = FALSE; c->top = FALSE; break;
        default: break;
        }
        c->setName(source->getName());
        return c;
    }
    if (is<SoSphere>(source)) {
        MwSphere *s = new MwSphere;
        s->radius = static_cast<SoSphere *>(source)->radius.getValue();
        s->setName(source->getName());
        return s;
    }
    return nullptr;
}

// A Text with its FontStyle, made from `fontStyle` (when there is one) and the
// text's spacing and justification.
SoNode *makeText(SoAsciiText *s, SoFontStyle *fontStyle)
{
    MwText *t = new MwText;
    t->string.setValues(0, s->string.getNum(), s->string.getValues(0));
    // setValues makes a field longer but does not shorten it, so setNum has to cut off default
    // entries beyond the copied ones. The same pair is used for other copied lists below.
    t->string.setNum(s->string.getNum());
    for (int i = 0; i < s->width.getNum(); i++)
        t->length.set1Value(i, s->width[i]);
    MwFontStyle *fs = new MwFontStyle;
    // Without an SoFontStyle on the path, family, size and style keep the defaults of MwFontStyle.
    // Spacing and justification belong to the text in Inventor, so they are set below in either
    // case.
    if (SoFontStyle *f = fontStyle) {
        fs->setName(f->getName());
        switch (f->family.getValue()) {
        case SoFontStyle::SERIF: fs->family = "SERIF"; break;
        case SoFontStyle::SANS: fs->family = "SANS"; break;
        case SoFontStyle::TYPEWRITER: fs->family = "TYPEWRITER"; break;
        default: break;
        }
        fs->size = f->size.getValue();
        const int style = f->style.getValue();
        if (style == SoFontStyle::NONE)
            fs->style = "PLAIN";
        else if (style == SoFontStyle::BOLD)
            fs->style = "BOLD";
        else if (style == SoFontStyle::ITALIC)
            fs->style = "ITALIC";
    }
    fs->spacing = s->spacing.getValue();
    switch (s->justification.getValue()) {
    case SoAsciiText::LEFT: fs->justify.setValue("BEGIN"); break;
    case SoAsciiText::RIGHT: fs->justify.setValue("END"); break;
    case SoAsciiText::CENTER: fs->justify.setValue("MIDDLE"); break;
    default: break;
    }
    t->fontStyle = fs;
    t->setName(s->getName());
    return t;
}

// Imported files come from anyone: their faces may name points that are
// not there, and their numbers may be no numbers.

// Keeps the faces (or lines) of `index` that have at least `corners`
// corners, each a point 0 .. points-1; FALSE when any had to go.
bool keepWholeFaces(SoMFInt32 &index, int points, int corners)
{
    // With 4 points and 3 corners, the index 0 1 2 -1 0 1 9 -1 keeps its first face and loses the
    // second, since 9 is not below 4. The field becomes 0 1 2 -1 and the result is FALSE.
    const int n = index.getNum();
    const int32_t *v = index.getValues(0);
    std::vector<int32_t> kept;
    kept.reserve(static_cast<size_t>(n));
    bool dropped = false;
    for (int start = 0; start < n;) {
        // A negative value ends a face, and so does the end of the list, so a last face without
        // its -1 is still examined. The scan goes on past a bad corner to find where the next face
        // starts.
        int end = start;
        bool inside = true;
        for (; end < n && v[end] >= 0; end++)
            inside = inside && v[end] < points;
        if (inside && end - start >= corners) {
            kept.insert(kept.end(), v + start, v + end);
            // The end marker is written anew, which also closes a last face that had none.
            kept.push_back(-1);
        } else if (end > start || v[end] != -1) {
            // A lone -1 with no corners before it is left out without counting as a loss. When end
            // has reached n, end is greater than start, so v[end] is not read past the list.
            dropped = true;
        }
        start = end + 1;
    }
    // With nothing dropped the field keeps its exact contents, and the other index fields still
    // line up with it entry by entry.
    if (!dropped)
        return true;
    index.setValues(0, static_cast<int>(kept.size()), kept.data());
    index.setNum(static_cast<int>(kept.size()));
    return false;
}

// Counts end markers, plus the last entry when it is not one. For 0 1 2 -1 3 4 5 the -1 counts
// once and the final 5 once, giving 2; a closing -1 is not counted twice.
int faceCount(const SoMFInt32 &coordIndex)
{
    int faces = 0;
    for (int i = 0; i < coordIndex.getNum(); i++)
        faces += coordIndex[i] < 0 || i + 1 == coordIndex.getNum();
    return faces;
}

// Whether the values a property node (normals, colours, texture points)
// holds, `count` of them, cover what its index field names, or without one
// what the point indices (per vertex) or the faces (per face) name.
bool coversIndices(int count, const SoMFInt32 &index, const SoMFInt32 &coordIndex, bool perVertex)
{
    // An index field of its own decides alone, whatever the binding. With 3 values, an empty index
    // and per-vertex binding, the coordIndex 0 1 2 3 -1 is refused because 3 is not below 3. Per
    // face the same list asks for one value and passes.
    const SoMFInt32 &used = index.getNum() > 0 ? index : coordIndex;
    if (index.getNum() == 0 && !perVertex)
        return faceCount(coordIndex) <= count;
    // -1 is let through as the end marker; lower numbers are refused like those that are too high.
    for (int i = 0; i < used.getNum(); i++)
        if (used[i] < -1 || used[i] >= count)
            return false;
    return true;
}

// Here parts is the number of components in one value, 3 for points in space and 2 for texture
// points. Infinities fail the test as well as NaN.
template <class Field>
bool allFinite(const Field &field, int parts)
{
    for (int i = 0; i < field.getNum(); i++)
        for (int k = 0; k < parts; k++)
            if (!std::isfinite(field[i][k]))
                return false;
    return true;
}

// Values that are no numbers become 0.
template <class Field, class Value>
void zeroNonFinite(Field &field, int parts)
{
    // Checking first means that a field in order is not opened for editing and sends no
    // notification.
    if (allFinite(field, parts))
        return;
    // Values are overwritten in place, not removed, so their number and positions stay and indices
    // into them remain valid. finishEditing has to follow, as it tells the field's listeners about
    // the change.
    Value *v = field.startEditing();
    for (int i = 0; i < field.getNum(); i++)
        for (int k = 0; k < parts; k++)
            if (!std::isfinite(v[i][k]))
                v[i][k] = 0;
    field.finishEditing();
}

// The number of values of the node in `field` (0 without one).
template <class Node, class Values>
int countOf(const SoSFNode &field, Values Node::*values)
{
    // The cast is unchecked: the field must hold a Node or nothing, which is so for the fields the
    // converter fills itself.
    const SoNode *n = field.getValue();
    return n ? (static_cast<const Node *>(n)->*values).getNum() : 0;
}

// Leaves out the property node in `property` (normals, colours, texture
// points), with its index field, when its `count` values do not cover
// what the face set asks of them.
void keepIfCovered(SoSFNode &property, int count, SoMFInt32 &index, const SoMFInt32 &coordIndex, bool perVertex)
{
    // An empty property is left alone together with its index field.
    if (property.getValue() && !coversIndices(count, index, coordIndex, perVertex)) {
        // This drops the reference of this shape alone. Normals and texture points shared with
        // other shapes stay alive through the converter's own reference. The index goes too, as it
        // has nothing left to point into.
        property = nullptr;
        index.setNum(0);
    }
}

// A face set whose faces name only points there are and whose normals,
// colours and texture points cover what it asks of them; what does not is
// left out (the library makes normals and texture points of its own).
void keepInBounds(MwIndexedFaceSet *f)
{
    // The faces have to be settled first, since the checks below measure the properties against
    // coordIndex. Without a Coordinate node the point count is 0, so no face survives.
    if (!keepWholeFaces(f->coordIndex, countOf(f->coord, &MwCoordinate::point), 3)) {
        // The other index fields no longer line up with the faces.
        f->normalIndex.setNum(0);
        f->texCoordIndex.setNum(0);
        f->colorIndex.setNum(0);
    }
    if (const SoNode *n = f->normal.getValue())
        if (!allFinite(static_cast<const MwNormal *>(n)->vector, 3)) {
            // convertNormal copies normals unrepaired, and one bad number discards the whole set
            // for this shape. Normals can be computed again from the faces, so there is no need to
            // put zeros in, as is done for points.
            f->normal = nullptr;
            f->normalIndex.setNum(0);
        }
    keepIfCovered(f->normal, countOf(f->normal, &MwNormal::vector), f->normalIndex, f->coordIndex,
                  f->normalPerVertex.getValue());
    keepIfCovered(f->texCoord, countOf(f->texCoord, &MwTextureCoordinate::point), f->texCoordIndex, f->coordIndex,
                  true);
    keepIfCovered(f->color, countOf(f->color, &MwColor::color), f->colorIndex, f->coordIndex,
                  f->colorPerVertex.getValue());
}

// The same for a line set: lines of two points or more, and its colours.
void keepInBounds(MwIndexedLineSet *l)
{
    // When lines had to go, the colour index no longer matches them entry by entry, so it is
    // emptied and the colours are then checked against coordIndex.
    if (!keepWholeFaces(l->coordIndex, countOf(l->coord, &MwCoordinate::point), 2))
        l->colorIndex.setNum(0);
    keepIfCovered(l->color, countOf(l->color, &MwColor::color), l->colorIndex, l->coordIndex,
                  l->colorPerVertex.getValue());
}

}  // namespace

// Numbering starts at 1, so the first unnamed material is called _mat1.
MwImportConverter::MwImportConverter()
{
    for (int &c : counters_)
        c = 1;
}

// Gives back the references taken in remember. Whatever has no other owner is deleted here, so a
// caller must reference the result before the converter goes.
MwImportConverter::~MwImportConverter()
{
    for (SoNode *n : made_)
        n->unref();
}

// Gives a texture path forward slashes: maps\wood.gif becomes maps/wood.gif. Null gives an empty
// string.
std::string MwImportConverter::convertPath(const char *path)
{
    std::string p = path ? path : "";
    for (char &c : p)
        if (c == '\\')
            c = '/';
    return p;
}

// A stem has its own counter, so _mat1 and _tex1 can stand side by side.
std::string MwImportConverter::makeDefName(Stem stem)
{
    return kStems[stem] + std::to_string(counters_[stem]++);
}

// The name of the source wins. The test looks at the made node, so a missing source and an unnamed
// one both lead to a generated name.
void MwImportConverter::nameNode(SoNode *made, SoNode *source, Stem stem)
{
    if (source)
        made->setName(source->getName());
    if (made->getName().getLength() == 0)
        made->setName(SbName(makeDefName(stem).c_str()));
}

// Null as source gives null, because remember stores no entry for it; buildAppearance relies on
// this when a shape has no material.
SoNode *MwImportConverter::remembered(SoNode *source) const
{
    auto it = memo_.find(source);
    return it == memo_.end() ? nullptr : it->second;
}

// The reference keeps the new node alive while it is put into fields and taken out again. Nodes
// without a source get one too, but no memo entry, so they are not found again.
void MwImportConverter::remember(SoNode *source, SoNode *made)
{
    made->ref();
    made_.push_back(made);
    if (source)
        memo_[source] = made;
}

SoNode *MwImportConverter::convert(SoNode *scene)
{
    // Kept for firstPath, which searches from the root of the scene for the place of a node.
    source_ = scene;
    SoNode *result = convertNode(scene);
    // Grouping nodes made along the way take their fields' nodes as library
    // children; the innermost first does not matter, each is independent.
    for (SoNode *owner : owners_)
        MwRuntime::syncChildren(owner);
    if (!result)
        return nullptr;
    // The exact type is compared. A scene whose root becomes some other node, such as a lone Shape
    // or an Anchor, has no children field to use here and gets no NavigationInfo.
    MwChildren *children = nullptr;
    if (result->getTypeId() == MwGroup::getClassTypeId())
        children = &static_cast<MwGroup *>(result)->children;
    else if (result->getTypeId() == MwTransform::getClassTypeId())
        children = &static_cast<MwTransform *>(result)->children;
    if (children) {
        MwNavigationInfo *nav = new MwNavigationInfo;
        remember(nullptr, nav);
        children->insertSpace(0, 1);
        children->set1Value(0, nav);
        // The loop above has already synchronised the result, but before the NavigationInfo was
        // added, so it is done once more.
        MwRuntime::syncChildren(result);
    }
    return result;
}

SoNode *MwImportConverter::convertNode(SoNode *source)
{
    if (!source)
        return nullptr;
    // A source node used at several places gives one made node, so sharing survives the
    // conversion. For a shape this also means that the properties found at its first place hold
    // for the others.
    if (SoNode *done = remembered(source))
        return done;
    SoNode *made = makeNode(source);
    // Containers remember themselves inside makeNode, before their children; a second call would
    // add another reference. Null results are not stored, so such a source is simply tried again.
    if (made && !remembered(source))
        remember(source, made);
    return made;
}

// Finds the first occurrence of the node below the scene root, or null. The caller must unref the
// path.
SoPath *MwImportConverter::firstPath(SoNode *node)
{
    SoSearchAction sa;
    sa.setNode(node);
    sa.setInterest(SoSearchAction::FIRST);
    // Without this the search would pass over children that a traversal skips, such as the
    // unselected ones of a switch, and geometry there would be lost.
    sa.setSearchingAll(TRUE);
    sa.apply(source_);
    SoPath *p = sa.getPath();
    // The search action owns its path and releases it when it goes out of scope, so a reference is
    // needed before returning.
    if (p)
        p->ref();
    return p;
}

// The order of the tests matters: anchor, switch and LOD are groups as well, and would end up as
// plain Groups if the SoGroup test came first. Node types without a case here give null and are
// left out by convertChildren.
SoNode *MwImportConverter::makeNode(SoNode *source)
{
    if (is<SoInfo>(source))
        return makeBackground(static_cast<SoInfo *>(source));

    const bool geometry = is<SoCone>(source) || is<SoCube>(source) || is<SoCylinder>(source) ||
                          is<SoSphere>(source) || is<SoAsciiText>(source) || is<SoPointSet>(source) ||
                          is<SoIndexedFaceSet>(source) || is<SoIndexedLineSet>(source);
    if (geometry) {
        // Geometry needs its path because its properties are found among the siblings before it
        // and before its ancestors.
        SoPath *path = firstPath(source);
        if (!path)
            return nullptr;
        SoNode *geom = makeGeometry(source, path);
        // makeGeometry gives null for a face set without a usable face, and then no Shape is made
        // either.
        SoNode *shape = geom ? makeShape(source, path, geom) : nullptr;
        path->unref();
        return shape;
    }

    if (is<SoOrthographicCamera>(source) || is<SoPerspectiveCamera>(source))
        return makeViewpoint(static_cast<SoCamera *>(source));
    if (is<SoWWWInline>(source))
        return makeInline(static_cast<SoWWWInline *>(source));
    if (SoNode *light = makeLight(source))
        return light;
    if (is<SoWWWAnchor>(source)) {
        SoWWWAnchor *src = static_cast<SoWWWAnchor *>(source);
        MwAnchor *a = new MwAnchor;
        a->setName(source->getName());
        setOneString(a->url, src->name.getValue());
        a->description = src->description.getValue();
        // Remembering the node before its children gives it a reference while they are converted
        // and inserted.
        remember(source, a);
        convertChildren(src, a->children, a);
        // Queued after its children, to be synchronised at the end of convert. Transforms in
        // particular go on receiving siblings after they are made, so doing it here would be too
        // early.
        owners_.push_back(a);
        return a;
    }
    if (is<SoSwitch>(source)) {
        SoSwitch *src = static_cast<SoSwitch *>(source);
        MwSwitch *s = new MwSwitch;
        s->setName(source->getName());
        s->whichChoice = src->whichChild.getValue();
        remember(source, s);
        convertChildren(src, s->choice, s);
        owners_.push_back(s);
        return s;
    }
    if (is<SoLOD>(source)) {
        SoLOD *src = static_cast<SoLOD *>(source);
        MwLOD *l = new MwLOD;
        l->setName(source->getName());
        l->range.setValues(0, src->range.getNum(), src->range.getValues(0));
        l->range.setNum(src->range.getNum());
        l->center = src->center.getValue();
        remember(source, l);
        convertChildren(src, l->level, l);
        owners_.push_back(l);
        return l;
    }
    if (isTransformation(source)) {
        MwTransform *t = makeTransform(source);
        // The Transform is still empty; convertChildren fills it with the siblings that follow.
        owners_.push_back(t);
        return t;
    }
    if (is<SoGroup>(source))   // SoTransformSeparator, SoSeparator and SoGroup
        return convertGroup(static_cast<SoGroup *>(source));
    return nullptr;
}

// Inventor lets a transformation act on later siblings, while a VRML Transform acts on its own
// children, so the flat list becomes nested. The children A, Translation, B, Rotation, C give A
// and a Transform holding B and a second Transform, which holds C.
void MwImportConverter::convertChildren(SoGroup *source, SoMFNode &target, SoNode *owner)
{
    SoMFNode *field = &target;
    int at = 0;
    (void)owner;
    for (int i = 0; i < source->getNumChildren(); i++) {
        SoNode *child = source->getChild(i);
        SoNode *node = convertNode(child);
        // Skipping does not move the insertion position, so the converted children stay next to
        // each other in source order.
        if (isPropertyNode(node))
            continue;
        field->insertSpace(at, 1);
        field->set1Value(at, node);
        // The source is tested as well, because convertGroup may also return a Transform. That one
        // encloses its own children, and the siblings after it must stay outside.
        if (isTransformation(child) && node->getTypeId() == MwTransform::getClassTypeId()) {
            // The siblings after a transformation are what it affects.
            field = &static_cast<MwTransform *>(node)->children;
            // Insertion goes on behind whatever the Transform already holds.
            at = field->getNum();
        } else {
            at++;
        }
    }
}

SoNode *MwImportConverter::convertGroup(SoGroup *source)
{
    // Gathers what earlier sibling groups pass on to this one; it is a scratch node and is freed
    // once its values are copied.
    SoTransform *sum = new SoTransform;
    sum->ref();
    collectLeakedTransforms(sum, source);
    SoNode *made;
    MwChildren *children;
    // A Transform is made just when something has leaked in; otherwise a simple Group will do.
    if (isIdentityTransform(sum)) {
        MwGroup *g = new MwGroup;
        children = &g->children;
        made = g;
    } else {
        MwTransform *t = new MwTransform;
        copyTransform(t, sum);
        children = &t->children;
        made = t;
    }
    sum->unref();
    made->setName(source->getName());
    // children points into the made node, so the reference taken here also keeps that pointer
    // valid during the recursion.
    remember(source, made);
    convertChildren(source, *children, made);
    owners_.push_back(made);
    return made;
}

void MwImportConverter::collectLeakedTransforms(SoTransform *sum, SoNode *source)
{
    SoPath *path = firstPath(source);
    if (!path)
        return;
    // A path of length 1 means the source is the scene root, which has no siblings.
    if (path->getLength() >= 2) {
        SoNode *parent = path->getNodeFromTail(1);
        const int index = path->getIndexFromTail(0);
        if (parent->isOfType(SoGroup::getClassTypeId())) {
            SoGroup *g = static_cast<SoGroup *>(parent);
            // Looks at the siblings before the source under its direct parent. After a Group
            // holding a Translation of 1 0 0, a following Separator is turned into a Transform
            // with that translation. Transformations standing directly among the siblings add
            // nothing here, since convertChildren already nests the source in them.
            for (int i = 0; i < index && i < g->getNumChildren(); i++)
                accumulateTransforms(sum, g->getChild(i));
        }
    }
    path->unref();
}

void MwImportConverter::accumulateTransforms(SoTransform *sum, SoNode *node)
{
    // A transform separator keeps its transformations to itself.
    if (!isPlainGroup(node) || is<SoTransformSeparator>(node))
        return;
    SoGroup *g = static_cast<SoGroup *>(node);
    // The kinds are gathered separately: translations and centres add up, rotations multiply,
    // scales multiply per axis. Translations 1 0 0 and 0 2 0 give 1 2 0, and scales 2 2 2 and 1 3
    // 1 give 2 6 2.
    for (int i = 0; i < g->getNumChildren(); i++) {
        SoNode *c = g->getChild(i);
        if (is<SoGroup>(c)) {
            // Separators and the other closed groups are turned away by the check at the top of
            // the call, so no test is needed here.
            accumulateTransforms(sum, c);
        } else if (is<SoTranslation>(c)) {
            sum->translation = sum->translation.getValue() + static_cast<SoTranslation *>(c)->translation.getValue();
        } else if (is<SoRotation>(c)) {
            sum->rotation = sum->rotation.getValue() * static_cast<SoRotation *>(c)->rotation.getValue();
        } else if (is<SoScale>(c)) {
            const SbVec3f a = sum->scaleFactor.getValue(), b = static_cast<SoScale *>(c)->scaleFactor.getValue();
            sum->scaleFactor = SbVec3f(a[0] * b[0], a[1] * b[1], a[2] * b[2]);
        } else if (is<SoTransform>(c)) {
            SoTransform *t = static_cast<SoTransform *>(c);
            sum->translation = sum->translation.getValue() + t->translation.getValue();
            sum->rotation = sum->rotation.getValue() * t->rotation.getValue();
            const SbVec3f a = sum->scaleFactor.getValue(), b = t->scaleFactor.getValue();
            sum->scaleFactor = SbVec3f(a[0] * b[0], a[1] * b[1], a[2] * b[2]);
            sum->scaleOrientation = sum->scaleOrientation.getValue() * t->scaleOrientation.getValue();
            sum->center = sum->center.getValue() + t->center.getValue();
        } else if (is<SoMatrixTransform>(c)) {
            // A matrix has no separate parts to add, so it is multiplied onto the whole sum, which
            // SoTransform then breaks down into its fields again.
            sum->multRight(static_cast<SoMatrixTransform *>(c)->matrix.getValue());
        }
    }
}

// Returns the property in force at the end of the path, or null. For a root holding Material A and
// a Separator with Material B and a Cube, step 0 finds B before the Cube; without B, step 1 finds
// A before the Separator. Callers cast the result by the type they asked for.
SoNode *MwImportConverter::findProperty(SoPath *path, const SoType &type)
{
    // Up the path from the shape: the siblings before each node, nearest
    // first; plain groups among them are searched inside.
    for (int k = 0; k + 1 < path->getLength(); k++) {
        SoNode *parent = path->getNodeFromTail(k + 1);
        if (!parent->isOfType(SoGroup::getClassTypeId()))
            continue;
        SoGroup *g = static_cast<SoGroup *>(parent);
        // The position of the node within this parent; the search starts just before it, as later
        // siblings have no effect on it.
        const int index = path->getIndexFromTail(k);
        for (int i = index - 1; i >= 0; i--) {
            SoNode *s = g->getChild(i);
            if (s->isOfType(type))
                return s;
            if (isPlainGroup(s))
                if (SoNode *found = findLastOfType(static_cast<SoGroup *>(s), type))
                    return found;
        }
    }
    return nullptr;
}

// The geometry must come from the same path, so that it and the appearance agree on the material
// in force.
SoNode *MwImportConverter::makeShape(SoNode *, SoPath *path, SoNode *geometry)
{
    MwShape *shape = new MwShape;
    shape->setAppearance(buildAppearance(path));
    shape->setGeometry(geometry);
    return shape;
}

SoNode *MwImportConverter::buildAppearance(SoPath *path)
{
    MwAppearance *app = new MwAppearance;

    SoNode *srcMat = findProperty(path, SoMaterial::getClassTypeId());
    // Shapes under the same SoMaterial share one MwMaterial. Without an SoMaterial the lookup
    // gives null, and the shape gets a new Material with default values.
    if (SoNode *done = remembered(srcMat)) {
        app->setMaterial(done);
    } else {
        MwMaterial *mat = new MwMaterial;
        if (srcMat) {
            SoMaterial *m = static_cast<SoMaterial *>(srcMat);
            if (m->ambientColor.getNum() > 0) {
                const SbColor a = m->ambientColor[0];
                // VRML has a single ambient intensity, so the mean of the three components is
                // taken: 0.3 0.6 0 gives 0.3.
                mat->ambientIntensity = (a[0] + a[1] + a[2]) * 0.33333334f;
            }
            // A VRML Material holds one value per property, so the first is used. Further diffuse
            // colours reach the geometry through makeColor.
            if (m->diffuseColor.getNum() > 0)
                mat->diffuseColor = m->diffuseColor[0];
            if (m->emissiveColor.getNum() > 0)
                mat->emissiveColor = m->emissiveColor[0];
            if (m->specularColor.getNum() > 0)
                mat->specularColor = m->specularColor[0];
            if (m->shininess.getNum() > 0)
                mat->shininess = m->shininess[0];
            if (m->transparency.getNum() > 0)
                mat->transparency = m->transparency[0];
            nameNode(mat, srcMat, Mat);
            remember(srcMat, mat);
        }
        app->setMaterial(mat);
    }

    if (SoNode *srcTex = findProperty(path, SoTexture2::getClassTypeId())) {
        SoNode *tex = remembered(srcTex);
        if (!tex) {
            SoTexture2 *t = static_cast<SoTexture2 *>(srcTex);
            const bool rs = t->wrapS.getValue() == SoTexture2::REPEAT;
            const bool rt = t->wrapT.getValue() == SoTexture2::REPEAT;
            // Without a filename the picture is stored in the node itself and becomes a
            // PixelTexture; otherwise the ImageTexture reads it from its url.
            if (t->filename.getValue().getLength() == 0) {
                MwPixelTexture *p = new MwPixelTexture;
                SbVec2s size;
                int nc = 0;
                const unsigned char *bytes = t->image.getValue(size, nc);
                p->image.setValue(size, nc, bytes);
                p->repeatS = rs;
                p->repeatT = rt;
                tex = p;
            } else {
                MwImageTexture *img = new MwImageTexture;
                img->url.setNum(0);
                // The url sensor of MwImageTexture has priority 0 and fires at once, so the file
                // is looked up and read during this call.
                img->url.set1Value(0, SbString(convertPath(t->filename.getValue().getString()).c_str()));
                img->repeatS = rs;
                img->repeatT = rt;
                tex = img;
            }
            nameNode(tex, srcTex, Tex);
            remember(srcTex, tex);
        }
        app->texture = tex;
    }

    if (SoNode *srcTT = findProperty(path, SoTexture2Transform::getClassTypeId())) {
        SoNode *tt = remembered(srcTT);
        if (!tt) {
            SoTexture2Transform *s = static_cast<SoTexture2Transform *>(srcTT);
            MwTextureTransform *t = new MwTextureTransform;
            t->translation = s->translation.getValue();
            t->rotation = s->rotation.getValue();
            t->scale = s->scaleFactor.getValue();
            t->center = s->center.getValue();
            nameNode(t, srcTT, TexTrans);
            remember(srcTT, t);
            tt = t;
        }
        app->textureTransform = tt;
    }
    // The Appearance is not queued in owners_, so it is synchronised here, after its fields have
    // been set.
    app->syncChildren();
    return app;
}

// Makes a new Color on each call, neither remembered nor named. It is owned by the geometry it is
// assigned to and goes when that geometry lets go of it. The material must not be null.
SoNode *MwImportConverter::makeColor(SoNode *material)
{
    SoMaterial *m = static_cast<SoMaterial *>(material);
    MwColor *c = new MwColor;
    c->color.setValues(0, m->diffuseColor.getNum(), m->diffuseColor.getValues(0));
    c->color.setNum(m->diffuseColor.getNum());
    return c;
}

// The data node made once for `source`: a new `Made` (a node of the source's
// class) whose field `values` holds the source's values, put right by
// `finish`, named after `stem`.
template <class Made, class Source, class Field, class Finish>
SoNode *MwImportConverter::convertData(SoNode *source, Field Source::*values, Stem stem, Finish finish)
{
    // A missing property stays null in the geometry's field.
    if (!source)
        return nullptr;
    if (SoNode *done = remembered(source))
        return done;
    // The member pointer belongs to Source and works on both nodes because Made derives from it.
    // finish gets the copy, so the imported node is not changed.
    const Field &from = static_cast<Source *>(source)->*values;
    Made *made = new Made;
    Field &to = made->*values;
    to.setValues(0, from.getNum(), from.getValues(0));
    to.setNum(from.getNum());
    finish(to);
    nameNode(made, source, stem);
    remember(source, made);
    return made;
}

SoNode *MwImportConverter::convertCoordinate(SoNode *source)
{
    // Bad components become 0 instead of the point being removed, so the numbers in coordIndex
    // keep their meaning.
    return convertData<MwCoordinate>(source, &SoCoordinate3::point, Coord,
                                     [](SoMFVec3f &point) { zeroNonFinite<SoMFVec3f, SbVec3f>(point, 3); });
}

SoNode *MwImportConverter::convertTextureCoordinate(SoNode *source)
{
    return convertData<MwTextureCoordinate>(source, &SoTextureCoordinate2::point, TexCoord,
                                            [](SoMFVec2f &point) { zeroNonFinite<SoMFVec2f, SbVec2f>(point, 2); });
}

SoNode *MwImportConverter::convertNormal(SoNode *source)
{
    return convertData<MwNormal>(source, &SoNormal::vector, Norm, [](SoMFVec3f &) {});
}

SoNode *MwImportConverter::makeGeometry(SoNode *source, SoPath *path)
{
    // Primitives and text carry no coordinates or indices, so they are done before the searches
    // that the remaining classes need.
    if (SoNode *primitive = makePrimitive(source))
        return primitive;
    if (is<SoAsciiText>(source)) {
        SoFontStyle *style = static_cast<SoFontStyle *>(findProperty(path, SoFontStyle::getClassTypeId()));
        return makeText(static_cast<SoAsciiText *>(source), style);
    }

    SoNode *material = findProperty(path, SoMaterial::getClassTypeId());
    SoNode *coord = findProperty(path, SoCoordinate3::getClassTypeId());
    if (is<SoPointSet>(source)) {
        MwPointSet *p = new MwPointSet;
        // Colours are taken over when there is one for each point. Five points under a single
        // colour get no Color node and are drawn with the Material.
        if (material && coord &&
            static_cast<SoMaterial *>(material)->diffuseColor.getNum() ==
                static_cast<SoCoordinate3 *>(coord)->point.getNum())
            p->color = makeColor(material);
        p->coord = convertCoordinate(coord);
        p->setName(source->getName());
        return p;
    }
    // Null when the scene has no binding; the per-vertex flags then keep the defaults of the new
    // node.
    SoMaterialBinding *mb =
        static_cast<SoMaterialBinding *>(findProperty(path, SoMaterialBinding::getClassTypeId()));
    if (is<SoIndexedFaceSet>(source)) {
        SoIndexedFaceSet *s = static_cast<SoIndexedFaceSet *>(source);
        MwIndexedFaceSet *f = new MwIndexedFaceSet;
        // A first entry of -1 is Inventor's default and names no colours, so no Color is made and
        // the Material's diffuse colour serves the whole shape.
        if (material && !(s->materialIndex.getNum() > 0 && s->materialIndex[0] == -1))
            f->color = makeColor(material);
        f->coord = convertCoordinate(coord);
        f->texCoord = convertTextureCoordinate(findProperty(path, SoTextureCoordinate2::getClassTypeId()));
        f->normal = convertNormal(findProperty(path, SoNormal::getClassTypeId()));
        // The four fields are taken together from the nearest SoShapeHints; without one they keep
        // their defaults.
        if (SoNode *h = findProperty(path, SoShapeHints::getClassTypeId())) {
            SoShapeHints *hints = static_cast<SoShapeHints *>(h);
            f->ccw = hints->vertexOrdering.getValue() == SoShapeHints::COUNTERCLOCKWISE;
            f->solid = hints->shapeType.getValue() == SoShapeHints::SOLID;
            f->convex = hints->faceType.getValue() == SoShapeHints::CONVEX;
            f->creaseAngle = hints->creaseAngle.getValue();
        }
        if (mb)
            f->colorPerVertex = mb->value.getValue() == SoMaterialBinding::PER_VERTEX_INDEXED;
        if (SoNode *nb = findProperty(path, SoNormalBinding::getClassTypeId()))
            f->normalPerVertex =
                static_cast<SoNormalBinding *>(nb)->value.getValue() == SoNormalBinding::PER_VERTEX_INDEXED;
        // The index lists are copied whole, so trimming them in keepInBounds leaves the source
        // intact. That call has to come after the properties and per-vertex flags are set, as it
        // checks the lists against them.
        f->coordIndex = s->coordIndex;
        f->colorIndex = s->materialIndex;
        f->normalIndex = s->normalIndex;
        f->texCoordIndex = s->textureCoordIndex;
        keepInBounds(f);
        if (f->coordIndex.getNum() == 0) {   // no face left
            // The node has no owner yet; taking and dropping a reference deletes it along with its
            // Color. Coordinates, normals and texture points live on in the memo for other shapes.
            f->ref();
            f->unref();
            return nullptr;
        }
        f->setName(source->getName());
        // Comes last, when the trimmed indices and properties are final.
        f->rebuild();
        return f;
    }
    // SoIndexedLineSet
    SoIndexedLineSet *s = static_cast<SoIndexedLineSet *>(source);
    // Handled like the face set, but without normals, texture points or hints. A line set that
    // loses all its lines is still returned.
    MwIndexedLineSet *l = new MwIndexedLineSet;
    if (material && !(s->materialIndex.getNum() > 0 && s->materialIndex[0] == -1))
        l->color = makeColor(material);
    l->coord = convertCoordinate(coord);
    if (mb)
        l->colorPerVertex = mb->value.getValue() == SoMaterialBinding::PER_VERTEX_INDEXED;
    l->coordIndex = s->coordIndex;
    l->colorIndex = s->materialIndex;
    keepInBounds(l);
    l->setName(source->getName());
    return l;
}

// --- the reader's hooks --------------------------------------------------------------

namespace {
// The converted world outlives the converter (which releases what it made).
SoNode *convertImported(SoNode *imported)
{
    // The inner block makes the converter's destructor run while this function still holds its own
    // reference. Without that reference the root would be deleted together with the converter.
    SoNode *result = nullptr;
    {
        MwImportConverter converter;
        result = converter.convert(imported);
        if (result)
            result->ref();
    }
    // Takes the count back without deleting, so the caller receives an unowned node, as if new,
    // and has to reference it.
    if (result)
        result->unrefNoDelete();
    return result;
}
}  // namespace

// Stores the two functions as hooks of the runtime and converts nothing itself, so it has to run
// before the first import.
void mwInstallImporter()
{
    MwRuntime::importFilter = &MwImportFilter::read;
    MwRuntime::importConverter = &convertImported;
}
