// PROTO body copies made node by node. An instance's body is what reading
// the body's text gives; parsing that text again for every instance is most
// of what a world of many instances costs. Here each body node is made by
// its type and "read" from the node it copies: the class's readInstance runs
// as always (whatever it does before and after its fields), and the table
// takes the values the text would have given it: the values written, each
// no longer a default, IS names instead of values, nodes copied (a node
// written once and used again is shared again), the ROUTEs of a grouping
// node's children among its statements. Bodies holding what only their text
// copies (a PROTO statement, a Script's declarations) give nullptr.
#include "core/MwProto.h"
#include "core/MwProtoInstance.h"
#include "core/MwReader.h"
#include "core/MwRoute.h"
#include "core/MwRuntime.h"
#include "core/MwOutput.h"
#include "core/MwVrmlText.h"

#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoMFRotation.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/fields/SoSFRotation.h>
#include <Inventor/nodes/SoGroup.h>

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct CopyRun {
    // Named nodes copied so far: the text would USE them again.
    std::unordered_map<const SoNode *, SoNode *> named;
    // ROUTE copies, and the named nodes among the copies (name, node) that
    // their ends are looked up in; while there are few names the lookup
    // needs no index.
    std::vector<MwRoute *> routes;
    std::vector<std::pair<const char *, SoNode *>> byName;
    // Nodes the copies hold that were not copied here (a nested instance's
    // values taken from its PROTO) or too many names: the route ends are
    // left to the search by name.
    bool namesUnknown = false;
    MwInput *in = nullptr;
    bool failed = false;
};

thread_local CopyRun *t_run = nullptr;
constexpr size_t kFewNames = 64;
// The node whose values the next body read takes.
thread_local const SoNode *t_source = nullptr;

// The input the copies' classes are handed (no text is read from it): it
// carries the header the reader's texts carry. Kept for the next copy; held
// here to the end of the program (deleting one needs the library).
struct Inputs {
    std::mutex mutex;
    std::vector<MwInput *> spare;
};

Inputs &inputs()
{
    static Inputs *all = new Inputs;
    return *all;
}

MwInput *takeInput()
{
    {
        Inputs &all = inputs();
        std::lock_guard<std::mutex> lock(all.mutex);
        if (!all.spare.empty()) {
            MwInput *in = all.spare.back();
            all.spare.pop_back();
            return in;
        }
    }
    static const std::string header = std::string(MW_PRIVATE_HEADER) + "\n";
    MwInput *in = new MwInput(std::string());
    in->setOwnText(true);
    in->setBuffer(header.data(), header.size());
    // Takes the header, so that the input reports it.
    in->isValidBuffer();
    return in;
}

void keepInput(MwInput *in)
{
    Inputs &all = inputs();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.spare.push_back(in);
}

SoNode *copyOf(SoNode *source);

// A node's body reader, which the library keeps to itself (its reader is
// what calls it).
struct BodyReader : SoNode {
    static SbBool read(SoNode *node, SoInput *in) { return (node->*(&BodyReader::readInstance))(in, 0); }
};

bool isRotation(const SoField *f)
{
    return f->isOfType(SoSFRotation::getClassTypeId()) || f->isOfType(SoMFRotation::getClassTypeId());
}

// A ROUTE as its written line reads back; nullptr when it writes nothing.
SoNode *copyRoute(SoNode *source)
{
    MwRoute *r = static_cast<MwRoute *>(source);
    if (r->getFromNodeName().getLength() == 0 || r->getToNodeName().getLength() == 0 ||
        r->getFromFieldName().getLength() == 0 || r->getToFieldName().getLength() == 0)
        return nullptr;
    MwRoute *copy = new MwRoute;
    copy->takeNames(*r);
    t_run->routes.push_back(copy);
    return copy;
}

// The node a route copy's end names, as the search by name in the text's
// copy finds it (the nearest node of that name before the route, else the
// last one): found here only while every name names one node. FALSE when
// that cannot be told here; `node` nullptr when nothing has the name.
bool nodeNamed(const CopyRun &run, const SbName &name, SoNode *&node)
{
    node = nullptr;
    for (const auto &[n, copy] : run.byName) {
        if (n != name.getString())
            continue;
        if (node && node != copy)
            return false;
        node = copy;
    }
    return true;
}

