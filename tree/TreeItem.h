// The items of the object tree: TreeItem (a place in the tree with its
// children, label and control item) and NodeItem (an item that mirrors one
// scene node). Every other item class derives from NodeItem. An item's type
// code is also the index of its icon.
#pragma once

#include <QString>

#include <cstddef>
#include <vector>

#include "tree/BlockPool.h"
#include "tree/TreeControl.h"

class MwRoute;
class MwRouteIndex;
class SbName;
class RouteLookup;
class SoField;
class SoGroup;
class SoNode;
class TreeView;

// Item type codes (= icon indices).
enum TreeItemType {
    TypeRoot = 0,
    TypeNode = 1,
    TypeAppearance = 2, TypeAudioClip = 3, TypeAnchor = 4, TypeBackground = 5, TypeBillboard = 6,
    TypeBox = 7, TypeCollision = 8, TypeColor = 9, TypeColorInterpolator = 10, TypeCone = 11,
    TypeCoordinate = 12, TypeCoordinateInterpolator = 13, TypeCylinder = 14, TypeCylinderSensor = 15,
    TypeDirectionalLight = 16, TypeElevationGrid = 17, TypeExtrusion = 18, TypeFog = 19,
    TypeFontStyle = 20, TypeGroup = 21, TypeImageTexture = 22, TypeIndexedFaceSet = 23,
    TypeIndexedLineSet = 24, TypeInline = 25, TypeLOD = 26, TypeMaterial = 27, TypeMovieTexture = 28,
    TypeNavigationInfo = 29, TypeNormal = 30, TypeNormalInterpolator = 31,
    TypeOrientationInterpolator = 32, TypePixelTexture = 33, TypePlaneSensor = 34, TypePointLight = 35,
    TypePointSet = 36, TypePositionInterpolator = 37, TypeProximitySensor = 38,
    TypeScalarInterpolator = 39, TypeScript = 40, TypeShape = 41, TypeSound = 42, TypeSphere = 43,
    TypeSphereSensor = 44, TypeSpotLight = 45, TypeSwitch = 46, TypeText = 47,
    TypeTextureCoordinate = 48, TypeTextureTransform = 49, TypeTimeSensor = 50, TypeTouchSensor = 51,
    TypeTransform = 52, TypeViewpoint = 53, TypeVisibilitySensor = 54, TypeWorldInfo = 55,
    TypeUse = 56,
    TypeSFBool = 57, TypeSFColor = 58, TypeMFColor = 59, TypeSFFloat = 60, TypeMFFloat = 61,
    TypeSFImage = 62, TypeSFInt32 = 63, TypeMFInt32 = 64, TypeSFRotation = 65, TypeMFRotation = 66,
    TypeSFString = 67, TypeMFString = 68, TypeSFTime = 69, TypeSFVec2f = 70, TypeMFVec2f = 71,
    TypeSFVec3f = 72, TypeMFVec3f = 73, TypeSFNode = 74, TypeMFNode = 75,
    TypeRoute = 76,
    TypeHiddenImage = 77,
    TypeProto = 78, TypeProtoInstance = 79, TypeProtoBody = 80,
    TypeImageCount = 81
};

// Field items are the codes 57 to 75.
inline bool IsFieldTypeCode(int code) { return code >= TypeSFBool && code <= TypeMFNode; }

// The children lists of items share the items' blocks as well: most items
// get a list of one or a few children, and a large paste makes thousands.
struct TreeItemListMemory {
    static void *allocate(std::size_t bytes);
    static void release(void *p, std::size_t bytes);
};
using TreeItemList = std::vector<TreeItem *, BlockPoolAllocator<TreeItem *, TreeItemListMemory>>;

class TreeItem {
public:
    TreeItem();
    virtual ~TreeItem();
    TreeItem(const TreeItem &) = delete;
    TreeItem &operator=(const TreeItem &) = delete;
    // Items come from shared blocks (BlockPool), not one heap allocation
    // each: a large paste or world makes tens of thousands at once.
    static void *operator new(std::size_t size);
    static void operator delete(void *p, std::size_t size);

