/*
 * Lets the library LOD draw from a VRML level list and VRML distances. The child methods change
 * level and the library's child list together, while other changes of level reach the library list
 * through levelSensor, which rebuilds it. Reading and copying fill level first and then call
 * syncChildren to rebuild at once. Each GL render method first scales the distances by the current
 * model matrix and then leaves the choice of level to SoLOD.
 */
#include "nodes/MwLOD.h"

#include "nodes/MwChildList.h"

#include <Inventor/SbLinear.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/elements/SoCacheElement.h>
#include <Inventor/elements/SoModelMatrixElement.h>
#include <Inventor/sensors/SoFieldSensor.h>

MwLOD::MwLOD()
{
    MW_ADD_EMPTY_FIELD(level, MW_EXPOSED_FIELD);
    MW_ADD_EMPTY_FIELD(levels, MW_INTERNAL);
    MW_ADD_EMPTY_FIELD(range, MW_EXPOSED_FIELD);   // no distances: the first level is drawn
    MW_ADD_BASE_FIELD(center, MW_FIELD);
    // The qualified call puts the placeholder into the library list only; this class's addChild
    // would record it in level, as if it belonged to the world.
    SoGroup::addChild(new SoGroup);
    placeholderFlag = TRUE;
    SoLOD::range.setNum(0);
    levelSensor = new SoFieldSensor(&MwLOD::levelChangedCB, this);
    levelSensor->attach(&level);
    finishConstruction();
}

MwLOD::~MwLOD()
{
    // The sensor goes first, so it cannot call back into a node being destroyed. The qualified
    // call below matters too: the class's own removeAllChildren would add a new placeholder.
    delete levelSensor;
    SoGroup::removeAllChildren();
}

void MwLOD::initClass(const char *privateName, const char *vrmlName)
{
    MwNode::initClass(privateName, vrmlName);
    const SoType t = getClassTypeId();
    MwRuntime::registerCopy(t, [](SoNode *n) -> SoNode * { return static_cast<MwLOD *>(n)->duplicate(); });
    MwRuntime::registerAddChild(t, [](SoNode *p, SoNode *c) { static_cast<MwLOD *>(p)->addChild(c); });
    MwRuntime::registerSyncChildren(t, [](SoNode *n) { static_cast<MwLOD *>(n)->syncChildren(); });
    // This goes through the class's own method, so level lets go of its nodes as well as the
    // library list.
    MwRuntime::registerClearReferences(t, [](SoNode *n) { static_cast<MwLOD *>(n)->removeAllChildren(); });
}

// The library list becomes level's drawable entries (ROUTE statements kept
// in level are not levels), or the placeholder when there are none.
void MwLOD::rebuildLibraryChildren()
{
    // The qualified call leaves level alone; the class's own removeAllChildren would empty the
    // very list the loop reads.
    SoGroup::removeAllChildren();
    for (int i = 0; i < level.getNum(); i++) {
        SoNode *n = level[i];
        if (n && !MwRuntime::isRoute(n))
            SoGroup::addChild(n);
    }
    if (SoGroup::getNumChildren() == 0) {
        SoGroup::addChild(new SoGroup);
        placeholderFlag = TRUE;
    }
}

void MwLOD::levelChangedCB(void *data, SoSensor *) { static_cast<MwLOD *>(data)->rebuildLibraryChildren(); }

void MwLOD::addChild(SoNode *node)
{
    if (!node)
        return;
    if (placeholderFlag) {
        SoGroup::removeAllChildren();
        placeholderFlag = FALSE;
    }
    level.set1Value(level.getNum(), node);
    SoGroup::addChild(node);
}

void MwLOD::insertChild(SoNode *node, int index)
{
    if (!node)
        return;
    if (placeholderFlag) {
        SoGroup::removeAllChildren();
        placeholderFlag = FALSE;
    }
    level.insertSpace(index, 1);
    level.set1Value(index, node);
    // NULL and ROUTE entries can make the library list shorter than level, so the position is
    // clamped to its end: index 4 with 2 children inserts at 2.
    const int n = SoGroup::getNumChildren();
    SoGroup::insertChild(node, index < n ? index : n);
}

void MwLOD::removeChild(int index)
{
    if (index < 0 || index >= level.getNum())
        return;
    level.deleteValues(index, 1);
    if (index < SoGroup::getNumChildren())
        SoGroup::removeChild(index);
    if (SoGroup::getNumChildren() == 0) {
        SoGroup::addChild(new SoGroup);
        placeholderFlag = TRUE;
    }
}