// Connects the route copies as reading the text would; FALSE when the
// search by name must do it.
bool connectRoutes(const CopyRun &run)
{
    if (run.namesUnknown)
        return run.routes.empty();
    std::vector<std::pair<SoNode *, SoNode *>> ends;
    for (MwRoute *copy : run.routes) {
        SoNode *f = nullptr, *t = nullptr;
        if (!nodeNamed(run, copy->getFromNodeName(), f) || !nodeNamed(run, copy->getToNodeName(), t))
            return false;
        ends.emplace_back(f, t);
    }
    for (size_t i = 0; i < run.routes.size(); i++)
        if (ends[i].first && ends[i].second)
            run.routes[i]->resolveBetween(ends[i].first, ends[i].second);
    return true;
}

// A node list as it is written and read back: ROUTEs go to `statements`
// (grouping nodes write them after their fields), what is never written
// is left out.
void copyList(const SoMFNode &from, SoMFNode &to, MwChildren &statements, CopyRun &run)
{
    std::vector<SoNode *> copies;
    for (int i = 0; i < from.getNum() && !run.failed; i++) {
        SoNode *n = from[i];
        if (!n || MwOutput::writesNothing(n))
            continue;
        if (MwRuntime::isRoute(n)) {
            if (SoNode *r = copyRoute(n))
                statements.set1Value(statements.getNum(), r);
            continue;
        }
        const MwDataLink *link = MwRuntime::getDataLink(n);
        if (link && link->isProtoInstance() && !link->proto)
            continue;
        SoNode *copy = copyOf(n);
        if (!copy) {
            run.failed = true;
            break;
        }
        copy->ref();
        copies.push_back(copy);
    }
    if (!run.failed) {
        to.deleteValues(0);
        to.setValues(0, static_cast<int>(copies.size()), const_cast<const SoNode **>(copies.data()));
        to.setDefault(FALSE);
    }
    for (SoNode *c : copies)
        c->unref();
}

// One field of the copy takes what the text of the source's field `s` would
// give `d` (an IS name: `d` is then one of the copy's entries); FALSE
// when the copy cannot be made node by node.
bool copyEntry(const MwFieldLink *s, MwFieldLink *d, MwDataLink *link, bool instance, CopyRun &run)
{
    if (s->name != d->name || s->field->getTypeId() != d->field->getTypeId())
        return false;
    if (s->isName().getLength() > 0) {
        d->setIsName(s->isName());
        return true;
    }
    // Bound without a name: its text reads back as something else.
    if (s->isTarget())
        return false;
    if (s->own != 1 || (s->kind != MW_FIELD && s->kind != MW_EXPOSED_FIELD))
        return true;
    SoField *sf = s->field;
    SoField *df = d->field;
    if (s->holdsNodes == 2) {
        // An instance leaves out a node list at its PROTO's default.
        if (instance && sf->isDefault()) {
            if (static_cast<const SoMFNode *>(df)->getNum() > 0)
                run.namesUnknown = true;
            return true;
        }
        copyList(*static_cast<const SoMFNode *>(sf), *static_cast<SoMFNode *>(df), link->statements, run);
    } else if (s->holdsNodes == 1) {
        if (!sf->shouldWrite()) {
            if (static_cast<const SoSFNode *>(df)->getValue())
                run.namesUnknown = true;
            return true;
        }
        SoNode *n = static_cast<SoSFNode *>(sf)->getValue();
        if (MwOutput::writesNothing(n))
            n = nullptr;
        SoNode *copy = n ? copyOf(n) : nullptr;
        if (n && !copy)
            return false;
        static_cast<SoSFNode *>(df)->setValue(copy);
    } else {
        if (!sf->shouldWrite())
            return true;
        df->copyFrom(*sf);
        df->setDefault(FALSE);
        if (isRotation(sf))
            MwRotationText::copy(sf, df);
    }
    return !run.failed;
}

