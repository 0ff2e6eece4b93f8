#include "app/KeyFrameView.h"

#include "app/QbBuildDoc.h"
#include "dialogs/ColorKeyEditorDlg.h"
#include "dialogs/InsertTriggerDlg.h"
#include "dialogs/OrientationEditorDlg.h"
#include "dialogs/PositionEditorDlg.h"
#include "dialogs/ScalarEditorDlg.h"
#include "keyframe/ui/KeyFrameOptionsDlg.h"
#include "keyframe/ui/TimeBar.h"
#include "nodes/MwInterpolator.h"
#include "nodes/MwTimeSensor.h"
#include "platform/Commands.h"
#include "tree/TreeBuilder.h"
#include "tree/TreeItem.h"
#include "tree/TreeView.h"
#include "platform/Profile.h"
#include "platform/Ui.h"

#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoSeparator.h>

#include <QApplication>

KeyFrameView::KeyFrameView(QbBuildDoc *doc, TimeBar *timeBar, QObject *parent)
    : QObject(parent), m_doc(doc), m_timeBar(timeBar)
{
    if (m_timeBar) {
        SetTimeLine(&m_timeBar->timeLine());
        // Key-frame mode ends with the Time Bar, by its close box as by the
        // menu: the key value editor goes with it.
        connect(m_timeBar, &TimeBar::hidden, this, [this] { CloseInterpolatorEditor(); });
    }
}

KeyFrameView::~KeyFrameView()
{
    delete m_editor;
    m_editor = nullptr;
    // The Time Bar outlives the document: it lets go of the document's group.
    if (m_timeBar && m_timeBar->timeLine().GetHost() == this) {
        m_timeBar->timeLine().SetHost(nullptr);
        m_timeBar->timeLine().SetAnimationGroup(nullptr, 0);
        m_timeBar->refreshButtons();
    }
}

void KeyFrameView::ShowAnimationGroup(AnimationGroup *group)
{
    KeyFrameHost::ShowAnimationGroup(group);
    if (m_timeBar)
        m_timeBar->refreshButtons();
}

void KeyFrameView::SetAnimationRoot(SoNode *root)
{
    KeyFrameHost::SetAnimationRoot(root);
    if (m_timeBar)
        m_timeBar->refreshButtons();
}

void KeyFrameView::SelectAnimationTimer(SoNode *timeSensor)
{
    const SoType t = MwTimeSensor::getClassTypeId();
    if (timeSensor && timeSensor->isOfType(t))
        KeyFrameHost::SelectAnimationTimer(static_cast<MwTimeSensor *>(timeSensor));
}

void KeyFrameView::AnimateField(SoField *field, bool showEditor)
{
    KeyFrameHost::AnimateField(field, showEditor);
    if (m_timeBar)
        m_timeBar->refreshButtons();
}

void KeyFrameView::OnInsertAnimationTrigger()
{
    InsertTriggerDlg dlg;
    SoNode *world = m_doc ? static_cast<SoNode *>(m_doc->root()) : nullptr;
    CollectTriggerNames(world);
    for (const std::string &n : triggerNames)
        dlg.names << QString::fromStdString(n);
    if (dlg.DoModal() == IdOk && !dlg.nodeName.isEmpty())
        InsertTriggerNamed(world, dlg.nodeName.toUtf8().constData(), dlg.kind);
    RequestIdleProcessing();
}

void KeyFrameView::ToggleInterpolatorEditor() { KeyFrameHost::ToggleInterpolatorEditor(); }

void KeyFrameView::ToggleTimeBar()
{
    if (m_timeBar)
        m_timeBar->setVisible(m_timeBar->isHidden());
    RequestIdleProcessing();
}

void KeyFrameView::OnKeyFrameOptions()
{
    RunKeyFrameOptions(m_timeBar);
    RequestIdleProcessing();
}

bool KeyFrameView::OnKeyFrameCommand(int id)
{
    return m_timeBar && m_timeBar->OnCmdMsg(id);
}

bool KeyFrameView::OnKeyFrameUpdate(int id, bool &enabled)
{
    return m_timeBar && m_timeBar->OnUpdateCmd(id, enabled);
}

bool KeyFrameView::OnKeyFrameKey(int key)
{
    if (key != Qt::Key_Delete || !m_timeBar)
        return false;
    m_timeBar->timeLine().OnDeleteKey();
    return true;
}

void KeyFrameView::SetModifiedFlag()
{
    if (m_doc)
        m_doc->setModifiedFlag(true);
}

// The document's object tree once a world is attached to it; nullptr before.
static TreeView *attachedTree(QbBuildDoc *doc)
{
    TreeView *tree = doc ? doc->objectTree() : nullptr;
    return tree && tree->root() && !tree->root()->children.empty() ? tree : nullptr;
}

// Until the document's tree shows the world, every node of its scene counts
// as shown: a time sensor is taken, and a removed row's nodes leave the scene.
bool KeyFrameView::HasTreeItem(SoNode *node) const
{
    TreeView *tree = attachedTree(m_doc);
    if (!tree)
        return node != nullptr;
    const NodeItemList *items = node ? tree->ItemsOfNode(node) : nullptr;
    return (items && !items->empty()) || KeyFrameHost::HasTreeItem(node);
}

