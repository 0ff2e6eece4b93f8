#include "nodes/MwLights.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoOutput.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/elements/SoGLLightIdElement.h>
#include <Inventor/manips/SoDirectionalLightManip.h>
#include <Inventor/manips/SoPointLightManip.h>
#include <Inventor/manips/SoSpotLightManip.h>
#include <Inventor/misc/SoNotification.h>
#include <Inventor/nodes/SoPointLight.h>
#include <Inventor/nodes/SoSpotLight.h>
#include <Inventor/sensors/SoFieldSensor.h>
#include <Inventor/system/gl.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

SoFieldSensor *watch(SoField &field, SoSensorCB *cb, void *data)
{
    SoFieldSensor *s = new SoFieldSensor(cb, data);
    s->attach(&field);
    return s;
}

// Two fields kept equal both ways: each side copies a change into the other
// and drops the echo that the copy schedules on the other side's sensor, so
// a copy never comes back over a newer value.
template <class Field>
void copyToManip(const Field &vrmlField, Field &manipField, SoFieldSensor *manipSensor)
{
    if (vrmlField.getValue() == manipField.getValue())
        return;
    manipField.setValue(vrmlField.getValue());
    manipSensor->unschedule();
}

// A manipulator recomputes its fields from its dragger and returns a value
// given to it with rounding noise; only a real change goes back into the
// VRML field.
bool nearlyEqual(const SbVec3f &a, const SbVec3f &b) { return a.equals(b, 1e-10f); }
bool nearlyEqual(float a, float b) { return std::fabs(a - b) <= 1e-6f * std::max(1.0f, std::fabs(b)); }

// A VRML change still waiting for its sensor is newer than what the
// manipulator reports, and wins.
template <class Field>
void copyFromManip(const Field &manipField, Field &vrmlField, SoFieldSensor *vrmlSensor)
{
    if (vrmlSensor->isScheduled() || nearlyEqual(manipField.getValue(), vrmlField.getValue()))
        return;
    vrmlField.setValue(manipField.getValue());
    vrmlSensor->unschedule();
}

// The global field "showLightDragger"; found once it exists (global fields
// live as long as the program), looked up by name until then.
SoField *showLightDraggerField()
{
    static SoField *found = nullptr;
    if (!found)
        found = SoDB::getGlobalField(SbName("showLightDragger"));
    return found;
}

// The manipulator is made the first time it is shown.
template <class Node>
void chooseChild(Node *node)
{
    SoField *f = showLightDraggerField();
    if (!f || !f->isOfType(SoSFBool::getClassTypeId()))
        return;
    const bool shown = static_cast<SoSFBool *>(f)->getValue();
    if (shown)
        node->getManip();
    node->whichChild.setValue(shown ? 1 : 0);
}

SoFieldSensor *watchShowLightDragger(SoSensorCB *cb, void *data)
{
    SoFieldSensor *s = new SoFieldSensor(cb, data);
    if (SoField *f = showLightDraggerField())
        s->attach(f);
    return s;
}

// The two-pass write without the children: they are never written.
void writeLight(SoNode *node, MwDataLink *link, SoWriteAction *action)
{
    SoOutput *out = action->getOutput();
    if (out->getStage() == SoOutput::COUNT_REFS) {
        node->addWriteReference(out, FALSE);
        return;
    }
    if (link->writeHeader(out, node))
        return;
    link->writeFields(out, TRUE);
    MwDataLink::writeFooter(out);
}

template <class Light>
void registerLight(SoType type)
{
    MwRuntime::registerLightType(type);
    MwRuntime::registerClearReferences(type, [](SoNode *n) { static_cast<Light *>(n)->SoGroup::removeAllChildren(); });
    // A copy makes its own children and takes the VRML values: the library's
    // copy would copy the children as well, and draw a light that the copy's
    // fields never reach.
    MwRuntime::registerCopy(type, [](SoNode *n) -> SoNode * {
        const Light *from = static_cast<Light *>(n);
        Light *copy = new Light;
        for (size_t i = 0; i < from->entries.size() && i < copy->entries.size(); i++) {
            SoField *to = copy->entries[i]->field;
            const SoField *value = from->entries[i]->field;
            if (from->entries[i]->own == 1 && to->getTypeId() == value->getTypeId()) {
                to->copyFrom(*value);
                to->setDefault(value->isDefault());
            }
        }
        return copy;
    });
}

