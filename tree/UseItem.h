// A further reference (USE) of a node that already has an item: labelled
// "USE: " and the referenced node's name, without children of its own. The
// item's node is what stands in the scene at its place (the referenced DEF
// node, an unnamed placeholder label, or nothing); GetNode gives the
// referenced node. Edit points it at a DEF name chosen in the Edit USE
// dialog, with undo.
#pragma once

#include <QStringList>

#include "tree/TreeItem.h"

class UseItem : public NodeItem {
public:
    explicit UseItem(SoNode *node);
    ~UseItem() override;

    SoNode *GetNode() const override { return m_ref; }
    short Edit() override;

    // Points the item at `ref` with `scene` standing at its place in the
    // parent's field (nullptr: nothing stands there).
    void Repoint(SoNode *ref, SoNode *scene);
    // Takes the node standing at the item's place out of the parent's field
    // (the occurrence that this item stands for, not the DEF node's).
    void DetachFromScene();
    static QString LabelFor(SoNode *ref);
    // The names listed for a USE at `start`: the DEF names of the items
    // before it in tree order, up to the PROTO it stands in, leaving out USE
    // items, field items, items inside PROTOs and the start's ancestors;
    // each name once, sorted.
    static QStringList UseNames(TreeView *tree, TreeItem *start);

private:
    void setRef(SoNode *ref);
    SoNode *m_ref = nullptr;   // referenced
};
