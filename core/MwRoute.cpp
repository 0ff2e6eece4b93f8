#include "core/MwRoute.h"

#include "core/MwReader.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoOutput.h>
#include <Inventor/lists/SbPList.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/sensors/SoFieldSensor.h>

#include <cstring>
#include <string>

MwRoute::Hooks MwRoute::hooks;

namespace {
const int kMaxEnd = 511;

MwRouteEnds *routeEndsOf(SoNode *node)
{
    if (node && node->getTypeId() == MwRoute::getClassTypeId())
        return static_cast<MwRoute *>(node);
    return nullptr;
}

void resolveReadRoute(SoNode *node, SbPList &nodes)
{
    if (!node || node->getTypeId() != MwRoute::getClassTypeId())
        return;
    MwRoute *route = static_cast<MwRoute *>(node);
    if (!route->getFromNode() && !route->getToNode())
        route->resolve(nodes);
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
}  // namespace

void MwRoute::initClass(const char *privateName, const char *vrmlName)
{
    MwNode<MwRoute, SoNode>::initClass(privateName, vrmlName);
    MwReader::routeResolver = &resolveReadRoute;
    MwDataLink::routeEnds = &routeEndsOf;
}

MwRoute::MwRoute()
{
    to.setValue("");
    from.setValue("");
    addMemberField(to, "TO", MW_INTERNAL);
    addMemberField(from, "FROM", MW_INTERNAL);
    finishConstruction();

    testMode = static_cast<SoSFBool *>(SoDB::getGlobalField(SbName("MwTestMode")));
    testModeSensor = new SoFieldSensor(&MwRoute::testModeChangedCB, this);
    if (testMode)
        testModeSensor->attach(testMode);
    toSensor = new SoFieldSensor(nullptr, nullptr);
    toSensor->setDeleteCallback(&MwRoute::toDeletedCB, this);
    valueSensor = new SoFieldSensor(&MwRoute::fromChangedCB, this);
    valueSensor->setDeleteCallback(&MwRoute::fromDeletedCB, this);
}

MwRoute::~MwRoute()
{
    disconnect(FALSE);
    delete testModeSensor;
    delete toSensor;
    delete valueSensor;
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

SbBool MwRoute::readInstance(SoInput *in, unsigned short)
{
    std::string fromText, toText;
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
    out->write(text.getString());
    out->write("\n");
}

// --- names ----------------------------------------------------------------------------

SbBool MwRoute::setRoute(const char *fromText, const char *toText)
{
    std::string fn, ff, tn, tf;
    if (!splitEnd(fromText, fn, ff) || !splitEnd(toText, tn, tf))
        return FALSE;
    setNames(fn.c_str(), tn.c_str(), ff.c_str(), tf.c_str());
    from.setValue(fromText);
    to.setValue(toText);
    return TRUE;
}

SbBool MwRoute::setNames(const char *fromNode_, const char *toNode_, const char *fromField_, const char *toField_)
{
    fromNodeName = SbName(fromNode_ ? fromNode_ : "");
    toNodeName = SbName(toNode_ ? toNode_ : "");
    fromFieldName = SbName(fromField_ ? fromField_ : "");
    toFieldName = SbName(toField_ ? toField_ : "");
    text = "ROUTE ";
    text += fromNodeName.getString();
    text += ".";
    text += fromFieldName.getString();
    text += " TO ";
    text += toNodeName.getString();
    text += ".";
    text += toFieldName.getString();
    return TRUE;
}

// --- resolving -------------------------------------------------------------------------

SoNode *MwRoute::findNode(const char *name, const SbPList *nodes) const
{
    // An empty name would match every unnamed node.
    if (!name || !*name || !nodes)
        return nullptr;
    const int self = nodes->find(const_cast<MwRoute *>(this));
    if (self < 0)
        return nullptr;
    const SbName wanted(name);
    for (int i = self - 1; i >= 0; i--) {
        SoNode *n = static_cast<SoNode *>((*nodes)[i]);
        if (n && n->getName() == wanted)
            return n;
    }
    for (int i = nodes->getLength() - 1; i >= 0; i--) {
        SoNode *n = static_cast<SoNode *>((*nodes)[i]);
        if (n && n->getName() == wanted)
            return n;
    }
    return nullptr;
}

SbBool MwRoute::resolve(const SbPList &nodes)
{
    SoNode *t = findNode(toNodeName.getString(), &nodes);
    SoNode *f = findNode(fromNodeName.getString(), &nodes);
    if (!t || !f)
        return FALSE;
    ref();
    SbBool ok = connectByName(f, t, fromFieldName.getString(), toFieldName.getString());
    if (ok && hooks.routeResolved)
        hooks.routeResolved(f, fromFieldName.getString(), toField);
    if (hooks.noteEnds)
        hooks.noteEnds(this, f, t);
    unrefNoDelete();
    return ok;
}

SbBool MwRoute::resolveUnder(SoNode *root)
{
    if (!root)
        return FALSE;
    SbPList nodes;
    collectWorldNodes(root, nodes);
    return resolve(nodes);
}

void MwRoute::collectWorldNodes(SoNode *root, SbPList &nodes)
{
    if (!root)
        return;
    if (MwDataLink *link = MwRuntime::getDataLink(root)) {
        link->collectNodes(nodes);
    } else if (root->isOfType(SoGroup::getClassTypeId())) {
        SoGroup *g = static_cast<SoGroup *>(root);
        for (int i = 0; i < g->getNumChildren(); i++)
            if (MwDataLink *c = MwRuntime::getDataLink(g->getChild(i)))
                c->collectNodes(nodes);
    }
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
                tf->get(savedTo);
                toNode = t;
                toField = tf;
                if (hooks.noteEnds)
                    hooks.noteEnds(this, f, t);
                ok = TRUE;
                if (testMode && testMode->getValue()) {
                    toSensor->attach(toField);
                    valueSensor->attach(fromField);
                    if (toSensor->getAttachedField() != toField || valueSensor->getAttachedField() != fromField)
                        ok = FALSE;
                }
            }
        }
    }
    unrefNoDelete();
    return ok;
}

