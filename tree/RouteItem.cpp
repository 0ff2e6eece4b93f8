/*
 * Ties one route node to a leaf of the tree and derives the item's label from the names the route
 * joins. A route that lacks an end is connected through the lookup of a running tree build, or,
 * when there is none, by a search under the root's node. Edit hands the route to the dialog and
 * then rebuilds the label.
 */
#include "tree/RouteItem.h"

#include "core/MwRoute.h"
#include "platform/Ui.h"
#include "tree/NodeDialogs.h"
#include "tree/TreeHost.h"
#include "tree/TreeView.h"

RouteItem::RouteItem(bool create)
{
    typeCode = TypeRoute;
    leaf = true;
    label = QStringLiteral("Route");
    if (create) {
        SetNode(new MwRoute);
        ClaimBackPointer();
    }
}

RouteItem::RouteItem(SoNode *route)
{
    typeCode = TypeRoute;
    leaf = true;
    if (!route || !route->isOfType(MwRoute::getClassTypeId()))
        return;
    // GetRoute casts the stored node without a check, so nothing but an MwRoute may get past the
    // test above.
    SetNode(route);
    ClaimBackPointer();
    label = LabelFor(GetRoute());
}

RouteItem::~RouteItem()
{
    if (MwRoute *route = GetRoute())
        route->disconnect(TRUE);
}

MwRoute *RouteItem::GetRoute() const { return node ? static_cast<MwRoute *>(node) : nullptr; }

QString RouteItem::LabelFor(const MwRoute *r)
{
    auto s = [](const SbName &n) { return QString::fromUtf8(n.getString()); };
    return QStringLiteral("FROM ") + s(r->getFromNodeName()) + QLatin1Char('.') + s(r->getFromFieldName()) +
           QStringLiteral(" TO ") + s(r->getToNodeName()) + QLatin1Char('.') + s(r->getToFieldName());
}

bool RouteItem::IsConnected() const
{
    const MwRoute *r = GetRoute();
    return r && r->getFromNode() && r->getFromField() && r->getToNode() && r->getToField();
}

void RouteItem::AddFieldItems()
{
    // RouteLookup::building is null outside a tree build; ReconnectRoute then falls back to
    // Reconnect.
    if (!IsConnected())
        ReconnectRoute(RouteLookup::building);
}

void RouteItem::ReconnectRoute(RouteLookup *lookup)
{
    if (lookup)
        lookup->resolve(GetRoute());
    else
        Reconnect();
}

void RouteItem::Reconnect()
{
    MwRoute *route = GetRoute();
    TreeItem *root = GetRoot();
    if (route && root && root->GetNode())
        route->resolveUnder(root->GetNode());
}

short RouteItem::Edit()
{
    MwRoute *route = GetRoute();
    // 1 means that no editor was opened, 0 that it ran.
    if (!route || !visible)
        return 1;
    TreeItem *root = GetRoot();
    NodeDialogs::get().EditRoute(route, root ? root->GetNode() : nullptr);
    SetLabel(LabelFor(route));
    if (treeView && treeView->host())
        treeView->host()->SetModifiedFlag();
    return 0;
}
