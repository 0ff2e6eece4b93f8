#include "nodes/MwShape.h"

#include "core/MwReader.h"

#include "nodes/MwAppearance.h"
#include "nodes/MwColor.h"

#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/elements/SoLazyElement.h>
#include <Inventor/misc/SoNotification.h>
#include <Inventor/sensors/SoFieldSensor.h>

#include <GL/gl.h>

#include <map>
#include <vector>

namespace {

// One node type accepted as geometry; colourSource says whether its color field counts in
// hasColours.
struct GeometryType {
    SoType type;
    SbBool colourSource;
};

// A local static is built on first use, so registration does not depend on the order in which
// static objects are initialised.
std::vector<GeometryType> &geometryTypes()
{
    static std::vector<GeometryType> list;
    return list;
}

std::map<int16_t, MwShape::TextureBlendHooks> &blendHooks()
{
    static std::map<int16_t, MwShape::TextureBlendHooks> map;
    return map;
}

// Looks up the exact type, so a class derived from a registered texture needs hooks of its own.
// The pointer stays valid when more hooks are added, since a std::map does not move its entries.
const MwShape::TextureBlendHooks *hooksOf(const SoNode *texture)
{
    if (!texture)
        return nullptr;
    auto it = blendHooks().find(texture->getTypeId().getKey());
    return it == blendHooks().end() ? nullptr : &it->second;
}

// TRUE when `geometry` is a colour-source geometry whose Color node holds
// at least one colour.
SbBool hasColours(SoNode *geometry)
{
    if (!geometry)
        return FALSE;
    // Compares exact types, unlike isGeometry, which accepts derived ones too.
    bool source = false;
    for (const GeometryType &g : geometryTypes())
        if (g.colourSource && geometry->getTypeId() == g.type)
            source = true;
    if (!source)
        return FALSE;
    // The field is found by name through the data link, so this needs no knowledge of the
    // geometry's class.
    MwDataLink *link = MwRuntime::getDataLink(geometry);
    MwFieldLink *e = link ? link->findLinkByName("color") : nullptr;
    if (!e || !e->field->isOfType(SoSFNode::getClassTypeId()))
        return FALSE;
    SoNode *colour = static_cast<SoSFNode *>(e->field)->getValue();
    return colour && colour->getTypeId() == MwColor::getClassTypeId() &&
           static_cast<MwColor *>(colour)->color.getNum() > 0;
}

SbBool standsForProto(SoNode *node)
{
    const MwDataLink *link = MwRuntime::getDataLink(node);
    return link && link->isProtoInstance();
}

}  // namespace

// Registering a type again updates its entry, so the list holds no duplicates and the last call
// decides colourSource.
void MwShape::registerGeometryType(SoType type, SbBool colourSource)
{
    for (GeometryType &g : geometryTypes())
        if (g.type == type) {
            g.colourSource = colourSource;
            return;
        }
    geometryTypes().push_back({type, colourSource});
}

SbBool MwShape::isGeometry(const SoNode *node)
{
    if (!node)
        return FALSE;
    for (const GeometryType &g : geometryTypes())
        if (node->isOfType(g.type))
            return TRUE;
    return FALSE;
}

void MwShape::registerTextureBlend(SoType textureType, const TextureBlendHooks &hooks)
{
    blendHooks()[textureType.getKey()] = hooks;
}

void MwShape::initClass(const char *privateName, const char *vrmlName)
{
    MwNode::initClass(privateName, vrmlName);
    const SoType t = getClassTypeId();
    MwRuntime::registerAddChild(t, [](SoNode *parent, SoNode *child) {
        if (child)
            static_cast<MwShape *>(parent)->addNode(child);
    });
    MwRuntime::registerSyncChildren(t, [](SoNode *n) { static_cast<MwShape *>(n)->syncChildren(); });
    MwRuntime::registerClearReferences(t, [](SoNode *n) {
        MwShape *shape = static_cast<MwShape *>(n);
        // removeAll attaches the sensors again before it returns, so detaching has to come after
        // it.
        shape->removeAll();
        shape->attachSensors(FALSE);
    });
}

