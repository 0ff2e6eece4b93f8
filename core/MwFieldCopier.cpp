#include "core/MwFieldCopier.h"

#include "core/MwMultipleFields.h"

#include <Inventor/SoDB.h>
#include <Inventor/engines/SoEngineOutput.h>
#include <Inventor/engines/SoFieldConverter.h>
#include <Inventor/engines/SoOutputData.h>
#include <Inventor/engines/SoSubEngine.h>
#include <Inventor/fields/SoFieldData.h>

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

}  // namespace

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
}
