/*
 * Passes color on to the library's rgb, by a field connection and by a direct copy after each
 * read.
 */
#include "nodes/MwColor.h"

MwColor::MwColor()
{
    MW_ADD_FIELD(color, (0.8f, 0.8f, 0.8f), MW_EXPOSED_FIELD);
    rgb.connectFrom(&color);
    finishConstruction();
}

MwColor::~MwColor() {}

SbBool MwColor::readInstance(SoInput *in, unsigned short flags)
{
    SbBool ok = MwNode::readInstance(in, flags);
    if (color.getNum() > 0)
        rgb.setValues(0, color.getNum(), color.getValues(0));
    return ok;
}
