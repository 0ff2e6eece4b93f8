// The dialogs that edit a whole node as the tree's items open them: the
// Route Editor, the Script Editor (with Edit Script) and Edit USE. One call
// per dialog run, true for OK. The program installs the real dialogs; without
// any, every run is a Cancel.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "dialogs/InterfaceEntryDlg.h"

class MwRoute;
class SoNode;

// What the Script Editor shows and gives back.
struct ScriptEditRequest {
    std::vector<ScriptFieldEntry> entries;
    QString urlText;
    int directOutput = -1;
    int mustEvaluate = -1;
};

class NodeDialogs {
public:
    virtual ~NodeDialogs() = default;
    // The Route Editor on `route`, offering the named nodes of the scene
    // below `root`; the route is connected (or left as it was) when it closes.
    virtual bool EditRoute(MwRoute *route, SoNode *root) = 0;
    // The Script Editor on the request's values; OK leaves its values in it.
    virtual bool EditScript(ScriptEditRequest &request) = 0;
    // Edit USE: `name` chosen among `names`.
    virtual bool EditUse(const QStringList &names, QString &name) = 0;

    // The installed dialogs (never null).
    static NodeDialogs &get();
    static void install(NodeDialogs *dialogs);
};
