#pragma once

#include <Inventor/nodes/SoSelection.h>
#include <Inventor/nodes/SoSubNode.h>

// The root node of every world: a selection node.
class KvsRoot : public SoSelection {
    SO_NODE_HEADER(KvsRoot);

public:
    static void initClass();
    KvsRoot();

protected:
    ~KvsRoot() override;
};