    // --- virtual operations ---
    virtual bool IsType(int code) const { return code == 0; }
    virtual void OnSelect() { Select(); }
    virtual short SetQuickValue(int *) { return 1; }
    // 0 when handled; 1 lets the control expand or collapse the item.
    virtual short KeyFrame(bool showEditor) { return 1; }
    virtual short Edit() { return 1; }
    virtual void OnRightClick(int x, int y) {}
    virtual void AddFieldItems() {}

    // --- selection ---
    void Select();
    void ClearSelection();
    TreeItem *GetSelection();

    // --- navigation ---
    TreeItem *GetParent() const { return parent; }
    TreeItem *GetRoot() const;
    // The item's place among its parent's children, -1 without a parent.
    int GetIndex() const;
    // Child indices from the root item's child down to this item (empty for
    // the root item).
    std::vector<int> PlaceInTree() const;
    TreeItem *GetChild(int index) const;
    int ChildCount() const { return int(children.size()); }
    TreeItem *GetNextSibling(TreeItem *item) const;
    bool IsDescendantOf(const TreeItem *item) const;
    // A node's item in a field that holds one node: what is pasted on it
    // takes its place.
    bool InSingleNodeField() const;
    bool HasAncestorOfType(int code) const { return FindAncestorOfType(code) != nullptr; }
    TreeItem *FindAncestorOfType(int code) const;

    // --- list-level additions (each sets the new item's parent) ---
    void AddChild(TreeItem *item);
    void AppendChild(TreeItem *item);
    void InsertChild(TreeItem *item, int index);
    void InsertChildAfter(TreeItem *item, int index);
    void InsertIntoTree(TreeHandle parentHandle, TreeHandle neighbourHandle, bool after);

    // --- deletion ---
    void DeleteChild(TreeItem *item);
    void DeleteChildren();
    void DeleteAllChildren();

    // --- expansion ---
    void Expand(int depth);
    void ExpandAll() { Expand(100); }
    void CollapseAll();

    // Shows a new label in the control as well.
    void SetLabel(const QString &text);
    // The item's node, or nullptr for a plain TreeItem.
    virtual SoNode *GetNode() const { return nullptr; }
    // A new place in a view: the item and the children it already has.
    virtual void AttachToView(TreeView *view);

    TreeItemList children;
    TreeItem *parent = nullptr;
    QString label;
    QString fieldName;
    TreeHandle treeHandle = 0;
    bool noChildren = true;
    bool selected = false;
    bool leaf = false;
    bool visible = true;
    bool sharesNode = false;
    // A short, so that it shares a word with the flags: items are many.
    short typeCode = 0;
    // Where the item stood in its parent's list when last looked up: the
    // search for its place starts there (a list may hold tens of thousands).
    mutable int indexHint = 0;
    TreeView *treeView = nullptr;

protected:
    TreeControl *control() const;
    // The nearest item from this one up that is not a leaf.
    TreeItem *nonLeafOwner(int &index);
    void placeInControl(TreeItem *item, TreeHandle neighbour, bool after);
    void destroyChildren();
    // Deletes the item's control item with those of its descendants.
    void releaseControlItem();
};

class NodeItem : public TreeItem {
public:
    NodeItem();
    ~NodeItem() override;

    bool IsType(int code) const override { return code == 0 || code == 1 || code == typeCode; }
    SoNode *GetNode() const override { return node; }
    void AttachToView(TreeView *view) override;

    // --- children in tree and scene together ---
    virtual void AddChildNode(SoNode *child);
    virtual void InsertChildNode(SoNode *child, int index);
    virtual void AddChildItem(TreeItem *item);
    virtual void InsertChildItem(TreeItem *item, int index);
    virtual void RemoveChildNode(SoNode *child, bool deleteItem);
    virtual int RemoveChildItem(TreeItem *item);
    virtual void ReplaceChildNode(SoNode *oldNode, SoNode *newNode);

    // The nodes of the item's child field changed (LOD items renumber their
    // range items).
    virtual void ChildNodesChanged() {}