// The plain light keeps copies of the VRML fields it follows: a change of
// one reaches the light node's notify, which copies it (field connections
// would cost several times the light itself).
struct Follow {
    const SoField *vrml;
    SoField *light;
};

void follow(SoNode *light, std::initializer_list<Follow> pairs, const SoField *changed)
{
    if (!light)
        return;
    // The plain light's own notification would only repeat the node's.
    const SbBool was = light->enableNotify(FALSE);
    for (const Follow &p : pairs)
        if ((!changed || changed == p.vrml) && !p.light->isSame(*p.vrml))
            p.light->copyFrom(*p.vrml);
    light->enableNotify(was);
}

const SoField *changedField(SoNotList *list) { return list ? list->getLastField() : nullptr; }

// The first child of a light node, the plain light. It does not show until
// chooseChild picks a child.
template <class Node, class Light>
void addLight(Node *node, Light *&light)
{
    MwRuntime::countLight(1);
    light = new Light;
    light->ref();
    node->whichChild.setValue(-1);
    node->SoGroup::addChild(light);
}

// The second child, the manipulator, with the fields it simply follows. A
// manipulator costs as much as a hundred lights, so a light makes it only
// when it is first shown or asked for.
template <class Node, class Manip>
Manip *addManip(Node *node)
{
    Manip *manip = new Manip;
    manip->ref();
    manip->color.connectFrom(&node->color);
    manip->intensity.connectFrom(&node->intensity);
    manip->on.connectFrom(&node->on);
    node->SoGroup::addChild(manip);
    return manip;
}

// Starts following "showLightDragger" and shows the child it asks for.
template <class Node>
SoFieldSensor *followShowLightDragger(Node *node)
{
    SoFieldSensor *s = watchShowLightDragger(&Node::showLightDraggerCB, node);
    chooseChild(node);
    return s;
}

// The children go with the node (after its sensors).
void releaseChildren(SoSwitch *node, SoNode *light, SoNode *manip)
{
    node->SoGroup::removeAllChildren();
    light->unref();
    if (manip)
        manip->unref();
    MwRuntime::countLight(-1);
}

}  // namespace

// --- DirectionalLight --------------------------------------------------------------

SO_NODE_SOURCE(DirectionalLight);

void DirectionalLight::initClass()
{
    if (classTypeId != SoType::badType())
        return;
    PRIVATE_COMMON_INIT_CODE(DirectionalLight, "DirectLight", &DirectionalLight::createInstance, SoLight);
}

DirectionalLight::DirectionalLight()
{
    SO_NODE_CONSTRUCTOR(DirectionalLight);
    SO_NODE_ADD_FIELD(direction, (0.0f, 0.0f, -1.0f));
    SO_NODE_ADD_FIELD(ambientIntensity, (0.0f));
}

DirectionalLight::~DirectionalLight() {}

void DirectionalLight::GLRender(SoGLRenderAction *action)
{
    if (!on.getValue())
        return;
    const int32_t id = SoGLLightIdElement::increment(action->getState());
    if (id < 0)
        return;
    const GLenum glLight = static_cast<GLenum>(GL_LIGHT0 + id);
    const SbColor c = color.getValue();
    const float i = intensity.getValue();
    const float a = ambientIntensity.getValue();
    const GLfloat diffuse[4] = {c[0] * i, c[1] * i, c[2] * i, 1.0f};
    const GLfloat ambient[4] = {c[0] * a, c[1] * a, c[2] * a, 1.0f};
    glLightfv(glLight, GL_AMBIENT, ambient);
    glLightfv(glLight, GL_DIFFUSE, diffuse);
    glLightfv(glLight, GL_SPECULAR, diffuse);
    const SbVec3f d = direction.getValue();
    const GLfloat position[4] = {-d[0], -d[1], -d[2], 0.0f};
    glLightfv(glLight, GL_POSITION, position);
    glLightf(glLight, GL_SPOT_EXPONENT, 0.0f);
    glLightf(glLight, GL_SPOT_CUTOFF, 180.0f);
}

