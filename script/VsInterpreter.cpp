/*
 * Connects a Script node to its code. Fields become named wrappers in the parse context, url
 * entries are parsed into that same context, and events or life-cycle calls then look up a
 * function there and run it under a run guard. The state ties these steps together: functions run
 * only while it is Ready, a parse error or a runtime stop takes it out of Ready, and the next url
 * entry with a protocol sets it back.
 */
#include "script/VsInterpreter.h"

#include "core/MwLocalFile.h"
#include "core/MwMessageSink.h"
#include "core/MwPathResolver.h"
#include "script/VsField.h"
#include "script/VsFunctionCall.h"
#include "script/VsParseContext.h"
#include "script/VsRunGuard.h"
#include "script/VsScriptHost.h"

#include <Inventor/SoDB.h>
#include <Inventor/fields/SoSFTime.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

void vsSetParserTrace(bool on);

namespace {
// Counts loads in progress across the interpreters; loadUrl declines to start one inside another.
int g_loadNesting = 0;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void makeTimeStamp(SoSFTime &stamp)
{
    SoField *realTime = SoDB::getGlobalField("realTime");
    if (realTime && realTime->isOfType(SoSFTime::getClassTypeId()))
        stamp.setValue(static_cast<SoSFTime *>(realTime)->getValue());
    else
        stamp.setValue(SbTime::zero());
}
} // namespace

// A null name is kept apart from an empty one, because parse and the runtime messages treat an
// unnamed node differently.
VsInterpreter::VsInterpreter(const char *nodeName)
    : m_context(new VsParseContext), m_nodeName(nodeName ? nodeName : ""),
      m_hasNodeName(nodeName != nullptr)
{
    const char *trace = std::getenv("DEBUG_LEX_YACC");
    if (trace && (trace[0] == 'y' || trace[0] == 'Y'))
        vsSetParserTrace(true);
    m_context->setErrorCallback(&VsInterpreter::errorCB, this);
}

VsInterpreter::~VsInterpreter() { delete m_context; }

int VsInterpreter::loadUrl(const char *url)
{
    if (!url)
        return 1;
    while (isBlank(*url))
        ++url;
    if (!*url)
        return 1;
    std::string protocol;
    const char *p = url;
    // Stops at the colon or after 254 characters. An entry without a colon in reach ends the
    // search, and the load-tried flag stays as it was.
    while (*p && *p != ':' && protocol.size() < 254)
        protocol += *p++;
    if (*p != ':')
        return 1;

    m_loadTried = 1;
    // Clears the failure of an earlier entry, which would otherwise block the functions of this
    // one.
    m_state = Ready;
    if (g_loadNesting > 0) {
        // A nested load takes the flag back, so loadHostUrls can try again later.
        m_loadTried = 0;
        return 0;
    }
    struct Nesting {
        Nesting() { ++g_loadNesting; }
        ~Nesting() { --g_loadNesting; }
    } nesting;

    // The name passed in must be lower case, since only the url's side is folded: "VRMLScript"
    // matches "vrmlscript".
    auto is = [&](const char *name) {
        if (protocol.size() != std::strlen(name))
            return false;
        for (std::size_t i = 0; i < protocol.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(protocol[i])) != name[i])
                return false;
        return true;
    };
    // A failed parse gives 0, which sends the caller on to the next entry.
    if (is("vrmlscript"))
        return parseInline(url) ? 1 : 0;
    if (is("http")) {
        // The path follows the protocol, its colon and one more character.
        if (std::strlen(url) < 6)
            return 0;
        return parseFile(url + 6) ? 1 : 0;
    }
    return 1;
}

bool VsInterpreter::runParse(const char *text)
{
    bool ok = false;
    try {
        ok = m_context->parse(text, m_hasNodeName ? m_nodeName.c_str() : nullptr);
    } catch (...) {
        VsParseContext::clearCurrent();
        // A failure already reported through errorCB keeps its message state.
        if (m_state != FailedWithMessage)
            m_state = FailedSilently;
        ok = false;
    }
    // A definition cut short by an error may still be registered, and the next parse must not go
    // on filling it.
    VsFunctionDef::clearBeingDefined();
    return ok;
}

bool VsInterpreter::parseInline(const char *url)
{
    const char *colon = url ? std::strchr(url, ':') : nullptr;
    if (!colon)
        return false;
    // Only the first colon separates the protocol; later ones, as in "a ? b : c", belong to the
    // program text.
    return runParse(colon + 1);
}

