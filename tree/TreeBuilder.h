// Makes the tree items for nodes that are already in the scene: the whole
// world after a load, pasted and dropped nodes, nodes put back by undo. Node
// classes register their item classes in a table kept in the class order of
// the factory; a node met again becomes a USE item.
#pragma once

#include <memory>

#include <QString>

class MwFieldLink;
class NodeItem;
class RouteLookup;
class SoField;
class SoMFNode;
class SoNode;
class SoNodeList;
class SoType;
class TreeItem;
class TreeView;

class TreeBuilder {
public:
    explicit TreeBuilder(TreeItem *root);
    ~TreeBuilder();
    TreeBuilder(const TreeBuilder &) = delete;
    TreeBuilder &operator=(const TreeBuilder &) = delete;

    using ItemFactory = NodeItem *(*)(SoNode *node);
    // Gives the node type of that VRML name (the factory's class order is
    // fixed; an entry is replaced, never moved). "PROTO", "PROTO instance"
    // and "ROUTE" name the PROTO, instance and ROUTE classes.
    static void RegisterItemClass(const char *vrmlName, ItemFactory factory);

    // Top-level items are appended (scene order) instead of put first.
    static bool appendMode;

    bool IsRepeatedNode(SoNode *node);
    NodeItem *CreateItem(SoNode *node);
    NodeItem *AddNode(SoNode *node, TreeItem *parent);
    void AddChildItems(TreeItem *item);
    void AddFieldNodes(SoMFNode *field, TreeItem *target);
    void SyncRoot(TreeItem *root);
    // Items for the world's top-level nodes that have none, appended.
    void SyncTopLevel(TreeItem *root);
    void SyncItem(TreeItem *item);
    int SyncFieldNodes(SoMFNode *field, TreeItem *target);
    void SyncNodeList(const SoNodeList &list, TreeItem *target);
    static NodeItem *CreateFieldItem(SoNode *owner, SoField *field, const QString &name);
    // The item of an interface entry of `owner` that is a field or an exposed
    // field; nullptr for an event and for a field without an item.
    static NodeItem *CreateEntryItem(SoNode *owner, const MwFieldLink *entry);

    // The child field of a grouping node ("children", "level", "choice").
    static SoMFNode *ChildField(SoNode *node);
    static const char *ChildFieldName(SoNode *node);

    // The generation of the VRML names (MwRuntime::vrmlNamesGeneration):
    // while builders are at work, as it was when the outermost one began, so
    // that a build asks once and not once for each of its items.
    static unsigned NamesGeneration();

private:
    TreeView *view() const;
    void syncEntry(SoNode *node, TreeItem *target, bool protoLists);

    TreeItem *m_root;
    // The ROUTE items made while builders are at work find their ends
    // through one lookup of the world's nodes (RouteLookup::building).
    std::unique_ptr<RouteLookup> m_routes;
    static int s_building;
    static unsigned s_generation;
};
