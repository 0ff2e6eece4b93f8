#include "core/MwRoute.h"

#include "core/MwNameCache.h"

#include "core/MwReader.h"
#include "core/MwTestModeFollowers.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoOutput.h>
#include <Inventor/lists/SbPList.h>
#include <Inventor/lists/SoBaseList.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/sensors/SoFieldSensor.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

MwRoute::Hooks MwRoute::hooks;

namespace {
const int kMaxEnd = 511;

MwRouteEnds *routeEndsOf(SoNode *node)
{
    if (node && node->getTypeId() == MwRoute::getClassTypeId())
        return static_cast<MwRoute *>(node);
    return nullptr;
}

// A field's value as text.
std::string textOf(SoField *field)
{
    SbString text;
    field->get(text);
    return text.getString();
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Splits "node.field" at its first dot; false when there is no dot or it
// stands first or last.
bool splitEnd(const char *text, std::string &node, std::string &field)
{
    if (!text)
        return false;
    const char *dot = std::strchr(text, '.');
    if (!dot || dot == text || dot[1] == '\0')
        return false;
    node.assign(text, dot - text);
    field = dot + 1;
    return true;
}
// The values before the run of TO fields whose routes let go of them while
// test mode runs (an end deleted, the ROUTE itself removed): leaving test
// mode puts them back, and a route that takes such a field again during the
// run restores that value, not the one the run left. Each field's node is
// referenced until then.
struct HeldRestore {
    SoNode *node;
    std::string value;
};
std::unordered_map<SoField *, HeldRestore> &heldRestores()
{
    static auto *held = new std::unordered_map<SoField *, HeldRestore>;
    return *held;
}

void restoreHeldFields(void *data, SoSensor *)
{
    auto *mode = static_cast<SoSFBool *>(data);
    if (mode->getValue())
        return;
    std::unordered_map<SoField *, HeldRestore> held;
    held.swap(heldRestores());
    for (auto &h : held) {
        if (textOf(h.first) != h.second.value)
            h.first->set(h.second.value.c_str());
        h.second.node->unref();
    }
}

void holdRestore(SoSFBool *mode, SoNode *node, SoField *field, const std::string &value)
{
    static SoFieldSensor *sensor = nullptr;
    if (!sensor) {
        sensor = new SoFieldSensor(&restoreHeldFields, mode);
        sensor->attach(mode);
    }
    if (heldRestores().emplace(field, HeldRestore{node, value}).second)
        node->ref();
}
}  // namespace

void MwRoute::followTestMode(MwRoute *route, bool on)
{
    if (on)
        MwTestModeFollowers<MwRoute>::of().join(route, route->testModeSlot, route->testMode);
    else
        MwTestModeFollowers<MwRoute>::of().leave(route->testModeSlot);
}

void MwRoute::initClass(const char *privateName, const char *vrmlName)
{
    MwNode<MwRoute, SoNode>::initClass(privateName, vrmlName);
    MwReader::routeResolver = &MwRoute::resolveAll;
    MwReader::routesUnconnected = [] { return unconnectedCount > 0; };
    MwDataLink::routeEnds = &routeEndsOf;
}

std::atomic<int> MwRoute::aliveCount{0};

namespace {
std::vector<MwRoute *> &looseList()
{
    static auto *list = new std::vector<MwRoute *>;
    return *list;
}
}  // namespace

const std::vector<MwRoute *> &MwRoute::loose() { return looseList(); }

void MwRoute::keepLooseInStep() { setLoose(!(fromNode && toNode && fromField && toField)); }

void MwRoute::setLoose(bool on)
{
    std::vector<MwRoute *> &list = looseList();
    if (on && loosePlace < 0) {
        loosePlace = static_cast<int>(list.size());
        list.push_back(this);
    } else if (!on && loosePlace >= 0) {
        // The last takes the freed place.
        list[size_t(loosePlace)] = list.back();
        list[size_t(loosePlace)]->loosePlace = loosePlace;
        list.pop_back();
        loosePlace = -1;
    }
}

int MwRoute::alive() { return aliveCount.load(std::memory_order_relaxed); }

MwRoute::MwRoute()
{
    aliveCount.fetch_add(1, std::memory_order_relaxed);
    finishConstruction();

    static const SbName testModeName("MwTestMode");
    testMode = static_cast<SoSFBool *>(SoDB::getGlobalField(testModeName));
    if (testMode)
        followTestMode(this, true);
    keepLooseInStep();
}

// The two sensors only work in test mode: a world of many routes makes them
// for the routes that run.
void MwRoute::makeSensors()
{
    if (toSensor)
        return;
    toSensor = new SoFieldSensor(nullptr, nullptr);
    toSensor->setDeleteCallback(&MwRoute::toDeletedCB, this);
    valueSensor = new SoFieldSensor(&MwRoute::fromChangedCB, this);
    valueSensor->setDeleteCallback(&MwRoute::fromDeletedCB, this);
}

MwRoute::~MwRoute()
{
    disconnect(FALSE);
    followTestMode(this, false);
    setUnconnected(false);
    setLoose(false);
    delete toSensor;
    delete valueSensor;
    aliveCount.fetch_sub(1, std::memory_order_relaxed);
}

void MwRoute::copyContents(const SoFieldContainer *source, SbBool copyConnections)
{
    MwNode<MwRoute, SoNode>::copyContents(source, copyConnections);
    if (source && source->getTypeId() == getClassTypeId()) {
        const MwRoute *r = static_cast<const MwRoute *>(source);
        setNames(r->fromNodeName.getString(), r->toNodeName.getString(), r->fromFieldName.getString(),
                 r->toFieldName.getString());
    }
}

// --- reading and writing ------------------------------------------------------------

namespace {

// The body as the reader's rewrite writes it ("a.b ,c.d }"), taken from the
// input's text at once rather than a character at a time. FALSE, with
// nothing taken, when the body is not there in that plain form.
bool readPlainBody(SoInput *in, std::string &fromText, std::string &toText)
{
    MwInput *input = dynamic_cast<MwInput *>(in);
    if (!input || !input->bufferText())
        return false;
    const size_t start = input->getNumBytesRead();
    if (start >= input->bufferSize())
        return false;
    const char *text = input->bufferText();
    const char *p = text + start;
    const char *end = text + input->bufferSize();
    int lineBreaks = 0;
    std::string *into = &fromText;
    for (;;) {
        if (p >= end)
            return false;
        const char c = *p;
        if (isBlank(c)) {
            // The library counts "\r\n" as one line break, a lone "\r" as one.
            if (c == '\n' || (c == '\r' && (p + 1 >= end || p[1] != '\n')))
                lineBreaks++;
            p++;
            continue;
        }
        if (c == '}') {
            if (into == &fromText)
                return false;
            break;
        }
        if (c == ',' && into == &fromText) {
            into = &toText;
            p++;
            continue;
        }
        // A run of name characters, taken whole. Comments, strings and
        // anything else the character reader treats its own way are left
        // to it.
        const char *run = p;
        while (p < end && !isBlank(*p) && *p != '}' && *p != ',' && *p != '#' && *p != '"' && *p != '{' &&
               *p != '\\' && static_cast<unsigned char>(*p) >= 0x20)
            p++;
        if (p == run)
            return false;
        into->append(run, p);
        if (static_cast<int>(into->size()) >= kMaxEnd)
            return false;
    }
    if (fromText.empty() || toText.empty())
        return false;
    // The closing brace is the library's.
    return input->skipScanned(static_cast<size_t>(p - (text + start)), lineBreaks);
}

}  // namespace

SbBool MwRoute::readInstance(SoInput *in, unsigned short)
{
    std::string fromText, toText;
    if (readPlainBody(in, fromText, toText)) {
        setRoute(fromText.c_str(), toText.c_str());
        return TRUE;
    }
    fromText.clear();
    toText.clear();
    char c;
    bool fromDone = false;
    while (!fromDone) {
        if (!in->read(c))
            return FALSE;
        if (c == '}') {
            in->putBack(c);
            return TRUE;
        }
        if (c == ',')
            break;
        if (isBlank(c))
            continue;
        fromText += c;
        if (static_cast<int>(fromText.size()) >= kMaxEnd)
            fromDone = true;
    }
    for (;;) {
        if (static_cast<int>(toText.size()) >= kMaxEnd)
            break;
        if (!in->read(c))
            return FALSE;
        if (c == '}') {
            in->putBack(c);
            break;
        }
        if (isBlank(c))
            continue;
        toText += c;
    }
    setRoute(fromText.c_str(), toText.c_str());
    return TRUE;
}

void MwRoute::write(SoWriteAction *action)
{
    SoOutput *out = action->getOutput();
    if (out->getStage() == SoOutput::COUNT_REFS) {
        addWriteReference(out, FALSE);
        return;
    }
    if (fromNodeName.getLength() == 0 || toNodeName.getLength() == 0 || fromFieldName.getLength() == 0 ||
        toFieldName.getLength() == 0)
        return;
    out->write(getText().getString());
    out->write("\n");
}

SbString MwRoute::getText() const
{
    SbString text("ROUTE ");
    text += fromNodeName.getString();
    text += ".";
    text += fromFieldName.getString();
    text += " TO ";
    text += toNodeName.getString();
    text += ".";
    text += toFieldName.getString();
    return text;
}

// --- names ----------------------------------------------------------------------------

SbBool MwRoute::setRoute(const char *fromText, const char *toText)
{
    std::string fn, ff, tn, tf;
    if (!splitEnd(fromText, fn, ff) || !splitEnd(toText, tn, tf))
        return FALSE;
    setNames(fn.c_str(), tn.c_str(), ff.c_str(), tf.c_str());
    return TRUE;
}

int MwRoute::unconnectedCount = 0;
unsigned MwRoute::namesChangeCount = 0;

void MwRoute::setUnconnected(bool on)
{
    if (on != unconnected)
        unconnectedCount += on ? 1 : -1;
    unconnected = on;
}

SbBool MwRoute::setNames(const char *fromNode_, const char *toNode_, const char *fromField_, const char *toField_)
{
    setUnconnected(!fromNode && !toNode);
    namesChangeCount++;
    fromNodeName = mwName(fromNode_);
    toNodeName = mwName(toNode_);
    fromFieldName = mwName(fromField_);
    toFieldName = mwName(toField_);
    return TRUE;
}

void MwRoute::takeNames(const MwRoute &source)
{
    setUnconnected(!fromNode && !toNode);
    namesChangeCount++;
    fromNodeName = source.fromNodeName;
    toNodeName = source.toNodeName;
    fromFieldName = source.fromFieldName;
    toFieldName = source.toFieldName;
}

// --- resolving -------------------------------------------------------------------------

namespace {

size_t slotOf(const SoNode *node, size_t mask)
{
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(node) >> 4) * 0x9E3779B97F4A7C15ull >> 20) & mask;
}

}  // namespace

