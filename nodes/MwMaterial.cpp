/*
 * Keeps the inherited ambient colour equal to a grey made from the intensity, and at draw time
 * puts intensity times diffuse colour into the GL state instead. Changes to the intensity arrive
 * through notify; a read makes the copy once, after the body.
 */
#include "nodes/MwMaterial.h"

#include <Inventor/SoInput.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/elements/SoLazyElement.h>
#include <Inventor/elements/SoOverrideElement.h>
#include <Inventor/misc/SoNotification.h>

MwMaterial::MwMaterial()
{
    MW_ADD_FIELD(ambientIntensity, (0.2f), MW_EXPOSED_FIELD);
    MW_ADD_BASE_FIELD(diffuseColor, MW_EXPOSED_FIELD);
    MW_ADD_BASE_FIELD(emissiveColor, MW_EXPOSED_FIELD);
    MW_ADD_BASE_FIELD(shininess, MW_EXPOSED_FIELD);
    MW_ADD_BASE_FIELD(specularColor, MW_EXPOSED_FIELD);
    MW_ADD_BASE_FIELD(transparency, MW_EXPOSED_FIELD);
    // Found by name when reading and routing; never written.
    addField(&ambientColor, "ambientColor", MW_EXPOSED_FIELD, 2);
    owner = this;
    quietBodyRead = true;   // the ambient colour is copied after the body
    finishConstruction();
}

MwMaterial::~MwMaterial() {}

void MwMaterial::copyAmbient()
{
    const float i = ambientIntensity.getValue();
    const SbColor c(i, i, i);
    // Writing only on a difference spares a needless notification. The write itself notifies with
    // ambientColor as the last field, so notify does not come back here.
    if (ambientColor.getNum() != 1 || !(ambientColor[0] == c))
        ambientColor.setValue(c);
}

void MwMaterial::notify(SoNotList *list)
{
    if (list && list->getLastField() == &ambientIntensity)
        copyAmbient();
    SoMaterial::notify(list);
}

void MwMaterial::GLRender(SoGLRenderAction *action)
{
    SoMaterial::GLRender(action);
    SoState *state = action->getState();
    // This runs after the base class has sent its own ambient colour, which would otherwise
    // replace the product.
    if (ambientColor.isIgnored() || diffuseColor.isIgnored() || diffuseColor.getNum() == 0 ||
        SoOverrideElement::getAmbientColorOverride(state))
        return;
    // Only the first diffuse colour counts: 0.8 with intensity 0.2 gives 0.16.
    drawnAmbient = diffuseColor[0] * ambientIntensity.getValue();
    SoLazyElement::setAmbient(state, &drawnAmbient);
}

SbBool MwMaterial::readInstance(SoInput *in, unsigned short flags)
{
    SbBool ok;
    if (in->isBinary()) {
        MwRuntime::enableNotify(this, FALSE);
        ok = SoFieldContainer::readInstance(in, flags);
        MwRuntime::enableNotify(this, TRUE);
    } else {
        ok = MwDataLink::readInstance(in);
    }
    // An intensity read drives the colour; a colour read alone stays.
    if (!ambientIntensity.isDefault())
        copyAmbient();
    return ok;
}
