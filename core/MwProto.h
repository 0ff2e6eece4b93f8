// A PROTO definition held as a node where the statement stood: its name, its
// declared interface (with defaults) and its body. Each definition registers
// its name as a node type whose instances (MwProtoInstance) it builds.
#pragma once

#include "core/MwDeclarationFields.h"
#include "core/MwNodeClass.h"

#include <Inventor/lists/SoNodeList.h>
#include <Inventor/nodes/SoGroup.h>

#include <string>
#include <utility>
#include <vector>

class SoMFNode;
class SoOutput;

class MwProtoInstance;

class MwProto : public MwNode<MwProto, SoGroup> {
public:
    MwProto();
    // Registers the class and installs the interface table's PROTO hooks.
    static void initClass(const char *privateName, const char *vrmlName);

    MwEventIn eventIn;
    MwEventOut eventOut;
    MwExposedField exposedField;
    MwField field;

    SbName protoName;
    SoNodeList body;                            // top-level body nodes (referenced)
    std::vector<MwProtoInstance *> instances;   // built from this definition
    SbBool bodyShown = FALSE;
    SoType nodeType;   // the node type registered for this definition
    int slot = -1;     // index in protoTable, -1 while unregistered

    // Definitions by slot (a destroyed definition leaves NULL, reused first).
    static std::vector<MwProto *> protoTable;
    // Definitions whose body is being read, innermost last.
    static std::vector<MwProto *> protoStack;
    static MwProto *currentProto();

    SbBool readInstance(SoInput *in, unsigned short flags) override;
    void write(SoWriteAction *action) override;
    SoField *getField(const SbName &name) const override;

    virtual SoNode *duplicate();

    // A node's body may hold PROTO statements between its fields: they stay
    // among its statements (everything else there is dropped) ...
    static void keepOnlyProtoStatements(SoMFNode &statements);
    // ... and are written in the body, before the fields (whose values may
    // be instances of them).
    static void writeBodyStatements(SoOutput *out, const SoMFNode &statements);
    void copyFrom(MwProto *source);

    void registerProto();
    static SoNode *createInstance(int slot);
    static SoNode *createInstanceOf(MwProto *proto);

    void addDeclaration(int declarationKind, const char *typeName, const char *name, const char *defaultText);
    void clearDeclarations();
    void showBody();
    void hideBody();
    void addBodyNode(SoNode *node);
    void updateInstances();
    // After a change of the body alone: every instance copies the body
    // again; its interface and its own field values stay.
    void rebuildInstanceBodies();
    // The body as VRML text, as instances are built from it.
    const std::string &bodyText();
    // That text as the reader rewrites it, less its indents (empty if the
    // reader refuses it).
    const std::string &rewrittenBodyText();
    // Whether instances copy the body node by node (1) or through its text
    // (-1); 0 until a copy has been compared with the text. Asked again
    // whenever the body text changes.
    int nodeCopyVerdict();
    void setNodeCopyVerdict(int verdict);
    // An instance has copied the body through its text since it changed
    // (copyBody compares from the second instance on).
    bool copiedThroughText();
    void noteCopyThroughText();

protected:
    ~MwProto() override;

private:
    void takeSlot();
    // FALSE when the name cannot be made a node type (too many PROTO names
    // in use at once).
    bool registerNodeType();
    void releaseNodeType();

    SbName registeredName;   // the name nodeType was registered under
    std::string bodyTextCache;
    std::vector<std::pair<const SoNode *, SbUniqueId>> bodyTextKey;
    bool bodyTextValid = false;
    std::string rewrittenCache;
    unsigned rewrittenGeneration = 0;
    bool rewrittenValid = false;
    unsigned bodyTextVersion = 0;
    unsigned verdictVersion = 0;
    unsigned verdictGeneration = 0;
    int copyVerdict = 0;
    bool textCopySeen = false;
};
