// Start-up of the scene core: registers every node and field class with the
// scene library, creates the global fields, registers the file headers and
// installs the read-error handler.
#include "nodes/MwRegistration.h"

#include "core/KvsRoot.h"
#include "core/MwFieldCopier.h"
#include "core/MwMultipleFields.h"
#include "core/MwRuntime.h"
#include "core/MwVrmlText.h"
#include "core/MwRoute.h"
#include "core/MwDeclarationFields.h"
#include "core/MwProto.h"
#include "core/MwProtoInstance.h"
#include "core/MwReader.h"
#include "core/MwScript.h"
#include "nodes/MwScriptEngine.h"
#include "nodes/MwInterpolator.h"
#include "nodes/MwColorInterpolator.h"
#include "nodes/MwCoordinateInterpolator.h"
#include "nodes/MwNormalInterpolator.h"
#include "nodes/MwOrientationInterpolator.h"
#include "nodes/MwPositionInterpolator.h"
#include "nodes/MwScalarInterpolator.h"
#include "nodes/MwTimeSensor.h"
#include "nodes/MwAudioClip.h"
#include "nodes/MwSound.h"
#include "nodes/MwMovieTexture.h"
#include "nodes/MwAnchor.h"
#include "nodes/MwCollision.h"
#include "nodes/MwColor.h"
#include "nodes/MwGroup.h"
#include "nodes/MwSwitch.h"
#include "nodes/MwBillboard.h"
#include "nodes/MwLOD.h"
#include "nodes/MwInline.h"
#include "nodes/MwImportConverter.h"
#include "nodes/MwCoordinate.h"
#include "nodes/MwElevationGrid.h"
#include "nodes/MwExtrusion.h"
#include "nodes/MwLights.h"
#include "nodes/MwImageTexture.h"
#include "nodes/MwNormal.h"
#include "nodes/MwAppearance.h"
#include "nodes/MwMaterial.h"
#include "nodes/MwShape.h"
#include "nodes/MwBox.h"
#include "nodes/MwCone.h"
#include "nodes/MwCylinder.h"
#include "nodes/MwSphere.h"
#include "nodes/MwIndexedFaceSet.h"
#include "nodes/MwIndexedLineSet.h"
#include "nodes/MwPointSet.h"
#include "nodes/MwTextureTransform.h"
#include "nodes/MwPixelTexture.h"
#include "nodes/MwTextureCoordinate.h"
#include "nodes/MwTransform.h"
#include "nodes/KvsBackGroundSep.h"
#include "nodes/MwBackground.h"
#include "nodes/MwCamera.h"
#include "nodes/MwFog.h"
#include "nodes/MwFontStyle.h"
#include "nodes/MwNavigationInfo.h"
#include "nodes/MwText.h"
#include "nodes/MwViewpoint.h"
#include "nodes/MwWorldInfo.h"
#include "nodes/MwTouchSensor.h"
#include "nodes/MwVisibilitySensor.h"
#include "nodes/MwProximitySensor.h"
#include "nodes/MwCylinderSensor.h"
#include "nodes/MwPlaneSensor.h"
#include "nodes/MwSphereSensor.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoInteraction.h>
#include <Inventor/errors/SoReadError.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFColor.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFImage.h>
#include <Inventor/fields/SoSFInt32.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/fields/SoSFRotation.h>
#include <Inventor/fields/SoSFString.h>
#include <Inventor/fields/SoSFTime.h>
#include <Inventor/fields/SoSFVec2f.h>
#include <Inventor/fields/SoSFVec3f.h>
#include <Inventor/nodes/SoSeparator.h>

