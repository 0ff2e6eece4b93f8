// The VRML light nodes. Each is a switch with two children: a plain library
// light that follows the VRML fields, and a light manipulator of the same
// kind. The global field "showLightDragger" chooses which one is shown. Both
// children are made when first needed: the plain light when the node is
// first traversed or its children are asked for (a world that is only read
// never needs one; the writer's paths ask for them), the manipulator when it
// is first shown or asked for (getManip); until then the plain light is the
// only child. The switch's list of children is made with the plain light.
#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFColor.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFVec3f.h>
#include <Inventor/nodes/SoLight.h>
#include <Inventor/nodes/SoSubNode.h>
#include <Inventor/nodes/SoSwitch.h>

class SoAudioRenderAction;
class SoCallbackAction;
class SoChildList;
class SoDirectionalLightManip;
class SoFieldSensor;
class SoGetBoundingBoxAction;
class SoGetMatrixAction;
class SoGetPrimitiveCountAction;
class SoHandleEventAction;
class SoPickAction;
class SoRayPickAction;
class SoSearchAction;
class SoPointLight;
class SoPointLightManip;
class SoSensor;
class SoSpotLight;
class SoSpotLightManip;

// A light at infinity that also applies an ambient intensity.
class DirectionalLight : public SoLight {
    SO_NODE_HEADER(DirectionalLight);

public:
    static void initClass();
    DirectionalLight();

    SoSFVec3f direction;
    SoSFFloat ambientIntensity;

    void GLRender(SoGLRenderAction *action) override;

protected:
    ~DirectionalLight() override;
};

class MwLightTie;

// A light's place in the ring of lights that follow the global field
// "showLightDragger": one sensor on that field serves every light (a sensor
// each would make each light's release search all the others).
struct MwShownLight {
    MwShownLight *prev = nullptr;
    MwShownLight *next = nullptr;
    void (*choose)(MwShownLight *) = nullptr;
};

// What the three VRML lights share: the plain light and the manipulator as
// the switch's two children, each made when first needed, the fields the manipulator drags kept equal to
// the VRML ones ("ties"), writing without the children. A light class adds
// its fields, then calls finishLight; it gives followFields (which VRML
// fields the plain light copies) and tieManip (which fields the manipulator
// drags), and calls releaseLight from its destructor, while its fields are
// still there.
template <class Derived, class Light, class Manip>
class MwLightNode : public MwNode<Derived, SoSwitch>, private MwShownLight {
public:
    static void initClass(const char *privateName, const char *vrmlName);

    // The plain light, made when missing (none once the children are cleared).
    Light *getLight() const;
    Manip *getManip();
    // Removes the children that exist and makes none from then on (the
    // release of a world).
    void clearChildren();

    // Whatever looks at the children or traverses them finds the plain light.
    // The library's group reaches its list through getChildren everywhere
    // but in the switch's traversals (doAction, search), which come here
    // first.
    SoChildList *getChildren() const override;
    int getNumChildren() const override;
    SoNode *getChild(int index) const override;
    int findChild(const SoNode *node) const override;
    SbBool affectsState() const override;
    void doAction(SoAction *action) override;
    void callback(SoCallbackAction *action) override;
    void GLRender(SoGLRenderAction *action) override;
    void GLRenderBelowPath(SoGLRenderAction *action) override;
    void GLRenderInPath(SoGLRenderAction *action) override;
    void GLRenderOffPath(SoGLRenderAction *action) override;
    void pick(SoPickAction *action) override;
    void rayPick(SoRayPickAction *action) override;
    void getBoundingBox(SoGetBoundingBoxAction *action) override;
    void handleEvent(SoHandleEventAction *action) override;
    void getMatrix(SoGetMatrixAction *action) override;
    void search(SoSearchAction *action) override;
    void getPrimitiveCount(SoGetPrimitiveCountAction *action) override;
    void audioRender(SoAudioRenderAction *action) override;

    SbBool readInstance(SoInput *in, unsigned short flags) override;
    void write(SoWriteAction *action) override;
    void notify(SoNotList *list) override;

protected:
    MwLightNode();
    ~MwLightNode() override = default;

    void finishLight();
    void releaseLight();
    // Gives the manipulator's field the VRML field's value and keeps the two
    // equal from then on.
    template <class Field>
    void tie(Field &vrmlField, Field &manipField);

    // The plain light while it exists (nullptr before it is needed).
    Light *light = nullptr;
    Manip *manip = nullptr;

private:
    Derived *self() { return static_cast<Derived *>(this); }
    static void chooseShown(MwShownLight *light);
    MwLightTie *ties = nullptr;   // the manipulator's ties, a list
};

// ambientIntensity  0
// color             1 1 1
// direction         0 0 -1
// intensity         1
// on                TRUE
class MwDirectionalLight : public MwLightNode<MwDirectionalLight, DirectionalLight, SoDirectionalLightManip> {
public:
    MwDirectionalLight();
    static void initClass(const char *privateName, const char *vrmlName);

    SoSFFloat ambientIntensity;
    SoSFColor color;
    SoSFVec3f direction;
    SoSFFloat intensity;
    SoSFBool on;

    // Copies the changed VRML field (nullptr: all) into the plain light.
    void followFields(const SoField *changed);
    void tieManip();

protected:
    ~MwDirectionalLight() override { releaseLight(); }
};

// ambientIntensity  0
// attenuation       1 0 0
// color             1 1 1
// intensity         1
// location          0 0 0
// on                TRUE
// radius            100
class MwPointLight : public MwLightNode<MwPointLight, SoPointLight, SoPointLightManip> {
public:
    MwPointLight();

    SoSFFloat ambientIntensity;
    SoSFVec3f attenuation;
    SoSFColor color;
    SoSFFloat intensity;
    SoSFVec3f location;
    SoSFBool on;
    SoSFFloat radius;

    void followFields(const SoField *changed);
    void tieManip();

protected:
    ~MwPointLight() override { releaseLight(); }
};

// ambientIntensity  0
// attenuation       1 0 0
// beamWidth         1.5707695
// color             1 1 1
// cutOffAngle       0.785398
// direction         0 0 -1
// intensity         1
// location          0 0 0
// on                TRUE
// radius            100
class MwSpotLight : public MwLightNode<MwSpotLight, SoSpotLight, SoSpotLightManip> {
public:
    MwSpotLight();

    SoSFFloat ambientIntensity;
    SoSFVec3f attenuation;
    SoSFFloat beamWidth;
    SoSFColor color;
    SoSFFloat cutOffAngle;
    SoSFVec3f direction;
    SoSFFloat intensity;
    SoSFVec3f location;
    SoSFBool on;
    SoSFFloat radius;

    void followFields(const SoField *changed);
    void tieManip();

protected:
    ~MwSpotLight() override { releaseLight(); }
};
