// An instance of a PROTO: a copy of the PROTO's interface as its own fields
// and a private copy of the PROTO body as its children, with the body's IS
// bindings connected to those fields. Written as the PROTO name and values.
#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/nodes/SoGroup.h>

#include <memory>
#include <vector>

class MwProto;
class SoGroup;

// Copies of a PROTO's body made node by node, as reading its text would
// make them (MwProtoInstanceBody.cpp): a plain group of the copies,
// referenced, routes connected, IS names not yet bound; nullptr when the
// body holds what only its text copies.
SoGroup *mwCopyBodyNodes(MwProto *proto);
void mwInstallBodyCopier();

class MwProtoInstance : public MwNode<MwProtoInstance, SoGroup> {
public:
    MwProtoInstance();
    static void initClass(const char *privateName, const char *vrmlName);

    // Every instance reports the node type of its own PROTO (derived from
    // this class's type); an instance without PROTO reports the class type.
    SoType getTypeId() const override;
    // Makes `type` (derived from this class's type) a node type whose
    // instances the program knows: interface table and copies.
    static void registerInstanceType(SoType type);

    SbName protoName;
    // The routes of the interface while it is rebuilt (referenced); made by
    // the first route met.
    struct SavedRoutes {
        MwChildren incoming;
        MwChildren outgoing;
    };
    std::unique_ptr<SavedRoutes> savedRoutes;

    void setProto(MwProto *proto);
    MwProto *getProto() const { return proto; }

    MwProto *buildInterface();
    SbBool buildBody();
    void bindIsLinks(SoNode *copy, SoNode *bodyNode, MwProto *proto);
    // A body field bound by IS to `field`, one of this instance's fields,
    // takes its value now; the connection that keeps it following is made
    // at the first change of `field` (most instance fields never change,
    // and a connection costs both fields some hundred bytes). FALSE, with
    // nothing done, when the two cannot follow that way: connect them now.
    bool followLater(SoField *bodyField, SoField *field);
    void notify(SoNotList *list) override;
    void initFrom(MwProtoInstance *source);
    virtual SoNode *duplicate();

    SbBool readInstance(SoInput *in, unsigned short flags) override;
    void write(SoWriteAction *action) override;
    SbBool writeHeader(SoOutput *out);
    SoField *getField(const SbName &name) const override;

    void saveRoutes();
    void reconnectRoutes();
    void clearSavedRoutes();
    void clearInterface();
    SbBool isListedIn(const MwProto *proto) const;
    static void copyNodeValue(const SoField *from, SoField *to);

    // The body copy is left to buildDeferredBody (an instance inside a
    // hidden PROTO body).
    void deferBody() { bodyDeferred = true; }
    void buildDeferredBody()
    {
        if (bodyDeferred)
            buildBody();
    }
    bool hasDeferredBody() const { return bodyDeferred; }

    // FALSE when the last body build could not read the body text back.
    SbBool bodyBuilt() const { return bodyOk; }

    // Bodies are copied node by node where that gives what their text
    // gives; FALSE copies every body through its text.
    static bool copyNodeByNode;

protected:
    ~MwProtoInstance() override;

private:
    SoType ownType;
    // The definition whose instance list holds this instance (nullptr: none).
    MwProto *listedIn = nullptr;
    SbBool bodyOk = TRUE;
    bool bodyDeferred = false;
    // Body fields that follow an instance field not yet connected to them.
    struct LaterLink {
        SoField *bodyField;
        SoField *field;
    };
    std::vector<LaterLink> laterLinks;
    // While the instance's own fields are read: their values reach the body
    // after the read, and no change connects.
    bool readingFields = false;
    // Connects the body fields that follow `field`.
    void connectLater(const SoField *field);
    // The body fields not yet connected take their instance fields' values.
    void passLaterValues();
};
