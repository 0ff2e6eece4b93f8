// The VRML Script node: url, directOutput, mustEvaluate and a declared
// interface. In test mode it runs its code in a script interpreter: the code
// is loaded from the first usable url entry, "initialize" and "shutdown" run
// when test mode starts and ends, and a change of a bound field calls the
// script function named like the field.
#pragma once

#include "core/MwDeclarationFields.h"
#include "core/MwNodeClass.h"

#include <Inventor/fields/SoSFBool.h>

#include <vector>

class SoFieldSensor;
class SoGLRenderAction;
class SoSensor;

// What the Script node asks of a script interpreter. The scene core knows
// no interpreter; the program installs a factory (MwScript::interpreterFactory).
class MwScriptInterpreter {
public:
    virtual ~MwScriptInterpreter() = default;
    // Tries one url entry; non-zero ends the search through the entries.
    virtual int loadUrl(const char *url) = 0;
    // Set once an entry with a protocol was tried.
    virtual bool loadTried() const = 0;
    virtual bool bindField(SoField *field, const char *name) = 0;
    virtual void callInitialize() = 0;
    virtual void callShutdown() = 0;
    virtual bool callEventFunction(SoField *field, const char *name) = 0;
};

class MwScript : public MwNode<MwScript, SoNode> {
public:
    MwScript();
    static void initClass(const char *privateName, const char *vrmlName);

    // Makes an interpreter for a node of that name (nullptr: none available).
    static MwScriptInterpreter *(*interpreterFactory)(const char *nodeName);

    MwMFString url;
    SoSFBool directOutput;
    SoSFBool mustEvaluate;
    MwEventIn eventIn;
    MwEventOut eventOut;
    MwExposedField exposedField;
    MwField field;

    SbBool testMode = FALSE;   // last known value of "MwTestMode"
    MwChildren savedIncoming;
    MwChildren savedOutgoing;

    SbBool readInstance(SoInput *in, unsigned short flags) override;
    void write(SoWriteAction *action) override;
    SoField *getField(const SbName &name) const override;
    void GLRender(SoGLRenderAction *action) override;

    SbBool createInterpreter();
    void resetInterpreter();
    MwScriptInterpreter *getInterpreter() const { return interpreter; }
    // Offers the url entries to the interpreter until one ends the search;
    // nothing once an entry was tried. Rendering in test mode calls it.
    void loadCode();

    void watchField(SoField *field);
    void handleEvent(SoField *field);
    SbBool findFieldName(const SoField *field, SbName &name) const;
    static void fieldChangedCB(void *data, SoSensor *sensor);
    static void testModeChangedCB(void *data, SoSensor *sensor);

    void addDeclaredField(SoField *field, const char *name, int kind, SbBool own);
    void addDeclaration(int declarationKind, const char *typeName, const char *name, const char *defaultText);
    void clearDeclarations();
    void saveRoutes();
    void clearSavedRoutes();
    void reconnectRoutes();

    virtual SoNode *duplicate();
    void copyFrom(MwScript *source);

protected:
    ~MwScript() override;

private:
    void deleteSensors();

    MwScriptInterpreter *interpreter = nullptr;
    SoFieldSensor *testModeSensor = nullptr;
    std::vector<SoFieldSensor *> sensors;
};
