// A ROUTE statement: its label shows the four names, it connects again when
// asked and disconnects both ends when it goes. The Route Editor is not
// wired yet: Edit leaves the item to the tree.
#pragma once

#include "tree/TreeItem.h"

class MwRoute;

class RouteItem : public NodeItem {
public:
    explicit RouteItem(bool create);
    explicit RouteItem(SoNode *route);
    ~RouteItem() override;

    MwRoute *GetRoute() const;
    void AddFieldItems() override;
    void ReconnectRoute() override { Reconnect(); }
    // Resolves the route's names among the world's nodes.
    void Reconnect();
    bool IsConnected() const;
    // "FROM " node "." field " TO " node "." field.
    static QString LabelFor(const MwRoute *route);
};
