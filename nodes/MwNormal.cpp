#include "nodes/MwNormal.h"

#include <Inventor/SoInput.h>

MwNormal::MwNormal()
{
    MW_ADD_BASE_FIELD(vector, MW_EXPOSED_FIELD);
    finishConstruction();
}

MwNormal::~MwNormal() {}

SbBool MwNormal::readInstance(SoInput *in, unsigned short flags)
{
    // Binary library data go through the library's own reader.
    if (in->isBinary())
        return SoNormal::readInstance(in, flags);
    return MwNode::readInstance(in, flags);
}
