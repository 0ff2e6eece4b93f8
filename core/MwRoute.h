// The ROUTE statement as a node: four names (FROM node.field TO node.field),
// the two resolved ends, and in test mode the copying of every FROM change
// into the TO field as text.
#pragma once

#include "core/MwNodeClass.h"
#include "core/MwTestModeFollowers.h"

#include <Inventor/SbString.h>

#include <atomic>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class SbPList;
class SoFieldSensor;
class SoSensor;
class SoSFBool;

class MwRoute;

// The nodes of a list by name, for finding ROUTE ends without searching the
// whole list for each one. Built once for a list; finds what a search of
// the list would (MwRoute::findNode).
class MwRouteIndex {
public:
    explicit MwRouteIndex(const SbPList &nodes);
    // The node named `name` nearest before `route` in the list, else the
    // last of that name; nullptr when there is none, the name is empty or
    // the route is not in the list.
    SoNode *find(const char *name, const SoNode *route) const;
    SoNode *find(const SbName &name, const SoNode *route) const;

private:
    // The places in the list of the nodes named `name`, in order.
    void placesOf(const SbName &name, std::vector<int> &at) const;
    // The first place of `node` in the list, or -1.
    int firstPlace(const SoNode *node) const;

    const SbPList &nodes;
    // Every node's first place in the list, by the node's address (open
    // addressing; a lookup costs the same in a world of any size).
    std::vector<std::pair<const SoNode *, int>> table;
    size_t mask = 0;
    // The further places of nodes listed more than once, sorted.
    std::vector<std::pair<const SoNode *, int>> repeats;
    // Interned names and their places: made on first need, for a name that
    // many nodes carry (a DEF in the body of every PROTO instance, say);
    // other names are looked up in the library's table of names.
    mutable std::vector<std::pair<const char *, int>> named;
    mutable bool namedMade = false;
};

class MwRoute : public MwNode<MwRoute, SoNode>, public MwRouteEnds {
public:
    MwRoute();
    // Registers the class and installs the reader's and the interface
    // table's route hooks.
    static void initClass(const char *privateName, const char *vrmlName);

    SbBool readInstance(SoInput *in, unsigned short flags) override;
    void write(SoWriteAction *action) override;

    SbBool setRoute(const char *fromText, const char *toText);
    SbBool setNames(const char *fromNode, const char *toNode, const char *fromField, const char *toField);
    // Takes the names and texts of `source`, as reading its written line
    // would give them.
    void takeNames(const MwRoute &source);

    SoNode *findNode(const char *name, const SbPList *nodes) const;
    SbBool resolve(const SbPList &nodes);
    SbBool resolve(const MwRouteIndex &index);
    // Connects the route's named fields of the two nodes found for its ends
    // and tells the hooks (the resolved route, or the ends of a failed one).
    SbBool resolveBetween(SoNode *fromNode, SoNode *toNode);
    // What resolve does once the two end nodes are found: nothing when they
    // are already joined but telling the hooks, else resolveBetween.
    SbBool resolveFound(SoNode *fromNode, SoNode *toNode);
    // Resolves every route of `nodes` that has neither end yet, in order,
    // through one index of the list.
    static void resolveAll(SbPList &nodes);
    SbBool resolveUnder(SoNode *root);
    // ROUTE nodes alive in the process: none means there is nothing to
    // connect again anywhere.
    static int alive();
    // Counts every change of any route's names: a table of routes by name
    // made at one count holds at that count.
    static unsigned namesChanged() { return namesChangeCount; }
    // The routes not joined at both ends (an end dropped, a failed or no
    // connection yet): a search of the routes to connect again starts with
    // these. Removed as a route dies.
    static const std::vector<MwRoute *> &loose();
    SbBool connectByName(SoNode *fromNode, SoNode *toNode, const char *fromField, const char *toField);
    SbBool connect(SoNode *fromNode, SoNode *toNode, SoField *fromField, SoField *toField);
    SbBool reconnect();

    void disconnectFrom(SbBool detach) override;
    void disconnectTo(SbBool detach) override;
    SbBool disconnect(SbBool detach);
    SbBool setFromNode(SoNode *node);
    SbBool setToNode(SoNode *node);

    const SbName &getFromNodeName() const { return fromNodeName; }
    const SbName &getToNodeName() const { return toNodeName; }
    const SbName &getFromFieldName() const { return fromFieldName; }
    const SbName &getToFieldName() const { return toFieldName; }
    // "ROUTE from.field TO to.field", made when asked for.
    SbString getText() const;
    SoNode *getFromNode() const { return fromNode; }
    SoNode *getToNode() const { return toNode; }
    SoField *getFromField() const { return fromField; }
    SoField *getToField() const { return toField; }

    // The node classes that take part in animations install these (the
    // scene core does not know them).
    struct Hooks {
        // A route ended at `from` and/or `to`: interpolators record it in
        // their channel (fraction route when `to` is one, value route when
        // `from` is one).
        void (*noteEnds)(MwRoute *route, SoNode *from, SoNode *to) = nullptr;
        // A resolved route leaves `from`'s field `fromFieldName` for `toField`.
        void (*routeResolved)(SoNode *from, const char *fromFieldName, SoField *toField) = nullptr;
    };
    static Hooks hooks;

    static void testModeChangedCB(void *data, SoSensor *sensor);
    static void fromChangedCB(void *data, SoSensor *sensor);
    static void toDeletedCB(void *data, SoSensor *sensor);
    static void fromDeletedCB(void *data, SoSensor *sensor);

protected:
    ~MwRoute() override;
    void copyContents(const SoFieldContainer *source, SbBool copyConnections) override;

private:
    // Named routes that were never connected, counted so that a world read
    // without any needs no search for route ends.
    void setUnconnected(bool on);
    bool unconnected = false;
    // Keeps the route's place in loose() in step with its ends.
    void keepLooseInStep();
    void setLoose(bool on);
    int loosePlace = -1;
    static int unconnectedCount;
    static unsigned namesChangeCount;
    static std::atomic<int> aliveCount;
    // Starts or stops following the global field "MwTestMode".
    static void followTestMode(MwRoute *route, bool on);
    void makeSensors();
    // Lets go of one end: its sensor stops, the end is cleared, and with
    // `detach` its node's interface forgets the route.
    void dropEnd(SoFieldSensor *sensor, SoNode *&node, SoField *&field, SbBool detach);
    SbBool connectEnds(SoNode *fromNode, SoNode *toNode, const char *fromName, const char *toName,
                       SoField *fromF, SoField *toF);
    // Connected to the fields its names give on these two nodes.
    bool joinedTo(SoNode *fromNode, SoNode *toNode) const;

    SbName toNodeName, fromNodeName, toFieldName, fromFieldName;
    SoNode *toNode = nullptr;
    SoNode *fromNode = nullptr;
    SoField *fromField = nullptr;
    SoField *toField = nullptr;
    std::string savedTo;   // the TO field's value before test mode, as text
    SoSFBool *testMode = nullptr;
    MwTestModeSlot testModeSlot;
    SoFieldSensor *toSensor = nullptr;
    SoFieldSensor *valueSensor = nullptr;
};
