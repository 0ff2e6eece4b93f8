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

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <utility>

std::vector<MwProto *> MwProto::protoTable;
std::vector<MwProto *> MwProto::protoStack;

namespace {

// The node types of PROTOs. A PROTO name is made a node type once and that
// type is kept for good: a world read again, or many Inlines of one world,
// define the same names again and take the same types (the library's type
// table is small and cannot give a type back). The newest registered
// definition of a name is the one its type creates instances of.
struct ProtoType {
    SoType type;
    int factory = -1;                      // index in g_factories, -1: none
    std::vector<MwProto *> definitions;    // registered, oldest first
    // The program's own type the name stood for before the PROTO took it
    // ("Transform", "ROUTE"), given the name back when the last definition
    // goes: worlds read later would lose that node type otherwise.
    SoType shadowed = SoType::badType();
};

// The creation functions behind the types: plain functions without data,
// generated once; each serves one name while that name has definitions.
constexpr int kFactoryCount = 8192;
// Node types made for PROTO names, at most (the library's table holds
// 32,767 types in all, its own and the program's classes among them).
constexpr size_t kMaxProtoTypes = 24000;

std::unordered_map<std::string, ProtoType> &protoTypes()
{
    static std::unordered_map<std::string, ProtoType> types;
    return types;
}

std::vector<ProtoType *> &factoryOwners()
{
    static std::vector<ProtoType *> owners(kFactoryCount, nullptr);
    return owners;
}

std::vector<int> &freeFactories()
{
    static std::vector<int> free = [] {
        std::vector<int> all;
        for (int i = kFactoryCount; i-- > 0;)
            all.push_back(i);
        return all;
    }();
    return free;
}

// Kept out of line: the functions below stay one call each (there are many).
__attribute__((noinline)) void *createByFactory(int index)
{
    ProtoType *owner = factoryOwners()[static_cast<size_t>(index)];
    if (!owner || owner->definitions.empty())
        return nullptr;
    return MwProto::createInstanceOf(owner->definitions.back());
}

template <int Index>
void *typeFactory()
{
    return createByFactory(Index);
}

template <int... Indexes>
constexpr std::array<SoType::instantiationMethod, sizeof...(Indexes)> makeFactories(
    std::integer_sequence<int, Indexes...>)
{
    return {{&typeFactory<Indexes>...}};
}

const std::array<SoType::instantiationMethod, kFactoryCount> g_factories =
    makeFactories(std::make_integer_sequence<int, kFactoryCount>());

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

// The text less the blanks that start its lines (outside quoted strings):
// each instance reads it again, and the writer's indents are a good part
// of it. Line breaks stay, so lines in messages stay right.
std::string withoutIndents(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    bool quoted = false, lineStart = false;
    for (size_t i = 0; i < text.size(); i++) {
        const char c = text[i];
        if (lineStart && (c == ' ' || c == '\t'))
            continue;
        lineStart = false;
        out += c;
        if (quoted) {
            if (c == '\\' && i + 1 < text.size())
                out += text[++i];
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '#') {
            // A comment to the end of its line, quotes in it included.
            while (i + 1 < text.size() && text[i + 1] != '\n')
                out += text[++i];
        } else if (c == '\n') {
            lineStart = true;
        }
    }
    return out;
}

}  // namespace

// Shared with MwProtoInstance.cpp.
SoNode *mwReadBodyCopy(MwProto *proto, MwProto *bodyOwner, bool &empty)
{
    const std::string &text = proto->bodyText();
    const std::string &rewritten = proto->rewrittenBodyText();
    // Text the rewrite refuses goes the long way, which reports why.
    if (rewritten.empty())
        return readBodyText(text, bodyOwner, empty);
    empty = text.find_first_not_of(" \t\r\n") == std::string::npos;
    if (empty)
        return nullptr;
    // A read inside a file read keeps that read's once-per-file message.
    const bool nested = MwRuntime::readState.load() != 0;
    if (!nested)
        MwRuntime::errorShown = 0;
    MwProto::protoStack.push_back(bodyOwner);
    SoGroup *root = MwReader::readRewrittenNodes(rewritten);
    MwProto::protoStack.pop_back();
    if (!root && !nested)
        MwRuntime::errorShown = 0;
    return root;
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
        rewrittenValid = false;
        bodyTextVersion++;
    }
    return bodyTextCache;
}

int MwProto::nodeCopyVerdict()
{
    bodyText();
    // The names the text's node types go by may have changed meaning too.
    const unsigned generation = MwRuntime::vrmlNamesGeneration();
    if (verdictVersion != bodyTextVersion || verdictGeneration != generation) {
        copyVerdict = 0;
        textCopySeen = false;
        verdictVersion = bodyTextVersion;
        verdictGeneration = generation;
    }
    return copyVerdict;
}

void MwProto::setNodeCopyVerdict(int verdict)
{
    nodeCopyVerdict();
    copyVerdict = verdict;
}

bool MwProto::copiedThroughText()
{
    nodeCopyVerdict();
    return textCopySeen;
}

void MwProto::noteCopyThroughText()
{
    nodeCopyVerdict();
    textCopySeen = true;
}

