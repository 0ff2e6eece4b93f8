// Calls from the scene core and the node classes up into the editor (views,
// object tree). The editor installs its functions at start-up; until then
// every hook does nothing.
#pragma once

class SoNode;

struct MwEditorHooks {
    // A bindable node (Background, Viewpoint, Fog) changed its set_bind:
    // the views show or drop it. Nodes without a tree item are ignored by
    // the editor's implementation.
    void (*bindNodeInViews)(SoNode *node) = nullptr;
};

// The installed hooks (all null by default).
MwEditorHooks &mwEditorHooks();

// Tells the views about a bindable node; does nothing while no editor is
// installed.
void mwBindNodeInViews(SoNode *node);
