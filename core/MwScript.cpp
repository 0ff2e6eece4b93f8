/*
 * Ties the declared interface of a Script node to an interpreter that the program supplies. Fields
 * enter the shared entries list through the constructor or addDeclaration; createInterpreter binds
 * them and puts a sensor on each. A field change then runs through fieldChangedCB and handleEvent
 * to the script function, but only while testMode is set. To rebuild an interface, call saveRoutes
 * first, then clearDeclarations, then addDeclaration for each field, and reconnectRoutes last.
 * Copies go through duplicate and copyFrom.
 */
#include "core/MwScript.h"

#include "core/MwRoute.h"
#include "core/MwRuntime.h"

#include <Inventor/SoDB.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/elements/SoCacheElement.h>
#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/sensors/SoFieldSensor.h>

#include <algorithm>
#include <cstring>

// While this is null, createInterpreter makes no interpreter, and the node just holds, reads,
// writes and copies its fields.
MwScriptInterpreter *(*MwScript::interpreterFactory)(const char *) = nullptr;

namespace {

// The cast holds because initClass registers this function for MwScript's own type id.
SoNode *copyScript(SoNode *node) { return static_cast<MwScript *>(node)->duplicate(); }

// Gives nullptr when the global field is missing or is not an SoSFBool, so callers have to test
// the result before using it.
SoSFBool *testModeField()
{
    SoField *f = SoDB::getGlobalField(SbName("MwTestMode"));
    return f && f->isOfType(SoSFBool::getClassTypeId()) ? static_cast<SoSFBool *>(f) : nullptr;
}

bool isNodeValued(const SoField *f)
{
    return f->isOfType(SoMFNode::getClassTypeId()) || f->isOfType(SoSFNode::getClassTypeId());
}

// Scripts whose copy is being made: a node field that leads back to an
// enclosing node reaches the same Script again.
std::vector<const MwScript *> g_copying;

}  // namespace

MwScript::MwScript()
{
    url.setValue("");
    directOutput.setValue(FALSE);
    mustEvaluate.setValue(FALSE);
    addMemberField(url, "url", MW_EXPOSED_FIELD);
    addMemberField(directOutput, "directOutput", MW_FIELD);
    addMemberField(mustEvaluate, "mustEvaluate", MW_FIELD);
    // The MW_INTERNAL kind keeps these four out of the interpreter's bindings, out of the change
    // sensors and out of clearDeclarations.
    addMemberField(eventIn, "eventIn", MW_INTERNAL);
    addMemberField(eventOut, "eventOut", MW_INTERNAL);
    addMemberField(exposedField, "exposedField", MW_INTERNAL);
    addMemberField(field, "field", MW_INTERNAL);
    if (SoSFBool *mode = testModeField()) {
        // The sensor reports only later changes, so the current value is read here. Without the
        // global field, testMode stays FALSE and no sensor is made.
        testMode = mode->getValue();
        testModeSensor = new SoFieldSensor(&MwScript::testModeChangedCB, this);
        testModeSensor->attach(mode);
    }
    finishConstruction();
}

MwScript::~MwScript()
{
    // The sensors go first because their callbacks use this node and its interpreter.
    deleteSensors();
    delete testModeSensor;
    testModeSensor = nullptr;
    delete interpreter;
    interpreter = nullptr;
    clearSavedRoutes();
}

void MwScript::initClass(const char *privateName, const char *vrmlName)
{
    MwNode<MwScript, SoNode>::initClass(privateName, vrmlName);
    // Has to follow the base initClass, which sets up the type id used as the key here.
    MwRuntime::registerCopy(getClassTypeId(), &copyScript);
}

// --- reading and writing ------------------------------------------------------------------

SbBool MwScript::readInstance(SoInput *in, unsigned short)
{
    const SbBool ok = MwDataLink::readInstance(in);
    // Runs after the base class has read the node, so that the declared fields are in entries and
    // can be bound and watched. It runs even when the read failed.
    createInterpreter();
    return ok;
}

void MwScript::write(SoWriteAction *action)
{
    // The counting pass ends here and puts out no text.
    if (countingPass(action))
        return;
    SoOutput *out = action->getOutput();
    // A true result means the header call has written all that is needed, so neither fields nor a
    // footer follow.
    if (MwDataLink::writeHeader(out, this))
        return;
    writeFields(out, FALSE);
    MwDataLink::writeFooter(out);
}

// Searches the entries list, so declared fields are found as well as the built-in ones. The first
// entry with the name wins; an unknown name gives nullptr.
SoField *MwScript::getField(const SbName &name) const
{
    for (MwFieldLink *e : entries)
        if (e->name == name)
            return e->field;
    return nullptr;
}

