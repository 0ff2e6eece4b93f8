// PROTO definitions in the tree: the PROTO item (its declared fields, then
// its body item), the body item (the body's nodes; its child operations keep
// the body list, the shown body and every instance in step) and the PROTO
// instance item (the instance's fields). Edit on the PROTO item opens the
// Prototype Editor.
#pragma once

#include "tree/TreeItem.h"

#include <QStringList>

#include <vector>

struct ScriptFieldEntry;
class MwProto;
class MwProtoInstance;
class ProtoBodyItem;

class PrototypeItem : public NodeItem {
public:
    explicit PrototypeItem(bool create);
    explicit PrototypeItem(SoNode *proto);
    MwProto *GetProto() const;
    void AddFieldItems() override;
    // After OK with a name: the PROTO's interface is the editor's, a new name
    // is given (and registered when no PROTO has it), every instance item and
    // the PROTO's own subtree are rebuilt. 1 for an empty name (nothing
    // changes), 0 otherwise; Cancel changes nothing. An interface that no
    // longer declares a field the body uses with IS is refused with a
    // message naming the uses, and nothing changes.
    short Edit() override;
    ProtoBodyItem *bodyItem = nullptr;

private:
    // The body's IS links to names that `entries` do not declare, as
    // "node field IS name".
    static QStringList BrokenIsLinks(MwProto *proto, const std::vector<ScriptFieldEntry> &entries);
    void RebuildInstanceItems();
    void RebuildSubtree();
};

class ProtoBodyItem : public NodeItem {
public:
    explicit ProtoBodyItem(MwProto *proto);
    MwProto *GetProto() const;
    void AddFieldItems() override;

    void AddChildNode(SoNode *child) override;
    void InsertChildNode(SoNode *child, int index) override;
    void AddChildItem(TreeItem *item) override;
    void InsertChildItem(TreeItem *item, int index) override;
    void RemoveChildNode(SoNode *child, bool deleteItem) override;
    int RemoveChildItem(TreeItem *item) override;
    void ReplaceChildNode(SoNode *oldNode, SoNode *newNode) override;

private:
    void listNode(SoNode *n);
    void insertInBody(SoNode *n, int index);
};

class ProtoInstanceItem : public NodeItem {
public:
    explicit ProtoInstanceItem(SoNode *instance);
    MwProtoInstance *GetInstance() const;
    void AddFieldItems() override;
    // DEF name + " <" + PROTO name + "> ", or "PROTO Instance" for a PROTO
    // name of one character.
    static QString LabelFor(const MwProtoInstance *instance);
};
