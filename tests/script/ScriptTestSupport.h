// Shared pieces of the script tests: a recording message sink, a fake Script
// node over real scene fields, and helpers that run small scripts.
#pragma once

#include "core/MwMessageSink.h"
#include "script/VsInterpreter.h"
#include "script/VsScriptHost.h"

#include <Inventor/fields/SoField.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class RecordingSink : public MwMessageSink {
public:
    RecordingSink() { MwMessageSink::install(this); }
    ~RecordingSink() override { MwMessageSink::install(nullptr); }
    void post(const MwMessage &message) override
    {
        messages.push_back(message.text);
        if (onPost)
            onPost(message);
    }
    std::vector<std::string> messages;
    std::function<void(const MwMessage &)> onPost;
};

// A Script node stand-in: a name, interface entries over fields it owns, and
// url entries.
class FakeScriptHost : public VsScriptHost {
public:
    explicit FakeScriptHost(const char *name = "Mover") : m_name(name) {}
    ~FakeScriptHost() override
    {
        for (SoField *f : m_owned)
            delete f;
    }

    template <class F> F *add(const char *name, int kind = VsScriptHost::ExposedField)
    {
        F *f = new F;
        m_owned.push_back(f);
        m_entries.push_back({f, name, kind});
        return f;
    }
    void addUrl(const std::string &url) { m_urls.push_back(url); }

    const char *scriptNodeName() const override { return m_name.c_str(); }
    int entryCount() const override { return int(m_entries.size()); }
    SoField *entryField(int i) const override { return m_entries[std::size_t(i)].field; }
    const char *entryName(int i) const override { return m_entries[std::size_t(i)].name.c_str(); }
    int entryKind(int i) const override { return m_entries[std::size_t(i)].kind; }
    int urlCount() const override { return int(m_urls.size()); }
    const char *url(int i) const override { return m_urls[std::size_t(i)].c_str(); }

private:
    struct Entry {
        SoField *field;
        std::string name;
        int kind;
    };
    std::string m_name;
    std::vector<SoField *> m_owned;
    std::vector<Entry> m_entries;
    std::vector<std::string> m_urls;
};

#include "script/VsFunctionCall.h"
#include "script/VsParseContext.h"
#include "script/VsRunGuard.h"
#include "script/VsValue.h"

// Calls a script function directly, with the given argument expressions, and
// returns what it yields.
inline VsValue callScriptFunction(VsInterpreter &vs, const char *name,
                                  const std::vector<VsExpr *> &args = {})
{
    VsFunctionDef *def = vs.parseContext()->findFunction(name);
    if (!def)
        return VsValue(-12345.0);
    VsFunctionCall *call = new VsFunctionCall(def, args);
    call->retain();
    VsValue out;
    {
        VsRunGuard guard;
        call->evaluate(out, nullptr);
    }
    call->release();
    return out;
}

// Compiles a script with the interpreter's bound fields; true when it loaded.
inline bool loadScript(VsInterpreter &vs, const std::string &code)
{
    return vs.loadUrl(("vrmlscript:" + code).c_str()) == 1 && vs.state() == VsInterpreter::Ready;
}

// Value of `return <expression>;` in a function of its own (locals allowed
// through a prologue of statements).
inline VsValue evalScript(const std::string &body)
{
    VsInterpreter vs("Eval");
    if (!loadScript(vs, "function f() { " + body + " }"))
        return VsValue(-99999.0);
    return callScriptFunction(vs, "f");
}
