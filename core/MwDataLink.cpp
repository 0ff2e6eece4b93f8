#include "core/MwDataLink.h"
#include "core/MwTypeAnswer.h"
#include "core/MwUseCount.h"
#include "core/MwWritePause.h"
#include "core/MwFieldCopier.h"
#include "core/MwNameCache.h"

#include "core/MwOutput.h"
#include "core/MwProto.h"
#include "core/MwProtoInstance.h"
#include "core/MwReader.h"

#include "core/MwRuntime.h"

#include <Inventor/SoInput.h>
#include <Inventor/SoOutput.h>
#include <Inventor/errors/SoReadError.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/fields/SoSFRotation.h>
#include <Inventor/lists/SoNodeList.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoNode.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

MwDataLink *(*MwDataLink::currentProtoLink)() = nullptr;
MwRouteEnds *(*MwDataLink::routeEnds)(SoNode *) = nullptr;
void (*MwDataLink::protoBodyNodes)(SoNode *, SbPList &) = nullptr;
SbBool (*MwDataLink::isProtoNode)(const SoNode *) = nullptr;
int (*MwDataLink::bodyFromNode)(MwDataLink *) = nullptr;

// --- route lists ---------------------------------------------------------------------

MwRouteList::~MwRouteList() { deleteValues(0); }

void MwRouteList::set1Value(int index, SoNode *route)
{
    if (index < 0)
        return;
    if (!routes)
        routes = new std::vector<SoNode *>;
    if (static_cast<size_t>(index) >= routes->size())
        routes->resize(static_cast<size_t>(index) + 1, nullptr);
    if (route)
        route->ref();
    SoNode *old = (*routes)[static_cast<size_t>(index)];
    (*routes)[static_cast<size_t>(index)] = route;
    if (old)
        old->unref();
}

int MwRouteList::findNode(const SoNode *route) const
{
    for (int i = 0; i < getNum(); i++)
        if ((*routes)[static_cast<size_t>(i)] == route)
            return i;
    return -1;
}

void MwRouteList::deleteValues(int start, int num)
{
    const int n = getNum();
    if (start < 0 || start >= n)
        return;
    const int end = num < 0 ? n : std::min(n, start + num);
    // Out of the list before they are let go: a route freed here drops
    // itself from the lists it is in.
    std::vector<SoNode *> gone(routes->begin() + start, routes->begin() + end);
    routes->erase(routes->begin() + start, routes->begin() + end);
    if (routes->empty()) {
        delete routes;
        routes = nullptr;
    }
    for (SoNode *r : gone)
        if (r)
            r->unref();
}

// --- statements in a body ------------------------------------------------------------

MwChildren &MwStatementList::list()
{
    if (!list_)
        list_ = new MwChildren;
    return *list_;
}

// --- interface entries --------------------------------------------------------------

const MwRouteList MwFieldLink::noRoutes;

MwFieldLinkExtra &MwFieldLink::makeExtra()
{
    if (!extra_)
        extra_ = new MwFieldLinkExtra;
    return *extra_;
}

void MwFieldLink::setIsTarget(SoField *target)
{
    if (target || extra_)
        makeExtra().isTarget = target;
}

void MwFieldLink::setIsName(const SbName &name)
{
    if (name.getLength() > 0 || extra_)
        makeExtra().isName = name;
}

// --- the interface table -----------------------------------------------------------

namespace {

// Whether a field type holds rotations (whose text may be remembered),
// looked up once per type. Tables also go on reading threads and after
// the main thread's own storage is gone, so the answers are plain atomics.
bool holdsRotations(SoType type)
{
    auto ask = [](SoType t) {
        return t.isDerivedFrom(SoSFRotation::getClassTypeId()) || t.isDerivedFrom(SoMFRotation::getClassTypeId());
    };
    static std::atomic<signed char> known[4096];   // 0 not asked, 1 no, 2 yes
    const std::size_t key = type.getKey();
    if (key >= sizeof known / sizeof known[0])
        return ask(type);
    signed char answer = known[key].load(std::memory_order_relaxed);
    if (answer == 0) {
        answer = ask(type) ? 2 : 1;
        known[key].store(answer, std::memory_order_relaxed);
    }
    return answer == 2;
}

}  // namespace

MwDataLink::MwDataLink() {}

MwDataLink::~MwDataLink()
{
    if (routed_)
        disconnectRoutes(TRUE);
    // The fields' addresses only: the class's own fields are gone already.
    forEachLink([](MwFieldLink *e) {
        if (holdsRotations(e->type))
            MwRotationText::forget(e->field);
    });
    if (classFields())
        return;
    for (MwFieldLink *e : entries.list_) {
        if (e->own == 0)
            delete e->field;
        dropLink(e);
    }
    // The list lets go of the block's room before the block goes.
    Entries().swap(entries.list_);
    if (linkBlock_) {
        for (size_t i = 0; i < blockSize_; i++)
            linkBlock_[i].~MwFieldLink();
        ::operator delete(linkBlock_);
    }
}

namespace {

// The head word of an entry list's room.
enum : uintptr_t { kHeapRoom = 0, kBlockRoom = 1 };
// The block's room, which the list that reserveLinks makes takes.
thread_local void *t_blockRoom = nullptr;
thread_local size_t t_blockRoomBytes = 0;

}  // namespace

void *mwTakeEntryRoom(size_t bytes)
{
    if (t_blockRoom && bytes <= t_blockRoomBytes) {
        void *room = t_blockRoom;
        t_blockRoom = nullptr;
        return room;
    }
    uintptr_t *head = static_cast<uintptr_t *>(::operator new(bytes + sizeof(uintptr_t)));
    *head = kHeapRoom;
    return head + 1;
}