MwRouteIndex::MwRouteIndex(const SbPList &list) : nodes(list)
{
    // Asking each node its name costs more than all the rest: the names are
    // looked up for the ends asked for instead.
    const int n = nodes.getLength();
    size_t size = 16;
    while (size < 2 * static_cast<size_t>(n))
        size *= 2;
    mask = size - 1;
    table.assign(size, std::make_pair(nullptr, -1));
    for (int i = 0; i < n; i++) {
        const SoNode *node = static_cast<const SoNode *>(nodes[i]);
        if (!node)
            continue;
        size_t s = slotOf(node, mask);
        while (table[s].first && table[s].first != node)
            s = (s + 1) & mask;
        if (table[s].first)
            repeats.emplace_back(node, i);
        else
            table[s] = std::make_pair(node, i);
    }
    std::sort(repeats.begin(), repeats.end());
}

int MwRouteIndex::firstPlace(const SoNode *node) const
{
    for (size_t s = slotOf(node, mask); table[s].first; s = (s + 1) & mask)
        if (table[s].first == node)
            return table[s].second;
    return -1;
}

void MwRouteIndex::placesOf(const SbName &name, std::vector<int> &at) const
{
    // Beyond this many nodes of the name, the list's own names are gathered
    // once (the name's nodes may lie mostly outside the list).
    constexpr int kFewNodes = 16;
    SoBaseList bases;
    bases.addReferences(FALSE);
    if (!namedMade && SoBase::getNamedBases(name, bases, SoNode::getClassTypeId()) <= kFewNodes) {
        for (int i = 0; i < bases.getLength(); i++) {
            const SoNode *node = static_cast<const SoNode *>(bases[i]);
            const int first = firstPlace(node);
            if (first < 0)
                continue;
            at.push_back(first);
            auto p = std::lower_bound(repeats.begin(), repeats.end(), std::make_pair(node, -1));
            for (; p != repeats.end() && p->first == node; ++p)
                at.push_back(p->second);
        }
        std::sort(at.begin(), at.end());
        return;
    }
    if (!namedMade) {
        namedMade = true;
        for (int i = 0; i < nodes.getLength(); i++)
            if (const SoNode *node = static_cast<const SoNode *>(nodes[i])) {
                const SbName own = node->getName();
                if (own.getLength() > 0)
                    named.emplace_back(own.getString(), i);
            }
        std::sort(named.begin(), named.end());
    }
    const char *key = name.getString();
    for (auto p = std::lower_bound(named.begin(), named.end(), std::make_pair(key, -1));
         p != named.end() && p->first == key; ++p)
        at.push_back(p->second);
}

