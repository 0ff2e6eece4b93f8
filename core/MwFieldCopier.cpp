#include "core/MwFieldCopier.h"

#include "core/MwMultipleFields.h"

#include <Inventor/SoDB.h>
#include <Inventor/engines/SoEngineOutput.h>
#include <Inventor/engines/SoFieldConverter.h>
#include <Inventor/engines/SoOutputData.h>
#include <Inventor/engines/SoSubEngine.h>
#include <Inventor/fields/SoFieldData.h>
#include <Inventor/fields/SoMFColor.h>
#include <Inventor/fields/SoMFFloat.h>
#include <Inventor/fields/SoSFColor.h>
#include <Inventor/fields/SoSFFloat.h>

#include <string>

namespace {

// Copies a field of class In into connected fields of class Out; both share
// the library class Lib.
template <class In, class Out, class Lib>
class MwFieldCopier : public SoFieldConverter {
public:
    static void initClass(const char *name)
    {
        if (classTypeId != SoType::badType())
            return;
        classTypeId = SoType::createType(SoFieldConverter::getClassTypeId(), SbName(name), &createInstance);
        SoDB::addConverter(In::getClassTypeId(), Out::getClassTypeId(), classTypeId);
    }
    static void *createInstance() { return new MwFieldCopier; }
    SoType getTypeId() const override { return classTypeId; }
    const SoFieldData *getFieldData() const override { return inputData; }
    const SoEngineOutputData *getOutputData() const override { return outputData; }
    SoField *getInput(SoType) override { return &input; }
    SoEngineOutput *getOutput(SoType) override { return &output; }

    MwFieldCopier()
    {
        if (!inputData) {
            inputData = new SoFieldData;
            outputData = new SoEngineOutputData;
            inputData->addField(this, "input", &input);
            outputData->addOutput(this, "output", &output, Out::getClassTypeId());
        }
        input.setContainer(this);
        output.setContainer(this);
        isBuiltIn = FALSE;
    }

private:
    void evaluate() override
    {
        SO_ENGINE_OUTPUT(output, Lib, operator=(static_cast<const Lib &>(input)));
    }

    In input;
    SoEngineOutput output;
    static SoType classTypeId;
    static SoFieldData *inputData;
    static SoEngineOutputData *outputData;
};

template <class In, class Out, class Lib>
SoType MwFieldCopier<In, Out, Lib>::classTypeId = SoType::badType();
template <class In, class Out, class Lib>
SoFieldData *MwFieldCopier<In, Out, Lib>::inputData = nullptr;
template <class In, class Out, class Lib>
SoEngineOutputData *MwFieldCopier<In, Out, Lib>::outputData = nullptr;

template <class Mw, class Lib>
void registerPair(const char *name)
{
    MwFieldCopier<Mw, Lib, Lib>::initClass((std::string("MwCopyTo") + name).c_str());
    MwFieldCopier<Lib, Mw, Lib>::initClass((std::string("MwCopyFrom") + name).c_str());
}

// Copies a single value (In) into connected lists of the same values (Out):
// each list becomes that one value. A plain engine rather than a converter:
// the library takes a converter's input for the connection it stands in.
template <class In, class Out>
class MwOneToList : public SoEngine {
public:
    static void initClass(const char *name)
    {
        if (classTypeId == SoType::badType())
            classTypeId = SoType::createType(SoEngine::getClassTypeId(), SbName(name), &createInstance);
    }
    static void *createInstance() { return new MwOneToList; }
    SoType getTypeId() const override { return classTypeId; }
    const SoFieldData *getFieldData() const override { return inputData; }
    const SoEngineOutputData *getOutputData() const override { return outputData; }

    MwOneToList()
    {
        if (!inputData) {
            inputData = new SoFieldData;
            outputData = new SoEngineOutputData;
            inputData->addField(this, "input", &input);
            outputData->addOutput(this, "output", &output, Out::getClassTypeId());
        }
        input.setContainer(this);
        output.setContainer(this);
        isBuiltIn = FALSE;
    }

    // `to` follows `from` through a new copier.
    static bool connect(SoField *to, SoField *from)
    {
        MwOneToList *copier = new MwOneToList;
        copier->ref();
        const bool ok = copier->input.connectFrom(from) && to->connectFrom(&copier->output);
        copier->unref();
        return ok;
    }

private:
    void evaluate() override { SO_ENGINE_OUTPUT(output, Out, setValue(input.getValue())); }

    In input;
    SoEngineOutput output;
    static SoType classTypeId;
    static SoFieldData *inputData;
    static SoEngineOutputData *outputData;
};

template <class In, class Out>
SoType MwOneToList<In, Out>::classTypeId = SoType::badType();
template <class In, class Out>
SoFieldData *MwOneToList<In, Out>::inputData = nullptr;
template <class In, class Out>
SoEngineOutputData *MwOneToList<In, Out>::outputData = nullptr;

}  // namespace

bool mwConnectOneToList(SoField *to, SoField *from)
{
    if (!to || !from)
        return false;
    const SoType t = to->getTypeId(), f = from->getTypeId();
    if (f == SoSFColor::getClassTypeId() && t == SoMFColor::getClassTypeId())
        return MwOneToList<SoSFColor, SoMFColor>::connect(to, from);
    if (f == SoSFFloat::getClassTypeId() && t == SoMFFloat::getClassTypeId())
        return MwOneToList<SoSFFloat, SoMFFloat>::connect(to, from);
    return false;
}

void mwRegisterFieldCopiers()
{
    registerPair<MwMFVec2f, SoMFVec2f>("MFVec2f");
    registerPair<MwMFVec3f, SoMFVec3f>("MFVec3f");
    registerPair<MwMFInt32, SoMFInt32>("MFInt32");
    registerPair<MwMFColor, SoMFColor>("MFColor");
    registerPair<MwMFFloat, SoMFFloat>("MFFloat");
    registerPair<MwMFString, SoMFString>("MFString");
    registerPair<MwMFRotation, SoMFRotation>("MFRotation");
    registerPair<MwChildren, SoMFNode>("MFNode");
    MwOneToList<SoSFColor, SoMFColor>::initClass("MwOneColorToList");
    MwOneToList<SoSFFloat, SoMFFloat>::initClass("MwOneFloatToList");
}