void mwGiveEntryRoom(void *room)
{
    if (!room)
        return;
    uintptr_t *head = static_cast<uintptr_t *>(room) - 1;
    if (*head == kHeapRoom)
        ::operator delete(head);
}

void MwDataLink::reserveLinks(size_t count)
{
    if (linkBlock_ || count == 0 || count > 0xffff || entries.capacity() > 0) {
        entries.reserve(entries.size() + count);
        return;
    }
    static_assert(alignof(MwFieldLink) >= alignof(uintptr_t), "the list's room follows the links");
    const size_t links = count * sizeof(MwFieldLink);
    void *block = ::operator new(links + sizeof(uintptr_t) + count * sizeof(MwFieldLink *));
    linkBlock_ = static_cast<MwFieldLink *>(block);
    for (size_t i = 0; i < count; i++)
        new (linkBlock_ + i) MwFieldLink;
    blockSize_ = static_cast<unsigned short>(count);
    uintptr_t *head = reinterpret_cast<uintptr_t *>(static_cast<char *>(block) + links);
    *head = kBlockRoom;
    t_blockRoom = head + 1;
    t_blockRoomBytes = count * sizeof(MwFieldLink *);
    entries.reserve(count);
    t_blockRoom = nullptr;
}

bool MwDataLink::useClassFields(const MwClassFields *fields)
{
    if (linkBlock_ || !entries.list_.empty() || !fields || fields->fields.empty())
        return false;
    classFields_ = fields;
    blockUsed_ = 0;
    return true;
}

bool MwDataLink::takeClassField(const SoField *field, const char *spelling, int kind)
{
    const MwClassFields *described = classFields();
    if (!described)
        return false;
    const size_t at = blockUsed_;
    if (at < described->fields.size()) {
        const MwClassField &f = described->fields[at];
        if (f.spelling == spelling && f.kind == kind &&
            f.offset == reinterpret_cast<const char *>(field) - reinterpret_cast<const char *>(this)) {
            blockUsed_++;
            return true;
        }
    }
    makeEntries();
    return false;
}

void MwDataLink::makeEntries()
{
    const MwClassFields *described = classFields();
    if (!described)
        return;
    const size_t taken = blockUsed_;
    linkBlock_ = nullptr;
    blockUsed_ = 0;
    reserveLinks(std::max(described->reserve, taken));
    for (size_t i = 0; i < taken; i++) {
        const MwClassField &f = described->fields[i];
        addField(fieldAt(f), f.name, f.kind, TRUE);
    }
}

