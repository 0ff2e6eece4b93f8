// The document of one world: its editing state (viewer mode, manipulator,
// test and key-frame modes, undo stack) and the life of its file: New, the
// threaded Open finished by AttachLoadedScene, Save, Save As Gzip and Close.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include <Inventor/fields/SoMFNode.h>

#include "app/SoMfcDoc.h"
#include "tree/TreeHost.h"
#include "tree/UndoRecord.h"

#include <memory>

class AnimationGroup;
class BindableSearch;
class TreeItem;
class KeyFrameHostView;
class MwTransform;
class SoDragger;
class SoField;
class SoPath;
class KeyTreeItem;
class KvsRoot;
class NodeItem;
class QDialog;
class QAbstractItemView;
class QbBuildView;
class QbChildFrame;
class QbMainFrame;
class SoGroup;
class SbXfBox3f;
class SoMFString;
class SoNode;
class SoPath;
class SoSeparator;
class SoTransform;
class TurnTimer;
class QtTreeControl;
class TreeView;

enum ViewerMode { ModeModel = 0, ModeNavigation = 1, ModePan = 2, ModePick = 3, ModeColor = 4,
                  ModeAcquireColor = 5 };
enum ManipulatorKind { ManipNone = -1, ManipTransformer = 1, ManipCenterBall = 2 };

class QbBuildDoc : public SoMfcDoc, public TreeHost {
    Q_OBJECT
public:
    QbBuildDoc();
    ~QbBuildDoc() override;

    bool OnNewDocument() override;
    bool OnOpenDocument(const QString &path) override;
    bool OnSaveDocument(const QString &path) override;
    void OnCloseDocument() override;
    bool SaveModified() override;
    bool CanCloseFrame() const { return !loading; }
    void SetTitle(const QString &title);
    QString shownTitle() const { return m_shownTitle; }

    // Attaching a finished load runs in stages from the child frame's tick,
    // so that the window stays live while a large world is attached. A stage
    // is called until it returns TRUE and keeps to budgetMs where it can.
    using AttachStage = std::function<bool(QbBuildDoc &doc, double budgetMs)>;
    // Runs attach stages for about budgetMs, first taking a finished load;
    // TRUE when the world became attached in this call.
    bool ContinueAttach(double budgetMs);
    bool attaching() const { return !m_attachStages.empty(); }
    // Attaches a finished load (or finishes an attach under way) at once:
    // TRUE when a world was attached.
    bool AttachLoadedScene();

    void OnFileSave();
    void OnFileSaveAsGzip();
    // Save As: asks for a name, proposing `proposed`, and saves the world
    // there; FALSE when no name was chosen.
    bool SaveAsChosenName(const QString &proposed);
    void OnTestMode();
    void OnModelMode() { runModeCommand(ModeModel); }
    void OnNavigationMode() { runModeCommand(ModeNavigation); }
    void OnPanMode() { runModeCommand(ModePan); }
    void OnPickMode() { runModeCommand(ModePick); }
    void SetViewerMode(int mode);

    void SuspendManipulator();
    void ResumeManipulator();
    void ResetPaneCameras();
    void InvalidateSceneViews();
    void OnSceneEdited()
    {
        ++m_sceneEdits;
        InvalidateSceneViews();
    }
    void BindNode(SoNode *node);
    void ShowBindableNode(SoNode *node, bool shown);
    // TRUE when node is a light or a group holding one at any depth.
    static bool HasLight(SoNode *node);
    // HasLight of the world, kept from one ask to the next while the world
    // is unchanged, and checked again without a walk when no light exists or
    // the light found last time is still in place.
    bool WorldHasLight();
    // The node is part of this world.
    bool ContainsNode(SoNode *node) const;

    // Views: the tree pane, then the four scene panes (main, top/bottom,
    // left/right, front/back). Set by the child frame.
    QAbstractItemView *GetTreeView() const;
    QbBuildView *GetMainView() const { return sceneView(0); }
    QbBuildView *GetTopBottomView() const { return sceneView(1); }
    QbBuildView *GetLeftRightView() const { return sceneView(2); }
    QbBuildView *GetFrontBackView() const { return sceneView(3); }
    QbBuildView *sceneView(int i) const;

