#include "core/MwProto.h"

#include "core/MwProtoInstance.h"
#include "core/MwReader.h"
#include "core/MwRuntime.h"
#include "core/MwVrmlText.h"

#include <Inventor/SoInput.h>
#include <Inventor/SoOutput.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/errors/SoReadError.h>
#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoSFNode.h>

#include <array>
#include <string>
#include <utility>

std::vector<MwProto *> MwProto::protoTable;
std::vector<MwProto *> MwProto::protoStack;

namespace {

// The factories behind the PROTO node types: plain functions, one per table
// slot, generated once.
constexpr int kFactoryCount = 4096;

template <int Slot>
void *slotFactory()
{
    return MwProto::createInstance(Slot);
}

template <int... Slots>
constexpr std::array<SoType::instantiationMethod, sizeof...(Slots)> makeFactories(
    std::integer_sequence<int, Slots...>)
{
    return {{&slotFactory<Slots>...}};
}

const std::array<SoType::instantiationMethod, kFactoryCount> g_factories =
    makeFactories(std::make_integer_sequence<int, kFactoryCount>());

// Registration order of node types, so that the newest remaining definition
// of a name takes the name back when the newer one goes.
unsigned long g_registrations = 0;

MwDataLink *currentProtoTable()
{
    return MwProto::currentProto();
}

void protoBody(SoNode *node, SbPList &nodes)
{
    MwProto *p = static_cast<MwProto *>(node);
    for (int i = 0; i < p->body.getLength(); i++)
        nodes.append(p->body[i]);
}

SbBool isProto(const SoNode *node)
{
    return node && node->getTypeId() == MwProto::getClassTypeId();
}

SoNode *copyProto(SoNode *node)
{
    return static_cast<MwProto *>(node)->duplicate();
}

std::string writeBody(const SoNodeList &body)
{
    std::vector<SoNode *> nodes;
    for (int i = 0; i < body.getLength(); i++)
        nodes.push_back(body[i]);
    return mwWriteVrml(nodes.data(), static_cast<int>(nodes.size()));
}

// Body text read back into a separator (referenced) or nullptr.
// `bodyOwner` is the definition whose declarations IS names in the text
// refer to (nullptr: none).
SoNode *readBodyText(const std::string &text, MwProto *bodyOwner, bool &empty)
{
    empty = text.find_first_not_of(" \t\r\n") == std::string::npos;
    if (empty)
        return nullptr;
    MwProto::protoStack.push_back(bodyOwner);
    SoNode *root = MwRuntime::readBuffer(text.data(), static_cast<int>(text.size()));
    MwProto::protoStack.pop_back();
    if (root)
        root->ref();
    return root;
}

}  // namespace

// Shared with MwProtoInstance.cpp.
SoNode *mwReadBodyCopy(MwProto *proto, MwProto *bodyOwner, bool &empty)
{
    return readBodyText(proto->bodyText(), bodyOwner, empty);
}

const std::string &MwProto::bodyText()
{
    // Each instance is built from this text: it is written again only when
    // the body list or a node in it (or below it) has changed since.
    std::vector<std::pair<const SoNode *, SbUniqueId>> key;
    key.reserve(static_cast<size_t>(body.getLength()));
    for (int i = 0; i < body.getLength(); i++)
        key.emplace_back(body[i], body[i] ? body[i]->getNodeId() : 0);
    if (!bodyTextValid || key != bodyTextKey) {
        bodyTextCache = writeBody(body);
        bodyTextKey = std::move(key);
        bodyTextValid = true;
    }
    return bodyTextCache;
}

MwProto::MwProto()
{
    addMemberField(eventIn, "eventIn", MW_INTERNAL);
    addMemberField(eventOut, "eventOut", MW_INTERNAL);
    addMemberField(exposedField, "exposedField", MW_INTERNAL);
    addMemberField(field, "field", MW_INTERNAL);
    finishConstruction();
}

MwProto::~MwProto()
{
    for (size_t i = 0; i < protoTable.size(); i++)
        if (protoTable[i] == this)
            protoTable[i] = nullptr;
    for (size_t i = 0; i < protoStack.size(); i++)
        if (protoStack[i] == this)
            protoStack[i] = nullptr;
    // Instances keep their children and fields but lose their PROTO.
    std::vector<MwProtoInstance *> orphans;
    orphans.swap(instances);
    for (MwProtoInstance *inst : orphans)
        inst->setProto(nullptr);

    // The name goes back to the newest remaining definition of it, or is
    // freed when this was the last one.
    if (nodeType != SoType::badType() && SoType::fromName(registeredName) == nodeType) {
        MwProto *next = nullptr;
        for (MwProto *p : protoTable)
            if (p && p->registeredName == registeredName && p->nodeType != SoType::badType() &&
                (!next || p->registration > next->registration))
                next = p;
        if (next) {
            next->registerNodeType();
        } else {
            MwRuntime::unregisterVrmlName(nodeType);
            SoType::removeType(registeredName);
        }
    }
}

