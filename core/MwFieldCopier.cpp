/*
 * Defines small engines that carry values between fields of different classes.
 * mwRegisterFieldCopiers makes their types and has to run before such fields are connected. The
 * MwFieldCopier types are then entered in SoDB, which creates the converters itself, while
 * MwOneToList engines are made by mwConnectOneToList. Each template instance keeps its own type id
 * and field tables in statics: the type comes with registration, the tables with the first object.
 * mwTakeValueOf needs no engine, since it copies the value once.
 */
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

// An engine of base Base with one input field of class In and one output of
// class Out; Self's type and field tables are made once, with its first object.
template <class Self, class Base, class In, class Out>
class OneInOneOut : public Base {
public:
    static void *createInstance() { return new Self; }
    static SoType classType() { return classTypeId; }
    SoType getTypeId() const override { return classTypeId; }
    const SoFieldData *getFieldData() const override { return inputData; }
    const SoEngineOutputData *getOutputData() const override { return outputData; }

protected:
    // False when the type was made before.
    static bool makeType(const char *name)
    {
        // A repeated registration stops here, so initClass does not add the same converter to SoDB
        // twice.
        if (classTypeId != SoType::badType())
            return false;
        classTypeId = SoType::createType(Base::getClassTypeId(), SbName(name), &createInstance);
        return true;
    }

    OneInOneOut()
    {
        // The tables record where input and output lie relative to their object, so those made
        // from the first engine fit later ones of the same class too.
        if (!inputData) {
            inputData = new SoFieldData;
            outputData = new SoEngineOutputData;
            inputData->addField(this, "input", &input);
            outputData->addOutput(this, "output", &output, Out::getClassTypeId());
        }
        // Without its container set, a change of the input would not reach this engine and the
        // output would not be evaluated anew.
        input.setContainer(this);
        output.setContainer(this);
        this->isBuiltIn = FALSE;
    }

    In input;
    SoEngineOutput output;

private:
    static SoType classTypeId;
    static SoFieldData *inputData;
    static SoEngineOutputData *outputData;
};

template <class Self, class Base, class In, class Out>
SoType OneInOneOut<Self, Base, In, Out>::classTypeId = SoType::badType();
template <class Self, class Base, class In, class Out>
SoFieldData *OneInOneOut<Self, Base, In, Out>::inputData = nullptr;
template <class Self, class Base, class In, class Out>
SoEngineOutputData *OneInOneOut<Self, Base, In, Out>::outputData = nullptr;

// Copies a field of class In into connected fields of class Out; both share
// the library class Lib.
template <class In, class Out, class Lib>
class MwFieldCopier : public OneInOneOut<MwFieldCopier<In, Out, Lib>, SoFieldConverter, In, Out> {
    using Engine = OneInOneOut<MwFieldCopier<In, Out, Lib>, SoFieldConverter, In, Out>;

public:
    static void initClass(const char *name)
    {
        if (Engine::makeType(name))
            SoDB::addConverter(In::getClassTypeId(), Out::getClassTypeId(), Engine::classType());
    }
    // The requested type can be ignored, as a copier has just one input class and one output
    // class.
    SoField *getInput(SoType) override { return &this->input; }
    SoEngineOutput *getOutput(SoType) override { return &this->output; }

private:
    void evaluate() override
    {
        // The macro applies the assignment to each connected field cast to Lib. Naming Lib on both
        // sides lets this one line serve both directions of a pair.
        SO_ENGINE_OUTPUT(this->output, Lib, operator=(static_cast<const Lib &>(this->input)));
    }
};

template <class Mw, class Lib>
void registerPair(const char *name)
{
    // One pair gives two engine types; "MFColor", for example, makes MwCopyToMFColor and
    // MwCopyFromMFColor.
    MwFieldCopier<Mw, Lib, Lib>::initClass((std::string("MwCopyTo") + name).c_str());
    MwFieldCopier<Lib, Mw, Lib>::initClass((std::string("MwCopyFrom") + name).c_str());
}

// Copies a single value (In) into connected lists of the same values (Out):
// each list becomes that one value. A plain engine rather than a converter:
// the library takes a converter's input for the connection it stands in.
template <class In, class Out>
class MwOneToList : public OneInOneOut<MwOneToList<In, Out>, SoEngine, In, Out> {
    using Engine = OneInOneOut<MwOneToList<In, Out>, SoEngine, In, Out>;

public:
    static void initClass(const char *name) { Engine::makeType(name); }

    // `to` follows `from` through a new copier.
    static bool connect(SoField *to, SoField *from)
    {
        MwOneToList *copier = new MwOneToList;
        // This reference keeps the engine alive while it is being wired. Once `to` is connected,
        // that connection holds the engine; if either step fails, the unref below deletes it and
        // its input connection goes with it.
        copier->ref();
        const bool ok = copier->input.connectFrom(from) && to->connectFrom(&copier->output);
        copier->unref();
        return ok;
    }

private:
    void evaluate() override { SO_ENGINE_OUTPUT(this->output, Out, setValue(this->input.getValue())); }
};

}  // namespace

bool mwConnectOneToList(SoField *to, SoField *from)
{
    if (!to || !from)
        return false;
    // The types are compared exactly, so fields of classes derived from these four are refused.
    const SoType t = to->getTypeId(), f = from->getTypeId();
    if (f == SoSFColor::getClassTypeId() && t == SoMFColor::getClassTypeId())
        return MwOneToList<SoSFColor, SoMFColor>::connect(to, from);
    if (f == SoSFFloat::getClassTypeId() && t == SoMFFloat::getClassTypeId())
        return MwOneToList<SoSFFloat, SoMFFloat>::connect(to, from);
    return false;
}

namespace {

template <class One, class List>
bool takeOneAsList(SoField *to, const SoField *from)
{
    if (from->getTypeId() != One::getClassTypeId() || to->getTypeId() != List::getClassTypeId())
        return false;
    List *list = static_cast<List *>(to);
    const auto &value = static_cast<const One *>(from)->getValue();
    // The count is tested first so that element 0 is read only when it exists. A list that already
    // holds just this value is not set, which spares its listeners a notification.
    if (list->getNum() != 1 || (*list)[0] != value)
        list->setValue(value);
    return true;
}

}  // namespace

bool mwTakeValueOf(SoField *to, const SoField *from)
{
    if (!to || !from)
        return false;
    if (to->getTypeId() == from->getTypeId()) {
        // copyFrom would notify even when nothing changes, hence the comparison before it.
        if (!to->isSame(*from))
            to->copyFrom(*from);
        return true;
    }
    // takeOneAsList changes nothing when the types do not match, so trying the pairs in turn is
    // harmless.
    return takeOneAsList<SoSFColor, SoMFColor>(to, from) || takeOneAsList<SoSFFloat, SoMFFloat>(to, from);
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
    // These two get a type but no converter entry, so the library does not pick them for an
    // ordinary connectFrom.
    MwOneToList<SoSFColor, SoMFColor>::initClass("MwOneColorToList");
    MwOneToList<SoSFFloat, SoMFFloat>::initClass("MwOneFloatToList");
}
