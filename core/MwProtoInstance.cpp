#include "core/MwProtoInstance.h"

#include "core/MwFieldCopier.h"
#include "core/MwProto.h"
#include "core/MwRoute.h"
#include "core/MwRuntime.h"
#include "core/MwVrmlText.h"

#include <Inventor/SoOutput.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/misc/SoNotification.h>

#include <algorithm>
#include <array>
#include <unordered_set>
#include <utility>
#include <vector>

SoNode *mwReadBodyCopy(MwProto *proto, MwProto *bodyOwner, bool &empty);

namespace {

MwDataLink *instanceLink(SoNode *node) { return static_cast<MwProtoInstance *>(node); }

SoNode *copyInstance(SoNode *node) { return static_cast<MwProtoInstance *>(node)->duplicate(); }

bool inTable(const MwProto *p)
{
    return p && std::find(MwProto::protoTable.begin(), MwProto::protoTable.end(), p) != MwProto::protoTable.end();
}

bool isNodeValued(const SoField *f)
{
    return f->isOfType(SoMFNode::getClassTypeId()) || f->isOfType(SoSFNode::getClassTypeId());
}

}  // namespace

MwProtoInstance::MwProtoInstance()
{
    protoInstanceNode = true;
    finishConstruction();
}

MwProtoInstance::~MwProtoInstance()
{
    if (inTable(listedIn)) {
        auto &list = listedIn->instances;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    listedIn = nullptr;
    clearSavedRoutes();
    clearInterface();
}

void MwProtoInstance::initClass(const char *privateName, const char *vrmlName)
{
    MwNode<MwProtoInstance, SoGroup>::initClass(privateName, vrmlName);
    mwInstallBodyCopier();
    MwRuntime::registerCopy(getClassTypeId(), &copyInstance);
}

void MwProtoInstance::registerInstanceType(SoType type)
{
    MwRuntime::registerDataLink(type, &instanceLink);
    MwRuntime::registerCopy(type, &copyInstance);
}

SoType MwProtoInstance::getTypeId() const
{
    return ownType != SoType::badType() ? ownType : getClassTypeId();
}

void MwProtoInstance::setProto(MwProto *p)
{
    // A definition being destroyed (no longer in the table) has let go of
    // its list already.
    if (listedIn && listedIn != p) {
        if (inTable(listedIn)) {
            auto &list = listedIn->instances;
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
        }
        listedIn = nullptr;
    }
    proto = p;
    ownType = p ? p->nodeType : SoType::badType();
}

SoField *MwProtoInstance::getField(const SbName &name) const
{
    for (MwFieldLink *e : entries)
        if (e->name == name)
            return e->field;
    return nullptr;
}

SbBool MwProtoInstance::isListedIn(const MwProto *p) const
{
    return p && listedIn == p;
}

// --- interface -------------------------------------------------------------------------------

void MwProtoInstance::copyNodeValue(const SoField *from, SoField *to)
{
    if (from->isOfType(SoMFNode::getClassTypeId()) && to->isOfType(SoMFNode::getClassTypeId())) {
        const SoMFNode *src = static_cast<const SoMFNode *>(from);
        // A node the list holds twice (DEF, then USE) is copied once and
        // shared the same way.
        std::vector<std::pair<SoNode *, SoNode *>> copies;
        for (int i = 0; i < src->getNum(); i++) {
            SoNode *n = (*src)[i];
            if (!n)
                continue;
            auto done = std::find_if(copies.begin(), copies.end(), [n](const auto &c) { return c.first == n; });
            SoNode *copy = done != copies.end() ? done->second : MwRuntime::copyNode(n);
            if (done == copies.end())
                copies.emplace_back(n, copy);
            static_cast<SoMFNode *>(to)->set1Value(i, copy);
        }
    } else if (from->isOfType(SoSFNode::getClassTypeId()) && to->isOfType(SoSFNode::getClassTypeId())) {
        if (SoNode *n = static_cast<const SoSFNode *>(from)->getValue())
            static_cast<SoSFNode *>(to)->setValue(MwRuntime::copyNode(n));
    }
}

void MwProtoInstance::clearInterface()
{
    laterLinks.clear();
    disconnectRoutes(TRUE);
    for (size_t i = entries.size(); i-- > 0;) {
        delete entries[i]->field;
        dropLink(entries[i]);
    }
    entries.clear();
}

MwProto *MwProtoInstance::buildInterface()
{
    saveRoutes();
    // The instance's own definition first (another world may define a PROTO
    // of the same name), else the first definition of its name.
    MwProto *p = inTable(proto) ? proto : nullptr;
    if (!p)
        for (MwProto *q : MwProto::protoTable)
            if (q && q->protoName == protoName) {
                p = q;
                break;
            }
    if (p) {
        const SbBool notify = SoNode::enableNotify(FALSE);
        clearInterface();
        // The entries of a first build share one block with their list.
        reserveLinks(p->entries.size());
        for (MwFieldLink *e : p->entries) {
            SoField *f = static_cast<SoField *>(e->field->getTypeId().createInstance());
            if (!f)
                continue;
            f->setContainer(this);
            addField(f, e->name, e->kind, TRUE);
            if (e->holdsNodes)
                copyNodeValue(e->field, f);
            else
                mwCopyDeclaredValue(e->field, f, true);
            // A value taken from the PROTO is the instance's default and is
            // not written back.
            f->setDefault(TRUE);
        }
        SoNode::enableNotify(notify);
        if (!isListedIn(p)) {
            if (inTable(listedIn)) {
                auto &list = listedIn->instances;
                list.erase(std::remove(list.begin(), list.end(), this), list.end());
            }
            p->instances.push_back(this);
            listedIn = p;
        }
    }
    reconnectRoutes();
    clearSavedRoutes();
    return p;
}

// --- body fields that follow the instance's ---------------------------------------------

bool MwProtoInstance::followLater(SoField *bodyField, SoField *field)
{
    if (!mwTakeValueOf(bodyField, field))
        return false;
    laterLinks.push_back({bodyField, field});
    return true;
}

void MwProtoInstance::connectLater(const SoField *field)
{
    // Out of the list before connecting: the connection notifies, which
    // comes back here.
    std::vector<LaterLink> now;
    for (size_t i = 0; i < laterLinks.size();) {
        if (laterLinks[i].field == field) {
            now.push_back(laterLinks[i]);
            laterLinks.erase(laterLinks.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            i++;
        }
    }
    for (const LaterLink &l : now)
        connectIsField(l.bodyField, l.field);
}

void MwProtoInstance::passLaterValues()
{
    for (const LaterLink &l : laterLinks) {
        // As when the body was bound: the body node hears of the new value,
        // its parents, which only pass it on, are not told (nothing has
        // drawn or measured the fresh copy yet).
        SoFieldContainer *node = l.bodyField->getContainer();
        const SbBool notify = node ? node->enableNotify(FALSE) : FALSE;
        mwTakeValueOf(l.bodyField, l.field);
        if (node)
            node->enableNotify(notify);
    }
}

void MwProtoInstance::notify(SoNotList *list)
{
    // A change of one of the instance's own fields (a body node's change
    // comes up with a field of that node).
    if (!laterLinks.empty() && !readingFields && list)
        if (const SoField *f = list->getLastField())
            if (f->getContainer() == this)
                connectLater(f);
    MwNode<MwProtoInstance, SoGroup>::notify(list);
}

// --- routes ----------------------------------------------------------------------------------

void MwProtoInstance::saveRoutes()
{
    clearSavedRoutes();
    for (MwFieldLink *e : entries) {
        if (e->outgoing().getNum() == 0 && e->incoming().getNum() == 0)
            continue;
        if (!savedRoutes)
            savedRoutes = std::make_unique<SavedRoutes>();
        MwChildren &out = savedRoutes->outgoing, &in = savedRoutes->incoming;
        for (int i = 0; i < e->outgoing().getNum(); i++)
            out.set1Value(out.getNum(), e->outgoing()[i]);
        for (int i = 0; i < e->incoming().getNum(); i++)
            in.set1Value(in.getNum(), e->incoming()[i]);
    }
}

void MwProtoInstance::reconnectRoutes()
{
    // Taken out of the instance: reconnecting cannot change the lists met.
    const std::unique_ptr<SavedRoutes> saved = std::move(savedRoutes);
    if (!saved)
        return;
    const MwChildren &in = saved->incoming, &out = saved->outgoing;
    for (int i = 0; i < in.getNum(); i++) {
        SoNode *n = in[i];
        if (!n || n->getTypeId() != MwRoute::getClassTypeId())
            continue;
        MwRoute *r = static_cast<MwRoute *>(n);
        r->setToNode(this);
        r->reconnect();
    }
    for (int i = 0; i < out.getNum(); i++) {
        SoNode *n = out[i];
        if (!n || n->getTypeId() != MwRoute::getClassTypeId())
            continue;
        MwRoute *r = static_cast<MwRoute *>(n);
        r->setFromNode(this);
        r->reconnect();
    }
}

void MwProtoInstance::clearSavedRoutes() { savedRoutes.reset(); }

namespace {

// Walks a body copy beside the body it was read from, node for node through
// the node-valued fields, each node once.
struct IsBinder {
    explicit IsBinder(MwProtoInstance *owner) : instance(owner) {}

    MwProtoInstance *instance;
    // The nodes met: a list in place while the body is small (no memory
    // taken for each instance), a set past that.
    static constexpr size_t kFew = 32;
    std::array<const SoNode *, kFew> few{};
    size_t fewCount = 0;
    std::unordered_set<const SoNode *> done;

    bool firstVisit(const SoNode *node)
    {
        if (done.empty()) {
            if (std::find(few.begin(), few.begin() + fewCount, node) != few.begin() + fewCount)
                return false;
            if (fewCount < kFew) {
                few[fewCount++] = node;
                return true;
            }
            done.insert(few.begin(), few.end());
        }
        return done.insert(node).second;
    }

    void bind(SoNode *copy, SoNode *bodyNode)
    {
        if (!copy || !bodyNode || copy->getTypeId() != bodyNode->getTypeId() || !firstVisit(copy))
            return;
        // A PROTO declared in the body: its IS names name its own interface.
        if (MwDataLink::isProtoNode && MwDataLink::isProtoNode(copy))
            return;
        MwDataLink *copyLink = MwRuntime::getDataLink(copy);
        MwDataLink *bodyLink = MwRuntime::getDataLink(bodyNode);
        if (!copyLink || !bodyLink)
            return;
        bool bound = false;
        for (MwFieldLink *e : bodyLink->entries) {
            if (e->isName().getLength() == 0)
                continue;
            bound = true;
            if (MwFieldLink *c = copyLink->findLinkByName(e->name))
                c->setIsName(e->isName());
        }
        if (bound) {
            // The copy is not yet in the scene: connecting tells the node
            // itself (its class follows its own fields), while the copy's
            // parents, which only pass it on, are not told.
            const SbBool notify = copy->enableNotify(FALSE);
            copyLink->connectIsFields(instance);
            copy->enableNotify(notify);
        } else {
            // Nothing to connect: the copy's entries stay unmade, as a node
            // read from text keeps them.
            copyLink->instance = instance;
        }
        // The nodes of the copy's fields (of a nested instance: its own
        // field values, not its body copy, which is bound to it). A field
        // bound by IS holds the instance's nodes, not the body's.
        const auto &bodyEntries = bodyLink->entries;
        size_t i = 0;
        copyLink->forEachLink([&](const MwFieldLink *c) {
            const MwFieldLink *b = i < bodyEntries.size() ? bodyEntries[i] : nullptr;
            i++;
            if (!b || c->holdsNodes == 0 || c->holdsNodes != b->holdsNodes || c->name != b->name ||
                c->isName().getLength() > 0)
                return;
            if (c->holdsNodes == 1) {
                bind(static_cast<SoSFNode *>(c->field)->getValue(), static_cast<SoSFNode *>(b->field)->getValue());
            } else {
                const SoMFNode *cm = static_cast<const SoMFNode *>(c->field);
                const SoMFNode *bm = static_cast<const SoMFNode *>(b->field);
                if (cm->getNum() == bm->getNum())
                    for (int k = 0; k < cm->getNum(); k++)
                        bind((*cm)[k], (*bm)[k]);
            }
        });
    }
};

}  // namespace

// --- body ------------------------------------------------------------------------------------

bool MwProtoInstance::copyNodeByNode = true;

namespace {

std::string writtenChildren(SoGroup *group)
{
    std::vector<SoNode *> nodes;
    for (int i = 0; i < group->getNumChildren(); i++)
        nodes.push_back(group->getChild(i));
    return mwWriteVrml(nodes.data(), static_cast<int>(nodes.size()));
}

// The copies of the body, made node by node where that has been seen to
// give what reading the body's text gives, else read from that text.
SoNode *copyBody(MwProto *p, bool &empty)
{
    const int verdict = MwProtoInstance::copyNodeByNode ? p->nodeCopyVerdict() : -1;
    if (verdict > 0) {
        if (SoGroup *copies = mwCopyBodyNodes(p)) {
            empty = false;
            return copies;
        }
        p->setNodeCopyVerdict(-1);
    }
    SoNode *root = mwReadBodyCopy(p, nullptr, empty);
    if (verdict < 0 || !root)
        return root;
    // The first instance takes the text's copy (a PROTO used once gains
    // nothing here). The second copy is made both ways: unless the copy made
    // node by node writes as the text's copy does, the text's is taken, now
    // and for the next instances.
    if (!p->copiedThroughText()) {
        p->noteCopyThroughText();
        return root;
    }
    SoGroup *copies = mwCopyBodyNodes(p);
    const bool same = copies && writtenChildren(copies) == writtenChildren(static_cast<SoGroup *>(root));
    p->setNodeCopyVerdict(same ? 1 : -1);
    if (!same) {
        if (copies)
            copies->unref();
        return root;
    }
    root->unref();
    return copies;
}

}  // namespace

SbBool MwProtoInstance::buildBody()
{
    MwProto *p = proto;
    if (!p)
        return FALSE;
    bodyDeferred = false;
    const SbBool notify = SoNode::enableNotify(FALSE);
    laterLinks.clear();
    removeAllChildren();
    bodyOk = TRUE;
    bool empty = true;
    // IS names in the copy are bound to this instance below, not to a PROTO
    // being read around it.
    SoNode *root = p->body.getLength() > 0 ? copyBody(p, empty) : nullptr;
    if (root) {
        // Connecting the IS bindings touches the fields; their default state
        // stays what it was.
        std::vector<SbBool> defaults;
        defaults.reserve(entries.size());
        for (MwFieldLink *e : entries)
            defaults.push_back(e->field->isDefault());
        SoGroup *g = static_cast<SoGroup *>(root);
        IsBinder binder(this);
        for (int i = 0; i < p->body.getLength() && i < g->getNumChildren(); i++) {
            SoNode *copy = g->getChild(i);
            binder.bind(copy, p->body[i]);
            addChild(copy);
        }
        for (size_t i = 0; i < entries.size() && i < defaults.size(); i++)
            entries[i]->field->setDefault(defaults[i]);
        root->unref();
    } else if (!empty) {
        bodyOk = FALSE;
    }
    SoNode::enableNotify(notify);
    touch();
    return bodyOk;
}

void MwProtoInstance::bindIsLinks(SoNode *copy, SoNode *bodyNode, MwProto *)
{
    IsBinder binder(this);
    binder.bind(copy, bodyNode);
}

// --- copies ----------------------------------------------------------------------------------

void MwProtoInstance::initFrom(MwProtoInstance *source)
{
    if (!source)
        return;
    MwProto *p = nullptr;
    SbName name = source->protoName;
    if (inTable(source->proto)) {
        p = source->proto;
        name = p->protoName;
    } else {
        for (MwProto *q : MwProto::protoTable)
            if (q && q->protoName == source->protoName)
                p = q;
    }
    if (!p)
        return;
    setName(source->getName());
    protoName = name;
    setProto(p);
    buildInterface();
    buildBody();
    const SbBool notify = SoNode::enableNotify(FALSE);
    for (size_t i = 0; i < entries.size() && i < source->entries.size(); i++) {
        SoField *from = source->entries[i]->field;
        SoField *to = entries[i]->field;
        if (from->getTypeId() != to->getTypeId())
            continue;
        if (isNodeValued(from))
            copyNodeValue(from, to);
        else
            mwCopyDeclaredValue(from, to, false);
        to->setDefault(from->isDefault());
    }
    passLaterValues();
    SoNode::enableNotify(notify);
}

SoNode *MwProtoInstance::duplicate()
{
    MwProtoInstance *copy = new MwProtoInstance;
    copy->ref();
    copy->initFrom(this);
    if (!copy->proto) {
        copy->unref();
        return nullptr;
    }
    copy->unrefNoDelete();
    return copy;
}

// --- reading and writing ----------------------------------------------------------------------

SbBool MwProtoInstance::readInstance(SoInput *in, unsigned short)
{
    readingFields = true;
    const SbBool ok = MwDataLink::readInstance(in);
    readingFields = false;
    passLaterValues();
    return ok && bodyOk;
}

SbBool MwProtoInstance::writeHeader(SoOutput *out)
{
    if (!proto)
        return TRUE;
    const SbBool first = MwRuntime::markWritten(this);
    const SbName name = getName();
    if (name.getLength() > 0) {
        if (first) {
            out->write("DEF ");
            out->write(name.getString());
            out->write(' ');
        } else {
            out->write("USE ");
            out->write(name.getString());
            out->write('\n');
            return TRUE;
        }
    }
    out->write(protoName.getString());
    out->write(" {\n");
    return FALSE;
}

void MwProtoInstance::write(SoWriteAction *action)
{
    SoOutput *out = action->getOutput();
    // The body copies (the children) are neither counted nor written.
    if (out->getStage() == SoOutput::COUNT_REFS) {
        // The group's count would go through the children, the whole body
        // copy (and the copies nested in it) that is never written.
        SoFieldContainer::addWriteReference(out, FALSE);
    } else if (!writeHeader(out)) {
        // A node list still holding the PROTO's default is left out, as
        // every other field at its default is.
        std::vector<MwFieldLink *> skipped;
        for (MwFieldLink *e : entries)
            if (e->own == 1 && e->field->isOfType(SoMFNode::getClassTypeId()) && e->field->isDefault() &&
                !e->isTarget() && e->isName().getLength() == 0) {
                e->own = 2;
                skipped.push_back(e);
            }
        writeFields(out, TRUE);
        for (MwFieldLink *e : skipped)
            e->own = 1;
        MwDataLink::writeFooter(out);
    }
}
