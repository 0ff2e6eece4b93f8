/*
 * Draws indexed lines by building a small library scene under a separator: optional colours, a
 * material binding, points and a guarded line set. Reading fills the fields and then builds;
 * callback and bounding box traversals build first if that has not happened. From then on field
 * connections carry index edits to the line set, and a sensor keeps the binding in step with
 * colorPerVertex. Rendering wraps the separator's own draw to supply a colour where the node has
 * none.
 */
#include "nodes/MwIndexedLineSet.h"

#include "nodes/MwCoordinate.h"
#include "nodes/MwFaceSetBuilder.h"
#include "nodes/MwIndexedFaceSet.h"
#include "nodes/MwShape.h"

#include <Inventor/SoInput.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoSubNode.h>
#include <Inventor/sensors/SoFieldSensor.h>

#include <cstring>

// The library line set that the node builds: the library's own, guarded.
class MwCheckedLineSet : public MwGuardedShape<SoIndexedLineSet> {
    SO_NODE_HEADER(MwCheckedLineSet);

public:
    static void initClass() { SO_NODE_INIT_CLASS(MwCheckedLineSet, SoIndexedLineSet, "IndexedLineSet"); }
    MwCheckedLineSet() : MwGuardedShape(true)
    {
        SO_NODE_CONSTRUCTOR(MwCheckedLineSet);
    }

protected:
    ~MwCheckedLineSet() override {}
};

SO_NODE_SOURCE(MwCheckedLineSet)

void MwIndexedLineSet::initClass(const char *privateName, const char *vrmlName)
{
    MwNode::initClass(privateName, vrmlName);
    MwCheckedLineSet::initClass();
    MwShape::registerGeometryType(getClassTypeId());
    MwRuntime::registerClearReferences(
        getClassTypeId(), [](SoNode *n) { static_cast<MwIndexedLineSet *>(n)->SoGroup::removeAllChildren(); });
}

MwIndexedLineSet::MwIndexedLineSet()
{
    // materialIndex is in the library field data only.
    MW_ADD_FIELD(materialIndex, (-1), MW_INTERNAL);
    // This must directly follow the macro above, since it takes the last entry to be
    // materialIndex's.
    MwFieldLink *internal = entries.back();
    entries.pop_back();
    dropLink(internal);

    MW_ADD_FIELD(color, (nullptr), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(coord, (nullptr), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(colorPerVertex, (TRUE), MW_FIELD);
    MW_ADD_FIELD(coordIndex, (0), MW_FIELD);
    MW_ADD_FIELD(colorIndex, (-1), MW_FIELD);

    colorPerVertexSensor = new SoFieldSensor(&MwIndexedLineSet::colorPerVertexChangedCB, this);
    colorPerVertexSensor->attach(&colorPerVertex);
    finishConstruction();
}

MwIndexedLineSet::~MwIndexedLineSet()
{
    // The sensor goes first, so that it cannot call back into a node that is half destroyed.
    delete colorPerVertexSensor;
    if (materialBinding)
        materialBinding->unref();
}

int MwIndexedLineSet::bindingValue() const
{
    int value = SoMaterialBinding::OVERALL;
    if (color.getValue())
        value = SoMaterialBinding::PER_PART;
    // The default colorIndex holds the single value -1, so only two or more entries count as real
    // indices. With 0 1 -1 and colorPerVertex TRUE the result is PER_VERTEX_INDEXED, whatever
    // color holds.
    if (colorIndex.getNum() > 1)
        value = colorPerVertex.getValue() ? SoMaterialBinding::PER_VERTEX_INDEXED : SoMaterialBinding::PER_PART_INDEXED;
    return value;
}

void MwIndexedLineSet::colorPerVertexChangedCB(void *data, SoSensor *)
{
    MwIndexedLineSet *ls = static_cast<MwIndexedLineSet *>(data);
    // Before the build there is no binding to update; rebuild() computes the value itself.
    if (ls->vrml2 && ls->materialBinding)
        ls->materialBinding->value = ls->bindingValue();
}

SbBool MwIndexedLineSet::readInstance(SoInput *in, unsigned short flags)
{
    vrml2 = std::strstr(in->getHeader().getString(), "V2.0") != nullptr;
    const SbBool ok = vrml2 ? MwDataLink::readInstance(in) : SoSeparator::readInstance(in, flags);
    // Building waits for the read, because the choice of children and the binding depend on the
    // final field values.
    rebuild();
    return ok;
}

void MwIndexedLineSet::rebuild()
{
    if (built)
        return;
    built = TRUE;
    MwCheckedLineSet *lineSet = new MwCheckedLineSet;
    lineSet->coordIndex.connectFrom(&coordIndex);
    // State nodes must come before the shape that uses them. With a color the order is color 0,
    // binding 1, points 2, line set 3; without one, each later child moves down by one.
    int at = 0;
    if (vrml2) {
        // Without a coord the line set draws from an empty one of its own;
        // the field keeps what the world said.
        SoNode *points = coord.getValue();
        if (!points) {
            MwCoordinate *empty = new MwCoordinate;
            empty->point.setNum(0);
            points = empty;
        }
        materialBinding = new SoMaterialBinding;
        // The sensor callback uses this pointer later, so it must stay valid even after the
        // children are removed.
        materialBinding->ref();
        materialBinding->value = bindingValue();
        lineSet->materialIndex.connectFrom(&colorIndex);
        if (SoNode *c = color.getValue())
            insertChild(c, at++);
        insertChild(materialBinding, at++);
        insertChild(points, at++);
    } else if (materialIndex.getNum() >= 2) {
        lineSet->materialIndex.connectFrom(&materialIndex);
    }
    insertChild(lineSet, at);
}

template <class Draw>
void MwIndexedLineSet::drawLines(SoGLRenderAction *action, Draw draw)
{
    if (color.getValue() || !vrml2) {
        draw();
        return;
    }
    SoState *state = action->getState();
    // The colour is set outside the separator's own push and pop, so without this pair it would
    // leak to the nodes that follow.
    state->push();
    MwShape::setUnlitColour(state, this, unlitColour, &unlitPacker);
    draw();
    state->pop();
}

void MwIndexedLineSet::GLRenderBelowPath(SoGLRenderAction *action)
{
    drawLines(action, [&] { SoSeparator::GLRenderBelowPath(action); });
}

void MwIndexedLineSet::GLRenderInPath(SoGLRenderAction *action)
{
    drawLines(action, [&] { SoSeparator::GLRenderInPath(action); });
}

void MwIndexedLineSet::callback(SoCallbackAction *action)
{
    // A node made in code has not passed through readInstance(), so its children may not exist
    // yet.
    rebuild();
    SoSeparator::callback(action);
}

void MwIndexedLineSet::getBoundingBox(SoGetBoundingBoxAction *action)
{
    rebuild();
    SoSeparator::getBoundingBox(action);
}