    // Hidden nodes stay out of the scene, a placeholder group in their place,
    // and go back in for the time of a save.
    struct HiddenNode {
        SoNode *node;          // referenced
        SoGroup *placeholder;  // referenced
        NodeItem *item;        // hidden from the tree: its parent item swaps the nodes
    };
    void RestoreHiddenNodes();
    void ReplaceHiddenNodes();
    const QList<HiddenNode> &hiddenNodes() const { return m_hidden; }

    // Support files of the world go beside a saved world. The copies are
    // planned before the world is written, each url naming its copy already;
    // FinishSupportCopies makes them once the world was written, or puts the
    // urls back when it was not.
    struct SupportCopy {
        SoNode *node;
        SoMFString *url;
        QByteArray oldUrl;
        QString source;  // empty: the file is in place already
        QString folder, subFolder, file;
    };
    QList<SupportCopy> CopySupportFiles(const QString &newPath);
    QList<SupportCopy> CopyNodeSupportFiles(const QString &destFolder, const QString &textureFolder, SoNode *rootGroup);
    static void FinishSupportCopies(const QList<SupportCopy> &copies, bool saved);

    void ClearUndoStack();
    QList<UndoRecord *> undoStack;   // the most recent first; owned

    // The object tree (QbBuildDocTree.cpp): made on first use over the tree
    // pane; the attach builds the loaded world's items into it.
    TreeView *objectTree();
    // Builds at once for about budgetMs (within bounds), the rest in slices.
    void BuildObjectTree(const QString &label, double budgetMs);
    // The tree pane lets go of the tree (the document goes).
    void detachObjectTree();
    // Hands the object tree to the release of closed worlds, which takes it
    // apart in slices before the world (its items hold the world's nodes).
    void releaseObjectTree();
    void OnEditUndo();
    bool CanUndo() const { return !undoStack.isEmpty() && !loading; }
    void DeleteSelection();
    bool CanDeleteSelection();

    // What the tree needs of its document.
    void SetModifiedFlag() override { setModifiedFlag(true); }
    bool IsKeyFrameMode() const override { return keyFrameMode; }
    bool IsLoading() const override { return loading; }
    bool IsReading() const override;
    bool CanKeyTreeItem(TreeItem *item) override;
    void PushUndo(UndoRecord *record) override { undoStack.prepend(record); }
    bool IsCommandEnabled(int id) override;
    void RunCommand(int id) override;
    void RequestIdleProcessing() override;
    void ShowMessage(const QString &text) override;
    int *TestStateWord() override { return testStateWord(); }
    void RemoveManipulator(TreeItem *item) override;
    SoNode *MakeLibraryNode(int dragKind) override;
    void ClearCurrentAnimationGroup() override { currentAnimationGroup = nullptr; }
    // A field item's KeyFrame hands its field to the key-frame view.
    void AnimateField(SoField *field, bool showEditor) override;

    // The world's root group (the children are the world's top-level nodes).
    SoSeparator *root() const;
    KvsRoot *worldRoot() const { return m_worldRoot; }
    bool hasShapeNode() const;
    QString readJobPath() const { return m_readPath; }
    // The test-state word that media nodes follow: 5 in test mode, else 0.
    int *testStateWord() { return &m_testState; }
    int testState() const { return m_testState; }

    bool onCommand(int id) override;
    bool onUpdate(int id, CmdUi &ui) override;
    bool handlesCommand(int id) const override;

    // --- Insert commands (InsertCommands.cpp) ---
    // Places a new item (owning its new node) at the selection with one undo
    // record; false when the target refused it (the item is then deleted).
    bool InsertItem(TreeItem *item);
    // Wraps a new geometry item into Transform, Shape, Appearance and Material.
    void InsertGeometry(TreeItem *geometryItem);
    bool CanInsertNode();
    bool CanInsertGeometry();
    bool CanInsertSensor();
    bool CanInsertAppearance();
    bool CanInsertFontStyle();
    bool CanInsertMaterial();
    bool CanInsertTextureTransform();
    bool CanInsertTexture();
    bool CanInsertNodeOfType(SoNode *node);
    void OnInsertCommand(int id);
    void OnInsertUse();
    void OnInsertProto();
    void OnInsertProtoInstance();
    void OnInsertViewpoint();
    void OnUpdateInsertCommand(int id, CmdUi &ui);
    // The PROTO items before `selected` in tree order whose first body node
    // could go in at the selection.
    void CollectLegalPrototypes(TreeItem *rootItem, TreeItem *selected, QList<TreeItem *> &list);