// --- MwDirectionalLight ------------------------------------------------------------

void MwDirectionalLight::initClass(const char *privateName, const char *vrmlName)
{
    DirectionalLight::initClass();
    MwNode::initClass(privateName, vrmlName);
    registerLight<MwDirectionalLight>(getClassTypeId());
}

MwDirectionalLight::MwDirectionalLight()
{
    ambientIntensity.setValue(0);
    addMemberField(ambientIntensity, "ambientIntensity", MW_EXPOSED_FIELD);
    color.setValue(1, 1, 1);
    addMemberField(color, "color", MW_EXPOSED_FIELD);
    direction.setValue(0, 0, -1);
    addMemberField(direction, "direction", MW_EXPOSED_FIELD);
    intensity.setValue(1);
    addMemberField(intensity, "intensity", MW_EXPOSED_FIELD);
    on.setValue(TRUE);
    addMemberField(on, "on", MW_EXPOSED_FIELD);

    addLight(this, light);
    followFields(nullptr);

    showSensor = followShowLightDragger(this);
    finishConstruction();
}

void MwDirectionalLight::followFields(const SoField *changed)
{
    follow(light,
           {{&ambientIntensity, &light->ambientIntensity}, {&color, &light->color}, {&direction, &light->direction},
            {&intensity, &light->intensity}, {&on, &light->on}},
           changed);
}

void MwDirectionalLight::notify(SoNotList *list)
{
    if (const SoField *f = changedField(list))
        followFields(f);
    SoSwitch::notify(list);
}

SoDirectionalLightManip *MwDirectionalLight::getManip()
{
    if (manip)
        return manip;
    manip = addManip<MwDirectionalLight, SoDirectionalLightManip>(this);
    manip->direction.setValue(direction.getValue());
    directionSensor = watch(direction, &MwDirectionalLight::directionCB, this);
    manipDirectionSensor = watch(manip->direction, &MwDirectionalLight::manipDirectionCB, this);
    return manip;
}

MwDirectionalLight::~MwDirectionalLight()
{
    delete directionSensor;
    delete manipDirectionSensor;
    delete showSensor;
    releaseChildren(this, light, manip);
}

void MwDirectionalLight::showLightDraggerCB(void *data, SoSensor *)
{
    chooseChild(static_cast<MwDirectionalLight *>(data));
}

void MwDirectionalLight::directionCB(void *data, SoSensor *)
{
    MwDirectionalLight *n = static_cast<MwDirectionalLight *>(data);
    copyToManip(n->direction, n->manip->direction, n->manipDirectionSensor);
}

void MwDirectionalLight::manipDirectionCB(void *data, SoSensor *)
{
    MwDirectionalLight *n = static_cast<MwDirectionalLight *>(data);
    copyFromManip(n->manip->direction, n->direction, n->directionSensor);
}

SbBool MwDirectionalLight::readInstance(SoInput *in, unsigned short flags)
{
    const SbBool ok = MwNode::readInstance(in, flags);
    followFields(nullptr);
    showLightDraggerCB(this, nullptr);
    return ok;
}

void MwDirectionalLight::write(SoWriteAction *action) { writeLight(this, this, action); }

// --- MwPointLight ------------------------------------------------------------------

void MwPointLight::initClass(const char *privateName, const char *vrmlName)
{
    MwNode::initClass(privateName, vrmlName);
    registerLight<MwPointLight>(getClassTypeId());
}