// The body of `link` (being read) from the node it copies. The copy's
// entries stay unmade, as a node read from text keeps them, unless an IS
// name is to be kept on one.
int bodyFromNode(MwDataLink *link)
{
    const SoNode *source = t_source;
    if (!source)
        return -1;
    t_source = nullptr;
    CopyRun *run = t_run;
    MwDataLink *from = MwRuntime::getDataLink(source);
    if (!run || !from || !link->owner || link->owner->getTypeId() != source->getTypeId()) {
        if (run)
            run->failed = true;
        return 0;
    }
    const bool instance = from->isProtoInstance();
    const auto &sources = from->entries;
    bool sawIs = false;
    for (const MwFieldLink *s : sources)
        sawIs = sawIs || s->isName().getLength() > 0;
    // An IS name is kept on an entry: only then are the copy's entries made.
    if (sawIs)
        link->makeEntries();
    size_t count = 0;
    link->forEachLink([&count](const MwFieldLink *) { count++; });
    if (count != sources.size()) {
        run->failed = true;
        return 0;
    }
    size_t i = 0;
    link->forEachLink([&](MwFieldLink *d) {
        if (!run->failed && !copyEntry(sources[i], d, link, instance, *run))
            run->failed = true;
        i++;
    });
    if (run->failed)
        return 0;
    if (sawIs)
        link->resolveIsFields();
    return 1;
}

// What only the text of a node copies.
bool copiesOnlyAsText(const SoNode *n, const MwDataLink *link)
{
    if (MwDataLink::isProtoNode && MwDataLink::isProtoNode(n))
        return true;
    if (link->isProtoInstance() && !link->proto)
        return true;
    for (int i = 0; i < link->statements.getNum(); i++)
        if (MwDataLink::isProtoNode && MwDataLink::isProtoNode(link->statements[i]))
            return true;
    for (const MwFieldLink *e : link->entries)
        if (e->own == 0)
            return true;
    return false;
}

SoNode *copyOf(SoNode *source)
{
    CopyRun &run = *t_run;
    if (!source || run.failed)
        return nullptr;
    auto done = run.named.find(source);
    if (done != run.named.end())
        return done->second;
    if (MwRuntime::isRoute(source))
        return copyRoute(source);
    MwDataLink *link = MwRuntime::getDataLink(source);
    if (!link || MwOutput::writesNothing(source) || copiesOnlyAsText(source, link) || MwReader::stackNearlyFull()) {
        run.failed = true;
        return nullptr;
    }
    SoNode *node = static_cast<SoNode *>(source->getTypeId().createInstance());
    if (!node) {
        run.failed = true;
        return nullptr;
    }
    node->ref();
    const SbName name = source->getName();
    if (name.getLength() > 0) {
        node->setName(name);
        run.named.emplace(source, node);
        if (run.byName.size() < kFewNames)
            run.byName.emplace_back(name.getString(), node);
        else
            run.namesUnknown = true;
    }
    t_source = source;
    const SbBool ok = BodyReader::read(node, run.in);
    const bool taken = t_source == nullptr;
    t_source = nullptr;
    if (!ok || !taken || run.failed) {
        run.failed = true;
        run.named.erase(source);
        node->unref();
        return nullptr;
    }
    node->unrefNoDelete();
    return node;
}

}  // namespace

void mwInstallBodyCopier() { MwDataLink::bodyFromNode = &bodyFromNode; }

SoGroup *mwCopyBodyNodes(MwProto *proto)
{
    // The copies give what the body's text gives: writing it settles what
    // the writers settle first (a Transform's scale of 1 1 1 left out as
    // its default).
    proto->bodyText();
    CopyRun run;
    CopyRun *outerRun = t_run;
    const SoNode *outerSource = t_source;
    t_run = &run;
    t_source = nullptr;
    run.in = takeInput();
    SoGroup *group = new SoGroup;
    group->ref();
    {
        MwReader::CopyScope scope(run.in);
        // As for the text: IS names in the copy are bound to the instance
        // later, not to a PROTO being read around it.
        MwProto::protoStack.push_back(nullptr);
        for (int i = 0; i < proto->body.getLength() && !run.failed; i++) {
            if (SoNode *c = copyOf(proto->body[i]))
                group->addChild(c);
            else
                run.failed = true;
        }
        MwProto::protoStack.pop_back();
    }
    keepInput(run.in);
    t_run = outerRun;
    t_source = outerSource;
    if (run.failed) {
        group->unref();
        return nullptr;
    }
    if (!connectRoutes(run))
        MwReader::resolveRoutes(group);
    return group;
}
