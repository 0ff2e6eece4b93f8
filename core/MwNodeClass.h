// The skeleton every VRML 2.0 node class follows: a library node base, an
// interface table, type registration under a private name, field data built
// on the first construction, reading and writing the body through the table.
//
//   class MwWorldInfo : public MwNode<MwWorldInfo, SoNode> {
//   public:
//       MwWorldInfo() { MW_ADD_FIELD(info, (""), MW_FIELD); ... finishConstruction(); }
//   };
//   MwWorldInfo::initClass("MwWorldInfo", "WorldInfo");
//
// A constructor adds its fields one a line, in the order they are written
// and shown, each under its member's name. The value in parentheses is the
// field's default: the arguments of setValue (of setValues for a list).
//
//   MW_ADD_FIELD(radius, (100), MW_EXPOSED_FIELD);
//   MW_ADD_FIELD_VALUES(skyAngle, (0, 3, angles), MW_EXPOSED_FIELD);
//   MW_ADD_EMPTY_FIELD(children, MW_EXPOSED_FIELD);        no values, no node
//   MW_ADD_BASE_FIELD(diffuseColor, MW_EXPOSED_FIELD);     the library base's field
//                                                          with the base's default
//   MW_ADD_BASE_FIELD_DEFAULT(position, (0, 0, 10), MW_EXPOSED_FIELD);
//                                                          the same with our own
//
// A field whose VRML name is not its member's name calls addMemberField itself.
#pragma once

#include "core/MwDataLink.h"
#include "core/MwNameCache.h"
#include "core/MwRuntime.h"

#include <Inventor/SoOutput.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/fields/SoFieldData.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoNode.h>

#include <atomic>
#include <utility>
#include <vector>

