// The scene clipboard and the document's Edit commands: Copy, Cut, Paste
// and Edit (Delete is the tree's).
#include "app/SceneClipboard.h"

#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoLabel.h>
#include <Inventor/nodes/SoSeparator.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdlib>
#include <cstring>

#include "app/QbBuildDoc.h"
#include "kit/SoMfcRenderArea.h"
#include "core/MwOutput.h"
#include "core/MwRuntime.h"
#include "platform/Commands.h"
#include "res/CommandIds.h"
#include "tree/GeometryItems.h"
#include "tree/TreeItem.h"
#include "tree/TreeView.h"

qsizetype SceneClipboard::maxBytes = qsizetype(256) * 1024 * 1024;

const char *SceneClipboard::format() { return QbBuildDoc::clipboardFormat(); }

namespace {

void *growBuffer(void *ptr, size_t size) { return std::realloc(ptr, size); }

QClipboard *systemClipboard()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

}  // namespace

QByteArray SceneClipboard::writeNode(SoNode *node)
{
    if (!node)
        return {};
    MwOutput out;
    // The buffer starts at 1 KB and grows as the writer needs.
    out.setBuffer(std::malloc(1024), 1024, growBuffer);
    out.writeHeader("#VRML V2.0 utf8\r\n");
    MwRuntime::clearWrittenNodes();
    auto *holder = new SoSeparator;
    holder->ref();
    holder->addChild(node);
    {
        SoWriteAction write(&out);
        write.apply(holder);
    }
    holder->unref();
    MwRuntime::clearWrittenNodes();
    void *buf = nullptr;
    size_t size = 0;
    out.getBuffer(buf, size);
    QByteArray text(static_cast<const char *>(buf), qsizetype(size));
    out.resetBuffer();
    std::free(buf);
    return text;
}

bool SceneClipboard::put(const QByteArray &text)
{
    QClipboard *clipboard = systemClipboard();
    if (!clipboard || text.isEmpty() || text.size() > maxBytes)
        return false;
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(format()), text);
    data->setText(QString::fromUtf8(text));
    clipboard->setMimeData(data);
    const QMimeData *now = clipboard->mimeData();
    return now && now->hasFormat(QString::fromLatin1(format()));
}

bool SceneClipboard::available()
{
    QClipboard *clipboard = systemClipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasFormat(QString::fromLatin1(format()));
}

QByteArray SceneClipboard::text()
{
    QClipboard *clipboard = systemClipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasFormat(QString::fromLatin1(format())))
        return {};
    const QByteArray text = data->data(QString::fromLatin1(format()));
    return text.size() > maxBytes ? QByteArray() : text;
}

SoGroup *SceneClipboard::readNodes(const QByteArray &text)
{
    // The text ends at its first NUL or at the end of the data, whichever
    // comes first.
    const qsizetype length = qsizetype(qstrnlen(text.constData(), size_t(text.size())));
    if (length <= 0)
        return nullptr;
    SoNode *node = MwRuntime::readBuffer(text.constData(), int(length));
    if (!node)
        return nullptr;
    node->ref();
    if (!node->isOfType(SoGroup::getClassTypeId())) {
        auto *group = new SoSeparator;
        group->ref();
        group->addChild(node);
        node->unref();
        return group;
    }
    return static_cast<SoGroup *>(node);
}

// --- the Edit commands ---------------------------------------------------------------------------

namespace {

bool isFieldItem(const TreeItem *item) { return item && IsFieldTypeCode(item->typeCode); }

// An item that Copy, Cut and Delete take: a node item below the root.
bool isNodeBelowRoot(const TreeItem *item) { return item && item->parent && !isFieldItem(item); }

}  // namespace

bool QbBuildDoc::OnEditCopy()
{
    SoMfcRenderArea::RequestIdleProcessing();
    if (keyFrameMode)
        return false;
    MwRuntime::clearWrittenNodes();
    TreeView *tree = objectTree();
    tree->FinishAttach();
    TreeItem *item = tree->GetSelectedItem();
    SoNode *node = isNodeBelowRoot(item) ? item->GetNode() : nullptr;
    // An unresolved USE placeholder is no node to copy.
    if (!node || node->isOfType(SoLabel::getClassTypeId()))
        return false;
    // Hidden nodes inside the copied subtree are written too.
    RestoreHiddenNodes();
    const bool copied = SceneClipboard::put(SceneClipboard::writeNode(node));
    if (copied)
        OnSceneEdited();
    ReplaceHiddenNodes();
    MwRuntime::clearWrittenNodes();
    return copied;
}

