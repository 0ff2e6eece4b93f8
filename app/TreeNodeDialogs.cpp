/*
 * Runs the route, script and USE dialogs modally. The script and USE dialogs are filled from the
 * caller's data, which is assigned again only after acceptance, so a cancel leaves the request or
 * name as it was. The route dialog is given the route and root directly and reports just whether
 * it was accepted.
 */
#include "app/TreeNodeDialogs.h"

#include "dialogs/RouteEditorDlg.h"
#include "dialogs/ScriptEditorDlg.h"
#include "dialogs/UseDlg.h"
#include "platform/Ui.h"

void TreeNodeDialogs::installOnce()
{
    static TreeNodeDialogs dialogs;
    NodeDialogs::install(&dialogs);
}

bool TreeNodeDialogs::EditRoute(MwRoute *route, SoNode *root)
{
    RouteEditorDlg dialog(nullptr, route, root);
    return UiService::get().runModal(&dialog) == QDialog::Accepted;
}

bool TreeNodeDialogs::EditScript(ScriptEditRequest &request)
{
    ScriptEditorDlg dialog(nullptr);
    dialog.entries = request.entries;
    dialog.urlText = request.urlText;
    dialog.directOutput = request.directOutput;
    dialog.mustEvaluate = request.mustEvaluate;
    if (dialog.DoModal() != IdOk)
        return false;
    request.entries = dialog.entries;
    request.urlText = dialog.urlText;
    request.directOutput = dialog.directOutput;
    request.mustEvaluate = dialog.mustEvaluate;
    return true;
}

bool TreeNodeDialogs::EditUse(const QStringList &names, QString &name)
{
    UseDlg dialog(names);
    dialog.SetName(name);
    // The early return keeps name unchanged on cancel.
    if (UiService::get().runModal(&dialog) != QDialog::Accepted)
        return false;
    name = dialog.Name();
    return true;
}
