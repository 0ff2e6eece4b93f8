// The key-frame half of a document's scene view: the key-frame host that the
// main frame calls, over the Time Bar's time line.
#pragma once

#include "app/KeyFrameHostView.h"
#include "keyframe/KeyFrameHost.h"

#include <QObject>

class KeyValueEditorDlg;
class QbBuildDoc;
class TimeBar;

// Either pointer may be null, and each use checks first. On destruction the time line is detached
// only if this view is still its host.
class KeyFrameView : public QObject, public KeyFrameHostView, public KeyFrameHost {
    Q_OBJECT
public:
    KeyFrameView(QbBuildDoc *doc, TimeBar *timeBar, QObject *parent = nullptr);
    ~KeyFrameView() override;

    void ShowAnimationGroup(AnimationGroup *group) override;
    void SetAnimationRoot(SoNode *root) override;
    void SelectAnimationTimer(SoNode *timeSensor) override;
    void AnimateField(SoField *field, bool showEditor) override;
    void OnInsertAnimationTrigger() override;
    void ToggleInterpolatorEditor() override;
    void ToggleTimeBar() override;
    void OnKeyFrameOptions() override;
    bool hasCurrentInterpolator() const override { return currentInterpolator != nullptr; }
    bool editWindowVisible() const override;
    // True for a hidden editor too, unlike editWindowVisible().
    bool editWindowCreated() const { return m_editor != nullptr; }
    // The key value editor that is open, or nullptr.
    KeyValueEditorDlg *editor() const { return m_editor; }
    QObject *messageTarget() override { return this; }
    bool OnKeyFrameCommand(int id) override;
    bool OnKeyFrameKey(int key) override;
    bool OnKeyFrameUpdate(int id, bool &enabled) override;

    void SetModifiedFlag() override;

protected:
    // Until the tree shows a world, any non-null node counts as present.
    bool HasTreeItem(SoNode *node) const override;
    void SyncObjectTree() override;
    void SyncObjectTreeUnder(SoNode *parent, SoNode *renamed) override;
    // Drops the node as a manipulator target first, then removes it through its parent tree item,
    // or from its scene group while no tree is attached. False means nothing was removed.
    bool RemoveNodeItem(SoNode *node) override;
    void SetDocumentGroup(AnimationGroup *group) override;
    void OnSceneEdited() override;
    int DefaultDuration() const override;
    // A keyed Transform field: the document's manipulator feeds the key.
    void SetManipulatorTarget(MwTransform *transform, SoField *field, MwInterpolator *interpolator) override;
    void RequestIdleProcessing() override;
    // Qt stacks override cursors, so each call needs a matching EndBusy().
    void BeginBusy() override;
    void EndBusy() override;
    // The old editor is retired only after the new one is created, so a failure leaves it open.
    bool CreateEditorWindow(int editor) override;
    // Does nothing if `editor` is not the open kind. Deletion is deferred to the event loop.
    void DestroyEditorWindow(int editor) override;
    bool EditorVisible() const override { return editWindowVisible(); }
    void RefreshEditor() override;

private:
    KeyValueEditorDlg *m_editor = nullptr;
    // Meaningful only while m_editor is set; closing the editor does not reset it.
    int m_editorKind = NoEditor;
    QbBuildDoc *m_doc;
    TimeBar *m_timeBar;
};