void QbBuildDoc::OnEditCut()
{
    SoMfcRenderArea::RequestIdleProcessing();
    TreeView *tree = objectTree();
    tree->FinishAttach();
    TreeItem *item = tree->GetSelectedItem();
    if (keyFrameMode || !isNodeBelowRoot(item))
        return;
    // Nothing is removed that did not reach the clipboard.
    if (!OnEditCopy())
        return;
    // The removal is that of Delete, recorded as a cut.
    tree->DeleteSelection(UndoKindCut);
}

void QbBuildDoc::OnEditPaste()
{
    if (keyFrameMode)
        return;
    SoMfcRenderArea::RequestIdleProcessing();
    TreeView *tree = objectTree();
    tree->FinishAttach();
    TreeItem *target = tree->GetSelectedItem();
    auto *t = dynamic_cast<NodeItem *>(target);
    if (!t)
        return;
    SoGroup *pasted = SceneClipboard::readNodes(SceneClipboard::text());
    if (!pasted)
        return;
    // A node in a field of one node is replaced by what is pasted on it.
    const bool replaced = t->InSingleNodeField();
    const bool hidden = !t->visible;
    const std::vector<TreeItem *> made = tree->InsertNodesAt(t, pasted, false);
    if (made.empty()) {
        // Refused (the tree said why) or nothing to paste: the world is as it was.
        pasted->unref();
        return;
    }
    // Pasted items below (or in place of) a hidden target are hidden as well.
    if (hidden) {
        NodeItem *shown = replaced ? static_cast<NodeItem *>(made.back()) : t;
        shown->Hide();
        tree->MarkHidden(shown->treeHandle);
    }
    pasted->unref();
    OnSceneEdited();
    SetModifiedFlag();
    // The ROUTEs near the pasted nodes connect (those of the pasted text among them).
    std::vector<SoNode *> nodes;
    for (TreeItem *item : made)
        if (item->GetNode())
            nodes.push_back(item->GetNode());
    tree->root()->ReconnectRoutesAround(nodes);
    RequestIdleProcessing();
}

void QbBuildDoc::OnEditItem()
{
    TreeItem *item = objectTree()->GetSelectedItem();
    if (item && item->IsType(TypeNode))
        item->Edit();
}

bool QbBuildDoc::OnUpdateEditCopy()
{
    // With nothing selected Copy stays enabled and does nothing.
    TreeItem *item = objectTree()->GetSelectedItem();
    return !loading && (!item || isNodeBelowRoot(item));
}

bool QbBuildDoc::OnUpdateEditCut()
{
    TreeItem *item = objectTree()->GetSelectedItem();
    return !loading && isNodeBelowRoot(item) && item != ExtrusionItem::EditedItem();
}

bool QbBuildDoc::OnUpdateEditPaste()
{
    return !loading && objectTree()->GetSelectedItem() && SceneClipboard::available();
}

bool QbBuildDoc::CanEditSelection()
{
    TreeView *tree = objectTree();
    TreeItem *item = tree->GetSelectedItem();
    if (!item || tree->GetNextSelectedItem(item) || !item->parent || item->IsType(TypeProtoBody) || !item->visible)
        return false;
    if (isFieldItem(item))
        return !item->IsType(TypeSFImage) && !item->IsType(TypeSFNode) && !item->IsType(TypeMFNode);
    for (int type : {TypeElevationGrid, TypeExtrusion, TypeIndexedFaceSet, TypeMaterial, TypeProto, TypeScript,
                     TypeUse, TypeRoute})
        if (item->IsType(type))
            return true;
    return false;
}

bool QbBuildDoc::OnUpdateEditItem() { return !loading && CanEditSelection(); }

bool QbBuildDoc::clipboardCommand(int id)
{
    switch (id) {
    case CmdEditCopy: OnEditCopy(); return true;
    case CmdEditCut:
        if (OnUpdateEditCut())
            OnEditCut();
        return true;
    case CmdEditPaste: OnEditPaste(); return true;
    case CmdEditItem:
        if (OnUpdateEditItem())
            OnEditItem();
        return true;
    default: return false;
    }
}

bool QbBuildDoc::clipboardUpdate(int id, CmdUi &ui)
{
    switch (id) {
    case CmdEditCopy: ui.Enable(OnUpdateEditCopy()); return true;
    case CmdEditCut: ui.Enable(OnUpdateEditCut()); return true;
    case CmdEditPaste: ui.Enable(OnUpdateEditPaste()); return true;
    case CmdEditItem: ui.Enable(OnUpdateEditItem()); return true;
    default: return false;
    }
}