MwPointLight::MwPointLight()
{
    ambientIntensity.setValue(0);
    addMemberField(ambientIntensity, "ambientIntensity", MW_EXPOSED_FIELD);
    attenuation.setValue(1, 0, 0);
    addMemberField(attenuation, "attenuation", MW_EXPOSED_FIELD);
    color.setValue(1, 1, 1);
    addMemberField(color, "color", MW_EXPOSED_FIELD);
    intensity.setValue(1);
    addMemberField(intensity, "intensity", MW_EXPOSED_FIELD);
    location.setValue(0, 0, 0);
    addMemberField(location, "location", MW_EXPOSED_FIELD);
    on.setValue(TRUE);
    addMemberField(on, "on", MW_EXPOSED_FIELD);
    radius.setValue(100);
    addMemberField(radius, "radius", MW_EXPOSED_FIELD);

    addLight(this, light);
    followFields(nullptr);

    showSensor = followShowLightDragger(this);
    finishConstruction();
}

void MwPointLight::followFields(const SoField *changed)
{
    follow(light,
           {{&color, &light->color}, {&intensity, &light->intensity}, {&location, &light->location}, {&on, &light->on}},
           changed);
}

void MwPointLight::notify(SoNotList *list)
{
    if (const SoField *f = changedField(list))
        followFields(f);
    SoSwitch::notify(list);
}

SoPointLightManip *MwPointLight::getManip()
{
    if (manip)
        return manip;
    manip = addManip<MwPointLight, SoPointLightManip>(this);
    manip->location.setValue(location.getValue());
    locationSensor = watch(location, &MwPointLight::locationCB, this);
    manipLocationSensor = watch(manip->location, &MwPointLight::manipLocationCB, this);
    return manip;
}

MwPointLight::~MwPointLight()
{
    delete locationSensor;
    delete manipLocationSensor;
    delete showSensor;
    releaseChildren(this, light, manip);
}

void MwPointLight::showLightDraggerCB(void *data, SoSensor *)
{
    chooseChild(static_cast<MwPointLight *>(data));
}

void MwPointLight::locationCB(void *data, SoSensor *)
{
    MwPointLight *n = static_cast<MwPointLight *>(data);
    copyToManip(n->location, n->manip->location, n->manipLocationSensor);
}

void MwPointLight::manipLocationCB(void *data, SoSensor *)
{
    MwPointLight *n = static_cast<MwPointLight *>(data);
    copyFromManip(n->manip->location, n->location, n->locationSensor);
}

SbBool MwPointLight::readInstance(SoInput *in, unsigned short flags)
{
    const SbBool ok = MwNode::readInstance(in, flags);
    followFields(nullptr);
    if (manip) {
        manip->location.setValue(location.getValue());
        manipLocationSensor->unschedule();
    }
    showLightDraggerCB(this, nullptr);
    return ok;
}

void MwPointLight::write(SoWriteAction *action) { writeLight(this, this, action); }

// --- MwSpotLight -------------------------------------------------------------------

namespace {
enum SpotSensor { DIRECTION, MANIP_DIRECTION, LOCATION, MANIP_LOCATION, CUT_OFF, MANIP_CUT_OFF, SHOW, SPOT_SENSORS };
}

void MwSpotLight::initClass(const char *privateName, const char *vrmlName)
{
    MwNode::initClass(privateName, vrmlName);
    registerLight<MwSpotLight>(getClassTypeId());
}

MwSpotLight::MwSpotLight()
{
    ambientIntensity.setValue(0);
    addMemberField(ambientIntensity, "ambientIntensity", MW_EXPOSED_FIELD);
    attenuation.setValue(1, 0, 0);
    addMemberField(attenuation, "attenuation", MW_EXPOSED_FIELD);
    beamWidth.setValue(1.5707695f);
    addMemberField(beamWidth, "beamWidth", MW_EXPOSED_FIELD);
    color.setValue(1, 1, 1);
    addMemberField(color, "color", MW_EXPOSED_FIELD);
    cutOffAngle.setValue(0.785398f);
    addMemberField(cutOffAngle, "cutOffAngle", MW_EXPOSED_FIELD);
    direction.setValue(0, 0, -1);
    addMemberField(direction, "direction", MW_EXPOSED_FIELD);
    intensity.setValue(1);
    addMemberField(intensity, "intensity", MW_EXPOSED_FIELD);
    location.setValue(0, 0, 0);
    addMemberField(location, "location", MW_EXPOSED_FIELD);
    on.setValue(TRUE);
    addMemberField(on, "on", MW_EXPOSED_FIELD);
    radius.setValue(100);
    addMemberField(radius, "radius", MW_EXPOSED_FIELD);

    addLight(this, light);
    followFields(nullptr);

    sensors[SHOW] = followShowLightDragger(this);
    finishConstruction();
}