void MwLOD::removeAllChildren()
{
    level.deleteValues(0);
    SoGroup::removeAllChildren();
    SoGroup::addChild(new SoGroup);
    placeholderFlag = TRUE;
}

void MwLOD::syncChildren()
{
    // Notification is off meanwhile, so that swapping the library children for those level already
    // names is not reported as a change of the scene.
    MwRuntime::enableNotify(this, FALSE);
    levelSensor->detach();
    rebuildLibraryChildren();
    levelSensor->attach(&level);
    MwRuntime::enableNotify(this, TRUE);
}

// The library range takes range's values times `scale`, and no more values
// than range has (a shorter range leaves no stale distance behind).
void MwLOD::copyRange(float scale)
{
    const int n = range.getNum();
    // This runs during rendering, where a notification would report a scene change on each drawing
    // and could ask for yet another redraw.
    SoLOD::range.enableNotify(FALSE);
    for (int i = 0; i < n; i++)
        SoLOD::range.set1Value(i, scale * range[i]);
    if (SoLOD::range.getNum() > n)
        SoLOD::range.setNum(n);
    SoLOD::range.enableNotify(TRUE);
}

MwLOD *MwLOD::duplicate() const
{
    // The copy is returned without a reference, so the caller has to take one.
    MwLOD *copy = new MwLOD;
    MwRuntime::enableNotify(copy, FALSE);
    copy->range.setValues(0, range.getNum(), range.getValues(0));
    // setValues never shortens a list, so the length is set separately.
    copy->range.setNum(range.getNum());
    copy->copyRange(1.0f);
    copy->center = center.getValue();
    // Entries keep their index, and ROUTE entries are handed to copyNode like the levels. The
    // library list is not copied but rebuilt from the new level by syncChildren.
    for (int i = 0; i < level.getNum(); i++)
        copy->level.set1Value(i, MwRuntime::copyNode(level[i]));
    copy->syncChildren();
    MwRuntime::enableNotify(copy, TRUE);
    return copy;
}

SoField *MwLOD::getField(const SbName &name) const
{
    // An unknown name gives nullptr with no fallback to the SoLOD lookup, which could answer with
    // the library's range instead.
    MwFieldLink *e = findLinkByName(name.getString());
    return e ? e->field : nullptr;
}

SbBool MwLOD::readInstance(SoInput *in, unsigned short)
{
    levelSensor->detach();
    if (!MwDataLink::readInstance(in))
        return FALSE;
    copyRange(1.0f);
    // The alias counts only when level itself got no entries; if both were given, level wins. The
    // alias is emptied either way.
    if (levels.getNum() > 0 && level.getNum() == 0) {
        for (int i = 0; i < levels.getNum(); i++)
            level.set1Value(i, levels[i]);
    }
    levels.deleteValues(0);
    // ROUTE statements of the body stay with the LOD: resolved with the rest
    // of the world and written back inside its braces.
    MwChildList::takeRouteStatements(this, level);
    // This comes after the ROUTE statements have been taken into level, and it also attaches the
    // sensor again.
    syncChildren();
    return TRUE;
}

void MwLOD::write(SoWriteAction *action)
{
    if (!countingPass(action))
        MwChildList::writeBody(this, this, level, action);
}

void MwLOD::scaleRange(SoGLRenderAction *action)
{
    SoState *state = action->getState();
    // The level drawn depends on the viewer: caches around it must not keep it.
    SoCacheElement::invalidate(state);
    SbVec3f t, s;
    SbRotation r, so;
    SoModelMatrixElement::get(state).getTransform(t, r, s, so, SbVec3f(0, 0, 0));
    // One factor has to serve all three axes, so their mean is taken: scales 1, 2 and 3 give 2,
    // and a range value of 10 becomes 20. The product always starts from the VRML range, so
    // repeated drawings do not add up.
    copyRange((s[0] + s[1] + s[2]) * 0.33333334f);
}

void MwLOD::GLRender(SoGLRenderAction *action)
{
    // SoLOD chooses the level inside its own method, so the distances must be in place before the
    // call. They are computed anew each time because a node used in several places can meet a
    // different model matrix in each. The three variants below do the same.
    scaleRange(action);
    SoLOD::GLRender(action);
}

void MwLOD::GLRenderBelowPath(SoGLRenderAction *action)
{
    scaleRange(action);
    SoLOD::GLRenderBelowPath(action);
}

void MwLOD::GLRenderInPath(SoGLRenderAction *action)
{
    scaleRange(action);
    SoLOD::GLRenderInPath(action);
}

void MwLOD::GLRenderOffPath(SoGLRenderAction *action)
{
    scaleRange(action);
    SoLOD::GLRenderOffPath(action);
}