SoNode *MwRouteIndex::find(const char *name, const SoNode *route) const
{
    // An empty name would match every unnamed node.
    if (!name || !*name)
        return nullptr;
    return find(mwName(name), route);
}

SoNode *MwRouteIndex::find(const SbName &name, const SoNode *route) const
{
    if (name.getLength() == 0)
        return nullptr;
    // A route listed twice counts at its first place.
    const int self = route ? firstPlace(route) : -1;
    if (self < 0)
        return nullptr;
    std::vector<int> at;
    placesOf(name, at);
    if (at.empty())
        return nullptr;
    const auto before = std::lower_bound(at.begin(), at.end(), self);
    return static_cast<SoNode *>(nodes[before != at.begin() ? *(before - 1) : at.back()]);
}

SoNode *MwRoute::findNode(const char *name, const SbPList *nodes) const
{
    if (!nodes)
        return nullptr;
    return MwRouteIndex(*nodes).find(name, this);
}

SbBool MwRoute::resolve(const SbPList &nodes) { return resolve(MwRouteIndex(nodes)); }

SbBool MwRoute::resolve(const MwRouteIndex &index)
{
    SoNode *t = index.find(toNodeName, this);
    SoNode *f = index.find(fromNodeName, this);
    if (!t || !f)
        return FALSE;
    return resolveFound(f, t);
}

