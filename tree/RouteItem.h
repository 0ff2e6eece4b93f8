// A ROUTE statement: its label shows the four names, it connects again when
// asked and disconnects both ends when it goes. Edit opens the Route Editor.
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
    // Runs the Route Editor, then relabels the item from the route's names
    // and marks the document modified, whatever the editor's answer.
    short Edit() override;
    void ReconnectRoute(RouteLookup *lookup = nullptr) override;
    // Resolves the route's names among the world's nodes.
    void Reconnect();
    bool IsConnected() const;
    // "FROM " node "." field " TO " node "." field.
    static QString LabelFor(const MwRoute *route);
};
