/*
 * Maps the VRML family, size and style onto the library's font style along two paths. Sensors pass
 * on later changes one field at a time, and the first of the actions handled here maps all three
 * before the base class runs. That covers the defaults, which are set before the sensors are
 * attached. The field data are shared by the class and filled while its first instance is
 * constructed.
 */
#include "nodes/MwFontStyle.h"

#include <Inventor/sensors/SoFieldSensor.h>

namespace {
// The class's field data: the VRML fields only.
SoFieldData *g_vrmlFields = nullptr;
}  // namespace

// A VRML field with its default (the arguments of setValue), under its
// member's name.
#define MW_ADD_VRML_FIELD(name, value) (name.setValue value, addVrmlField(name, #name))

MwFontStyle::MwFontStyle()
{
    MW_ADD_VRML_FIELD(family, ("SERIF"));
    MW_ADD_VRML_FIELD(horizontal, (TRUE));
    MW_ADD_VRML_FIELD(justify, ("BEGIN"));
    MW_ADD_VRML_FIELD(language, (""));
    MW_ADD_VRML_FIELD(leftToRight, (TRUE));
    MW_ADD_VRML_FIELD(size, (1.0f));
    MW_ADD_VRML_FIELD(spacing, (1.0f));
    MW_ADD_VRML_FIELD(style, ("PLAIN"));
    MW_ADD_VRML_FIELD(topToBottom, (TRUE));

    familySensor = new SoFieldSensor(&MwFontStyle::familyChangedCB, this);
    familySensor->attach(&family);
    sizeSensor = new SoFieldSensor(&MwFontStyle::sizeChangedCB, this);
    sizeSensor->attach(&size);
    styleSensor = new SoFieldSensor(&MwFontStyle::styleChangedCB, this);
    styleSensor->attach(&style);
    finishConstruction();
}

MwFontStyle::~MwFontStyle()
{
    // The sensors carry a pointer to this node, so they must not outlive it.
    delete familySensor;
    delete sizeSensor;
    delete styleSensor;
}

void MwFontStyle::addVrmlField(SoField &field, const char *name)
{
    if (!g_vrmlFields)
        g_vrmlFields = new SoFieldData;
    // Field data store offsets within the node, so the first instance's entries serve later ones;
    // adding them again would duplicate each field.
    if (isFirstInstance())
        g_vrmlFields->addField(this, name, &field);
    field.setContainer(this);
    // setValue in the macro cleared the default flag; setting it again lets an unchanged field be
    // left out when writing.
    field.setDefault(TRUE);
    addField(&field, name, MW_FIELD, TRUE);
    owner = this;
}

const SoFieldData *MwFontStyle::getFieldData() const { return g_vrmlFields; }

void MwFontStyle::mapFamily()
{
    // An unknown name keeps the previous family: "SANS" followed by "OTHER" stays SANS.
    const SbString &f = family.getValue();
    if (f == "SERIF")
        SoFontStyle::family.setValue(SoFontStyle::SERIF);
    else if (f == "SANS")
        SoFontStyle::family.setValue(SoFontStyle::SANS);
    else if (f == "TYPEWRITER")
        SoFontStyle::family.setValue(SoFontStyle::TYPEWRITER);
}

void MwFontStyle::mapSize() { SoFontStyle::size.setValue(size.getValue()); }

void MwFontStyle::mapStyle()
{
    // The library style is a bit mask, hence the two bits joined for "BOLDITALIC". An empty string
    // counts as "PLAIN"; other unknown strings change nothing.
    const SbString &s = style.getValue();
    if (s == "PLAIN" || s.getLength() == 0)
        SoFontStyle::style.setValue(SoFontStyle::NONE);
    else if (s == "BOLD")
        SoFontStyle::style.setValue(SoFontStyle::BOLD);
    else if (s == "ITALIC")
        SoFontStyle::style.setValue(SoFontStyle::ITALIC);
    else if (s == "BOLDITALIC")
        SoFontStyle::style.setValue(SoFontStyle::BOLD | SoFontStyle::ITALIC);
}

void MwFontStyle::syncLibraryFields()
{
    mapFamily();
    mapSize();
    mapStyle();
}

void MwFontStyle::familyChangedCB(void *data, SoSensor *) { static_cast<MwFontStyle *>(data)->mapFamily(); }
void MwFontStyle::sizeChangedCB(void *data, SoSensor *) { static_cast<MwFontStyle *>(data)->mapSize(); }
void MwFontStyle::styleChangedCB(void *data, SoSensor *) { static_cast<MwFontStyle *>(data)->mapStyle(); }

void MwFontStyle::syncOnce()
{
    // After the first pass the sensors alone carry changes across.
    if (synced)
        return;
    syncLibraryFields();
    synced = TRUE;
}

void MwFontStyle::doAction(SoAction *action)
{
    syncOnce();
    SoFontStyle::doAction(action);
}

void MwFontStyle::GLRender(SoGLRenderAction *action)
{
    syncOnce();
    SoFontStyle::GLRender(action);
}

void MwFontStyle::callback(SoCallbackAction *action)
{
    syncOnce();
    SoFontStyle::callback(action);
}

void MwFontStyle::getBoundingBox(SoGetBoundingBoxAction *action)
{
    // Text extents depend on these fields, so bounds asked for before the first rendering need the
    // mapping too.
    syncOnce();
    SoFontStyle::getBoundingBox(action);
}

void MwFontStyle::pick(SoPickAction *action)
{
    syncOnce();
    SoFontStyle::pick(action);
}