SbBool MwRoute::resolveFound(SoNode *f, SoNode *t)
{
    if (joinedTo(f, t)) {
        // Joined already: the ends' lists stay as they are (connecting again
        // would take the route out and put it back); the hooks hear of the
        // ends as after a connection.
        ref();
        if (hooks.noteEnds)
            hooks.noteEnds(this, f, t);
        if (hooks.routeResolved)
            hooks.routeResolved(f, fromFieldName.getString(), toField);
        unrefNoDelete();
        return TRUE;
    }
    return resolveBetween(f, t);
}

bool MwRoute::joinedTo(SoNode *f, SoNode *t) const
{
    if (f != fromNode || t != toNode || !fromField || !toField)
        return false;
    const MwDataLink *fromLink = MwRuntime::getDataLink(f);
    const MwDataLink *toLink = MwRuntime::getDataLink(t);
    const MwFieldLink *from = fromLink ? fromLink->findLinkByName(fromFieldName) : nullptr;
    const MwFieldLink *to = toLink ? toLink->findLinkByName(toFieldName) : nullptr;
    return from && to && from->field == fromField && to->field == toField &&
           (!testMode || !testMode->getValue() ||
            (toSensor && valueSensor && toSensor->getAttachedField() == toField &&
             valueSensor->getAttachedField() == fromField));
}

