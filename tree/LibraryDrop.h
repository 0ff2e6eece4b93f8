// A texture or material from a library dropped on an Appearance's "texture"
// or "material" field item: the new node replaces the one the field held,
// and one Undo puts the old one back.
#pragma once

#include <functional>
#include <memory>

class SoNode;
struct LibraryDragState;
class TreeItem;
class TreeView;

// False (nothing changes) unless the target is such a field item and the
// node is given.
bool DropLibraryNode(TreeView *view, TreeItem *target, SoNode *node);

// The library drag as it is now, kept for a drop that runs later: the
// dragged node stays alive meanwhile, and while the drop runs it is the
// drag again (the drag under way then, if any, comes back after).
class HeldLibraryDrag {
public:
    HeldLibraryDrag();
    void Run(const std::function<void()> &drop) const;

private:
    std::shared_ptr<const LibraryDragState> m_drag;
};
