/*
 * Holds one pointer to the installed dialogs and hands out a fallback that cancels while the
 * pointer is null.
 */
#include "tree/NodeDialogs.h"

namespace {

// Without installed dialogs every run is a Cancel.
class NoDialogs : public NodeDialogs {
public:
    bool EditRoute(MwRoute *, SoNode *) override { return false; }
    bool EditScript(ScriptEditRequest &) override { return false; }
    bool EditUse(const QStringList &, QString &) override { return false; }
};

NodeDialogs *g_dialogs = nullptr;

}  // namespace

NodeDialogs &NodeDialogs::get()
{
    static NoDialogs none;
    return g_dialogs ? *g_dialogs : none;
}

// Stores the pointer without owning it; null brings the fallback back.
void NodeDialogs::install(NodeDialogs *dialogs) { g_dialogs = dialogs; }