SbBool MwRoute::resolveBetween(SoNode *f, SoNode *t)
{
    ref();
    const SbBool ok = connectByName(f, t, fromFieldName.getString(), toFieldName.getString());
    if (ok && hooks.routeResolved)
        hooks.routeResolved(f, fromFieldName.getString(), toField);
    // A connection has noted its ends already.
    if (!ok && hooks.noteEnds)
        hooks.noteEnds(this, f, t);
    unrefNoDelete();
    return ok;
}

void MwRoute::resolveAll(SbPList &nodes)
{
    std::vector<MwRoute *> routes;
    for (int i = 0; i < nodes.getLength(); i++) {
        SoNode *n = static_cast<SoNode *>(nodes[i]);
        if (n && n->isOfType(getClassTypeId()))
            routes.push_back(static_cast<MwRoute *>(n));
    }
    if (routes.empty())
        return;
    const MwRouteIndex index(nodes);
    for (MwRoute *route : routes)
        if (!route->getFromNode() && !route->getToNode())
            route->resolve(index);
}

SbBool MwRoute::resolveUnder(SoNode *root)
{
    if (!root)
        return FALSE;
    SbPList nodes;
    MwDataLink::collectNodesUnder(root, nodes);
    return resolve(nodes);
}

SbBool MwRoute::connectByName(SoNode *f, SoNode *t, const char *fromName, const char *toName)
{
    if (!fromName || !toName) {
        disconnect(TRUE);
        return FALSE;
    }
    return connectEnds(f, t, fromName, toName, nullptr, nullptr);
}

SbBool MwRoute::connect(SoNode *f, SoNode *t, SoField *fromF, SoField *toF)
{
    if (!fromF || !toF) {
        disconnect(TRUE);
        return FALSE;
    }
    return connectEnds(f, t, nullptr, nullptr, fromF, toF);
}

SbBool MwRoute::reconnect()
{
    return connectByName(fromNode, toNode, fromFieldName.getString(), toFieldName.getString());
}

SbBool MwRoute::connectEnds(SoNode *f, SoNode *t, const char *fromName, const char *toName, SoField *fromF,
                            SoField *toF)
{
    // Dropping the old ends may release the lists' references on this route.
    ref();
    disconnect(TRUE);
    SbBool ok = FALSE;
    MwDataLink *fromLink = MwRuntime::getDataLink(f);
    MwDataLink *toLink = MwRuntime::getDataLink(t);
    if (f && t && fromLink && toLink) {
        SoField *ff = fromLink->addOutgoingRoute(this, fromName, fromF);
        if (ff) {
            fromNode = f;
            fromField = ff;
            SoField *tf = toLink->addIncomingRoute(this, toName, toF);
            if (tf) {
                // The value test mode puts back; outside test mode it is
                // taken when the mode starts (writing it out costs a whole
                // output per route, which big worlds feel).
                if (testMode && testMode->getValue()) {
                    auto held = heldRestores().find(tf);
                    savedTo = held != heldRestores().end() ? held->second.value : textOf(tf);
                } else
                    savedTo.clear();
                toNode = t;
                toField = tf;
                if (hooks.noteEnds)
                    hooks.noteEnds(this, f, t);
                ok = TRUE;
                setUnconnected(false);
                if (testMode && testMode->getValue()) {
                    makeSensors();
                    toSensor->attach(toField);
                    valueSensor->attach(fromField);
                    if (toSensor->getAttachedField() != toField || valueSensor->getAttachedField() != fromField)
                        ok = FALSE;
                }
            }
        }
    }
    keepLooseInStep();
    unrefNoDelete();
    return ok;
}