namespace {
// The one object the header callbacks and the error handler get as data.
int g_runtimeObject;

// registerHeader takes one callback for before and one for after a read. Both are this empty
// function, so recognising a header sets off no work here.
void headerCallback(void *, SoInput *) {}

// Makes the field classes known in two steps: first the program's own classes get their types,
// then the VRML type names are tied to types. The order matters, because getClassTypeId gives a
// usable type only after initClass has run.
void registerFieldTypes()
{
    MwMFVec2f::initClass();
    MwMFVec3f::initClass();
    MwMFInt32::initClass();
    MwMFColor::initClass();
    MwMFFloat::initClass();
    MwMFString::initClass();
    MwMFRotation::initClass();
    MwChildren::initClass();

    mwRegisterFieldCopiers();

    // From here VRML type names are tied to field classes. Multiple-value names lead to the
    // program's own classes, not to the library's.
    MwRuntime::registerVrmlFieldType("MFVec2f", MwMFVec2f::getClassTypeId());
    MwRuntime::registerVrmlFieldType("MFVec3f", MwMFVec3f::getClassTypeId());
    MwRuntime::registerVrmlFieldType("MFInt32", MwMFInt32::getClassTypeId());
    MwRuntime::registerVrmlFieldType("MFColor", MwMFColor::getClassTypeId());
    MwRuntime::registerVrmlFieldType("MFFloat", MwMFFloat::getClassTypeId());
    MwRuntime::registerVrmlFieldType("MFString", MwMFString::getClassTypeId());
    MwRuntime::registerVrmlFieldType("MFRotation", MwMFRotation::getClassTypeId());
    // Lists of nodes are held by MwChildren, whose class name does not follow the pattern of the
    // others.
    MwRuntime::registerVrmlFieldType("MFNode", MwChildren::getClassTypeId());
    // The single-value types are the library's own, already initialised by SoDB::init, so they
    // need no initClass above.
    MwRuntime::registerVrmlFieldType("SFBool", SoSFBool::getClassTypeId());
    MwRuntime::registerVrmlFieldType("SFColor", SoSFColor::getClassTypeId());
    MwRuntime::registerVrmlFieldType("SFFloat", SoSFFloat::getClassTypeId());
    MwRuntime::registerVrmlFieldType("SFImage", SoSFImage::getClassTypeId());
    MwRuntime::registerVrmlFieldType("SFInt32", SoSFInt32::getClassTypeId());
    MwRuntime::registerVrmlFieldType("SFNode", SoSFNode::getClassTypeId());
    MwRuntime::registerVrmlFieldType("SFRotation", SoSFRotation::getClassTypeId());
    MwRuntime::registerVrmlFieldType("SFString", SoSFString::getClassTypeId());
    MwRuntime::registerVrmlFieldType("SFTime", SoSFTime::getClassTypeId());
    MwRuntime::registerVrmlFieldType("SFVec2f", SoSFVec2f::getClassTypeId());
    MwRuntime::registerVrmlFieldType("SFVec3f", SoSFVec3f::getClassTypeId());
}

// Creates a global boolean field that starts out FALSE. The library returns the existing field
// when the name is taken by one of the same type, which is then reset to FALSE, and null when the
// type differs, in which case nothing is set.
void createGlobalFlag(const char *name)
{
    SoField *f = SoDB::createGlobalField(SbName(name), SoSFBool::getClassTypeId());
    if (f)
        static_cast<SoSFBool *>(f)->setValue(FALSE);
}

// Nonzero once initClasses has run to its end; nothing here sets it back.
int classesInitialised = 0;
}  // namespace

// Entry point for start-up. It may be called again: the class set-up then returns at once, but the
// read state is still reset.
void MwRegistration::init()
{
    SoDB::init();
    initClasses();
    // Cleared on each call, outside the once-only part.
    MwRuntime::readState = 0;
}

