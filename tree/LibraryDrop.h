// A texture or material from a library dropped on an Appearance's "texture"
// or "material" field item: the new node replaces the one the field held,
// and one Undo puts the old one back.
#pragma once

class SoNode;
class TreeItem;
class TreeView;

// False (nothing changes) unless the target is such a field item and the
// node is given.
bool DropLibraryNode(TreeView *view, TreeItem *target, SoNode *node);