// --- dropping ends ----------------------------------------------------------------------

void MwRoute::disconnectFrom(SbBool detach) { dropEnd(valueSensor, fromNode, fromField, detach); }

void MwRoute::disconnectTo(SbBool detach)
{
    // Let go while the test runs: the field still goes back when it ends.
    if (detach && toNode && toField && !savedTo.empty() && testMode && testMode->getValue())
        holdRestore(testMode, toNode, toField, savedTo);
    dropEnd(toSensor, toNode, toField, detach);
}

void MwRoute::dropEnd(SoFieldSensor *sensor, SoNode *&node, SoField *&field, SbBool detach)
{
    if (sensor)
        sensor->detach();
    SoNode *endNode = node;
    SoField *endField = field;
    node = nullptr;
    field = nullptr;
    keepLooseInStep();
    if (detach && endNode && endField)
        if (MwDataLink *link = MwRuntime::getDataLink(endNode)) {
            ref();
            link->removeRoute(this, endField, FALSE);
            unrefNoDelete();
        }
}

SbBool MwRoute::disconnect(SbBool detach)
{
    disconnectFrom(detach);
    disconnectTo(detach);
    return TRUE;
}

SbBool MwRoute::setFromNode(SoNode *node)
{
    if (fromNode)
        disconnectFrom(fromNode != node);
    fromNode = node;
    keepLooseInStep();
    return TRUE;
}

SbBool MwRoute::setToNode(SoNode *node)
{
    if (toNode)
        disconnectTo(toNode != node);
    toNode = node;
    keepLooseInStep();
    return TRUE;
}

// --- events -----------------------------------------------------------------------------

void MwRoute::fromChangedCB(void *data, SoSensor *)
{
    MwRoute *r = static_cast<MwRoute *>(data);
    if (!r->fromField)
        return;
    SbString value;
    r->fromField->get(value);
    if (r->toField)
        r->toField->set(value.getString());
}

void MwRoute::testModeChangedCB(void *data, SoSensor *)
{
    MwRoute *r = static_cast<MwRoute *>(data);
    if (r->testMode && r->testMode->getValue()) {
        if (!r->fromField || !r->toField)
            return;
        r->makeSensors();
        // A repeated TRUE must not take a value of the running test as the
        // one to restore.
        if (r->valueSensor->getAttachedField() == r->fromField)
            return;
        r->savedTo = textOf(r->toField);
        r->valueSensor->attach(r->fromField);
        return;
    }
    if (r->valueSensor)
        r->valueSensor->detach();
    // The value is put back once: the next run takes its own.
    std::string saved;
    saved.swap(r->savedTo);
    if (!r->toField || saved.empty())
        return;
    // Setting a field sends an event (an Extrusion's set_spine replaces its
    // spine): a value the test did not change is left alone.
    SbString now;
    r->toField->get(now);
    if (saved != now.getString())
        r->toField->set(saved.c_str());
}

void MwRoute::toDeletedCB(void *data, SoSensor *)
{
    MwRoute *r = static_cast<MwRoute *>(data);
    r->toNode = nullptr;
    r->toField = nullptr;
    r->keepLooseInStep();
}

void MwRoute::fromDeletedCB(void *data, SoSensor *)
{
    MwRoute *r = static_cast<MwRoute *>(data);
    r->fromNode = nullptr;
    r->fromField = nullptr;
    r->keepLooseInStep();
}
