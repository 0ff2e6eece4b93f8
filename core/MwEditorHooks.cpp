/*
 * Keeps one shared hook table and passes bind changes to its installed function.
 */
#include "core/MwEditorHooks.h"

MwEditorHooks &mwEditorHooks()
{
    static MwEditorHooks hooks;
    return hooks;
}

void mwBindNodeInViews(SoNode *node)
{
    if (node && mwEditorHooks().bindNodeInViews)
        mwEditorHooks().bindNodeInViews(node);
}
