/*
 * Lets Script nodes run code without the scene core knowing the interpreter's class. An adapter
 * implements the core's interpreter interface by passing each call on to a VsInterpreter it owns,
 * and a factory pointer stored in MwScript creates such adapters on demand.
 */
#include "nodes/MwScriptEngine.h"

#include "core/MwScript.h"
#include "script/VsInterpreter.h"

namespace {

class VrmlScriptEngine : public MwScriptInterpreter {
public:
    explicit VrmlScriptEngine(const char *nodeName) : interpreter(nodeName) {}

    int loadUrl(const char *url) override { return interpreter.loadUrl(url); }
    bool loadTried() const override { return interpreter.loadTried(); }
    bool bindField(SoField *field, const char *name) override { return interpreter.bindField(field, name); }
    void callInitialize() override { interpreter.callInitialize(); }
    void callShutdown() override { interpreter.callShutdown(); }
    bool callEventFunction(SoField *field, const char *name) override
    {
        return interpreter.callEventFunction(field, name);
    }

private:
    VsInterpreter interpreter;
};

// Returns a new object that nothing here keeps or deletes, so it belongs to the caller.
MwScriptInterpreter *makeEngine(const char *nodeName) { return new VrmlScriptEngine(nodeName); }

}  // namespace

void mwInstallScriptEngine()
{
    MwScript::interpreterFactory = &makeEngine;
}
