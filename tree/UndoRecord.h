// One entry of a document's undo stack. A record finds its item by a path of
// child indices from the tree's root item and keeps removed nodes (or the old
// transform values) in a separator of its own.
#pragma once

#include <QList>

#include <string>
#include <utility>
#include <vector>

class SoNode;
class SoSeparator;
class TreeItem;
class TreeView;

enum UndoKind {
    UndoKindPaste = 1,       // paste, or a drop on the tree: remove the inserted items
    UndoKindDelete = 2,      // re-insert the saved node
    UndoKindCut = 3,         // re-insert the saved node
    UndoKindInsert = 4,      // remove the inserted item
    UndoKindUseEdit = 7,     // a USE edit or a geometry editor's OK: the record's own Undo
    UndoKindTransform = 8    // put the saved transform values back
};

class UndoRecord {
public:
    explicit UndoRecord(int kind);
    virtual ~UndoRecord();
    UndoRecord(const UndoRecord &) = delete;
    UndoRecord &operator=(const UndoRecord &) = delete;

    void SaveNode(TreeItem *item);
    // A USE item of a removed node is about to go (its occurrence left the
    // scene when `detached`): Undo puts it back where it stood.
    void NoteRemovedUse(TreeItem *useItem, SoNode *scene, bool detached);
    // An insert at `target` is about to run: a single-node field there (the
    // target, or the field that holds the target's node) gives up the node it
    // holds, and the USE items of that node go with it; Undo puts them back.
    // FinishInsert after the insert.
    void BeginInsert(TreeView *view, TreeItem *target);
    void FinishInsert(TreeView *view);
    // The saved nodes have left the world: those that no longer stand
    // anywhere in it stop taking part (ROUTEs off, timers held) until Undo
    // brings them back.
    void TakeSavedOutOfWorld(TreeView *view);
    void SaveTransform(TreeItem *transformItem);
    void SetCount(TreeItem *item, int count);
    // Reverses the record; false for a kind it does not know. Records of
    // kind 7 reverse themselves (they override this).
    virtual bool Undo(TreeView *view);
    void RecordPath(TreeItem *item);
    TreeItem *FindItem(TreeView *view, int keep);
    static void RebindNode(TreeView *view, SoNode *node);
    // The nodes the last Undo put into the world or took out of it; false
    // when the record cannot tell (a record that reverses itself).
    bool TouchedNodes(std::vector<SoNode *> &nodes) const;

    int kind;
    std::vector<int> path;
    SoSeparator *saved;
    bool pathPending = true;
    int count = 0;

private:
    struct RemovedUse {
        std::vector<int> path;
        SoNode *ref = nullptr;     // referenced
        SoNode *scene = nullptr;   // referenced
        bool detached = false;
    };
    std::vector<RemovedUse> m_removedUses;
    // The other fields of the node whose field an insert went into, as text
    // with their default flags: an insert may add to them (an LOD's range).
    SoNode *m_owner = nullptr;   // referenced
    std::vector<std::pair<std::string, bool>> m_ownerValues;
    void restoreOwnerValues(TreeView *view);
    // Timers of the saved nodes held while they are out of the world.
    std::vector<SoNode *> m_heldTimers;   // referenced
    void restoreRemovedUses(TreeView *view);
    void noteUnlistedUses(TreeItem *item);
    void releaseHeldTimers();
    // The removed node was bound: its item's removal unbound it.
    bool m_wasBound = false;
    // The removed item was a USE item.
    bool m_wasUse = false;
    // Nodes that USE items in the removed subtree stood for without an item
    // of their own in the tree (referenced): they come back as USE items.
    std::vector<SoNode *> m_unlistedUses;
    void expect(SoNode *node);
    SoNode *m_expected = nullptr;   // referenced
    std::vector<SoNode *> m_touched;   // referenced
    bool m_touchedKnown = false;
    void touch(SoNode *node);
    void UndoInsert(TreeView *view);
    void UndoDelete(TreeView *view);
    void UndoTransformValues(TreeView *view);
};

// The Undo command on a document's stack (most recent first): nothing in
// key-frame mode; else the head record is popped, reversed and deleted and
// every ROUTE below the root connects again. False when nothing was undone.
bool RunUndo(TreeView *view, QList<UndoRecord *> &stack);