// --- the interpreter ----------------------------------------------------------------------

SbBool MwScript::createInterpreter()
{
    if (!interpreter && interpreterFactory) {
        interpreter = interpreterFactory(getName().getString());
        if (interpreter)
            for (MwFieldLink *e : entries)
                if (e->kind != MW_INTERNAL && e->field)
                    interpreter->bindField(e->field, e->name.getString());
    }
    // One sensor per bound field, however often this runs.
    if (sensors.empty())
        for (MwFieldLink *e : entries)
            if (e->kind != MW_INTERNAL && e->field)
                watchField(e->field);
    return TRUE;
}

void MwScript::resetInterpreter()
{
    // createInterpreter keeps an existing interpreter and existing sensors, so both must be gone
    // before it will build them anew. The url code is not loaded here; that waits for the next
    // loadCode.
    delete interpreter;
    interpreter = nullptr;
    deleteSensors();
    createInterpreter();
}

void MwScript::loadCode()
{
    if (!interpreter)
        createInterpreter();
    if (!interpreter || interpreter->loadTried())
        return;
    // Entries are tried in order up to the first non-zero result. If three entries would return 0,
    // 1 and 1, the second ends the loop and the third is never offered.
    for (int i = 0; i < url.getNum(); i++)
        if (interpreter->loadUrl(url[i].getString()) != 0)
            break;
}

void MwScript::GLRender(SoGLRenderAction *action)
{
    // Cached separators would skip this render on later frames.
    SoCacheElement::invalidate(action->getState());
    if (testMode)
        loadCode();
}

// --- events -----------------------------------------------------------------------------------

void MwScript::watchField(SoField *f)
{
    // Field sensors wait in Inventor's delay queue, so several changes to one field before the
    // queue is processed arrive as a single callback.
    SoFieldSensor *s = new SoFieldSensor(&MwScript::fieldChangedCB, this);
    s->attach(f);
    sensors.push_back(s);
}

void MwScript::deleteSensors()
{
    for (SoFieldSensor *s : sensors)
        delete s;
    sensors.clear();
}

void MwScript::fieldChangedCB(void *data, SoSensor *sensor)
{
    MwScript *s = static_cast<MwScript *>(data);
    if (s->testMode)
        s->handleEvent(static_cast<SoFieldSensor *>(sensor)->getAttachedField());
}

// Turns the field back into its declared name, which is also the name of the script function to
// call. A field without an entry is ignored.
void MwScript::handleEvent(SoField *f)
{
    if (!interpreter)
        createInterpreter();
    if (!interpreter || !f)
        return;
    SbName name;
    if (findFieldName(f, name))
        interpreter->callEventFunction(f, name.getString());
}

// On FALSE, name is left as the caller passed it.
SbBool MwScript::findFieldName(const SoField *f, SbName &name) const
{
    MwFieldLink *e = findLinkByField(f);
    if (!e)
        return FALSE;
    name = e->name;
    return TRUE;
}

void MwScript::testModeChangedCB(void *data, SoSensor *)
{
    MwScript *s = static_cast<MwScript *>(data);
    SoSFBool *mode = testModeField();
    if (!mode)
        return;
    const SbBool on = mode->getValue();
    // A notification that leaves the value as it was must not run "initialize" or "shutdown" a
    // second time.
    if (on == s->testMode)
        return;
    if (on) {
        s->testMode = TRUE;
        // The code is there before "initialize" runs, also the first time.
        s->loadCode();
        if (s->interpreter)
            s->interpreter->callInitialize();
    } else {
        if (s->interpreter)
            s->interpreter->callShutdown();
        s->testMode = FALSE;
    }
}

// --- the interface ---------------------------------------------------------------------------

void MwScript::addDeclaredField(SoField *f, const char *name, int kind, SbBool own)
{
    addField(f, name, kind, own);
}

// Adds nothing when the type or name is null or when no field could be made. The FALSE passed as
// own marks the field as created for this declaration: clearDeclarations deletes such fields, and
// copyFrom declares them again in the copy.
void MwScript::addDeclaration(int declarationKind, const char *typeName, const char *name, const char *defaultText)
{
    if (!typeName || !name)
        return;
    SoField *f = mwCreateDeclaredField(this, declarationKind, typeName, defaultText);
    if (f)
        addDeclaredField(f, name, mwKindOfDeclaration(declarationKind), FALSE);
}

