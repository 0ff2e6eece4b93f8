// The node dialogs behind the object tree's Route, Script and USE items.
#pragma once

#include "tree/NodeDialogs.h"

class TreeNodeDialogs : public NodeDialogs {
public:
    bool EditRoute(MwRoute *route, SoNode *root) override;
    bool EditScript(ScriptEditRequest &request) override;
    bool EditUse(const QStringList &names, QString &name) override;
    // Installs one instance for the program (once).
    static void installOnce();
};