    // Both look the ROUTE ends up among the world's nodes gathered once for
    // the whole pass, not once for each ROUTE.
    void RefreshLabels();
    void ReconnectRoutes();
    // On the root item, after an edit that put `nodes` into the world or
    // took them out (with everything below them): what ReconnectRoutes
    // would change, connecting again only the ROUTEs that name a node of
    // theirs or reach one, that name a node earlier edits changed, that
    // are not joined at both ends, and those that share an animated end
    // with such a ROUTE, in tree order.
    void ReconnectRoutesAround(const std::vector<SoNode *> &nodes);
    // A ROUTE item connects its route again (ROUTE items refine it); a pass
    // over many items hands them its lookup of the world's nodes.
    virtual void ReconnectRoute(RouteLookup *lookup = nullptr);
    void Hide();
    void Show();

    TreeItem *FindItemByNode(SoNode *n);
    void ForgetNode(SoNode *n);
    void ForgetSubtreeNodes(TreeItem *item);
    // While above 0, a replaced child keeps its nodes known to the view (a
    // hidden item swaps its node for a placeholder and back).
    static int keepNodesOnReplace;
    TreeItem *FindUseItem(SoNode *n);
    void RemoveUseItems(SoNode *n);
    void DetachUseItem(TreeItem *useItem);
    SoNode *FindDefNode(TreeItem *item, const char *name);
    void SetUseNode(TreeItem *useItem, const char *name);

    // Sets the mirrored node, referencing it unless the item shares it, and
    // keeps the view's node index in step. The back pointer is not touched.
    void SetNode(SoNode *n);
    // The node's VRML interface field (or library field) of that name.
    static SoField *FieldOf(SoNode *n, const QString &name);
    static SoField *FieldOf(SoNode *n, const char *name);
    static SoField *FieldOf(SoNode *n, const SbName &name);
    // Claims the node's back pointer for this item (per-node item classes).
    void ClaimBackPointer();
    // The label rule for an existing node: its DEF name when that is longer
    // than one character, else the class's default label.
    void ApplyDefLabel();

    // The empty group that stands in the parent's field while the item is
    // hidden; made when first asked for.
    SoGroup *Placeholder();

    SoNode *node = nullptr;
    SoGroup *placeholder = nullptr;

protected:
    bool isRoot() const { return parent == nullptr; }
    void setShown(bool shown);
    SoGroup *rootGroup() const;
    void recordNode(SoNode *n);

private:
    void refreshLabels(RouteLookup &lookup);
    void reconnectRoutes(RouteLookup &lookup);
};

// The nodes of the world below a tree's root item by name, gathered at the
// first ROUTE that asks and kept for the rest of one pass over the tree
// (names and nodes do not change while routes connect).
class RouteLookup {
public:
    // followChanges: the nodes are gathered again when the world changed
    // since (for a lookup that lives while items are built and nodes put in).
    explicit RouteLookup(TreeItem *anyItem, bool followChanges = false);
    ~RouteLookup();
    RouteLookup(const RouteLookup &) = delete;
    RouteLookup &operator=(const RouteLookup &) = delete;
    // As MwRoute::resolveUnder on the root item's node.
    bool resolve(MwRoute *route);
    // The nodes resolve would join `route` to (nullptr for a name not
    // found).
    void endsOf(MwRoute *route, SoNode *&from, SoNode *&to);
    // Looks the ends up among the world group's own children first (see
    // findNear), gathering the world's nodes only where that cannot tell.
    void preferWorldGroup(TreeView *view) { nearView = view; }

    // The lookup of the tree builders at work (the outermost one makes it),
    // or nullptr.
    static RouteLookup *building;

private:
    struct Index;
    SoNode *root = nullptr;
    bool followChanges = false;
    Index *index = nullptr;
    TreeView *nearView = nullptr;
    MwRouteIndex &byName();
    // The node named `name` that the lookup in the world's nodes gives for
    // `route`, found from where each node of that name stands; false when
    // that cannot tell (a node of the name below another, or the route).
    bool findNear(const SbName &name, MwRoute *route, SoNode *&found);
    // The place of `node` among the world group's children: -1 when it is
    // nowhere in the world, -2 when it may stand elsewhere in it.
    int placeInWorld(SoNode *node);
};

// Calls BindNode of the document whose tree holds the node's item; nodes
// without an item are ignored. The engine reaches it through its hooks.
bool BindNodeInViews(SoNode *node);
