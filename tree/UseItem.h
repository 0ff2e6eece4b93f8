// A further reference (USE) of a node that already has an item: labelled
// "USE: " and the node's name, without children of its own.
#pragma once

#include "tree/TreeItem.h"

class UseItem : public NodeItem {
public:
    explicit UseItem(SoNode *node);
};
