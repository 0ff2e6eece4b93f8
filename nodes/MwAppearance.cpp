#include "nodes/MwAppearance.h"

#include "core/MwReader.h"

#include "nodes/MwMaterial.h"
#include "nodes/MwTextureTransform.h"

#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/misc/SoNotification.h>

#include <vector>

namespace {
// Created on first use, so a texture class can register itself whatever the order of static
// initialization.
std::vector<SoType> &textureTypes()
{
    static std::vector<SoType> list;
    return list;
}

// The values are child indexes, and so also the order in which the group traverses the nodes: the
// texture transform has to come before the texture it affects.
enum { MATERIAL_SLOT = 0, TRANSFORM_SLOT = 1, TEXTURE_SLOT = 2 };
}  // namespace

void MwAppearance::registerTextureType(SoType type)
{
    for (const SoType &t : textureTypes())
        if (t == type)
            return;
    textureTypes().push_back(type);
}

SbBool MwAppearance::isTexture(const SoNode *node)
{
    if (!node)
        return FALSE;
    for (const SoType &t : textureTypes())
        if (node->getTypeId() == t)
            return TRUE;
    return FALSE;
}

void MwAppearance::initClass(const char *privateName, const char *vrmlName)
{
    MwNode::initClass(privateName, vrmlName);
    const SoType t = getClassTypeId();
    MwRuntime::registerAddChild(t, [](SoNode *parent, SoNode *child) {
        if (child)
            static_cast<MwAppearance *>(parent)->addChild(child);
    });
    MwRuntime::registerSyncChildren(t, [](SoNode *n) { static_cast<MwAppearance *>(n)->syncChildren(); });
    // On the way out: no stand-ins are needed any more.
    MwRuntime::registerClearReferences(t,
                                       [](SoNode *n) { static_cast<MwAppearance *>(n)->SoGroup::removeAllChildren(); });
}