void MwProto::initClass(const char *privateName, const char *vrmlName)
{
    MwNode<MwProto, SoGroup>::initClass(privateName, vrmlName);
    MwDataLink::currentProtoLink = &currentProtoTable;
    MwDataLink::protoBodyNodes = &protoBody;
    MwDataLink::isProtoNode = &isProto;
    MwRuntime::registerCopy(getClassTypeId(), &copyProto);
}

MwProto *MwProto::currentProto()
{
    return protoStack.empty() ? nullptr : protoStack.back();
}

SoType::instantiationMethod MwProto::factoryOf(int slot)
{
    return slot >= 0 && slot < kFactoryCount ? g_factories[slot] : nullptr;
}

int MwProto::factoryCapacity() { return kFactoryCount; }

// --- reading -----------------------------------------------------------------------

SbBool MwProto::readInstance(SoInput *in, unsigned short)
{
    if (MwReader::stackNearlyFull()) {
        SoReadError::post(in, "Nodes nested too deep to read");
        return FALSE;
    }
    SbName word;
    if (!in->read(word, FALSE))
        return FALSE;
    std::string name = word.getString();
    const size_t bracket = name.find('[');
    if (bracket != std::string::npos) {
        in->putBack(name.c_str() + bracket);
        name.erase(bracket);
    }
    protoName = name.c_str();

    char c = 0;
    if (!in->read(c) || c != '[')
        return FALSE;

    // Declarations: each keyword is one of the template fields, which reads
    // the declaration as its "value".
    MwRuntime::enableNotify(this, FALSE);
    SbBool declared = TRUE;
    for (;;) {
        SbName keyword;
        if (!in->read(keyword, FALSE)) {
            declared = FALSE;
            break;
        }
        if (keyword.getString()[0] == ']') {
            in->putBack(keyword.getString());
            break;
        }
        MwFieldLink *e = findLinkByName(keyword.getString());
        if (!e || e->kind != MW_INTERNAL || e->name != keyword || !e->field->read(in, e->name)) {
            declared = FALSE;
            break;
        }
    }
    MwRuntime::enableNotify(this, TRUE);
    if (!declared)
        return FALSE;

    if (!in->read(c) || c != ']')
        return FALSE;
    if (!in->read(c) || c != '{')
        return FALSE;

    protoStack.push_back(this);
    const SbBool ok = readChildren(in);
    protoStack.pop_back();
    registerProto();
    return ok;
}

void MwProto::keepOnlyProtoStatements(SoMFNode &statements)
{
    for (int i = statements.getNum(); i-- > 0;)
        if (!isProto(statements[i]))
            statements.deleteValues(i, 1);
}

void MwProto::writeBodyStatements(SoOutput *out, const SoMFNode &statements)
{
    for (int i = 0; i < statements.getNum(); i++) {
        SoNode *n = statements[i];
        if (!isProto(n))
            continue;
        out->incrementIndent();
        out->indent();
        n->writeInstance(out);
        out->decrementIndent();
    }
}

// --- registration ----------------------------------------------------------------------

void MwProto::takeSlot()
{
    if (slot >= 0 && slot < static_cast<int>(protoTable.size()) && protoTable[slot] == this)
        return;
    for (size_t i = 0; i < protoTable.size(); i++) {
        if (!protoTable[i]) {
            protoTable[i] = this;
            slot = static_cast<int>(i);
            return;
        }
    }
    protoTable.push_back(this);
    slot = static_cast<int>(protoTable.size()) - 1;
}

void MwProto::registerNodeType()
{
    if (protoName.getLength() == 0)
        return;
    // Instances are registered under a name of their own ("QbProto_" and the
    // PROTO's name, which the reader maps the PROTO's name to), so a PROTO
    // may be called like a library or program class ("Node", "Cube").
    const SbName typeName(MwRuntime::protoTypeName(protoName.getString()).c_str());
    const SoType existing = SoType::fromName(typeName);
    const SoType base = MwProtoInstance::getClassTypeId();
    if (existing != SoType::badType() && (existing == base || !existing.isDerivedFrom(base)))
        return;
    nodeType = SoType::createType(base, typeName, factoryOf(slot),
                                  static_cast<uint16_t>(SoNode::getNextActionMethodIndex()));
    SoNode::incNextActionMethodIndex();
    MwRuntime::registerVrmlName(nodeType, protoName.getString());
    registeredName = typeName;
    registration = ++g_registrations;
    MwProtoInstance::registerInstanceType(nodeType);
}

void MwProto::registerProto()
{
    takeSlot();
    registerNodeType();
    // The body starts hidden.
    for (int i = 0; i < getNumChildren(); i++)
        if (body.find(getChild(i)) < 0)
            body.append(getChild(i));
    const SbBool notify = SoNode::enableNotify(FALSE);
    removeAllChildren();
    SoNode::enableNotify(notify);
    bodyShown = FALSE;
}

