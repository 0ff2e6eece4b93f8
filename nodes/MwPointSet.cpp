/*
 * Draws, picks and measures a set of points whose positions and colours come from the nodes in
 * coord and color. Drawing sends those nodes into the GL state and then lets a private SoPointSet
 * draw from it, in one or two runs depending on the number of colours. Primitives and bounding box
 * read the coordinate list directly instead. Picking builds on the primitives: createPointDetail
 * copies the detail that generatePrimitives set on the vertex.
 */
#include "nodes/MwPointSet.h"

#include "nodes/MwColor.h"
#include "nodes/MwCoordinate.h"
#include "nodes/MwShape.h"

#include <Inventor/SoPickedPoint.h>
#include <Inventor/SoPrimitiveVertex.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/details/SoPointDetail.h>
#include <Inventor/elements/SoLazyElement.h>
#include <Inventor/elements/SoMaterialBindingElement.h>
#include <Inventor/elements/SoMultiTextureCoordinateElement.h>
#include <Inventor/misc/SoState.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoPointSet.h>

namespace {
const SoMFVec3f *pointsOf(SoNode *coord)
{
    // The cast is valid only for coordinate nodes. Null or another type of node gives null, which
    // the callers treat as having no points.
    if (!coord || !coord->isOfType(SoCoordinate3::getClassTypeId()))
        return nullptr;
    return &static_cast<SoCoordinate3 *>(coord)->point;
}
}  // namespace

void MwPointSet::initClass(const char *privateName, const char *vrmlName)
{
    MwNode::initClass(privateName, vrmlName);
    MwShape::registerGeometryType(getClassTypeId());
}

MwPointSet::MwPointSet()
{
    MW_ADD_FIELD(color, (nullptr), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(coord, (nullptr), MW_EXPOSED_FIELD);
    // Set after the defaults: a new PointSet is written with both nodes,
    // one white point at the origin.
    MwCoordinate *origin = new MwCoordinate;
    origin->point.setValue(0.0f, 0.0f, 0.0f);
    coord.setValue(origin);
    MwColor *white = new MwColor;
    white->color.setValue(1.0f, 1.0f, 1.0f);
    color.setValue(white);

    // Both helpers are drawn by hand in GLRender and are not children of this node, so only these
    // references keep them alive. PER_PART makes SoPointSet take one material per point.
    points = new SoPointSet;
    points->ref();
    binding = new SoMaterialBinding;
    binding->value = SoMaterialBinding::PER_PART;
    binding->ref();
    finishConstruction();
}

MwPointSet::~MwPointSet()
{
    points->unref();
    binding->unref();
}

SbBool MwPointSet::readInstance(SoInput *in, unsigned short)
{
    // A file's PointSet without colours or points has none; only a new
    // PointSet starts with one white point.
    color.setValue(nullptr);
    // Setting a field clears its default mark, so it is put back: a field the file leaves out then
    // still counts as default.
    color.setDefault(TRUE);
    coord.setValue(nullptr);
    coord.setDefault(TRUE);
    return MwDataLink::readInstance(in);
}

void MwPointSet::GLRender(SoGLRenderAction *action)
{
    if (!shouldGLRender(action))
        return;
    SoState *state = action->getState();
    // Binding, colours and coordinates set from here on are undone by the pop and do not reach the
    // nodes drawn later. The early return above comes before the push, which keeps the two paired.
    state->push();
    binding->GLRender(action);
    if (SoNode *c = color.getValue())
        c->GLRender(action);
    else
        MwShape::setUnlitColour(state, this, unlitColour, &unlitPacker);
    SoNode *c = coord.getValue();
    const SoMFVec3f *pts = pointsOf(c);
    if (c)
        c->GLRender(action);
    const int n = pts ? pts->getNum() : 0;
    if (n > 0) {
        // One colour per point; points beyond the colours take the first
        // colour rather than reading past the colour list.
        const int colours = SoLazyElement::getInstance(state)->getNumDiffuse();
        // With 5 points and 3 colours the first run draws points 0 to 2 and the second draws 2
        // points from index 3. With at least as many colours as points there is no second run.
        const int coloured = colours < n ? colours : n;
        points->startIndex.setValue(0);
        points->numPoints.setValue(coloured);
        points->GLRender(action);
        if (coloured < n) {
            // Under OVERALL the whole run takes material 0, the first colour.
            SoMaterialBindingElement::set(state, SoMaterialBindingElement::OVERALL);
            points->startIndex.setValue(coloured);
            points->numPoints.setValue(n - coloured);
            points->GLRender(action);
        }
    }
    state->pop();
}

void MwPointSet::generatePrimitives(SoAction *action)
{
    const SoMFVec3f *pts = pointsOf(coord.getValue());
    if (!pts)
        return;
    const bool coloured = color.getValue() != nullptr;
    SoPrimitiveVertex pv;
    // One vertex and one detail on the stack serve all points. The vertex only points to the
    // detail, so both are valid just during the callback and whoever needs the data longer has to
    // copy it.
    SoPointDetail detail;
    pv.setDetail(&detail);
    pv.setNormal(SbVec3f(0.0f, 0.0f, 1.0f));
    for (int i = 0; i < pts->getNum(); i++) {
        // Without a colour node all points share material 0.
        const int m = coloured ? i : 0;
        detail.setCoordinateIndex(i);
        detail.setMaterialIndex(m);
        pv.setMaterialIndex(m);
        pv.setPoint((*pts)[i]);
        invokePointCallbacks(action, &pv);
    }
}

void MwPointSet::computeBBox(SoAction *, SbBox3f &box, SbVec3f &center)
{
    box.makeEmpty();
    center.setValue(0.0f, 0.0f, 0.0f);
    const SoMFVec3f *pts = pointsOf(coord.getValue());
    // Leaves an empty box and the origin as centre, and keeps the division below from having a
    // count of zero.
    if (!pts || pts->getNum() == 0)
        return;
    SbVec3f sum(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < pts->getNum(); i++) {
        box.extendBy((*pts)[i]);
        sum += (*pts)[i];
    }
    // The centre is the mean of the points, not the middle of the box: for x values 0, 0 and 3 it
    // is 1, where the box's middle is 1.5.
    center = sum / static_cast<float>(pts->getNum());
}

SoDetail *MwPointSet::createPointDetail(SoRayPickAction *action, const SoPrimitiveVertex *v, SoPickedPoint *pp)
{
    // A new detail on the heap, since the picked point that takes it over outlives the vertex and
    // its detail. If the vertex has no detail, the indices keep their initial values.
    SoPointDetail *detail = new SoPointDetail;
    if (const SoPointDetail *src = static_cast<const SoPointDetail *>(v->getDetail())) {
        detail->setCoordinateIndex(src->getCoordinateIndex());
        detail->setMaterialIndex(src->getMaterialIndex());
        detail->setNormalIndex(src->getNormalIndex());
        detail->setTextureCoordIndex(src->getTextureCoordIndex());
    }
    SoState *state = action->getState();
    // Texture coordinates made by a function, such as a projection onto a plane, are in no list,
    // so they are computed here for the picked point itself.
    if (pp && SoMultiTextureCoordinateElement::getType(state, 0) == SoMultiTextureCoordinateElement::FUNCTION) {
        const SoMultiTextureCoordinateElement *e = SoMultiTextureCoordinateElement::getInstance(state);
        pp->setObjectTextureCoords(e->get(0, pp->getObjectPoint(), pp->getObjectNormal()));
    }
    return detail;
}