void KeyFrameView::SyncObjectTree()
{
    if (TreeView *tree = attachedTree(m_doc))
        TreeBuilder(tree->root()).SyncRoot(tree->root());
}

void KeyFrameView::SyncObjectTreeUnder(SoNode *parent, SoNode *renamed)
{
    TreeView *tree = attachedTree(m_doc);
    if (!tree || !parent)
        return;
    // Only the items of `parent` are synced, not the whole tree: a world of
    // 100,000 nodes took a tenth of a second for that.
    TreeItem *root = tree->root();
    TreeBuilder builder(root);
    std::vector<NodeItem *> relabel;
    if (parent == root->GetNode()) {
        const size_t before = root->children.size();
        builder.SyncTopLevel(root);
        for (size_t i = before; i < root->children.size(); i++)
            relabel.push_back(dynamic_cast<NodeItem *>(root->children[i]));
    } else if (const NodeItemList *items = tree->ItemsOfNode(parent)) {
        // A copy: new items may move the table that lists them.
        relabel.assign(items->begin(), items->end());
        for (NodeItem *item : relabel)
            builder.SyncItem(item);
    }
    if (const NodeItemList *items = renamed ? tree->ItemsOfNode(renamed) : nullptr)
        relabel.insert(relabel.end(), items->begin(), items->end());
    for (NodeItem *item : relabel)
        if (item)
            item->RefreshLabels();
}

bool KeyFrameView::RemoveNodeItem(SoNode *node)
{
    if (!m_doc || !node)
        return false;
    // The manipulator lets go of an interpolator it fed.
    m_doc->ForgetKeyFrameTarget(node);
    if (TreeView *tree = attachedTree(m_doc)) {
        const NodeItemList *items = tree->ItemsOfNode(node);
        if (!items || items->empty())
            return false;
        auto *parent = dynamic_cast<NodeItem *>(items->front()->GetParent());
        if (!parent)
            return false;
        parent->RemoveChildNode(node, true);
        return true;
    }
    SoSearchAction search;
    search.setNode(node);
    search.apply(m_doc->root());
    SoPath *path = search.getPath();
    if (!path || path->getLength() < 2)
        return false;
    SoNode *parent = path->getNodeFromTail(1);
    if (!parent->isOfType(SoGroup::getClassTypeId()))
        return false;
    static_cast<SoGroup *>(parent)->removeChild(node);
    return true;
}

void KeyFrameView::SetDocumentGroup(AnimationGroup *group)
{
    if (m_doc)
        m_doc->currentAnimationGroup = group;
}

void KeyFrameView::OnSceneEdited()
{
    if (m_doc)
        m_doc->OnSceneEdited();
}

int KeyFrameView::DefaultDuration() const
{
    return Profile::app().getInt(QString::fromLatin1(KeyFrameProfile::Section),
                                 QString::fromLatin1(KeyFrameProfile::DefaultDuration), 1);
}

void KeyFrameView::RequestIdleProcessing() { ::RequestIdleProcessing(); }

void KeyFrameView::BeginBusy() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void KeyFrameView::EndBusy() { QApplication::restoreOverrideCursor(); }

bool KeyFrameView::editWindowVisible() const { return m_editor && m_editor->isVisible(); }

bool KeyFrameView::CreateEditorWindow(int editor)
{
    KeyValueEditorDlg *dlg = nullptr;
    // The main window owns the editor, which stays above it.
    QWidget *owner = m_timeBar ? m_timeBar->window() : nullptr;
    switch (editor) {
    case PositionEditor: dlg = new PositionEditorDlg(owner); break;
    case OrientationEditor: dlg = new OrientationEditorDlg(owner); break;
    case ScalarEditor: dlg = new ScalarEditorDlg(owner); break;
    case ColorEditor: dlg = new ColorKeyEditorDlg(owner); break;
    default: return false;
    }
    dlg->field = currentField;
    if (!dlg->Create()) {
        delete dlg;
        return false;
    }
    // The editor being replaced goes: one is open at a time.
    if (m_editor) {
        m_editor->hide();
        m_editor->deleteLater();
    }
    m_editor = dlg;
    m_editorKind = editor;
    dlg->SetInterpolator(currentInterpolator);
    // Hide closes it once its own button handler has returned.
    connect(dlg, &KeyValueEditorDlg::hideRequested, this, [this] {
        QMetaObject::invokeMethod(this, [this] { CloseInterpolatorEditor(); }, Qt::QueuedConnection);
    });
    dlg->show();
    return true;
}

void KeyFrameView::DestroyEditorWindow(int editor)
{
    if (!m_editor || editor != m_editorKind)
        return;
    m_editor->hide();
    m_editor->deleteLater();
    m_editor = nullptr;
}

void KeyFrameView::RefreshEditor()
{
    if (!m_editor)
        return;
    // The key of another field's interpolator of the same kind: the editor takes it.
    if (currentInterpolator && m_editor->GetInterpolator() != currentInterpolator)
        m_editor->SetInterpolator(currentInterpolator);
    else
        m_editor->Refresh();
}

void KeyFrameView::SetManipulatorTarget(MwTransform *transform, SoField *field, MwInterpolator *interpolator)
{
    if (m_doc)
        m_doc->SetManipulatorTarget(transform, field, interpolator);
}