SoNode *MwProto::createInstance(int slot)
{
    if (slot < 0 || slot >= static_cast<int>(protoTable.size()) || !protoTable[slot])
        return nullptr;
    MwProto *p = protoTable[slot];
    MwProtoInstance *inst = new MwProtoInstance;
    inst->protoName = p->protoName;
    inst->setProto(p);
    inst->buildInterface();
    inst->buildBody();
    return inst;
}

// --- interface ---------------------------------------------------------------------------

SoField *MwProto::getField(const SbName &name) const
{
    for (MwFieldLink *e : entries)
        if (e->name == name)
            return e->field;
    return nullptr;
}

void MwProto::addDeclaration(int declarationKind, const char *typeName, const char *name, const char *defaultText)
{
    if (!typeName || !name)
        return;
    SoField *f = mwCreateDeclaredField(this, declarationKind, typeName, defaultText);
    if (f)
        addField(f, name, mwKindOfDeclaration(declarationKind), FALSE);
}

void MwProto::clearDeclarations()
{
    disconnectRoutes(TRUE);
    for (size_t i = entries.size(); i-- > 0;) {
        MwFieldLink *e = entries[i];
        if (e->kind == MW_INTERNAL)
            continue;
        if (e->own == 0)
            delete e->field;
        dropLink(e);
        entries.erase(entries.begin() + static_cast<long>(i));
    }
}

// --- body ----------------------------------------------------------------------------------

void MwProto::showBody()
{
    if (getNumChildren() > 0)
        return;
    for (int i = 0; i < body.getLength(); i++)
        addChild(body[i]);
    bodyShown = TRUE;
}

void MwProto::hideBody()
{
    removeAllChildren();
    bodyShown = FALSE;
}

void MwProto::addBodyNode(SoNode *node)
{
    if (!node)
        return;
    body.append(node);
    if (bodyShown)
        addChild(node);
}

void MwProto::updateInstances()
{
    // A change the body's nodes do not notify (a DEF name) comes this way.
    bodyTextValid = false;
    const std::vector<MwProtoInstance *> list = instances;
    for (MwProtoInstance *inst : list) {
        inst->protoName = protoName;
        inst->setProto(this);
        inst->buildInterface();
        inst->buildBody();
    }
}

// --- writing ---------------------------------------------------------------------------------

void MwProto::write(SoWriteAction *action)
{
    SoOutput *out = action->getOutput();
    if (out->getStage() == SoOutput::COUNT_REFS) {
        addWriteReference(out, FALSE);
        return;
    }
    if (protoName.getLength() == 0)
        return;
    out->write("PROTO ");
    out->write(protoName.getString());
    out->write(" [\n");
    writeFields(out, FALSE);
    out->write("]\n");
    out->write("{");
    out->write("\n");
    // The body shown in the view stands among the children; a hidden one is
    // written from the body list, so the write leaves the children alone.
    const bool shown = getNumChildren() > 0;
    const int count = shown ? getNumChildren() : body.getLength();
    for (int i = 0; i < count; i++) {
        out->indent();
        (shown ? getChild(i) : body[i])->writeInstance(out);
    }
    MwDataLink::writeFooter(out);
}

// --- copies ------------------------------------------------------------------------------------

SoNode *MwProto::duplicate()
{
    MwProto *copy = new MwProto;
    copy->ref();
    copy->copyFrom(this);
    copy->unrefNoDelete();
    return copy;
}

void MwProto::copyFrom(MwProto *source)
{
    if (!source)
        return;
    MwRuntime::enableNotify(this, FALSE);
    protoName = source->protoName;
    copyFieldValues(source);

    for (MwFieldLink *e : source->entries) {
        if (e->own != 0 || !e->field)
            continue;
        const bool nodeValued = e->field->isOfType(SoMFNode::getClassTypeId()) ||
                                e->field->isOfType(SoSFNode::getClassTypeId());
        SbString value;
        if (!nodeValued)
            e->field->get(value);
        addDeclaration(mwDeclarationOfKind(e->kind), MwRuntime::vrmlFieldTypeName(e->field->getTypeId()).c_str(),
                       e->name.getString(), nodeValued ? nullptr : value.getString());
    }
    for (size_t i = 0; i < entries.size() && i < source->entries.size(); i++) {
        MwFieldLink *from = source->entries[i];
        MwFieldLink *to = entries[i];
        if (from->own != 0 || to->own != 0)
            continue;
        mwCopyDeclaredValue(from->field, to->field, false);
    }

    bool empty = false;
    if (SoNode *root = readBodyText(writeBody(source->body), this, empty)) {
        SoGroup *g = static_cast<SoGroup *>(root);
        for (int i = 0; i < source->body.getLength() && i < g->getNumChildren(); i++)
            body.append(g->getChild(i));
        root->unref();
    }

    takeSlot();
    registerNodeType();
    if (source->bodyShown)
        showBody();
    MwRuntime::enableNotify(this, TRUE);
}
