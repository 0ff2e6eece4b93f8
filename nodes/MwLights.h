// The VRML light nodes. Each is a switch with two children: a plain library
// light that follows the VRML fields, and a light manipulator of the same
// kind. The global field "showLightDragger" chooses which one is shown. The
// manipulator is made when it is first shown or asked for (getManip); until
// then the plain light is the only child.
#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFColor.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFVec3f.h>
#include <Inventor/nodes/SoLight.h>
#include <Inventor/nodes/SoSubNode.h>
#include <Inventor/nodes/SoSwitch.h>

class SoDirectionalLightManip;
class SoFieldSensor;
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

class MwDirectionalLight : public MwNode<MwDirectionalLight, SoSwitch> {
public:
    MwDirectionalLight();
    static void initClass(const char *privateName, const char *vrmlName);

    SoSFFloat ambientIntensity;
    SoSFColor color;
    SoSFVec3f direction;
    SoSFFloat intensity;
    SoSFBool on;

    DirectionalLight *getLight() const { return light; }
    SoDirectionalLightManip *getManip();

    static void showLightDraggerCB(void *data, SoSensor *sensor);
    static void directionCB(void *data, SoSensor *sensor);
    static void manipDirectionCB(void *data, SoSensor *sensor);

    SbBool readInstance(SoInput *in, unsigned short flags) override;
    void write(SoWriteAction *action) override;
    void notify(SoNotList *list) override;

protected:
    ~MwDirectionalLight() override;

private:
    // Copies the changed VRML field (nullptr: all) into the plain light.
    void followFields(const SoField *changed);
    DirectionalLight *light = nullptr;
    SoDirectionalLightManip *manip = nullptr;
    SoFieldSensor *directionSensor = nullptr;
    SoFieldSensor *manipDirectionSensor = nullptr;
    SoFieldSensor *showSensor = nullptr;
};

class MwPointLight : public MwNode<MwPointLight, SoSwitch> {
public:
    MwPointLight();
    static void initClass(const char *privateName, const char *vrmlName);

    SoSFFloat ambientIntensity;
    SoSFVec3f attenuation;
    SoSFColor color;
    SoSFFloat intensity;
    SoSFVec3f location;
    SoSFBool on;
    SoSFFloat radius;

    SoPointLight *getLight() const { return light; }
    SoPointLightManip *getManip();

    static void showLightDraggerCB(void *data, SoSensor *sensor);
    static void locationCB(void *data, SoSensor *sensor);
    static void manipLocationCB(void *data, SoSensor *sensor);

    SbBool readInstance(SoInput *in, unsigned short flags) override;
    void write(SoWriteAction *action) override;
    void notify(SoNotList *list) override;

protected:
    ~MwPointLight() override;

private:
    // Copies the changed VRML field (nullptr: all) into the plain light.
    void followFields(const SoField *changed);
    SoPointLight *light = nullptr;
    SoPointLightManip *manip = nullptr;
    SoFieldSensor *locationSensor = nullptr;
    SoFieldSensor *manipLocationSensor = nullptr;
    SoFieldSensor *showSensor = nullptr;
};

class MwSpotLight : public MwNode<MwSpotLight, SoSwitch> {
public:
    MwSpotLight();
    static void initClass(const char *privateName, const char *vrmlName);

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

    SoSpotLight *getLight() const { return light; }
    SoSpotLightManip *getManip();

    static void showLightDraggerCB(void *data, SoSensor *sensor);
    static void directionCB(void *data, SoSensor *sensor);
    static void manipDirectionCB(void *data, SoSensor *sensor);
    static void locationCB(void *data, SoSensor *sensor);
    static void manipLocationCB(void *data, SoSensor *sensor);
    static void cutOffAngleCB(void *data, SoSensor *sensor);
    static void manipCutOffAngleCB(void *data, SoSensor *sensor);

    SbBool readInstance(SoInput *in, unsigned short flags) override;
    void write(SoWriteAction *action) override;
    void notify(SoNotList *list) override;

protected:
    ~MwSpotLight() override;

private:
    // Copies the changed VRML field (nullptr: all) into the plain light.
    void followFields(const SoField *changed);
    SoSpotLight *light = nullptr;
    SoSpotLightManip *manip = nullptr;
    SoFieldSensor *sensors[7] = {};
};