MwAppearance::MwAppearance()
{
    MW_ADD_FIELD(material, (nullptr), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(textureTransform, (nullptr), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(texture, (nullptr), MW_EXPOSED_FIELD);

    // With the flag set, notify returns at once and adding the first child tells nobody.
    buildingUnseen = true;
    SoGroup::addChild(getDefaultLightModel());
    buildingUnseen = false;
    quietBodyRead = true;   // the slots are filled after the body
    finishConstruction();
}

MwAppearance::~MwAppearance()
{
    SoGroup::removeAllChildren();
    if (placeholder)
        placeholder->unref();
    if (lightModel)
        lightModel->unref();
}

SoNode *MwAppearance::getDefaultLightModel()
{
    if (!lightModel)
        lightModel = static_cast<SoLightModel *>(MwReader::takeStandIn(SoLightModel::getClassTypeId()));
    if (!lightModel) {
        lightModel = new SoLightModel;
        lightModel->model = SoLightModel::BASE_COLOR;
        lightModel->ref();
    }
    return lightModel;
}

void MwAppearance::putChild(int slot, SoNode *node)
{
    if (!node) {
        clearSlot(slot);
        return;
    }
    while (getNumChildren() <= slot) {
        if (getNumChildren() == MATERIAL_SLOT)
            SoGroup::addChild(getDefaultLightModel());
        else
            SoGroup::addChild(standIn());
    }
    // A slot that already holds the node is left alone. This makes the repeated call harmless when
    // addChild fills a slot and then sets the field, whose notification leads back here.
    if (getChild(slot) != node)
        replaceChild(slot, node);
    dropUnused();
}

// An empty texture or texture transform slot: the placeholder, or nothing
// when no later slot is filled.
void MwAppearance::clearSlot(int slot)
{
    // The material slot is never left empty. The light model passed on is not null, so putChild
    // does not come back here.
    if (slot == MATERIAL_SLOT) {
        putChild(MATERIAL_SLOT, getDefaultLightModel());
        return;
    }
    // A later slot is in use, so the child is replaced, not removed; removing it would shift the
    // later nodes to wrong indexes.
    if (slot < getNumChildren() - 1) {
        if (getChild(slot) != placeholder)
            replaceChild(slot, standIn());
    } else {
        while (getNumChildren() > slot && getNumChildren() > 1)
            SoGroup::removeChild(getNumChildren() - 1);
        while (getNumChildren() > 1 && getChild(getNumChildren() - 1) == placeholder)
            SoGroup::removeChild(getNumChildren() - 1);
    }
    dropUnused();
}

SoNode *MwAppearance::standIn()
{
    return MwReader::standInGroup(placeholder);
}

// Most appearances have a material and no texture: the stand-ins go while
// no slot needs them.
void MwAppearance::dropUnused()
{
    // A node being read hands them on to the next one.
    if (lightModel && (getNumChildren() == 0 || getChild(MATERIAL_SLOT) != lightModel)) {
        MwReader::releaseStandIn(lightModel);
        lightModel = nullptr;
    }
    // One placeholder may have been put into a slot and replaced since, so the children are
    // searched. Clearing the pointer makes standIn obtain another when it is next needed.
    if (placeholder && findChild(placeholder) < 0) {
        MwReader::releaseStandIn(placeholder);
        placeholder = nullptr;
    }
}

void MwAppearance::addChild(SoNode *node)
{
    if (!node)
        return;
    // The node's type chooses the slot, whatever the order of the calls. A node of another type is
    // ignored and not added.
    const SoType t = node->getTypeId();
    if (t == MwMaterial::getClassTypeId()) {
        putChild(MATERIAL_SLOT, node);
        material.setValue(node);
    } else if (isTexture(node)) {
        putChild(TEXTURE_SLOT, node);
        texture.setValue(node);
    } else if (t == MwTextureTransform::getClassTypeId()) {
        putChild(TRANSFORM_SLOT, node);
        textureTransform.setValue(node);
    }
}

void MwAppearance::removeChild(SoNode *node)
{
    if (!node)
        return;
    const SoType t = node->getTypeId();
    if (t == MwMaterial::getClassTypeId()) {
        // Setting the field already brings the light model back through notify; the call below
        // then finds it in place.
        material.setValue(nullptr);
        putChild(MATERIAL_SLOT, getDefaultLightModel());
    } else if (isTexture(node)) {
        texture.setValue(nullptr);
        clearSlot(TEXTURE_SLOT);
    } else if (t == MwTextureTransform::getClassTypeId()) {
        textureTransform.setValue(nullptr);
        clearSlot(TRANSFORM_SLOT);
    }
}

void MwAppearance::removeAllChildren()
{
    // Unlike a plain group, an emptied appearance keeps one child, the light model.
    putChild(MATERIAL_SLOT, getDefaultLightModel());
    clearSlot(TRANSFORM_SLOT);
    clearSlot(TEXTURE_SLOT);
    material.setValue(nullptr);
    textureTransform.setValue(nullptr);
    texture.setValue(nullptr);
}

void MwAppearance::setMaterial(SoNode *node)
{
    material.setValue(node);
    putChild(MATERIAL_SLOT, node ? node : getDefaultLightModel());
}

void MwAppearance::setTexture(SoNode *node)
{
    // Null is refused here, whereas setMaterial takes it as a request for the light model.
    if (!node || !isTexture(node))
        return;
    texture.setValue(node);
    putChild(TEXTURE_SLOT, node);
}

void MwAppearance::setTextureTransform(SoNode *node)
{
    if (!node || node->getTypeId() != MwTextureTransform::getClassTypeId())
        return;
    textureTransform.setValue(node);
    putChild(TRANSFORM_SLOT, node);
}

void MwAppearance::syncChildren()
{
    if (SoNode *m = material.getValue())
        putChild(MATERIAL_SLOT, m);
    if (SoNode *t = texture.getValue())
        putChild(TEXTURE_SLOT, t);
    if (SoNode *tt = textureTransform.getValue())
        putChild(TRANSFORM_SLOT, tt);
}

void MwAppearance::notify(SoNotList *list)
{
    if (buildingUnseen)
        return;
    // A field sensor each would cost more than the node; the notification
    // names the field that changed (also when a value node of it changed,
    // where the slot already holds it).
    if (const SoField *f = list ? list->getLastField() : nullptr) {
        // Here null does empty a slot: putChild passes it to clearSlot, while a missing material
        // becomes the light model.
        if (f == &material) {
            SoNode *m = material.getValue();
            putChild(MATERIAL_SLOT, m ? m : getDefaultLightModel());
        } else if (f == &textureTransform) {
            SoNode *t = textureTransform.getValue();
            putChild(TRANSFORM_SLOT, t);
        } else if (f == &texture) {
            SoNode *t = texture.getValue();
            putChild(TEXTURE_SLOT, t);
        }
    }
    // Passed on last, so that whoever is told of the change finds the children already matching
    // the fields.
    SoGroup::notify(list);
}

SbBool MwAppearance::readInstance(SoInput *in, unsigned short)
{
    SbBool ok = MwDataLink::readInstance(in);
    // The fields read so far, also when the body failed part way.
    buildingUnseen = true;
    // The slots are filled with notify silenced, and the result of the read is returned unchanged,
    // even if it failed.
    syncChildren();
    buildingUnseen = false;
    return ok;
}