void MwSpotLight::followFields(const SoField *changed)
{
    follow(light,
           {{&color, &light->color}, {&cutOffAngle, &light->cutOffAngle}, {&direction, &light->direction},
            {&intensity, &light->intensity}, {&location, &light->location}, {&on, &light->on}},
           changed);
}

void MwSpotLight::notify(SoNotList *list)
{
    if (const SoField *f = changedField(list))
        followFields(f);
    SoSwitch::notify(list);
}

SoSpotLightManip *MwSpotLight::getManip()
{
    if (manip)
        return manip;
    manip = addManip<MwSpotLight, SoSpotLightManip>(this);
    manip->direction.setValue(direction.getValue());
    manip->location.setValue(location.getValue());
    manip->cutOffAngle.setValue(cutOffAngle.getValue());
    sensors[DIRECTION] = watch(direction, &MwSpotLight::directionCB, this);
    sensors[MANIP_DIRECTION] = watch(manip->direction, &MwSpotLight::manipDirectionCB, this);
    sensors[LOCATION] = watch(location, &MwSpotLight::locationCB, this);
    sensors[MANIP_LOCATION] = watch(manip->location, &MwSpotLight::manipLocationCB, this);
    sensors[CUT_OFF] = watch(cutOffAngle, &MwSpotLight::cutOffAngleCB, this);
    sensors[MANIP_CUT_OFF] = watch(manip->cutOffAngle, &MwSpotLight::manipCutOffAngleCB, this);
    return manip;
}

MwSpotLight::~MwSpotLight()
{
    for (SoFieldSensor *s : sensors)
        delete s;
    releaseChildren(this, light, manip);
}

void MwSpotLight::showLightDraggerCB(void *data, SoSensor *) { chooseChild(static_cast<MwSpotLight *>(data)); }

void MwSpotLight::directionCB(void *data, SoSensor *)
{
    MwSpotLight *n = static_cast<MwSpotLight *>(data);
    copyToManip(n->direction, n->manip->direction, n->sensors[MANIP_DIRECTION]);
}

void MwSpotLight::manipDirectionCB(void *data, SoSensor *)
{
    MwSpotLight *n = static_cast<MwSpotLight *>(data);
    copyFromManip(n->manip->direction, n->direction, n->sensors[DIRECTION]);
}

void MwSpotLight::locationCB(void *data, SoSensor *)
{
    MwSpotLight *n = static_cast<MwSpotLight *>(data);
    copyToManip(n->location, n->manip->location, n->sensors[MANIP_LOCATION]);
}

void MwSpotLight::manipLocationCB(void *data, SoSensor *)
{
    MwSpotLight *n = static_cast<MwSpotLight *>(data);
    copyFromManip(n->manip->location, n->location, n->sensors[LOCATION]);
}

void MwSpotLight::cutOffAngleCB(void *data, SoSensor *)
{
    MwSpotLight *n = static_cast<MwSpotLight *>(data);
    copyToManip(n->cutOffAngle, n->manip->cutOffAngle, n->sensors[MANIP_CUT_OFF]);
}

void MwSpotLight::manipCutOffAngleCB(void *data, SoSensor *)
{
    MwSpotLight *n = static_cast<MwSpotLight *>(data);
    copyFromManip(n->manip->cutOffAngle, n->cutOffAngle, n->sensors[CUT_OFF]);
}

SbBool MwSpotLight::readInstance(SoInput *in, unsigned short flags)
{
    const SbBool ok = MwNode::readInstance(in, flags);
    followFields(nullptr);
    if (manip) {
        manip->location.setValue(location.getValue());
        sensors[MANIP_LOCATION]->unschedule();
    }
    showLightDraggerCB(this, nullptr);
    return ok;
}

void MwSpotLight::write(SoWriteAction *action) { writeLight(this, this, action); }
