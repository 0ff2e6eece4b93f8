// What the object tree needs of its document: the world's state and the
// services its items call (binding, redraw, modified flag, key framing, the
// undo stack). QbBuildDoc implements it; the tree's tests use a recording one.
#pragma once

#include <QString>

class SoField;
class SoNode;
class TreeItem;
class UndoRecord;

class TreeHost {
public:
    virtual ~TreeHost() = default;

    virtual void SetModifiedFlag() = 0;
    // The scene changed: redraw the four scene panes.
    virtual void OnSceneEdited() = 0;
    // A bindable node becomes the bound one in every scene pane.
    virtual void BindNode(SoNode *node) = 0;
    // A hidden bindable node leaves the panes, a shown one comes back.
    virtual void ShowBindableNode(SoNode *node, bool shown) = 0;
    virtual bool IsKeyFrameMode() const = 0;
    virtual bool IsLoading() const { return false; }
    // The world's file is being read (the wait cursor).
    virtual bool IsReading() const { return false; }
    // Key framing: whether a double click keys this item (a TimeSensor item
    // selects its animation instead), and the hand-over of one field.
    virtual bool CanKeyTreeItem(TreeItem *item) { return false; }
    virtual void AnimateField(SoField *field, bool showEditor) {}
    // The Delete key in key-frame mode goes to the key-frame time line.
    virtual void KeyFrameDeleteKey() {}
    // The most recent record goes first; the host owns it.
    virtual void PushUndo(UndoRecord *record) = 0;
    // Hidden nodes go back into the scene around cut and delete.
    virtual void RestoreHiddenNodes() {}
    virtual void ReplaceHiddenNodes() {}
    // Command ids of the context menu: enabled or not, and run.
    virtual bool IsCommandEnabled(int id) { return false; }
    virtual void RunCommand(int id) {}
    virtual void RequestIdleProcessing() {}
    // The context menu's PROTO entry and IS entry texts.
    virtual bool AreProtoChildrenShown() const { return false; }
    virtual QString GetISFieldName() const { return QString(); }
    // The document's run-mode word (5 in test mode) for the media nodes.
    virtual int *TestStateWord() { return nullptr; }
    // A Transform item goes: its manipulator goes first.
    virtual void RemoveManipulator(TreeItem *item) {}
    // A TimeSensor item goes: the current animation is forgotten.
    virtual void ClearCurrentAnimationGroup() {}
    // A new node for the library item being dragged (an ImageTexture or a
    // Material), or nullptr.
    virtual SoNode *MakeLibraryNode(int dragKind) { return nullptr; }
    // A message box of the tree (renaming refused, a failed drop).
    virtual void ShowMessage(const QString &text) = 0;
};