void MwScript::clearDeclarations()
{
    disconnectRoutes(TRUE);
    // Interpreter and sensors both refer to the declared fields, so they are removed before the
    // loop deletes those fields.
    delete interpreter;
    interpreter = nullptr;
    deleteSensors();
    // Walks backwards because erase moves the later entries down: removing index 5 leaves indexes
    // 0 to 4, still to be visited, where they were.
    for (size_t i = entries.size(); i-- > 0;) {
        MwFieldLink *e = entries[i];
        if (e->kind == MW_INTERNAL || e->name == "url" || e->name == "directOutput" || e->name == "mustEvaluate")
            continue;
        if (e->own == 0)
            delete e->field;
        dropLink(e);
        entries.erase(entries.begin() + static_cast<long>(i));
    }
}

// Collects the routes from the links themselves, so it has to run before clearDeclarations drops
// those links. Writing at index getNum() appends.
void MwScript::saveRoutes()
{
    clearSavedRoutes();
    for (MwFieldLink *e : entries) {
        for (int i = 0; i < e->outgoing().getNum(); i++)
            savedOutgoing.set1Value(savedOutgoing.getNum(), e->outgoing()[i]);
        for (int i = 0; i < e->incoming().getNum(); i++)
            savedIncoming.set1Value(savedIncoming.getNum(), e->incoming()[i]);
    }
}

void MwScript::clearSavedRoutes()
{
    savedIncoming.deleteValues(0);
    savedOutgoing.deleteValues(0);
}

// Points the saved routes at this node again and connects them, so the new fields must already be
// declared. Null entries and nodes that are not exactly MwRoute are skipped. The saved lists stay
// filled until clearSavedRoutes.
void MwScript::reconnectRoutes()
{
    for (int i = 0; i < savedIncoming.getNum(); i++) {
        SoNode *n = savedIncoming[i];
        if (!n || n->getTypeId() != MwRoute::getClassTypeId())
            continue;
        static_cast<MwRoute *>(n)->setToNode(this);
        static_cast<MwRoute *>(n)->reconnect();
    }
    for (int i = 0; i < savedOutgoing.getNum(); i++) {
        SoNode *n = savedOutgoing[i];
        if (!n || n->getTypeId() != MwRoute::getClassTypeId())
            continue;
        static_cast<MwRoute *>(n)->setFromNode(this);
        static_cast<MwRoute *>(n)->reconnect();
    }
    // The interpreter and sensors are rebuilt last, to cover the fields as now declared.
    resetInterpreter();
}

// --- copies --------------------------------------------------------------------------------------

SoNode *MwScript::duplicate()
{
    MwScript *copy = new MwScript;
    // Holds a reference during the copy, so that a passing ref and unref cannot delete the new
    // node. unrefNoDelete then hands it back with a count of zero, as a new node would have.
    copy->ref();
    copy->copyFrom(this);
    copy->unrefNoDelete();
    return copy;
}

void MwScript::copyFrom(MwScript *source)
{
    if (!source)
        return;
    // Notification stays off while the fields are half filled; the last line turns it on again, so
    // a return added in between would leave the node silent.
    MwRuntime::enableNotify(this, FALSE);
    copyFieldValues(source);
    for (MwFieldLink *e : source->entries) {
        if (e->own != 0 || !e->field)
            continue;
        SbString value;
        const bool nodeValued = isNodeValued(e->field);
        if (!nodeValued)
            e->field->get(value);
        // The value's text serves as the default in the new declaration. Node fields pass nullptr,
        // and their nodes are copied in the loop below.
        addDeclaration(mwDeclarationOfKind(e->kind), MwRuntime::vrmlFieldTypeName(e->field->getTypeId()).c_str(),
                       e->name.getString(), nodeValued ? nullptr : value.getString());
    }
    // A Script met again while its own copy is being made (through a node
    // field that refers to an enclosing node) gets no node values.
    const bool again = std::find(g_copying.begin(), g_copying.end(), source) != g_copying.end();
    // Pushed only after the search above; otherwise each source would find itself and lose its
    // node values.
    g_copying.push_back(source);
    for (size_t i = 0; i < entries.size() && i < source->entries.size(); i++) {
        // Pairs the entries by position, which relies on both nodes listing the built-in fields
        // first and the declared ones in the same order.
        MwFieldLink *from = source->entries[i];
        MwFieldLink *to = entries[i];
        if (from->own != 0 || to->own != 0)
            continue;
        // Take a Script whose node field holds a group containing that Script. The outer copy
        // copies the group, which reaches the Script again; the inner copy skips its node fields,
        // and the recursion ends.
        if (isNodeValued(from->field)) {
            if (!again)
                mwCopyDeclaredValue(from->field, to->field, false);
        } else {
            mwCopyDeclaredValue(from->field, to->field, false);
        }
    }
    g_copying.pop_back();
    MwRuntime::enableNotify(this, TRUE);
}
