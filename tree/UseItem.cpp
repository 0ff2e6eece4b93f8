#include "tree/UseItem.h"

#include <Inventor/SbName.h>
#include <Inventor/nodes/SoNode.h>

UseItem::UseItem(SoNode *n)
{
    typeCode = TypeUse;
    leaf = true;
    SetNode(n);
    const char *name = n ? n->getName().getString() : "";
    label = QStringLiteral("USE: ") + (name && *name ? QString::fromUtf8(name) : QStringLiteral("Nothing"));
}