    // --- the scene clipboard and Edit commands (SceneClipboard.cpp) ---
    // False when nothing reached the clipboard.
    bool OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnEditItem();
    bool OnUpdateEditCopy();
    bool OnUpdateEditCut();
    bool OnUpdateEditPaste();
    bool OnUpdateEditItem();
    bool CanEditSelection();

    // Viewpoints dialog and painting in COLOR mode (QbBuildDocMaterials.cpp).
    void OnViewpoints();
    // A click in COLOR mode: the nearest Shape on the path with an item gets
    // the paint material (Paint) or gives its material to it (Aquire).
    void PaintShape(SoPath *path);

    static const char *clipboardFormat() { return "Moving Worlds Nodes"; }
    static int untitledSaveCounter;

    int viewerMode = ModeNavigation;
    int previousViewerMode = ModeNavigation;
    int manipulatorKind = ManipTransformer;
    SoMFNode manipulatedTransforms;
    bool lightDraggersShown = false;
    bool manipulatorDragged = false;
    bool frameActive = false;
    bool keyFrameMode = false;
    bool loading = false;
    bool untitledWorld = false;   // made by New and not saved yet
    AnimationGroup *currentAnimationGroup = nullptr;
    KeyFrameHostView *keyFrameView = nullptr;
    QPointer<QbChildFrame> childFrame;
    QPointer<QAbstractItemView> treeView;
    QPointer<QbBuildView> sceneViews[4];
    // The object tree's root and current item while key framing.
    KeyTreeItem *treeRootItem = nullptr;
    KeyTreeItem *treeCurrentItem = nullptr;

    // --- picking and manipulators (app/Manipulators.cpp) ---
    // The world root's selection callbacks: a pick finds (or makes) the
    // Transform that carries the picked shape and gives it the manipulator.
    static void PickCallback(void *doc, SoPath *path);
    static void DeselectCallback(void *doc, SoPath *path);
    // The pick that waits for the object tree's build to end (it needs the
    // picked nodes' items); nullptr drops it (a deselection, a new world).
    void DeferPick(SoPath *path);
    void RunDeferredPick();
    // The document's observers of a manipulator's dragger, always added and
    // removed as a set of three.
    static void DragStartCallback(void *doc, SoDragger *dragger);
    static void DragMotionCallback(void *doc, SoDragger *dragger);
    static void DragFinishCallback(void *doc, SoDragger *dragger);
    void SetManipulatorKind(int kind);
    void RemoveAllManipulators();
    void RememberTransform(MwTransform *transform);
    // Key-frame mode: the transform whose field is animated gets the
    // manipulator that feeds the field's interpolator (target).
    void SetManipulatorTarget(MwTransform *transform, SoField *field, SoNode *target);
    void SetKeyFrameColorField(SoPath *path);
    // An interpolator leaves the world: the key-frame transform's
    // manipulator no longer feeds it.
    void ForgetKeyFrameTarget(SoNode *target);
    MwTransform *FindPickedTransform(SoPath *path);
    SoNode *FindPickedShape(SoPath *path);
    // The nearest node above the path's tail that has a tree item, and the item.
    SoNode *FindPickedItemNode(SoPath *path, TreeItem **item);
    void OnUniversal();
    void OnCenterBall();
    MwTransform *manipulationTarget = nullptr;
    MwTransform *keyFrameTransform = nullptr;
    SoNode *keyFrameScaleTarget = nullptr;
    SoNode *keyFrameTranslationTarget = nullptr;
    SoNode *keyFrameRotationTarget = nullptr;
    SoField *keyFrameColorField = nullptr;
    const SoTransform *manipulatorValues() const { return m_manipValues; }
    // What a drag has shown so far (0 undecided, 1 scale, 2 rotation, 3 translation).
    static int dragMotionKind;

    // Libraries: palettes, Edit Library, Add To Library, drops on a pane.
    static bool handlesLibraryCommand(int id);
    bool libraryCommand(int id);
    bool libraryUpdate(int id, CmdUi &ui);
    // The highlighted node that Add To Library takes, or none.
    SoNode *libraryTarget(int id);
    static void CloseLibraryPalettes();
    // What the library dialogs need of the editor (redrawing the panes).
    static void InstallLibraryServices();
    // The drop of the dragged library item on a pane, at the picked path
    // (none: empty space).
    void DropLibraryItem(SoPath *path);
    // The tree item that drop goes to; none where it would do nothing.
    TreeItem *LibraryDropTarget(SoPath *path);
    // Whether the drop there would do something (the cursor's answer while
    // the item is dragged over a pane).
    bool LibraryDropTakes(SoPath *path);