MwShape::MwShape()
{
    MW_ADD_FIELD(appearance, (nullptr), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(geometry, (nullptr), MW_EXPOSED_FIELD);

    attachSensors(TRUE);

    buildingUnseen = true;
    SoSeparator::addChild(standIn());
    SoSeparator::addChild(standIn());
    buildingUnseen = false;
    quietBodyRead = true;   // the slots are filled after the body
    finishConstruction();
}

MwShape::~MwShape()
{
    attachSensors(FALSE);
    delete appearanceSensor;
    delete geometrySensor;
    // removeAll below ends in attachSensors(TRUE), which would use the deleted sensors if these
    // pointers were not null.
    appearanceSensor = geometrySensor = nullptr;
    removeAll();
    if (placeholder)
        placeholder->unref();
}

SoNode *MwShape::standIn()
{
    return MwReader::standInGroup(placeholder);
}

void MwShape::dropUnusedStandIn()
{
    if (!placeholder)
        return;
    for (int i = 0; i < getNumChildren(); i++)
        if (getChild(i) == placeholder)
            return;
    // A node being read hands it on to the next one.
    MwReader::releaseStandIn(placeholder);
    placeholder = nullptr;
}

// Detaches the sensors around the shape's own edits and attaches them afterwards. The flag is
// recorded even when no sensors exist yet, because notify reads it to tell outside changes from
// the shape's own. Calls do not nest: an inner TRUE ends the outer FALSE.
void MwShape::attachSensors(SbBool on)
{
    sensorsOn = on;
    if (on) {
        if (appearanceSensor)
            appearanceSensor->attach(&appearance);
        if (geometrySensor)
            geometrySensor->attach(&geometry);
        return;
    }
    if (appearanceSensor && appearanceSensor->getAttachedField())
        appearanceSensor->detach();
    if (geometrySensor && geometrySensor->getAttachedField())
        geometrySensor->detach();
}

// Puts `node` into child slot 0 or 1; a missing slot is filled with the
// placeholder first.
void MwShape::putChild(int slot, SoNode *node)
{
    while (getNumChildren() <= slot)
        SoSeparator::addChild(standIn());
    // Setting the same node again is skipped, which avoids a needless change notification.
    if (getChild(slot) != node)
        replaceChild(slot, node);
    dropUnusedStandIn();
}

// Sorts a child into its slot by type and sets the matching field; a node that is neither an
// appearance nor a geometry is ignored. A PROTO instance lands in the geometry slot here, because
// its type is registered as one.
void MwShape::addNode(SoNode *node)
{
    if (!node)
        return;
    attachSensors(FALSE);
    if (node->getTypeId() == MwAppearance::getClassTypeId()) {
        putChild(0, node);
        appearance.setValue(node);
    } else if (isGeometry(node)) {
        putChild(1, node);
        geometry.setValue(node);
    }
    attachSensors(TRUE);
}

void MwShape::removeNode(SoNode *node)
{
    if (!node)
        return;
    attachSensors(FALSE);
    if (node->getTypeId() == MwAppearance::getClassTypeId() && appearance.getValue() == node) {
        // Replaced and not removed, because removing slot 0 would move the geometry down to index
        // 0.
        if (getNumChildren() > 0 && getChild(0) == node)
            replaceChild(0, standIn());
        appearance.setValue(nullptr);
    } else if (isGeometry(node) && geometry.getValue() == node) {
        if (getNumChildren() > 1 && getChild(1) == node)
            replaceChild(1, standIn());
        geometry.setValue(nullptr);
    }
    attachSensors(TRUE);
}

void MwShape::removeAll()
{
    attachSensors(FALSE);
    SoSeparator::removeAllChildren();
    appearance.setValue(nullptr);
    geometry.setValue(nullptr);
    attachSensors(TRUE);
}

void MwShape::setAppearance(SoNode *node)
{
    attachSensors(FALSE);
    if (appearance.getValue() && getNumChildren() > 0)
        replaceChild(0, node ? node : standIn());
    else if (node)
        insertChild(node, 0);
    appearance.setValue(node);
    attachSensors(TRUE);
}

void MwShape::setGeometry(SoNode *node)
{
    // Null is ignored too, so this cannot be used to clear the geometry.
    if (!node || !isGeometry(node))
        return;
    attachSensors(FALSE);
    putChild(1, node);
    geometry.setValue(node);
    attachSensors(TRUE);
}

void MwShape::syncChildren()
{
    // Each field fills its own slot: a PROTO instance may stand for an
    // appearance or a geometry, so its type does not tell which.
    attachSensors(FALSE);
    // An empty or unsuitable field leaves its slot as it is, so this fills slots but does not
    // clear them.
    if (SoNode *a = appearance.getValue())
        if (a->getTypeId() == MwAppearance::getClassTypeId() || standsForProto(a))
            putChild(0, a);
    if (SoNode *g = geometry.getValue())
        if (isGeometry(g))
            putChild(1, g);
    attachSensors(TRUE);
}

// Brings a slot up to date after a linked field has changed. It acts only if the field is the
// target of a link and holds a node, and it places that node without looking at its type.
void MwShape::followIsField(const char *name, SoSFNode &field, int slot)
{
    attachSensors(FALSE);
    MwFieldLink *e = findLinkByName(name);
    if (e && e->isTarget() && field.getValue())
        putChild(slot, field.getValue());
    attachSensors(TRUE);
}

// Creates the field sensors on demand, the first time appearance or geometry changes from outside
// while linked as a target. Shapes without such links never pay for sensors. While buildingUnseen
// is set, the notification stops here and does not reach the parents.
void MwShape::notify(SoNotList *list)
{
    if (buildingUnseen)
        return;
    const SoField *f = list ? list->getLastField() : nullptr;
    if (sensorsOn && !appearanceSensor && (f == &appearance || f == &geometry)) {
        MwFieldLink *e = findLinkByName(f == &appearance ? "appearance" : "geometry");
        if (e && e->isTarget()) {
            // Both are made together, so testing appearanceSensor alone is enough. The change that
            // led here came before the sensor was attached, so the matching one is scheduled by
            // hand or that change would be missed.
            appearanceSensor = new SoFieldSensor(&MwShape::appearanceChangedCB, this);
            geometrySensor = new SoFieldSensor(&MwShape::geometryChangedCB, this);
            attachSensors(TRUE);
            (f == &appearance ? appearanceSensor : geometrySensor)->schedule();
        }
    }
    SoSeparator::notify(list);
}

void MwShape::appearanceChangedCB(void *data, SoSensor *)
{
    MwShape *s = static_cast<MwShape *>(data);
    s->followIsField("appearance", s->appearance, 0);
}

void MwShape::geometryChangedCB(void *data, SoSensor *)
{
    MwShape *s = static_cast<MwShape *>(data);
    s->followIsField("geometry", s->geometry, 1);
}

// Reads the fields first and then fills the child slots from them. Slot changes are muted, and the
// sensors stay off during the read. The slots are filled even when reading failed, from whatever
// the fields hold by then.
SbBool MwShape::readInstance(SoInput *in, unsigned short)
{
    attachSensors(FALSE);
    SbBool ok = MwDataLink::readInstance(in);
    buildingUnseen = true;
    syncChildren();
    buildingUnseen = false;
    attachSensors(TRUE);
    return ok;
}

void MwShape::GLRenderBelowPath(SoGLRenderAction *action)
{
    // A texture with an alpha channel draws blended when the shape has
    // colours of its own, with the alpha test otherwise; either is switched
    // off again after the children so that it does not reach the next shape.
    SoNode *tex = nullptr;
    SoNode *app = appearance.getValue();
    if (app && app->getTypeId() == MwAppearance::getClassTypeId())
        tex = static_cast<MwAppearance *>(app)->texture.getValue();
    const TextureBlendHooks *hooks = hooksOf(tex);
    // Four components mean colour plus alpha; a texture with fewer, or of a type without hooks, is
    // drawn as usual.
    const bool alpha = hooks && hooks->numComponents && hooks->numComponents(tex) == 4;
    if (alpha && hooks->setBlendAlpha) {
        // Either a Material or at least one colour in the geometry counts as the shape's own
        // colour. The cast is sound because tex is set only when app is an MwAppearance.
        const SbBool coloured =
            static_cast<MwAppearance *>(app)->material.getValue() != nullptr || hasColours(geometry.getValue());
        hooks->setBlendAlpha(tex, coloured);
    }
    SoSeparator::GLRenderBelowPath(action);
    if (alpha) {
        // Asks the texture which mode it is in, so only the matching GL state is switched off.
        if (hooks->blendAlpha && hooks->blendAlpha(tex))
            glDisable(GL_BLEND);
        else
            glDisable(GL_ALPHA_TEST);
    }
}

// Chooses the colour for geometry drawn without lighting: the material's emissive colour under the
// PHONG light model, white otherwise.
void MwShape::setUnlitColour(SoState *state, SoNode *node, SbColor &colour, SoColorPacker *packer)
{
    // A Material switches the light model from the Appearance's base colour.
    if (SoLazyElement::getLightModel(state) == SoLazyElement::PHONG)
        colour = SoLazyElement::getEmissive(state);
    else
        colour.setValue(1.0f, 1.0f, 1.0f);
    // The lazy element keeps the address and not a copy, so colour and packer must outlive the
    // drawing; callers should pass members, not locals.
    SoLazyElement::setDiffuse(state, node, 1, &colour, packer);
}