// Registers the classes in dependency order, then the global flags, the file headers and the
// handlers. A class must have its type before its getClassTypeId is used, and a base class before
// the classes derived from it, so new entries go after whatever they build on.
void MwRegistration::initClasses()
{
    if (classesInitialised)
        return;
    // Also starts the database and the node kits, and sets up the draggers, so the set-up works
    // when initClasses is called without init.
    SoInteraction::init();

    // Node and field classes, in registration order. Each class is known to
    // the parser under a private name (its class name); the reader maps the
    // VRML names to those.
    KvsRoot::initClass();
    // The field types come before the node classes that have such fields, so they are in place
    // before any of those nodes can be created.
    registerFieldTypes();
    MwColor::initClass("MwColor", "Color");
    MwCoordinate::initClass("MwCoordinate", "Coordinate");
    MwPixelTexture::initClass("MwPixelTexture", "PixelTexture");
    MwTextureCoordinate::initClass("MwTextureCoordinate", "TextureCoordinate");
    MwImageTexture::initClass("MwImageTexture", "ImageTexture");
    MwAnchor::initClass();
    MwGroup::initClass();
    MwCollision::initClass();
    MwSwitch::initClass();
    MwBillboard::initClass("MwBillboard", "Billboard");
    MwLOD::initClass("MwLOD", "LOD");
    MwInline::initClass("MwInline", "Inline");
    MwWorldInfo::initClass("MwWorldInfo", "WorldInfo");
    MwNormal::initClass("MwNormal", "Normal");
    MwShape::initClass("MwShape", "Shape");
    MwAppearance::initClass("MwAppearance", "Appearance");
    MwMaterial::initClass("MwMaterial", "Material");
    MwTextureTransform::initClass("MwTextureTransform", "TextureTransform");
    MwBox::initClass("MwBox", "Box");
    MwCone::initClass("MwCone", "Cone");
    MwCylinder::initClass("MwCylinder", "Cylinder");
    MwSphere::initClass("MwSphere", "Sphere");
    MwIndexedFaceSet::initClass("MwIndexedFaceSet", "IndexedFaceSet");
    MwIndexedLineSet::initClass("MwIndexedLineSet", "IndexedLineSet");
    MwPointSet::initClass("MwPointSet", "PointSet");
    DirectionalLight::initClass();
    MwDirectionalLight::initClass("MwDirectionalLight", "DirectionalLight");
    MwExtrusion::initClass("MwExtrusion", "Extrusion");
    MwElevationGrid::initClass("MwElevationGrid", "ElevationGrid");
    MwTransform::initClass("MwTransform", "Transform");
    MwPointLight::initClass("MwPointLight", "PointLight");
    MwSpotLight::initClass("MwSpotLight", "SpotLight");

    MwRoute::initClass("MwRoute", "ROUTE");
    mwRegisterDeclarationFields();
    MwProto::initClass("MwProto", "PROTO");
    // A null VRML name: instances are written under the name of their PROTO, not under a fixed
    // word.
    MwProtoInstance::initClass("MwProtoInstance", nullptr);
    MwScript::initClass("MwScript", "Script");
    // Only stores a factory pointer in MwScript, but it has to be there before the first Script
    // node asks for an interpreter.
    mwInstallScriptEngine();
    // A PROTO or an instance of one may stand for a geometry. Without these two entries
    // MwShape::isGeometry would reject them and leave the geometry slot unfilled. They follow the
    // initClass calls because they pass the class types.
    MwShape::registerGeometryType(MwProto::getClassTypeId());
    MwShape::registerGeometryType(MwProtoInstance::getClassTypeId());
    MwTimeSensor::initClass("MwTimeSensor", "TimeSensor");
    MwAudioClip::initClass("MwAudioClip", "AudioClip");
    MwSound::initClass("MwSound", "Sound");
    MwMovieTexture::initClass("MwMovieTexture", "MovieTexture");
    // The common base goes first, since the interpolators below derive their types from it.
    MwInterpolator::initClass();
    MwColorInterpolator::initClass("MwColorInterpolator", "ColorInterpolator");
    MwCoordinateInterpolator::initClass("MwCoordinateInterpolator", "CoordinateInterpolator");
    MwNormalInterpolator::initClass("MwNormalInterpolator", "NormalInterpolator");
    MwOrientationInterpolator::initClass("MwOrientationInterpolator", "OrientationInterpolator");
    // Besides registering the class, this fills the setPositionKeyValue hook of MwTransform.
    MwPositionInterpolator::initClass("MwPositionInterpolator", "PositionInterpolator");
    MwScalarInterpolator::initClass("MwScalarInterpolator", "ScalarInterpolator");

    KvsBackGroundSep::initClass();
    MwCamera::initClass();
    MwBackground::initClass("MwBackground", "Background");
    MwFog::initClass("MwFog", "Fog");
    MwText::initClass("MwText", "Text");
    MwNavigationInfo::initClass("MwNavigationInfo", "NavigationInfo");
    MwViewpoint::initClass("MwViewpoint", "Viewpoint");
    MwFontStyle::initClass("MwFontStyle", "FontStyle");
    mwInstallImporter();
    MwTouchSensor::initClass("MwTouchSensor", "TouchSensor");
    MwVisibilitySensor::initClass("MwVisibilitySensor", "VisibilitySensor");
    MwProximitySensor::initClass("MwProximitySensor", "ProximitySensor");
    MwCylinderSensor::initClass("MwCylinderSensor", "CylinderSensor");
    MwPlaneSensor::initClass("MwPlaneSensor", "PlaneSensor");
    MwSphereSensor::initClass("MwSphereSensor", "SphereSensor");

    // Both flags start off. MwTestMode is the one MwSensorSupport::testModeOn looks up by name, so
    // the two spellings must agree; while it is FALSE, sensingView turns away the box sensors.
    createGlobalFlag("showLightDragger");
    createGlobalFlag("MwTestMode");

    // Three header lines are accepted as text files (FALSE means not binary), and each is given
    // the same version number, so the library treats them alike.
    SoDB::registerHeader(SbString("#VRML Draft #2 V2.0 utf8"), FALSE, 2.1f, headerCallback,
                         headerCallback, &g_runtimeObject);
    SoDB::registerHeader(SbString("#VRML V2.0 utf8"), FALSE, 2.1f, headerCallback, headerCallback,
                         &g_runtimeObject);
    SoDB::registerHeader(SbString(MW_PRIVATE_HEADER), FALSE, 2.1f, headerCallback, headerCallback,
                         &g_runtimeObject);

    // The library creates realTime while it starts, so this lookup must come after that.
    // MwSensorSupport::now reads the clock through this pointer and falls back to the time of day
    // while it is null.
    MwRuntime::realTimeField = static_cast<SoSFTime *>(SoDB::getGlobalField(SbName("realTime")));
    // Replaces the library's default handler, which prints read errors to the standard error
    // stream.
    SoReadError::setHandlerCallback(&MwRuntime::readErrorCB, &g_runtimeObject);
    // Limits a separator to one render cache, which saves display lists at the price of rebuilding
    // when a shared separator is drawn in differing states.
    SoSeparator::setNumRenderCaches(1);
    // The reader takes the bounds of this thread's stack once: for the main
    // thread that reads the process's memory map, better done before a file
    // is opened.
    MwReader::stackNearlyFull();
    // Set last, so the flag stands for a finished set-up and not one merely begun.
    classesInitialised = 1;
}