    // --- scene commands (SceneCommands.cpp): Color mode, Hide and Show, light
    // manipulators, movement speed, IS, PROTO bodies ---
    void OnColorMode();
    void CloseColorPainter();
    void RestorePreviousMode(int mode);
    void UpdatePaintMode();
    // The process-wide Color Mode Painter window while it is up, or nullptr.
    static QDialog *colorPainter();
    void OnHide();
    void OnShow();
    bool CanHideSelection();
    bool CanShowSelection();
    // Hidden nodes below the item go back into their places.
    void RestoreHiddenNodes(TreeItem *item);
    void OnLightManipulators();
    void OnMovementSpeed();
    void OnIncreaseSpeed();
    void OnDecreaseSpeed();
    void OnIS();
    bool CanInsertIS();
    QString GetISFieldName() const override;
    static QString GetKindName(int kind);
    static QString GetFieldTypeName(const SoField *field);
    void OnShowProtoChildren();
    bool IsPrototypeSelected();
    bool AreProtoChildrenShown() const override;

private:
    bool sceneCommand(int id);
    bool sceneUpdate(int id, CmdUi &ui);
    bool hiddenItemAlive(const HiddenNode &h);
    void swapHiddenNode(const HiddenNode &h, bool hide);
    void dropHiddenNode(int i);
    void putBackHiddenNodes(const std::function<bool(const HiddenNode &)> &which);

    bool treeCommand(int id);
    bool manipulatorCommand(int id);
    bool manipulatorUpdate(int id, CmdUi &ui);
    void addDragCallbacks(MwTransform *transform);
    void removeDragCallbacks(MwTransform *transform);
    void animateTransformFields(MwTransform *transform);
    void forgetDragger(SoDragger *dragger);
    std::vector<SoDragger *> m_observedDraggers;   // referenced
    // Insert and Edit commands (InsertCommands.cpp, SceneClipboard.cpp).
    bool insertCommand(int id);
    bool insertUpdate(int id, CmdUi &ui);
    static bool isInsertCommand(int id);
    // The commands that need the whole object tree: given while a big
    // world's tree is still being built, they wait for the build's end
    // instead of building the rest at once.
    static bool waitsForTheTree(int id);
    bool clipboardCommand(int id);
    bool clipboardUpdate(int id, CmdUi &ui);
    void focusTree();
    bool treeUpdate(int id, CmdUi &ui);
    void runModeCommand(int mode);
    void makeWorldRoot();
    void setRootItemText(const QString &text);
    void syncActiveFrame();
    QbMainFrame *mainFrame() const;

    bool beginAttach();

    KvsRoot *m_worldRoot = nullptr;
    std::deque<AttachStage> m_attachStages;
    // The walk of the stage under way and what it found.
    std::shared_ptr<void> m_attachWalk;
    std::shared_ptr<BindableSearch> m_attachBindables;
    bool m_attachLit = false;
    // The world's box, from its top-level nodes' boxes, when the walk could
    // work it out.
    std::shared_ptr<SbXfBox3f> m_attachBox;
    // What WorldHasLight found, and the world it found it in.
    struct LightCache {
        bool known = false;
        bool lit = false;
        const void *root = nullptr;
        uint64_t nodeId = 0;
        unsigned edits = 0;
        int alive = 0;
        // Child indices from the root down to the light found.
        std::vector<int> path;
    } m_light;
    unsigned m_sceneEdits = 0;
    SoTransform *m_manipValues = nullptr;
    // Held (referenced) until the tree's build ends; see DeferPick. The
    // ticket names the latest change of it.
    SoPath *m_deferredPick = nullptr;
    unsigned m_pickTicket = 0;
    QList<HiddenNode> m_hidden;
    QString m_readPath;
    QString m_shownTitle;
    int m_testState = 0;
    std::unique_ptr<QtTreeControl> m_treeControl;
    std::unique_ptr<TreeView> m_tree;
    TurnTimer *m_treeBuild = nullptr;
};
