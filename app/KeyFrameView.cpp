#include "app/KeyFrameView.h"

#include "app/QbBuildDoc.h"
#include "dialogs/InsertTriggerDlg.h"
#include "keyframe/ui/TimeBar.h"
#include "nodes/MwInterpolator.h"
#include "nodes/MwTimeSensor.h"
#include "platform/Commands.h"
#include "platform/Profile.h"
#include "platform/Ui.h"

#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoSeparator.h>

#include <QApplication>

KeyFrameView::KeyFrameView(QbBuildDoc *doc, TimeBar *timeBar, QObject *parent)
    : QObject(parent), m_doc(doc), m_timeBar(timeBar)
{
    if (m_timeBar)
        SetTimeLine(&m_timeBar->timeLine());
}

KeyFrameView::~KeyFrameView()
{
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
    // The Options dialog comes with the time line's editing commands.
    RequestIdleProcessing();
}

bool KeyFrameView::OnKeyFrameCommand(int id)
{
    return m_timeBar && m_timeBar->OnCmdMsg(id);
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

// Until the document has an object tree, every node of its scene counts as
// shown: a time sensor is taken, and a removed row's nodes leave the scene.
bool KeyFrameView::HasTreeItem(SoNode *node) const
{
    if (m_doc && !m_doc->treeRootItem)
        return node != nullptr;
    return KeyFrameHost::HasTreeItem(node);
}

bool KeyFrameView::RemoveNodeItem(SoNode *node)
{
    if (!m_doc || m_doc->treeRootItem || !node)
        return false;   // the tree's items remove their nodes (tree seam)
    // The manipulator lets go of an interpolator it fed.
    m_doc->ForgetKeyFrameTarget(node);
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

void KeyFrameView::SetManipulatorTarget(MwTransform *transform, SoField *field, MwInterpolator *interpolator)
{
    if (m_doc)
        m_doc->SetManipulatorTarget(transform, field, interpolator);
}