// --- dropping ends ----------------------------------------------------------------------

void MwRoute::disconnectFrom(SbBool detach)
{
    valueSensor->detach();
    SoNode *node = fromNode;
    SoField *field = fromField;
    fromNode = nullptr;
    fromField = nullptr;
    if (detach && node && field)
        if (MwDataLink *link = MwRuntime::getDataLink(node)) {
            ref();
            link->removeRoute(this, field, FALSE);
            unrefNoDelete();
        }
}

void MwRoute::disconnectTo(SbBool detach)
{
    toSensor->detach();
    SoNode *node = toNode;
    SoField *field = toField;
    toNode = nullptr;
    toField = nullptr;
    if (detach && node && field)
        if (MwDataLink *link = MwRuntime::getDataLink(node)) {
            ref();
            link->removeRoute(this, field, FALSE);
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
    return TRUE;
}

SbBool MwRoute::setToNode(SoNode *node)
{
    if (toNode)
        disconnectTo(toNode != node);
    toNode = node;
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
        // A repeated TRUE must not take a value of the running test as the
        // one to restore.
        if (r->valueSensor->getAttachedField() == r->fromField)
            return;
        r->toField->get(r->savedTo);
        r->valueSensor->attach(r->fromField);
        return;
    }
    r->valueSensor->detach();
    if (!r->toField || r->savedTo.getLength() == 0)
        return;
    // Setting a field sends an event (an Extrusion's set_spine replaces its
    // spine): a value the test did not change is left alone.
    SbString now;
    r->toField->get(now);
    if (now != r->savedTo)
        r->toField->set(r->savedTo.getString());
}

void MwRoute::toDeletedCB(void *data, SoSensor *)
{
    MwRoute *r = static_cast<MwRoute *>(data);
    r->toNode = nullptr;
    r->toField = nullptr;
}

void MwRoute::fromDeletedCB(void *data, SoSensor *)
{
    MwRoute *r = static_cast<MwRoute *>(data);
    r->fromNode = nullptr;
    r->fromField = nullptr;
}
