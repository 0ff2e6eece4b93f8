/*
 * Puts a library node into an Appearance's field item, with an undo record that can bring the
 * former node back, and keeps a library drag usable for a later drop. The record is made before
 * the field changes, because it must capture the old node. Node references are held by hand
 * throughout, so each ref needs its unref.
 */
#include "tree/LibraryDrop.h"

#include <Inventor/fields/SoSFNode.h>
#include <Inventor/nodes/SoNode.h>

#include "platform/AppGlobals.h"
#include "tree/FieldItems.h"
#include "tree/TreeBuilder.h"
#include "tree/TreeHost.h"
#include "tree/TreeView.h"
#include "tree/UndoRecord.h"

namespace {

class LibraryDropRecord : public UndoRecord {
public:
    // Both nodes are referenced because the record may become the last holder of either one: the
    // old node after the drop, the dropped one after Undo. The old node is null if the field was
    // empty.
    LibraryDropRecord(SoNode *dropped, SoNode *old) : UndoRecord(UndoKindPaste), m_dropped(dropped), m_old(old)
    {
        m_dropped->ref();
        if (m_old)
            m_old->ref();
    }
    ~LibraryDropRecord() override
    {
        m_dropped->unref();
        if (m_old)
            m_old->unref();
    }
    bool Undo(TreeView *view) override
    {
        // Only while the field item still holds the dropped node.
        auto *field = dynamic_cast<SFNodeItem *>(FindItem(view, 0));
        SoField *f = field ? field->GetField() : nullptr;
        if (!f || !f->isOfType(SoSFNode::getClassTypeId()) || static_cast<SoSFNode *>(f)->getValue() != m_dropped)
            return true;
        field->RemoveChildNode(m_dropped, true);
        if (m_old) {
            TreeBuilder builder(view->root());
            if (NodeItem *item = builder.CreateItem(m_old)) {
                // The item joins the tree before the items below it are built.
                field->AddChildItem(item);
                builder.AddChildItems(item);
            }
        }
        if (view->host())
            view->host()->OnSceneEdited();
        return true;
    }

private:
    SoNode *m_dropped, *m_old;
};

}  // namespace

bool DropLibraryNode(TreeView *view, TreeItem *target, SoNode *node)
{
    auto *field = dynamic_cast<SFNodeItem *>(target);
    if (!view || !field || !node || !field->parent || !field->parent->IsType(TypeAppearance))
        return false;
    SoField *f = field->GetField();
    if (!f || !f->isOfType(SoSFNode::getClassTypeId()))
        return false;
    // Keeps the node alive while items on it are made or deleted; both exits below give this
    // reference back.
    node->ref();
    TreeBuilder builder(view->root());
    NodeItem *item = builder.CreateItem(node);
    if (!item || !field->Accepts(item)) {
        delete item;
        node->unref();
        return false;
    }
    auto *record = new LibraryDropRecord(node, static_cast<SoSFNode *>(f)->getValue());
    record->RecordPath(field);
    field->AddChildItem(item);
    if (TreeHost *host = view->host()) {
        host->PushUndo(record);
        host->SetModifiedFlag();
        host->OnSceneEdited();
    } else {
        // Without a host there is no undo list to take the record.
        delete record;
    }
    field->Select();
    node->unref();
    return true;
}

HeldLibraryDrag::HeldLibraryDrag()
{
    auto *source = static_cast<SoNode *>(theLibraryDrag.item);
    if (source)
        source->ref();
    // Copies of this object share one state and one node reference; the deleter releases both when
    // the last copy goes.
    m_drag.reset(new LibraryDragState(theLibraryDrag), [source](const LibraryDragState *drag) {
        if (source)
            source->unref();
        delete drag;
    });
}

void HeldLibraryDrag::Run(const std::function<void()> &drop) const
{
    const LibraryDragState now = theLibraryDrag;
    theLibraryDrag = *m_drag;
    drop();
    theLibraryDrag = now;
}