bool VsInterpreter::parseFile(const char *name)
{
    // Relative names are taken from the world's folder (or the program's
    // current folder), never from the process's working directory.
    if (!name)
        return false;
    std::vector<unsigned char> buffer;
    try {
        if (!MwLocalFile::read(MwPathResolver::resolve(name), buffer, SIZE_MAX))
            return false;
    } catch (const std::exception &) {
        return false;
    }
    // parse is given no length, so the text needs a terminator.
    buffer.push_back('\0');
    return runParse(reinterpret_cast<const char *>(buffer.data()));
}

bool VsInterpreter::bindField(SoField *field, const char *name)
{
    if (!field)
        return false;
    VsField *wrapper = VsField::create(VsField::typeCodeOf(field), VsField::Bound);
    if (!wrapper)
        return false;
    wrapper->bind(field);
    m_context->addSymbol(name, wrapper);
    return true;
}

void VsInterpreter::callInitialize() { callFunction("initialize"); }

void VsInterpreter::callShutdown() { callFunction("shutdown"); }

void VsInterpreter::callFunction(const char *name)
{
    // A script need not define the function; a missing one is passed over without a message.
    if (m_state != Ready || !m_context->findFunction(name))
        return;
    callWithArguments(name, nullptr);
}

bool VsInterpreter::callEventFunction(SoField *field, const char *name)
{
    if (m_state != Ready || !m_context->findFunction(name) || !field)
        return false;
    if (VsField::typeCodeOf(field) == 0)
        return false;
    callWithArguments(name, field);
    return true;
}

// An event function receives the value and then the time stamp; other functions receive the stamp
// as their first argument. The function must exist, which both callers check.
void VsInterpreter::callWithArguments(const char *name, SoField *valueField)
{
    VsFunctionDef *def = m_context->findFunction(name);
    std::vector<VsExpr *> args;
    VsField *value = nullptr;
    if (valueField) {
        value = VsField::create(VsField::typeCodeOf(valueField), VsField::ArgumentCopy);
        if (!value)
            return;
        value->bind(valueField);
        args.push_back(value);
    }
    // The stamp wrapper points at this local field, so the call must be released before this
    // method returns.
    SoSFTime stampField;
    makeTimeStamp(stampField);
    VsField *stamp = VsField::create(VsField::TypeSFTime, VsField::ArgumentCopy);
    stamp->bind(&stampField);
    args.push_back(stamp);

    VsFunctionCall *call = new VsFunctionCall(def, args);
    call->retain();
    int stopReason = 0;
    {
        VsRunGuard guard;
        try {
            VsValue discard;
            call->evaluate(discard, nullptr);
        } catch (const std::exception &) {
            // An allocation failure ends the call; the script stays usable.
        }
        // Has to be read while the guard still exists; the report waits until guard and call are
        // gone.
        stopReason = guard.stopReason();
    }
    call->release();
    if (stopReason)
        reportRuntimeStop(stopReason);
}

void VsInterpreter::reportRuntimeStop(int reason)
{
    const char *what = reason == 1 ? "function calls nested too deeply"
                                   : "script ran too long and was stopped";
    std::string text;
    if (!m_hasNodeName)
        text = std::string("Unnamed Script node: ") + what + "\n";
    else
        text = "Script node " + m_nodeName + ": " + what + "\n";
    // Blocks further function calls until loadUrl sets the state to Ready again.
    m_state = FailedWithMessage;
    m_errorLine = 0;
    m_errorText = text;
    MwMessageSink::postMessage(text);
}

void VsInterpreter::errorCB(void *interpreter, int line, const char *report)
{
    VsInterpreter *self = static_cast<VsInterpreter *>(interpreter);
    if (!self)
        return;
    self->m_state = FailedWithMessage;
    self->m_errorLine = line;
    self->m_errorText = report ? report : "";
    MwMessageSink::postMessage(self->m_errorText);
}

void VsInterpreter::bindHost(const VsScriptHost &host)
{
    // Entries without a field or without a wrapper for its type are passed over, since the result
    // of bindField is not used.
    for (int i = 0; i < host.entryCount(); ++i)
        if (host.entryKind(i) != VsScriptHost::Internal)
            bindField(host.entryField(i), host.entryName(i));
}

void VsInterpreter::loadHostUrls(const VsScriptHost &host)
{
    // Tested once before the loop, because loadUrl sets the flag at the first entry it tries and
    // later entries must still get their turn.
    if (m_loadTried)
        return;
    for (int i = 0; i < host.urlCount(); ++i)
        if (loadUrl(host.url(i)) != 0)
            break;
}

bool VsInterpreter::handleHostEvent(const VsScriptHost &host, SoField *field)
{
    // Entries are matched by field pointer, and the first match decides the result.
    for (int i = 0; i < host.entryCount(); ++i)
        if (host.entryField(i) == field && host.entryKind(i) != VsScriptHost::Internal)
            return callEventFunction(field, host.entryName(i));
    return false;
}