#define MW_ADD_FIELD(name, value, kind) (this->name.setValue value, this->addMemberField(this->name, #name, kind))
#define MW_ADD_FIELD_VALUES(name, values, kind) \
    (this->name.setValues values, this->addMemberField(this->name, #name, kind))
#define MW_ADD_EMPTY_FIELD(name, kind) this->addMemberField(this->name, #name, kind)
#define MW_ADD_BASE_FIELD(name, kind) this->addBaseField(this->name, #name, kind)
#define MW_ADD_BASE_FIELD_DEFAULT(name, value, kind) \
    (this->name.setValue value, this->name.setDefault(TRUE), this->addBaseField(this->name, #name, kind))

template <class Derived, class Base>
class MwNode : public Base, public MwDataLink {
public:
    static SoType getClassTypeId() { return classTypeId; }
    SoType getTypeId() const override { return classTypeId; }
    static void *createInstance() { return new Derived; }

    // Registers the class under `privateName` (what the parser meets after
    // the reader's name mapping) with `vrmlName` for writing.
    static void initClass(const char *privateName, const char *vrmlName)
    {
        if (classTypeId != SoType::badType())
            return;
        classTypeId = SoType::createType(Base::getClassTypeId(), SbName(privateName), &createInstance,
                                         static_cast<uint16_t>(SoNode::getNextActionMethodIndex()));
        SoNode::incNextActionMethodIndex();
        parentFieldData = Base::getFieldDataPtr();
        MwRuntime::registerDataLink(classTypeId, &toDataLink);
        if (vrmlName)
            MwRuntime::registerVrmlName(classTypeId, vrmlName);
    }

    const SoFieldData *getFieldData() const override { return fieldData; }

    SbBool readInstance(SoInput *in, unsigned short) override { return MwDataLink::readInstance(in); }

    void write(SoWriteAction *action) override
    {
        if (countingPass(action))
            return;
        SoOutput *out = action->getOutput();
        if (writeHeader(out, this))
            return;
        writeFields(out, TRUE);
        writeFooter(out);
    }

    // The counting pass of the writer: the node adds its write reference.
    // FALSE in the writing pass. What a node writes is in its fields; its
    // library children only draw them, so neither pass visits them (and no
    // writer needs to take them out).
    bool countingPass(SoWriteAction *action)
    {
        SoOutput *out = action->getOutput();
        if (out->getStage() != SoOutput::COUNT_REFS)
            return false;
        // A node kit's own count sets up write data for its parts, which
        // only its own write would free: the node counts itself alone.
        if constexpr (isNodeKit<Base>(0))
            this->SoBase::addWriteReference(out, FALSE);
        else
            this->addWriteReference(out, FALSE);
        return true;
    }

private:
    // Whether B is a node kit (it has a catalog of parts).
    template <class B>
    static constexpr bool isNodeKit(decltype(&B::getClassNodekitCatalog)) { return true; }
    template <class B>
    static constexpr bool isNodeKit(...) { return false; }

protected:
    MwNode()
    {
        if (fieldData) {
            firstInstance = false;
        } else {
            fieldData = new SoFieldData(parentFieldData ? *parentFieldData : nullptr);
            firstInstance = true;
        }
        this->isBuiltIn = FALSE;
        owner = this;
        // One construction, on one thread, writes the names and the class
        // fields down; the constructions after it take the fields from there.
        const int names = namesState.load(std::memory_order_acquire);
        if (names == kNamesMade && useClassFields(&classFields))
            return;
        reserveLinks(classEntries.load(std::memory_order_relaxed));
        int none = kNamesNone;
        if (names == kNamesNone &&
            namesState.compare_exchange_strong(none, kNamesWriting, std::memory_order_acq_rel))
            namesWriter = this;
    }
    ~MwNode() override {}

    // Runs when the last reference goes, while every field still exists:
    // each ROUTE leaving the node loses its FROM end, each entering it its TO end.
    void destroy() override
    {
        disconnectRoutes(TRUE);
        Base::destroy();
    }

    static const SoFieldData **getFieldDataPtr() { return const_cast<const SoFieldData **>(&fieldData); }

    // A field that is a member of the class: added to the class's field data
    // on the first construction; its current value becomes its default.
    void addMemberField(SoField &field, const char *name, int kind)
    {
        if (firstInstance)
            fieldData->addField(this, name, &field);
        // Taking the container also makes the value the default.
        field.setContainer(this);
        if (!takeClassField(&field, name, kind))
            addField(&field, nameAtPlace(name), kind, TRUE);
        owner = this;
    }
    // A field of the library base that only joins the interface table.
    void addBaseField(SoField &field, const char *name, int kind)
    {
        if (!takeClassField(&field, name, kind))
            addField(&field, nameAtPlace(name), kind, TRUE);
        owner = this;
    }
    // The name of the entry about to be added. The class's fields come in
    // the same order every time: their names are made on the first
    // construction and found again by their place.
    SbName nameAtPlace(const char *name)
    {
        const size_t at = entries.size();
        if (namesState.load(std::memory_order_acquire) == kNamesMade) {
            if (at < memberNames.size() && memberNames[at].first == name)
                return memberNames[at].second;
        }
        const SbName made = mwName(name);
        if (namesWriter == this) {
            if (at >= memberNames.size())
                memberNames.resize(at + 1, std::make_pair(nullptr, SbName::empty()));
            memberNames[at] = std::make_pair(name, made);
        }
        return made;
    }
    void finishConstruction()
    {
        if (namesWriter == this) {
            describeClassFields();
            namesWriter = nullptr;
            namesState.store(kNamesMade, std::memory_order_release);
        }
        this->isBuiltIn = TRUE;
        if (entriesMade() && entries.size() > classEntries.load(std::memory_order_relaxed))
            classEntries.store(entries.size(), std::memory_order_relaxed);
    }

    // Copies a field's value into a copy of the node, keeping whether it is
    // still the default (so the copy writes what the original writes).
    static void copyFieldValue(SoField &to, const SoField &from)
    {
        to.copyFrom(from);
        to.setDefault(from.isDefault());
    }

    static bool isFirstInstance() { return firstInstance; }

private:
    static MwDataLink *toDataLink(SoNode *node) { return static_cast<Derived *>(node); }

    // The class's fields as this first construction added them: the leading
    // entries that are members of the node, in their order.
    void describeClassFields()
    {
        const char *table = reinterpret_cast<const char *>(static_cast<const MwDataLink *>(this));
        const char *node = reinterpret_cast<const char *>(static_cast<const Derived *>(this));
        std::vector<MwClassField> &fields = classFields.fields;
        for (const MwFieldLink *e : entries) {
            const char *at = reinterpret_cast<const char *>(e->field);
            const size_t place = fields.size();
            if (e->own != 1 || at < node || at >= node + sizeof(Derived) || place >= memberNames.size() ||
                memberNames[place].second != e->name)
                break;
            fields.push_back({at - table, memberNames[place].first, e->name, e->type, e->kind, e->holdsNodes});
        }
        classFields.reserve = entries.size();
    }

    static SoType classTypeId;
    static SoFieldData *fieldData;
    static const SoFieldData **parentFieldData;
    static bool firstInstance;
    // The names of the fields by their place in the table, written down by
    // one construction and read once it has finished.
    static std::vector<std::pair<const char *, SbName>> memberNames;
    enum { kNamesNone, kNamesWriting, kNamesMade };
    static std::atomic<int> namesState;
    static thread_local const MwNode *namesWriter;
    // The most interface entries a construction has made, to reserve room
    // for the next one (ctors run on the reader thread too).
    static std::atomic<size_t> classEntries;
    static MwClassFields classFields;
};

template <class D, class B>
SoType MwNode<D, B>::classTypeId = SoType::badType();
template <class D, class B>
SoFieldData *MwNode<D, B>::fieldData = nullptr;
template <class D, class B>
const SoFieldData **MwNode<D, B>::parentFieldData = nullptr;
template <class D, class B>
bool MwNode<D, B>::firstInstance = true;
template <class D, class B>
std::atomic<size_t> MwNode<D, B>::classEntries{0};
template <class D, class B>
MwClassFields MwNode<D, B>::classFields;
template <class D, class B>
std::vector<std::pair<const char *, SbName>> MwNode<D, B>::memberNames;
template <class D, class B>
std::atomic<int> MwNode<D, B>::namesState{MwNode<D, B>::kNamesNone};
template <class D, class B>
thread_local const MwNode<D, B> *MwNode<D, B>::namesWriter = nullptr;
