#include "nodes/MwLights.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoOutput.h>
#include <Inventor/actions/SoAudioRenderAction.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/actions/SoGetBoundingBoxAction.h>
#include <Inventor/actions/SoGetMatrixAction.h>
#include <Inventor/actions/SoGetPrimitiveCountAction.h>
#include <Inventor/actions/SoHandleEventAction.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/elements/SoGLLightIdElement.h>
#include <Inventor/manips/SoDirectionalLightManip.h>
#include <Inventor/manips/SoPointLightManip.h>
#include <Inventor/manips/SoSpotLightManip.h>
#include <Inventor/misc/SoChildList.h>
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

// The manipulator is made the first time it is shown. A node still being
// built (`unseen`) has no one to tell of the child it shows.
template <class Node>
void chooseChild(Node *node, bool unseen = false)
{
    SoField *f = showLightDraggerField();
    if (!f || !f->isOfType(SoSFBool::getClassTypeId()))
        return;
    const bool shown = static_cast<SoSFBool *>(f)->getValue();
    if (shown)
        node->getManip();
    // The same value again would only notify.
    if (node->whichChild.getValue() == (shown ? 1 : 0))
        return;
    const SbBool was = unseen ? node->whichChild.enableNotify(FALSE) : TRUE;
    node->whichChild.setValue(shown ? 1 : 0);
    if (unseen)
        node->whichChild.enableNotify(was);
}

// The ring of lights (its head is no light), and the one sensor on
// "showLightDragger" that shows each of them the child the field asks for.
MwShownLight &shownLights()
{
    static MwShownLight head{&head, &head, nullptr};
    return head;
}

void showLightDraggerChanged(void *, SoSensor *)
{
    MwShownLight &head = shownLights();
    for (MwShownLight *l = head.next; l != &head; l = l->next)
        l->choose(l);
}

// Joins the ring; the sensor starts watching the field once it exists.
void joinShownLights(MwShownLight *light)
{
    static SoFieldSensor *sensor = new SoFieldSensor(&showLightDraggerChanged, nullptr);
    if (!sensor->getAttachedField())
        if (SoField *f = showLightDraggerField())
            sensor->attach(f);
    MwShownLight &head = shownLights();
    light->prev = head.prev;
    light->next = &head;
    head.prev->next = light;
    head.prev = light;
}