int MwDataLink::findClassField(const char *name) const
{
    const MwClassFields *described = classFields();
    if (!described || !name)
        return -1;
    for (size_t i = 0; i < blockUsed_; i++) {
        const char *spelling = described->fields[i].name.getString();
        if (spelling[0] == name[0] && std::strcmp(spelling, name) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

void MwDataLink::fillClassLink(MwFieldLink &link, const MwClassFields &described, size_t i) const
{
    const MwClassField &f = described.fields[i];
    link.field = fieldAt(f);
    link.name = f.name;
    link.type = f.type;
    link.kind = f.kind;
    link.own = 1;
    link.holdsNodes = f.holdsNodes;
}

void MwDataLink::dropLink(MwFieldLink *entry)
{
    if (entry && !entry->pooled)
        delete entry;
}

namespace {

// What a field type holds (see MwFieldLink::holdsNodes), looked up once per type.
signed char holdsNodesOf(SoType type)
{
    thread_local std::vector<signed char> known;
    return mwAnswerOncePerType(known, type, [](SoType t) {
        return t.isDerivedFrom(SoMFNode::getClassTypeId())   ? 2
               : t.isDerivedFrom(SoSFNode::getClassTypeId()) ? 1
                                                             : 0;
    });
}

}  // namespace

void MwDataLink::addField(SoField *field, const char *name, int kind, SbBool own)
{
    if (field)
        addField(field, mwName(name), kind, own);
}

void MwDataLink::addField(SoField *field, const SbName &name, int kind, SbBool own)
{
    if (!field)
        return;
    makeEntries();
    MwFieldLink *e;
    if (blockUsed_ < blockSize_) {
        e = &linkBlock_[blockUsed_++];
        e->pooled = true;
    } else {
        e = new MwFieldLink;
    }
    e->kind = kind;
    e->own = own;
    e->type = field->getTypeId();
    e->holdsNodes = holdsNodesOf(e->type);
    e->field = field;
    e->name = name;
    entries.list_.push_back(e);
}

namespace {

// The field an event name stands for: "set_x" and "x_changed" stand for
// "x"; empty for any other name.
std::string fieldOfEvent(const char *name)
{
    if (std::strstr(name, "set_"))
        return std::strlen(name) >= 4 ? std::string(name + 4) : std::string();
    if (const char *q = std::strstr(name, "_changed"))
        return std::string(name, q - name);
    return std::string();
}

MwFieldLink *findBySpelling(const MwDataLink::Entries &entries, const std::string &name)
{
    for (MwFieldLink *e : entries)
        if (name == e->name.getString())
            return e;
    return nullptr;
}

}  // namespace

MwFieldLink *MwDataLink::findLinkByName(const char *name) const
{
    if (!name)
        return nullptr;
    for (MwFieldLink *e : entries) {
        const char *entryName = e->name.getString();
        if (entryName[0] == name[0] && std::strcmp(entryName, name) == 0)
            return e;
    }
    // Event names ("set_x", "x_changed") all hold a '_'; most tokens that
    // are no field ("}", a node type) do not.
    if (!std::strchr(name, '_'))
        return nullptr;
    const std::string field = fieldOfEvent(name);
    return field.empty() ? nullptr : findBySpelling(entries, field);
}

MwFieldLink *MwDataLink::findLinkByName(const SbName &name) const
{
    // Names are unique in the library's table: equal names are one pointer.
    for (MwFieldLink *e : entries)
        if (e->name == name)
            return e;
    const std::string field = fieldOfEvent(name.getString());
    return field.empty() ? nullptr : findBySpelling(entries, field);
}

MwFieldLink *MwDataLink::findLinkByField(const SoField *field) const
{
    for (MwFieldLink *e : entries)
        if (e->field == field)
            return e;
    return nullptr;
}

void MwDataLink::getFieldsOfKind(SbPList &fields, int kind) const
{
    for (MwFieldLink *e : entries)
        if (e->kind == kind)
            fields.append(e->field);
}

static MwFieldLink *entryFor(const MwDataLink *link, const char *name, SoField *field)
{
    return name ? link->findLinkByName(name) : link->findLinkByField(field);
}

SoField *MwDataLink::addOutgoingRoute(SoNode *route, const char *name, SoField *field)
{
    MwFieldLink *e = entryFor(this, name, field);
    if (!e || !route)
        return nullptr;
    e->changeOutgoing().set1Value(e->outgoing().getNum(), route);
    routed_ = true;
    return e->field;
}

SoField *MwDataLink::addIncomingRoute(SoNode *route, const char *name, SoField *field)
{
    MwFieldLink *e = entryFor(this, name, field);
    if (!e || !route)
        return nullptr;
    e->changeIncoming().set1Value(e->incoming().getNum(), route);
    routed_ = true;
    return e->field;
}

void MwDataLink::removeRoute(SoNode *route, SoField *field, SbBool detach)
{
    MwFieldLink *e = findLinkByField(field);
    if (!e || !route)
        return;
    route->ref();
    int i = e->incoming().findNode(route);
    if (i >= 0) {
        if (detach && routeEnds)
            if (MwRouteEnds *r = routeEnds(route))
                r->disconnectTo(FALSE);
        i = e->incoming().findNode(route);
        if (i >= 0)
            e->changeIncoming().deleteValues(i, 1);
    }
    i = e->outgoing().findNode(route);
    if (i >= 0) {
        if (detach && routeEnds)
            if (MwRouteEnds *r = routeEnds(route))
                r->disconnectFrom(FALSE);
        i = e->outgoing().findNode(route);
        if (i >= 0)
            e->changeOutgoing().deleteValues(i, 1);
    }
    route->unref();
}

void MwDataLink::disconnectFieldRoutes(SoField *field, SbBool detach)
{
    if (MwFieldLink *e = findLinkByField(field))
        disconnectEntryRoutes(e, detach);
}

void MwDataLink::disconnectEntryRoutes(MwFieldLink *e, SbBool detach)
{
    while (e->outgoing().getNum() > 0) {
        SoNode *r = e->outgoing()[0];
        if (r)
            r->ref();
        if (detach && r && routeEnds)
            if (MwRouteEnds *ends = routeEnds(r))
                ends->disconnectFrom(FALSE);
        if (e->outgoing().getNum() > 0 && e->outgoing()[0] == r)
            e->changeOutgoing().deleteValues(0, 1);
        if (r)
            r->unref();
    }
    while (e->incoming().getNum() > 0) {
        SoNode *r = e->incoming()[0];
        if (r)
            r->ref();
        if (detach && r && routeEnds)
            if (MwRouteEnds *ends = routeEnds(r))
                ends->disconnectTo(FALSE);
        if (e->incoming().getNum() > 0 && e->incoming()[0] == r)
            e->changeIncoming().deleteValues(0, 1);
        if (r)
            r->unref();
    }
}

void MwDataLink::disconnectRoutes(SbBool detach)
{
    // Most entries have no ROUTE: they are passed over without a search.
    if (!routed_)
        return;
    for (size_t i = 0; i < entries.size(); i++)
        if (entries[i]->outgoing().getNum() > 0 || entries[i]->incoming().getNum() > 0)
            disconnectEntryRoutes(entries[i], detach);
}

void MwDataLink::enableNotify(SbBool on)
{
    forEachLink([on](MwFieldLink *e) {
        if (e->field->isConnected())
            e->field->enableConnection(on);
    });
}

void MwDataLink::resolveIsFields()
{
    // IS names refer to the PROTO whose body is being read. A PROTO instance
    // keeps its own PROTO in `proto`, so for it (and for a node not yet bound
    // to a PROTO) the PROTO being read is asked first.
    MwDataLink *protoLink = nullptr;
    if ((!proto || isProtoInstance()) && currentProtoLink) {
        protoLink = currentProtoLink();
        if (protoLink && !proto)
            proto = reinterpret_cast<MwProto *>(protoLink->owner);
    }
    if (!protoLink && proto && !isProtoInstance())
        protoLink = MwRuntime::getDataLink(reinterpret_cast<SoNode *>(proto));
    if (!protoLink)
        return;
    for (MwFieldLink *e : entries) {
        if (!e->field || e->isName().getLength() == 0)
            continue;
        MwFieldLink *target = protoLink->findLinkByName(e->isName());
        if (target && target->field)
            e->setIsTarget(target->field);
    }
}

void MwDataLink::connectIsFields(MwProtoInstance *inst)
{
    instance = inst;
    if (!inst)
        return;
    MwDataLink *instLink = MwRuntime::getDataLink(static_cast<SoNode *>(inst));
    if (!instLink)
        return;
    for (MwFieldLink *e : entries) {
        if (!e->field || e->isName().getLength() == 0)
            continue;
        MwFieldLink *target = instLink->findLinkByName(e->isName());
        if (!target || !target->field)
            continue;
        e->setIsTarget(target->field);
        if (e->kind == MW_EVENT_OUT) {
            target->field->connectFrom(e->field);
            e->field->touch();
        } else {
            // Taking the instance's value tells the body node so; touching
            // the instance field as well would notify every field bound to
            // it before, through every nested instance.
            if (e->holdsNodes || !inst->followLater(e->field, target->field))
                connectIsField(e->field, target->field);
        }
    }
}

void MwDataLink::connectIsField(SoField *field, SoField *target)
{
    // A Material's list bound to a single value gets a light copier.
    if (!mwConnectOneToList(field, target))
        field->connectFrom(target);
}

// Calls fn for every value of a node-valued entry (NULL ones included).
template <class Fn>
static void forEachEntryNode(const MwFieldLink *e, Fn fn)
{
    if (e->holdsNodes == 2) {
        const SoMFNode *mf = static_cast<const SoMFNode *>(e->field);
        for (int k = 0; k < mf->getNum(); k++)
            fn((*mf)[k]);
    } else if (e->holdsNodes == 1) {
        fn(static_cast<const SoSFNode *>(e->field)->getValue());
    }
}

// Calls fn for every node held by a node-valued entry.
template <class Fn>
static void forEachFieldNode(const MwDataLink *link, Fn fn)
{
    link->forEachLink([&fn](const MwFieldLink *e) { forEachEntryNode(e, fn); });
}

// A walk that does not enter a node that is on the current path (a field
// that refers back to an ancestor would otherwise recurse for ever).
static void collectRec(MwDataLink *link, SbPList &nodes, std::vector<const SoNode *> &path, MwWritePause *pause)
{
    SoNode *owner = link->owner;
    if (pause)
        pause->step();
    nodes.append(owner);
    path.push_back(owner);
    auto visit = [&](SoNode *n) {
        MwDataLink *child = MwRuntime::getDataLink(n);
        if (!child)
            return;
        for (const SoNode *p : path)
            if (p == n)
                return;
        collectRec(child, nodes, path, pause);
    };
    forEachFieldNode(link, visit);
    if (owner && MwDataLink::isProtoNode && MwDataLink::isProtoNode(owner) && MwDataLink::protoBodyNodes) {
        SbPList body;
        MwDataLink::protoBodyNodes(owner, body);
        for (int i = 0; i < body.getLength(); i++)
            visit(static_cast<SoNode *>(body[i]));
    }
    path.pop_back();
}

// --- the nodes a world stands for ----------------------------------------------

struct MwUseCount::Known {
    // What each shared node stands for; 0 while it is being counted (a
    // field that refers back to an ancestor adds nothing).
    std::unordered_map<const SoNode *, uint64_t> shared;
};

MwUseCount::MwUseCount(uint64_t limit) : known_(std::make_unique<Known>()), limit_(limit) {}

MwUseCount::~MwUseCount() = default;

bool MwUseCount::over() const { return total_ > limit_; }

// The nodes under `link`'s node, up to limit + 1. Only a node held more than
// once can be met again, so only such nodes are remembered.
static uint64_t countUses(MwDataLink *link, std::unordered_map<const SoNode *, uint64_t> &shared, uint64_t limit)
{
    SoNode *owner = link->owner;
    const bool isShared = owner->getRefCount() > 1;
    if (isShared) {
        const auto found = shared.find(owner);
        if (found != shared.end())
            return found->second;
        shared.emplace(owner, 0);
    }
    uint64_t total = 1;
    auto visit = [&](SoNode *n) {
        if (total > limit)
            return;
        if (MwDataLink *child = MwRuntime::getDataLink(n))
            total = std::min(limit + 1, total + countUses(child, shared, limit));
    };
    forEachFieldNode(link, visit);
    if (MwDataLink::isProtoNode && MwDataLink::isProtoNode(owner) && MwDataLink::protoBodyNodes) {
        SbPList body;
        MwDataLink::protoBodyNodes(owner, body);
        for (int i = 0; i < body.getLength(); i++)
            visit(static_cast<SoNode *>(body[i]));
    }
    if (isShared)
        shared[owner] = total;
    return total;
}

uint64_t MwUseCount::add(SoNode *node)
{
    if (total_ > limit_ || !node)
        return total_;
    if (MwDataLink *link = MwRuntime::getDataLink(node)) {
        total_ = std::min(limit_ + 1, total_ + countUses(link, known_->shared, limit_));
    } else if (node->isOfType(SoGroup::getClassTypeId())) {
        SoGroup *g = static_cast<SoGroup *>(node);
        for (int i = 0; i < g->getNumChildren(); i++)
            add(g->getChild(i));
    }
    return total_;
}

void MwDataLink::collectNodes(SbPList &nodes, MwWritePause *pause)
{
    std::vector<const SoNode *> path;
    collectRec(this, nodes, path, pause);
}

void MwDataLink::collectNodesUnder(SoNode *root, SbPList &nodes, MwWritePause *pause)
{
    if (!root)
        return;
    if (MwDataLink *link = MwRuntime::getDataLink(root)) {
        link->collectNodes(nodes, pause);
    } else if (root->isOfType(SoGroup::getClassTypeId())) {
        SoGroup *g = static_cast<SoGroup *>(root);
        for (int i = 0; i < g->getNumChildren(); i++)
            if (MwDataLink *c = MwRuntime::getDataLink(g->getChild(i)))
                c->collectNodes(nodes, pause);
    }
}

void MwDataLink::prepareRelease(SoNodeList &done)
{
    // A node already in `done` has been (or is being) released: stopping
    // there keeps cycles through fields from recursing for ever.
    if (!owner || done.find(owner) >= 0)
        return;
    owner->enableNotify(FALSE);
    done.append(owner);
    releaseFieldNodes(done);
    if (isProtoInstance() && owner->isOfType(SoGroup::getClassTypeId())) {
        SoGroup *g = static_cast<SoGroup *>(owner);
        for (int i = 0; i < g->getNumChildren(); i++)
            if (MwDataLink *c = MwRuntime::getDataLink(g->getChild(i)))
                c->prepareRelease(done);
    } else if (isProtoNode && isProtoNode(owner) && protoBodyNodes) {
        SbPList body;
        protoBodyNodes(owner, body);
        for (int i = 0; i < body.getLength(); i++)
            if (MwDataLink *c = MwRuntime::getDataLink(static_cast<SoNode *>(body[i])))
                c->prepareRelease(done);
    }
    MwRuntime::clearNodeReferences(owner);
}

void MwDataLink::releaseFieldNodes(SoNodeList &done)
{
    // One pass over the entries: connections off, ROUTEs dropped and the
    // nodes held noted. A field that holds nodes stops notifying: clearing
    // it later tells nobody, the node is going.
    std::vector<SoNode *> held;
    forEachLink([&](MwFieldLink *e) {
        SoField *f = e->field;
        if (f->isConnected())
            f->enableConnection(FALSE);
        if (routed_ && (e->outgoing().getNum() > 0 || e->incoming().getNum() > 0))
            disconnectEntryRoutes(e, TRUE);
        if (e->holdsNodes) {
            f->enableNotify(FALSE);
            forEachEntryNode(e, [&](SoNode *n) {
                if (n)
                    held.push_back(n);
            });
        }
    });
    for (SoNode *n : held)
        if (MwDataLink *c = MwRuntime::getDataLink(n))
            c->prepareRelease(done);
}

SbBool MwDataLink::readInstance(SoInput *in)
{
    if (MwReader::stackNearlyFull()) {
        SoReadError::post(in, "Nodes nested too deep to read");
        return FALSE;
    }
    // This frame stands once for every level of nesting: what comes before
    // and after the body is done in frames of its own.
    MwReader::NodeBody body(owner);
    beginBody();
    const int copied = bodyFromNode ? bodyFromNode(this) : -1;
    const SbBool ok = copied >= 0 ? static_cast<SbBool>(copied) : readFields(in, this);
    endBody(in);
    return ok;
}

void MwDataLink::beginBody()
{
    // Connections are switched off around the body; a quiet class has none.
    if (!quietBodyRead) {
        MwRuntime::enableNotify(owner, FALSE);
        return;
    }
    owner->enableNotify(FALSE);
    // A field read tells its node and the node's observers of the change;
    // a new node has no observers yet, and a quiet class catches up with
    // its fields after the body, so its fields keep still while read.
    forEachLink([](MwFieldLink *e) { e->field->enableNotify(FALSE); });
}

void MwDataLink::endBody(SoInput *in)
{
    if (quietBodyRead) {
        forEachLink([](MwFieldLink *e) { e->field->enableNotify(TRUE); });
        owner->enableNotify(TRUE);
    } else {
        MwRuntime::enableNotify(owner, TRUE);
    }
    const int consumed = static_cast<int>(in->getNumBytesRead());
    if (consumed > MwRuntime::bytesRead.load())
        MwRuntime::bytesRead.store(consumed);
}

namespace {

// The body reader's token, one per thread (see readFields): read through the
// input, or taken from the input's text.
struct BodyToken {
    SbString read;
    std::string taken;
};
thread_local BodyToken t_bodyToken;

// What readBodyToken found.
enum BodyTokenKind : signed char {
    kTokenEnd = -1,     // the end of the input
    kTokenFails = 0,    // a token that fails the body (already reported)
    kTokenRead = 1,     // a token; the value of a field named so may begin with IS or NULL
    kTokenPlain = 2,    // a field name followed by something other than IS or NULL
    kTokenClosing = 3,  // "}" stands next (not taken)
};

// The blanks the library skips that the scan below takes itself; any other
// (commas, control characters, comments) is left to the library.
inline bool isScanBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The next body token straight from the text of a parse over a memory
// buffer, when that is a plain name (a field name, the characters up to the
// next blank or a glued "[") or a closing brace: the library then reads no
// character of it one by one. Returns -2 with nothing taken for anything
// else, and where the input does not stand where its buffer says.
__attribute__((noinline)) int scanBodyToken(SoInput *in)
{
    MwInput *input = MwReader::parseInput();
    if (input != in || !input->bufferText())
        return -2;
    const char *text = input->bufferText();
    const size_t at = input->getNumBytesRead();
    if (at >= input->bufferSize())
        return -2;
    const char *start = text + at;
    const char *end = text + input->bufferSize();
    int lineBreaks = 0;
    const char *p = MwInput::passBlanks(text, start, end, lineBreaks);
    if (p >= end)
        return -2;
    if (*p == '}') {
        if (p > start)
            return input->takeShortRun(static_cast<size_t>(p - start), lineBreaks) ? kTokenClosing : -2;
        char c = 0;
        if (!in->get(c))
            return -2;
        in->putBack(c);
        return c == '}' ? kTokenClosing : -2;
    }
    const size_t n = MwReader::nameLength(p, static_cast<size_t>(end - p));
    if (n == 0 || p + n >= end)
        return -2;
    const char *q = p + n;
    const char *taken = q;   // the end of what is taken
    bool plain = false;
    if (*q == '[') {
        // The library would read the whole run up to the next blank, and
        // refuse it as a name when too long.
        const char *r = q;
        while (r < end && !isScanBlank(*r) && static_cast<size_t>(r - p) < MwReader::kMaxToken)
            r++;
        if (r >= end || static_cast<size_t>(r - p) >= MwReader::kMaxToken)
            return -2;
        plain = true;
    } else if (isScanBlank(*q)) {
        // The blanks after the name are taken as well. A value that starts
        // with neither "I" nor "N" is no IS and no NULL; a comment might
        // hide one.
        taken = MwInput::passBlanks(text, q, end, lineBreaks);
        const char v = taken < end ? *taken : 0;
        plain = taken < end && v != 'I' && v != 'N' && v != '#' && v != ',' &&
                static_cast<unsigned char>(v) > 0x20 && v != 0x7f;
    } else {
        return -2;
    }
    if (!input->takeShortRun(static_cast<size_t>(taken - start), lineBreaks))
        return -2;
    t_bodyToken.taken.assign(p, n);
    return plain ? kTokenPlain : kTokenRead;
}

// The next token of a body into `token`: a BodyTokenKind. Read as the
// library reads a name without the identifier check (a quoted string or the
// characters up to the next blank), but kept a string: field names are
// matched against the table's own names, and a token needs no entry in the
// library's name table. Out of line: the body reader's frame stands once
// for every level of nesting.
__attribute__((noinline)) int readBodyToken(SoInput *in, const char *&token)
{
    const int scanned = scanBodyToken(in);
    if (scanned != -2) {
        token = scanned == kTokenClosing ? "}" : t_bodyToken.taken.c_str();
        return scanned;
    }
    SbString &read = t_bodyToken.read;
    token = "";
    if (!in->read(read))
        return kTokenEnd;
    if (read.getLength() >= static_cast<int>(MwReader::kMaxToken)) {
        SoReadError::post(in, "A name of %d characters or more", static_cast<int>(MwReader::kMaxToken));
        return kTokenFails;
    }
    // "url[" or "children[": the bracket is left for the value.
    if (const char *b = std::strchr(read.getString(), '[')) {
        const int at = static_cast<int>(b - read.getString());
        in->putBack(b);
        read = at > 0 ? read.getSubString(0, at - 1) : SbString();
    }
    token = read.getString();
    return read.getLength() > 0 ? kTokenRead : kTokenFails;
}

// After the name of field `e`: its IS binding, or NULL for a single node.
// 1 when that was all of the field, 0 when its value follows, -1 when the
// body fails. Out of line, as readBodyToken.
// Without `e`, the field is class field `classAt` of a node without
// entries of its own: an IS binding makes the entries.
__attribute__((noinline)) int readIsOrNull(SoInput *in, MwDataLink *link, MwFieldLink *e, int classAt, SbBool &sawIs)
{
    char c1 = 0, c2 = 0;
    const SbBool gotFirst = in->read(c1);
    SbBool gotSecond = FALSE;
    if (gotFirst && c1 == 'I') {
        gotSecond = in->get(c2);
        if (gotSecond && c2 == 'S') {
            sawIs = TRUE;
            SbName isName;
            if (!in->read(isName, FALSE))
                return -1;
            if (!e)
                e = link->entries[static_cast<size_t>(classAt)];
            e->setIsName(isName);
            return 1;
        }
    }
    if (gotSecond)
        in->putBack(c2);
    if (gotFirst)
        in->putBack(c1);
    // "NULL" for a single node: the library reads it only in its own VRML
    // mode.
    const MwClassField *described = e ? nullptr : &link->classFields()->fields[static_cast<size_t>(classAt)];
    if (gotFirst && c1 == 'N' && (e ? e->holdsNodes : described->holdsNodes) == 1) {
        SbName word(SbName::empty());
        if (in->read(word, TRUE)) {
            if (word == "NULL") {
                static_cast<SoSFNode *>(e ? e->field : link->fieldAt(*described))->setValue(nullptr);
                return 1;
            }
            in->putBack(word.getString());
        }
    }
    return 0;
}

}  // namespace

SbBool MwDataLink::readFields(SoInput *in, MwDataLink *link)
{
    if (!in || !link)
        return FALSE;
    SbBool sawIs = FALSE;
    // Bodies nest as deep as the world does, each reading its fields here:
    // the token is one per thread, not one per level. A level is done with
    // it before it reads a value or a statement, where the levels below use it.
    for (;;) {
        const char *token = nullptr;
        const int got = readBodyToken(in, token);
        if (got == kTokenEnd)
            break;
        if (got == kTokenFails)
            return FALSE;
        if (got == kTokenClosing)
            break;
        const int classAt = link->entriesMade() ? -1 : link->findClassField(token);
        // Without entries of its own a node has no field but its class's,
        // which an event name ("set_x") may name as well.
        MwFieldLink *e = classAt < 0 && (link->entriesMade() || std::strchr(token, '_')) ? link->findLinkByName(token)
                                                                                          : nullptr;
        if (e || classAt >= 0) {
            if (got != kTokenPlain) {
                const int r = readIsOrNull(in, link, e, classAt, sawIs);
                if (r < 0)
                    return FALSE;
                if (r > 0)
                    continue;
            }
            const MwClassField *described = e ? nullptr : &link->classFields()->fields[static_cast<size_t>(classAt)];
            SoField *field = e ? e->field : link->fieldAt(*described);
            const SbName &name = e ? e->name : described->name;
            const int r = MwRuntime::readVrmlMField(in, field, e ? e->type : described->type, name);
            if (r == 2)
                return FALSE;
            if (r == 1)
                continue;
            if (!MwRuntime::readFieldValue(in, field, name))
                return FALSE;
            continue;
        }
        // A token that starts with "}" closes the body (it may be glued to
        // what follows, as in "}]").
        if (token[0] == '}') {
            in->putBack(token);
            break;
        }
        // Between fields only ROUTE and PROTO statements may stand.
        if (!MwReader::isBodyStatement(token)) {
            MwReader::refuseBodyToken(in, token, link->owner);
            return FALSE;
        }
        in->putBack(token);
        if (!link->statements.appendOne(in))
            break;
    }
    if (sawIs)
        link->resolveIsFields();
    return TRUE;
}

SbBool MwDataLink::writeHeader(SoOutput *out, SoNode *node)
{
    const SbBool first = MwRuntime::markWritten(node);
    const SbName name = node->getName();
    const SbBool text = !out->isBinary();
    if (name.getLength() > 0 && first) {
        out->write("DEF");
        if (text)
            out->write(' ');
        out->write(name.getString());
        if (text)
            out->write(' ');
    } else if (name.getLength() > 0) {
        out->write("USE");
        if (text)
            out->write(' ');
        out->write(name.getString());
        if (text)
            out->write('\n');
        return TRUE;
    }
    const char *vrml = MwRuntime::vrmlNameOf(node->getTypeId());
    out->write(vrml ? vrml : node->getTypeId().getName().getString());
    if (text)
        out->write(out->isCompact() ? " {" : " {\n");
    else
        out->write('{');
    return FALSE;
}

void MwDataLink::writeFooter(SoOutput *out)
{
    out->decrementIndent();
    if (!out->isBinary()) {
        out->indent();
        out->write("}\n");
    } else {
        out->write('}');
    }
}

namespace {

void appendNumber(std::string &s, float v) { mwAppendFloat(s, v); }

void appendNumber(std::string &s, int32_t v)
{
    char buf[16];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
}

// Lays a list out as the library's writer does ("[ a, b, ... ]", a line
// break after every `perLine` values), formatting the numbers itself: large
// worlds are mostly coordinate and index lists.
template <class Field, class Append>
void writeList(SoOutput *out, const Field &f, int perLine, int parts, Append append)
{
    const int num = f.getNum();
    std::string text;
    text.reserve(static_cast<size_t>(num) * 8 * parts + 8);
    if (num != 1)
        text += "[ ";
    out->incrementIndent();
    for (int i = 0; i < num; i++) {
        append(text, f[i]);
        if (i == num - 1)
            break;
        if ((i + 1) % perLine == 0) {
            text += ",\n";
            out->write(text.c_str());
            text.clear();
            out->indent();
            text += "  ";
        } else {
            text += ", ";
        }
    }
    out->decrementIndent();
    if (num != 1)
        text += " ]";
    text += '\n';
    out->write(text.c_str());
}

}  // namespace

bool MwDataLink::writeNumberList(SoOutput *out, const SbName &name, SoField *field)
{
    if (out->isBinary() || !isNumberList(field))
        return false;
    out->indent();
    out->write(name.getString());
    out->write(' ');
    writeNumberValue(out, field);
    return true;
}

bool MwDataLink::isNumberList(const SoField *field)
{
    const SoType t = field->getTypeId();
    return t == SoMFFloat::getClassTypeId() || t == MwMFFloat::getClassTypeId() || t == SoMFInt32::getClassTypeId() ||
           t == MwMFInt32::getClassTypeId() || t == SoMFVec3f::getClassTypeId() || t == MwMFVec3f::getClassTypeId() ||
           t == SoMFVec2f::getClassTypeId() || t == MwMFVec2f::getClassTypeId() || t == SoMFColor::getClassTypeId() ||
           t == MwMFColor::getClassTypeId() || t == SoMFRotation::getClassTypeId() ||
           t == MwMFRotation::getClassTypeId() || t == SoSFRotation::getClassTypeId();
}

void MwDataLink::writeNumberValue(SoOutput *out, SoField *field)
{
    const SoType t = field->getTypeId();
    auto vec = [](std::string &s, const float *v, int n) {
        for (int k = 0; k < n; k++) {
            if (k)
                s += ' ';
            appendNumber(s, v[k]);
        }
    };
    if (t == SoMFFloat::getClassTypeId() || t == MwMFFloat::getClassTypeId()) {
        writeList(out, *static_cast<SoMFFloat *>(field), 4, 1, [](std::string &s, float v) { appendNumber(s, v); });
    } else if (t == SoMFInt32::getClassTypeId() || t == MwMFInt32::getClassTypeId()) {
        writeList(out, *static_cast<SoMFInt32 *>(field), 8, 1, [](std::string &s, int32_t v) { appendNumber(s, v); });
    } else if (t == SoMFVec3f::getClassTypeId() || t == MwMFVec3f::getClassTypeId()) {
        writeList(out, *static_cast<SoMFVec3f *>(field), 1, 3,
                  [&](std::string &s, const SbVec3f &v) { vec(s, v.getValue(), 3); });
    } else if (t == SoMFVec2f::getClassTypeId() || t == MwMFVec2f::getClassTypeId()) {
        writeList(out, *static_cast<SoMFVec2f *>(field), 1, 2,
                  [&](std::string &s, const SbVec2f &v) { vec(s, v.getValue(), 2); });
    } else if (t == SoMFColor::getClassTypeId() || t == MwMFColor::getClassTypeId()) {
        writeList(out, *static_cast<SoMFColor *>(field), 1, 3,
                  [&](std::string &s, const SbColor &v) { vec(s, v.getValue(), 3); });
    } else if (t == SoMFRotation::getClassTypeId() || t == MwMFRotation::getClassTypeId()) {
        int index = 0;
        writeList(out, *static_cast<SoMFRotation *>(field), 1, 4, [&](std::string &s, const SbRotation &r) {
            MwRotationText::append(s, field, index++, r);
        });
    } else if (t == SoSFRotation::getClassTypeId()) {
        std::string text;
        MwRotationText::append(text, field, 0, static_cast<SoSFRotation *>(field)->getValue());
        text += '\n';
        out->write(text.c_str());
    }
}

void MwDataLink::writeValueLine(SoOutput *out, const SbName &name, SoField *field)
{
    const SbBool text = !out->isBinary();
    if (field->isOfType(SoMFNode::getClassTypeId())) {
        SoMFNode *mf = static_cast<SoMFNode *>(field);
        out->indent();
        out->write(name.getString());
        if (text)
            out->write(' ');
        MwChildren::writeNodeList(out, *mf);
        return;
    }
    if (field->isOfType(SoSFNode::getClassTypeId())) {
        SoNode *n = static_cast<SoSFNode *>(field)->getValue();
        if (MwOutput::writesNothing(n))
            n = nullptr;
        if (!field->shouldWrite())
            return;
        out->indent();
        out->write(name.getString());
        if (text)
            out->write(' ');
        if (n)
            n->writeInstance(out);
        else {
            out->write("NULL");
            if (text)
                out->write('\n');
        }
        return;
    }
    if (!field->shouldWrite())
        return;
    if (writeNumberList(out, name, field))
        return;
    field->write(out, name);
}

int MwDataLink::writeFields(SoOutput *out, SbBool nodeSyntax)
{
    enableNotify(FALSE);
    out->incrementIndent();
    if (nodeSyntax && statements.getNum() > 0)
        MwProto::writeBodyStatements(out, statements);
    forEachLink([&](MwFieldLink *e) {
        out->setStage(SoOutput::WRITE);
        out->incrementIndent();
        const bool hasIs = e->isTarget() || e->isName().getLength() > 0;
        if (nodeSyntax) {
            if (hasIs)
                writeDeclaration(out, nullptr, e, FALSE);
            else if (e->own == 1 && (e->kind == MW_FIELD || e->kind == MW_EXPOSED_FIELD))
                writeValueLine(out, e->name, e->field);
        } else if (e->own == 1 && e->kind != MW_INTERNAL) {
            if (e->isTarget())
                writeDeclaration(out, nullptr, e, FALSE);
            else
                writeValueLine(out, e->name, e->field);
        } else if (e->own == 0) {
            switch (e->kind) {
            case MW_EVENT_IN: writeDeclaration(out, "eventIn ", e, FALSE); break;
            case MW_EVENT_OUT: writeDeclaration(out, "eventOut ", e, FALSE); break;
            case MW_EXPOSED_FIELD: writeDeclaration(out, "exposedField ", e, TRUE); break;
            case MW_FIELD: writeDeclaration(out, "field ", e, TRUE); break;
            default: break;
            }
        }
        out->decrementIndent();
    });
    enableNotify(TRUE);
    return 0;
}

void MwDataLink::writeDeclaration(SoOutput *out, const char *keyword, MwFieldLink *entry, SbBool withValue)
{
    const SbBool text = !out->isBinary();
    out->indent();
    if (keyword) {
        out->write(keyword);
        out->write(' ');
        std::string type = MwRuntime::vrmlFieldTypeName(entry->field->getTypeId());
        const size_t at = type.find("SFLong");
        if (at != std::string::npos)
            type.replace(at, 6, "SFInt32");
        out->write(type.c_str());
        out->write(' ');
    }
    if (entry->isName().getLength() > 0) {
        out->write(entry->name.getString());
        out->write(" IS ");
        out->write(entry->isName().getString());
        if (text)
            out->write('\n');
        return;
    }
    if (!withValue) {
        out->write(entry->name.getString());
        if (text)
            out->write('\n');
        return;
    }
    SoField *f = entry->field;
    if (f->isOfType(SoMFNode::getClassTypeId())) {
        out->write(entry->name.getString());
        if (text)
            out->write(' ');
        MwChildren::writeNodeList(out, *static_cast<SoMFNode *>(f));
        return;
    }
    if (f->isOfType(SoSFNode::getClassTypeId())) {
        SoNode *n = static_cast<SoSFNode *>(f)->getValue();
        if (MwOutput::writesNothing(n))
            n = nullptr;
        out->write(entry->name.getString());
        if (text)
            out->write(' ');
        if (n) {
            n->writeInstance(out);
        } else {
            out->write("NULL");
            if (text)
                out->write('\n');
        }
        return;
    }
    // A declaration always carries its value (the grammar requires one), so
    // the value is written even when it was never changed from the default.
    out->write(entry->name.getString());
    if (text)
        out->write(' ');
    if (text && isNumberList(f)) {
        writeNumberValue(out, f);
        return;
    }
    writeFieldValue(out, f);
    if (text)
        out->write('\n');
}

namespace {
// Reaches the library's protected value writer of a field.
struct FieldValueAccess : SoField {
    static void write(const SoField *field, SoOutput *out) { (field->*(&FieldValueAccess::writeValue))(out); }
};
}  // namespace

void MwDataLink::writeFieldValue(SoOutput *out, const SoField *field) { FieldValueAccess::write(field, out); }
