// Start-up of the scene core: registers every node and field class with the
// scene library, creates the global fields, registers the file headers and
// installs the read-error handler.
#include "core/KvsRoot.h"
#include "core/MwFieldCopier.h"
#include "core/MwMultipleFields.h"
#include "core/MwRuntime.h"
#include "core/MwVrmlText.h"
#include "nodes/MwColor.h"
#include "nodes/MwCoordinate.h"
#include "nodes/MwNormal.h"
#include "nodes/MwTextureCoordinate.h"
#include "nodes/MwWorldInfo.h"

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

void headerCallback(void *, SoInput *) {}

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

    MwRuntime::registerVrmlFieldType("MFVec2f", MwMFVec2f::getClassTypeId());
    MwRuntime::registerVrmlFieldType("MFVec3f", MwMFVec3f::getClassTypeId());
    MwRuntime::registerVrmlFieldType("MFInt32", MwMFInt32::getClassTypeId());
    MwRuntime::registerVrmlFieldType("MFColor", MwMFColor::getClassTypeId());
    MwRuntime::registerVrmlFieldType("MFFloat", MwMFFloat::getClassTypeId());
    MwRuntime::registerVrmlFieldType("MFString", MwMFString::getClassTypeId());
    MwRuntime::registerVrmlFieldType("MFRotation", MwMFRotation::getClassTypeId());
    MwRuntime::registerVrmlFieldType("MFNode", MwChildren::getClassTypeId());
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

void createGlobalFlag(const char *name)
{
    SoField *f = SoDB::createGlobalField(SbName(name), SoSFBool::getClassTypeId());
    if (f)
        static_cast<SoSFBool *>(f)->setValue(FALSE);
}
}  // namespace

void MwRuntime::init()
{
    SoDB::init();
    initClasses();
    readState = 0;
}

void MwRuntime::initClasses()
{
    if (classesInitialised)
        return;
    SoInteraction::init();

    // Node and field classes, in registration order. Each class is known to
    // the parser under a private name (its class name); the reader maps the
    // VRML names to those.
    KvsRoot::initClass();
    registerFieldTypes();
    MwColor::initClass("MwColor", "Color");
    MwCoordinate::initClass("MwCoordinate", "Coordinate");
    MwTextureCoordinate::initClass("MwTextureCoordinate", "TextureCoordinate");
    MwWorldInfo::initClass("MwWorldInfo", "WorldInfo");
    MwNormal::initClass("MwNormal", "Normal");

    createGlobalFlag("showLightDragger");
    createGlobalFlag("MwTestMode");

    SoDB::registerHeader(SbString("#VRML Draft #2 V2.0 utf8"), FALSE, 2.1f, headerCallback,
                         headerCallback, &g_runtimeObject);
    SoDB::registerHeader(SbString("#VRML V2.0 utf8"), FALSE, 2.1f, headerCallback, headerCallback,
                         &g_runtimeObject);
    SoDB::registerHeader(SbString(MW_PRIVATE_HEADER), FALSE, 2.1f, headerCallback, headerCallback,
                         &g_runtimeObject);

    realTimeField = static_cast<SoSFTime *>(SoDB::getGlobalField(SbName("realTime")));
    SoReadError::setHandlerCallback(&MwRuntime::readErrorCB, &g_runtimeObject);
    SoSeparator::setNumRenderCaches(1);
    classesInitialised = 1;
}