const std::string &MwProto::rewrittenBodyText()
{
    const std::string &text = bodyText();
    // The rewrite maps node names to the types known now: a PROTO name that
    // has come or gone since (one declared in the body, say) rewrites it.
    const unsigned generation = MwRuntime::vrmlNamesGeneration();
    if (!rewrittenValid || generation != rewrittenGeneration) {
        rewrittenCache = withoutIndents(MwReader::rewriteText(text.data(), text.size()));
        rewrittenGeneration = generation;
        rewrittenValid = true;
    }
    return rewrittenCache;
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

    releaseNodeType();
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
    // The name ends where a character no name may hold begins ("[", "{"):
    // what follows is read on.
    std::string name = word.getString();
    const size_t length = MwReader::nameLength(name.c_str());
    if (length < name.size()) {
        in->putBack(name.c_str() + length);
        name.erase(length);
    }
    protoName = name.c_str();

    char c = 0;
    if (!in->read(c) || c != '[') {
        SoReadError::post(in, "PROTO %s: \"[\" expected after the name", name.c_str());
        return FALSE;
    }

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
        if (!e || e->kind != MW_INTERNAL || e->name != keyword || !MwRuntime::readFieldValue(in, e->field, e->name)) {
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
    if (ok && protoName.getLength() > 0 && nodeType == SoType::badType()) {
        SoReadError::post(in, "PROTO %s: too many PROTO names are in use (%d at once, %d in all)",
                          protoName.getString(), kFactoryCount, static_cast<int>(kMaxProtoTypes));
        return FALSE;
    }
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

bool MwProto::registerNodeType()
{
    if (protoName.getLength() == 0)
        return true;
    auto &types = protoTypes();
    const std::string name = protoName.getString();
    auto it = types.find(name);
    if (it != types.end() && nodeType == it->second.type && nodeType != SoType::badType())
        return true;   // registered already
    releaseNodeType();
    if (it == types.end()) {
        // Instances are registered under a name of their own ("QbProto_" and
        // the PROTO's name, which the reader maps the PROTO's name to), so a
        // PROTO may be called like a library or program class ("Node",
        // "Cube").
        // The table above holds every type of that prefix: the library is
        // not asked for the name, as a name it does not know sends it
        // looking for a plug-in of that name on disk (some 30 file opens).
        const SbName typeName(MwRuntime::protoTypeName(name.c_str()).c_str());
        const SoType base = MwProtoInstance::getClassTypeId();
        if (types.size() >= kMaxProtoTypes || SoType::getNumTypes() >= 32000)
            return false;
        ProtoType entry;
        entry.type = SoType::createType(base, typeName, nullptr,
                                        static_cast<uint16_t>(SoNode::getNextActionMethodIndex()));
        SoNode::incNextActionMethodIndex();
        MwProtoInstance::registerInstanceType(entry.type);
        it = types.emplace(name, entry).first;
    }
    ProtoType &entry = it->second;
    if (entry.factory < 0) {
        if (freeFactories().empty())
            return false;
        entry.factory = freeFactories().back();
        freeFactories().pop_back();
        factoryOwners()[entry.factory] = &entry;
        SoType::overrideType(entry.type, g_factories[entry.factory]);
    }
    if (entry.definitions.empty()) {
        const SoType before = MwRuntime::typeFromVrmlName(name.c_str());
        entry.shadowed = before != entry.type && !before.isDerivedFrom(MwProtoInstance::getClassTypeId())
                             ? before
                             : SoType::badType();
    }
    entry.definitions.push_back(this);
    nodeType = entry.type;
    registeredName = protoName;
    MwRuntime::registerVrmlName(nodeType, protoName.getString());
    return true;
}

void MwProto::releaseNodeType()
{
    if (nodeType == SoType::badType())
        return;
    auto it = protoTypes().find(registeredName.getString());
    nodeType = SoType::badType();
    if (it == protoTypes().end())
        return;
    ProtoType &entry = it->second;
    auto &defs = entry.definitions;
    defs.erase(std::remove(defs.begin(), defs.end(), this), defs.end());
    if (!defs.empty())
        return;
    // The last definition of the name: the type stays (for the next world
    // that defines it) but creates nothing, and the name is no node type.
    MwRuntime::unregisterVrmlName(entry.type);
    if (entry.shadowed != SoType::badType()) {
        MwRuntime::registerVrmlName(entry.shadowed, it->first.c_str());
        entry.shadowed = SoType::badType();
    }
    SoType::overrideType(entry.type, nullptr);
    if (entry.factory >= 0) {
        factoryOwners()[entry.factory] = nullptr;
        freeFactories().push_back(entry.factory);
        entry.factory = -1;
    }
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
    return createInstanceOf(protoTable[slot]);
}

SoNode *MwProto::createInstanceOf(MwProto *p)
{
    MwProtoInstance *inst = new MwProtoInstance;
    inst->protoName = p->protoName;
    inst->setProto(p);
    inst->buildInterface();
    // An instance read into a PROTO's body (or into a copy's) stands there
    // for its text: nothing draws it while the body is hidden, so its own
    // body copy waits until the body is shown. Instances within instances
    // would otherwise be built once for every PROTO around them.
    if (currentProto())
        inst->deferBody();
    else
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
    // The instances in the body get the body copies they went without.
    SbPList nodes;
    for (int i = 0; i < body.getLength(); i++) {
        nodes.append(body[i]);
        MwDataLink::collectNodesUnder(body[i], nodes);
    }
    for (int i = 0; i < nodes.getLength(); i++) {
        SoNode *n = static_cast<SoNode *>(nodes[i]);
        if (n && n->isOfType(MwProtoInstance::getClassTypeId()))
            static_cast<MwProtoInstance *>(n)->buildDeferredBody();
    }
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

void MwProto::rebuildInstanceBodies()
{
    bodyTextValid = false;
    const std::vector<MwProtoInstance *> list = instances;
    for (MwProtoInstance *inst : list)
        inst->buildBody();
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