void leaveShownLights(MwShownLight *light)
{
    if (!light->next)
        return;
    light->prev->next = light->next;
    light->next->prev = light->prev;
    light->prev = light->next = nullptr;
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
    MwRuntime::registerClearReferences(type, [](SoNode *n) { static_cast<Light *>(n)->clearChildren(); });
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
// would cost several times the light itself). Only while the light exists.
struct Follow {
    const SoField *vrml;
    SoField *light;
};

void follow(SoNode *light, std::initializer_list<Follow> pairs, const SoField *changed)
{
    // The plain light's own notification would only repeat the node's.
    const SbBool was = light->enableNotify(FALSE);
    for (const Follow &p : pairs)
        if ((!changed || changed == p.vrml) && !p.light->isSame(*p.vrml))
            p.light->copyFrom(*p.vrml);
    light->enableNotify(was);
}

const SoField *changedField(SoNotList *list) { return list ? list->getLastField() : nullptr; }

// The first child of a light node, the plain light, with the VRML values.
// It is made when a traversal or a look at the children first needs it, so
// nothing drawn or cached has seen the node without it: adding it notifies
// no one (a traversal under way would take it for a change of the world).
template <class Node, class Light>
void addLight(Node *node, Light *&light)
{
    light = new Light;
    light->ref();
    node->followFields(nullptr);
    const SbBool was = node->SoNode::enableNotify(FALSE);
    node->SoGroup::insertChild(light, 0);
    node->SoNode::enableNotify(was);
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

// The children go with the node (after its sensors). Without a plain light
// there are none (asking for them would make one).
void releaseChildren(SoSwitch *node, SoNode *light, SoNode *manip)
{
    MwRuntime::countLight(-1);
    if (!light)
        return;
    node->SoGroup::removeAllChildren();
    light->unref();
    if (manip)
        manip->unref();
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

// --- The shared part -----------------------------------------------------------------

// The two sensors of one tie; each side copies a change into the other.
class MwLightTie {
public:
    template <class Field>
    MwLightTie(Field &vrmlField, Field &manipField)
        : vrml(&vrmlField), manip(&manipField), pushNow(&push<Field>)
    {
        vrmlSensor = watch(vrmlField, &toManipCB<Field>, this);
        manipSensor = watch(manipField, &fromManipCB<Field>, this);
    }
    ~MwLightTie()
    {
        delete vrmlSensor;
        delete manipSensor;
    }
    MwLightTie(const MwLightTie &) = delete;
    MwLightTie &operator=(const MwLightTie &) = delete;

    MwLightTie *next = nullptr;   // the light's next tie

    // Gives the manipulator the VRML value now (after reading).
    void pushToManip() { pushNow(this); }

private:
    template <class Field>
    static void push(MwLightTie *t)
    {
        static_cast<Field *>(t->manip)->setValue(static_cast<Field *>(t->vrml)->getValue());
        t->manipSensor->unschedule();
    }
    template <class Field>
    static void toManipCB(void *data, SoSensor *)
    {
        MwLightTie *t = static_cast<MwLightTie *>(data);
        copyToManip(*static_cast<Field *>(t->vrml), *static_cast<Field *>(t->manip), t->manipSensor);
    }
    template <class Field>
    static void fromManipCB(void *data, SoSensor *)
    {
        MwLightTie *t = static_cast<MwLightTie *>(data);
        copyFromManip(*static_cast<Field *>(t->manip), *static_cast<Field *>(t->vrml), t->vrmlSensor);
    }

    SoField *vrml;
    SoField *manip;
    void (*pushNow)(MwLightTie *);
    SoFieldSensor *vrmlSensor = nullptr;
    SoFieldSensor *manipSensor = nullptr;
};

template <class D, class L, class M>
void MwLightNode<D, L, M>::initClass(const char *privateName, const char *vrmlName)
{
    MwNode<D, SoSwitch>::initClass(privateName, vrmlName);
    registerLight<D>(MwNode<D, SoSwitch>::getClassTypeId());
}

// The library's group makes its list of children in its constructor; a
// light that is only read never needs one (getChildren makes it again).
template <class D, class L, class M>
MwLightNode<D, L, M>::MwLightNode()
{
    delete this->children;
    this->children = nullptr;
}

template <class D, class L, class M>
void MwLightNode<D, L, M>::finishLight()
{
    MwRuntime::countLight(1);
    this->choose = &chooseShown;
    joinShownLights(this);
    // Without a manipulator nothing but the node watches its fields while a
    // new node's body is read, and the node catches up after the body (see
    // readInstance); the manipulator's connections need every change.
    this->quietBodyRead = true;
    chooseChild(self(), true);
    this->finishConstruction();
}

template <class D, class L, class M>
void MwLightNode<D, L, M>::releaseLight()
{
    while (MwLightTie *t = ties) {
        ties = t->next;
        delete t;
    }
    leaveShownLights(this);
    releaseChildren(this, light, manip);
}

template <class D, class L, class M>
template <class Field>
void MwLightNode<D, L, M>::tie(Field &vrmlField, Field &manipField)
{
    manipField.setValue(vrmlField.getValue());
    MwLightTie *t = new MwLightTie(vrmlField, manipField);
    t->next = ties;
    ties = t;
}

// A cleared light is being released: it leaves the ring and makes no
// children any more.
template <class D, class L, class M>
void MwLightNode<D, L, M>::clearChildren()
{
    leaveShownLights(this);
    this->choose = nullptr;
    if (light)
        SoSwitch::removeAllChildren();
}

template <class D, class L, class M>
L *MwLightNode<D, L, M>::getLight() const
{
    MwLightNode *node = const_cast<MwLightNode *>(this);
    if (!light && this->choose)
        addLight(node->self(), node->light);
    return light;
}

template <class D, class L, class M>
M *MwLightNode<D, L, M>::getManip()
{
    if (manip)
        return manip;
    getLight();
    manip = addManip<D, M>(self());
    self()->tieManip();
    this->quietBodyRead = false;
    return manip;
}

template <class D, class L, class M>
void MwLightNode<D, L, M>::chooseShown(MwShownLight *light)
{
    chooseChild(static_cast<D *>(static_cast<MwLightNode *>(light)));
}

template <class D, class L, class M>
void MwLightNode<D, L, M>::notify(SoNotList *list)
{
    const SoField *f = changedField(list);
    if (f && light)
        self()->followFields(f);
    SoSwitch::notify(list);
}

template <class D, class L, class M>
SbBool MwLightNode<D, L, M>::readInstance(SoInput *in, unsigned short flags)
{
    const SbBool ok = MwNode<D, SoSwitch>::readInstance(in, flags);
    if (light)
        self()->followFields(nullptr);
    for (MwLightTie *t = ties; t; t = t->next)
        t->pushToManip();
    chooseChild(self());
    return ok;
}

template <class D, class L, class M>
void MwLightNode<D, L, M>::write(SoWriteAction *action)
{
    writeLight(this, this, action);
}

// The list (empty once the children are cleared) and the plain light in it.
template <class D, class L, class M>
SoChildList *MwLightNode<D, L, M>::getChildren() const
{
    MwLightNode *node = const_cast<MwLightNode *>(this);
    if (!node->children)
        node->children = new SoChildList(node);
    getLight();
    return node->children;
}

template <class D, class L, class M>
int MwLightNode<D, L, M>::getNumChildren() const
{
    return getChildren()->getLength();
}

template <class D, class L, class M>
SoNode *MwLightNode<D, L, M>::getChild(int index) const
{
    getChildren();
    return SoSwitch::getChild(index);
}

template <class D, class L, class M>
int MwLightNode<D, L, M>::findChild(const SoNode *node) const
{
    return getChildren()->find(const_cast<SoNode *>(node));
}

template <class D, class L, class M>
SbBool MwLightNode<D, L, M>::affectsState() const
{
    getChildren();
    return SoSwitch::affectsState();
}

// Every traversal goes through the plain light or the manipulator.
#define MW_LIGHT_TRAVERSAL(method, Action)                   \
    template <class D, class L, class M>                     \
    void MwLightNode<D, L, M>::method(Action *action)       \
    {                                                        \
        getChildren();                                       \
        SoSwitch::method(action);                            \
    }
MW_LIGHT_TRAVERSAL(doAction, SoAction)
MW_LIGHT_TRAVERSAL(callback, SoCallbackAction)
MW_LIGHT_TRAVERSAL(GLRender, SoGLRenderAction)
MW_LIGHT_TRAVERSAL(GLRenderBelowPath, SoGLRenderAction)
MW_LIGHT_TRAVERSAL(GLRenderInPath, SoGLRenderAction)
MW_LIGHT_TRAVERSAL(GLRenderOffPath, SoGLRenderAction)
MW_LIGHT_TRAVERSAL(pick, SoPickAction)
MW_LIGHT_TRAVERSAL(rayPick, SoRayPickAction)
MW_LIGHT_TRAVERSAL(getBoundingBox, SoGetBoundingBoxAction)
MW_LIGHT_TRAVERSAL(handleEvent, SoHandleEventAction)
MW_LIGHT_TRAVERSAL(getMatrix, SoGetMatrixAction)
MW_LIGHT_TRAVERSAL(search, SoSearchAction)
MW_LIGHT_TRAVERSAL(getPrimitiveCount, SoGetPrimitiveCountAction)
MW_LIGHT_TRAVERSAL(audioRender, SoAudioRenderAction)
#undef MW_LIGHT_TRAVERSAL

// --- MwDirectionalLight ------------------------------------------------------------

void MwDirectionalLight::initClass(const char *privateName, const char *vrmlName)
{
    DirectionalLight::initClass();
    MwLightNode::initClass(privateName, vrmlName);
}

MwDirectionalLight::MwDirectionalLight()
{
    MW_ADD_FIELD(ambientIntensity, (0), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(color, (1, 1, 1), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(direction, (0, 0, -1), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(intensity, (1), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(on, (TRUE), MW_EXPOSED_FIELD);
    finishLight();
}

void MwDirectionalLight::followFields(const SoField *changed)
{
    follow(light,
           {{&ambientIntensity, &light->ambientIntensity}, {&color, &light->color}, {&direction, &light->direction},
            {&intensity, &light->intensity}, {&on, &light->on}},
           changed);
}

void MwDirectionalLight::tieManip() { tie(direction, manip->direction); }

// --- MwPointLight ------------------------------------------------------------------

MwPointLight::MwPointLight()
{
    MW_ADD_FIELD(ambientIntensity, (0), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(attenuation, (1, 0, 0), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(color, (1, 1, 1), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(intensity, (1), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(location, (0, 0, 0), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(on, (TRUE), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(radius, (100), MW_EXPOSED_FIELD);
    finishLight();
}

void MwPointLight::followFields(const SoField *changed)
{
    follow(light,
           {{&color, &light->color}, {&intensity, &light->intensity}, {&location, &light->location}, {&on, &light->on}},
           changed);
}

void MwPointLight::tieManip() { tie(location, manip->location); }

// --- MwSpotLight -------------------------------------------------------------------

MwSpotLight::MwSpotLight()
{
    MW_ADD_FIELD(ambientIntensity, (0), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(attenuation, (1, 0, 0), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(beamWidth, (1.5707695f), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(color, (1, 1, 1), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(cutOffAngle, (0.785398f), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(direction, (0, 0, -1), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(intensity, (1), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(location, (0, 0, 0), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(on, (TRUE), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(radius, (100), MW_EXPOSED_FIELD);
    finishLight();
}

void MwSpotLight::followFields(const SoField *changed)
{
    follow(light,
           {{&color, &light->color}, {&cutOffAngle, &light->cutOffAngle}, {&direction, &light->direction},
            {&intensity, &light->intensity}, {&location, &light->location}, {&on, &light->on}},
           changed);
}

void MwSpotLight::tieManip()
{
    tie(direction, manip->direction);
    tie(location, manip->location);
    tie(cutOffAngle, manip->cutOffAngle);
}

template class MwLightNode<MwDirectionalLight, DirectionalLight, SoDirectionalLightManip>;
template class MwLightNode<MwPointLight, SoPointLight, SoPointLightManip>;
template class MwLightNode<MwSpotLight, SoSpotLight, SoSpotLightManip>;
