// Items of the nodes that hold other nodes: the grouping nodes, Shape and
// Appearance. The child list's field item comes last; Shape and Appearance
// put the items of the nodes their fields hold below those fields.
#pragma once

#include "tree/SpecNodeItem.h"

QB_SPEC_ITEM_CLASS(AnchorItem);
QB_SPEC_ITEM_CLASS(BillboardItem);
// The node held in "proxy" gets no item.
QB_SPEC_ITEM_CLASS(CollisionItem);
QB_SPEC_ITEM_CLASS(GroupItem);
QB_SPEC_ITEM_CLASS(SwitchItem);

// "range" shows one element item per level after the first; range is
// lengthened to at least levels - 1 values, repeating its last value.
class LODItem : public SpecNodeItem {
public:
    explicit LODItem(bool create);
    explicit LODItem(SoNode *existing);
    void AddFieldItems() override;
    void ChildNodesChanged() override { RebuildRangeItems(); }
    void RebuildRangeItems();
};

// Takes the Transform's manipulator off before the item goes.
class TransformItem : public SpecNodeItem {
public:
    explicit TransformItem(bool create);
    explicit TransformItem(SoNode *existing);
    ~TransformItem() override;
};

class ShapeItem : public SpecNodeItem {
public:
    explicit ShapeItem(bool create);
    explicit ShapeItem(SoNode *existing);

protected:
    void fieldAppended(FieldItem *item, SoField *field) override;
};

class AppearanceItem : public SpecNodeItem {
public:
    explicit AppearanceItem(bool create);
    explicit AppearanceItem(SoNode *existing);

protected:
    void fieldAppended(FieldItem *item, SoField *field) override;
};

// The item of a node held in an SFNode field: the first class of the list
// whose node type the node has (a PROTO instance gets a PROTO instance
// item), or none. A node that already has its item in `view` (shared by
// DEF and USE) gets a USE item, as in grouping nodes' children.
struct HeldNodeClass {
    const char *vrmlName;   // "PROTO instance" for MwProtoInstance
    NodeItem *(*make)(SoNode *);
};
NodeItem *MakeHeldNodeItem(TreeView *view, SoNode *node, std::initializer_list<HeldNodeClass> classes);
// Whether the node field item (of a Shape or an Appearance) takes `node`;
// true for any other item.
bool HeldNodeFits(const TreeItem *fieldItem, SoNode *node);
template <class T>
NodeItem *MakeItemOn(SoNode *n)
{
    return new T(n);
}
