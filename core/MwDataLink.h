// A node's VRML interface table: every field, exposedField, eventIn and
// eventOut of the node (plus internal fields) with its kind, its IS binding
// inside a PROTO and the ROUTEs that leave and enter it. Node bodies are read
// and written through it.
#pragma once

#include "core/MwMultipleFields.h"

#include <Inventor/SbName.h>
#include <Inventor/SbPList.h>
#include <Inventor/SoType.h>

#include <cstddef>
#include <memory>
#include <vector>

class SoField;
class SoInput;
class SoNodeList;
class SoNode;
class SoOutput;
class MwProto;
class MwWritePause;
class MwProtoInstance;

// Kinds of interface entries.
enum MwFieldKind {
    MW_FIELD = 1,
    MW_EXPOSED_FIELD = 2,
    MW_EVENT_IN = 3,
    MW_EVENT_OUT = 4,
    MW_INTERNAL = 5
};

// The ROUTEs at one end of an interface entry, each referenced. Most
// entries never have one, so nothing is allocated before the first.
class MwRouteList {
public:
    MwRouteList() = default;
    ~MwRouteList();
    MwRouteList(const MwRouteList &) = delete;
    MwRouteList &operator=(const MwRouteList &) = delete;

    int getNum() const { return routes ? static_cast<int>(routes->size()) : 0; }
    SoNode *operator[](int i) const { return (*routes)[static_cast<size_t>(i)]; }
    // Sets the route at `index`; an index past the end grows the list.
    void set1Value(int index, SoNode *route);
    // The index of `route`, or -1.
    int findNode(const SoNode *route) const;
    // Removes `num` routes from `start` (all the rest when num is -1).
    void deleteValues(int start, int num = -1);

private:
    std::vector<SoNode *> *routes = nullptr;
};

// What only some entries have: an IS binding (inside a PROTO body) or
// ROUTEs. Made at the first of them.
struct MwFieldLinkExtra {
    SoField *isTarget = nullptr;
    SbName isName{SbName::empty()};
    MwRouteList outgoing;   // ROUTEs leaving this field
    MwRouteList incoming;   // ROUTEs entering this field
};

// A node whose entries are made has one of these for each of its fields
// (see MwEntryList), so it stays small:
// the rare parts live in an extra made when first needed, and the small
// members come last, so that they share one word.
class MwFieldLink {
public:
    MwFieldLink() = default;
    ~MwFieldLink() { delete extra_; }
    MwFieldLink(const MwFieldLink &) = delete;
    MwFieldLink &operator=(const MwFieldLink &) = delete;

    // The field this entry's IS binding names (nullptr without one).
    SoField *isTarget() const { return extra_ ? extra_->isTarget : nullptr; }
    void setIsTarget(SoField *target);
    // The name after IS (empty without one).
    const SbName &isName() const { return extra_ ? extra_->isName : SbName::empty(); }
    void setIsName(const SbName &name);
    // ROUTEs leaving and entering this field.
    const MwRouteList &outgoing() const { return extra_ ? extra_->outgoing : noRoutes; }
    const MwRouteList &incoming() const { return extra_ ? extra_->incoming : noRoutes; }
    MwRouteList &changeOutgoing() { return makeExtra().outgoing; }
    MwRouteList &changeIncoming() { return makeExtra().incoming; }

    SoField *field = nullptr;
    // A copy of the empty name: making a name looks it up in the library's table.
    SbName name{SbName::empty()};

private:
    MwFieldLinkExtra &makeExtra();
    MwFieldLinkExtra *extra_ = nullptr;
    static const MwRouteList noRoutes;

public:
    SoType type;
    short kind = MW_FIELD;
    // 1: the class's own field; 0: a declared entry the table owns;
    // 2: found by name only, never written nor deleted.
    short own = 1;
    // What the field holds: 1 one node, 2 a list of nodes, 0 no node.
    signed char holdsNodes = 0;
    bool pooled = false;    // lives in its table's block (see MwDataLink::reserveLinks)
};

// The nodes met in a body that are not field values (ROUTE and PROTO
// statements). Few nodes have any, so the list is made at the first.
class MwStatementList {
public:
    MwStatementList() = default;
    ~MwStatementList() { delete list_; }
    MwStatementList(const MwStatementList &) = delete;
    MwStatementList &operator=(const MwStatementList &) = delete;

    int getNum() const { return list_ ? list_->getNum() : 0; }
    SoNode *operator[](int i) const { return (*list_)[i]; }
    void set1Value(int index, SoNode *node) { list().set1Value(index, node); }
    SbBool appendOne(SoInput *in) { return list().appendOne(in); }
    // The list itself, made when missing.
    MwChildren &list();
    operator MwChildren &() { return list(); }

private:
    MwChildren *list_ = nullptr;
};

// Route connections are made and broken by the ROUTE class; the table only
// asks a route to drop one of its ends.
class MwRouteEnds {
public:
    virtual ~MwRouteEnds() = default;
    virtual void disconnectFrom(SbBool detach) = 0;
    virtual void disconnectTo(SbBool detach) = 0;
};

// Where a table's list of entries lives: the list of a node's class fields
// takes the room its table's link block keeps after the links (one
// allocation a node for both); a list that grows past it, and any copy,
// lives on the heap. Each room is headed by a word that says which it is.
void *mwTakeEntryRoom(size_t bytes);
void mwGiveEntryRoom(void *room);

template <class T>
struct MwEntrySlots {
    using value_type = T;
    MwEntrySlots() = default;
    template <class U>
    MwEntrySlots(const MwEntrySlots<U> &)
    {
    }
    T *allocate(size_t n) { return static_cast<T *>(mwTakeEntryRoom(n * sizeof(T))); }
    void deallocate(T *p, size_t) { mwGiveEntryRoom(p); }
    bool operator==(const MwEntrySlots &) const { return true; }
    bool operator!=(const MwEntrySlots &) const { return false; }
};

// One class field as every node of the class has it: where it lies in the
// node (from the node's table), its name as the class spells it and made,
// its type and kind. Described once per class, by its first construction.
struct MwClassField {
    ptrdiff_t offset;
    const char *spelling;
    SbName name;
    SoType type;
    short kind;
    signed char holdsNodes;
};

struct MwClassFields {
    std::vector<MwClassField> fields;
    size_t reserve = 0;   // the room a table made from them reserves
};

class MwDataLink;

// A table's list of entries. A node read and never looked at through its
// table has no entries of its own: its class fields are told by the class's
// description, and the entries are made the first time anything asks for
// the list. The table's own walks that only read go over the description
// (MwDataLink::forEachLink) and make nothing.
class MwEntryList {
public:
    using Vector = std::vector<MwFieldLink *, MwEntrySlots<MwFieldLink *>>;
    using value_type = MwFieldLink *;
    using iterator = Vector::iterator;
    using const_iterator = Vector::const_iterator;

    MwEntryList(const MwEntryList &) = delete;
    MwEntryList &operator=(const MwEntryList &) = delete;

    operator const Vector &() const { return made(); }
    size_t size() const { return made().size(); }
    bool empty() const { return made().empty(); }
    size_t capacity() const { return made().capacity(); }
    MwFieldLink *operator[](size_t i) const { return made()[i]; }
    MwFieldLink *front() const { return made().front(); }
    MwFieldLink *back() const { return made().back(); }
    iterator begin() { return made().begin(); }
    iterator end() { return made().end(); }
    const_iterator begin() const { return made().begin(); }
    const_iterator end() const { return made().end(); }
    void push_back(MwFieldLink *e) { made().push_back(e); }
    void pop_back() { made().pop_back(); }
    iterator insert(const_iterator at, MwFieldLink *e) { return made().insert(at, e); }
    iterator erase(const_iterator at) { return made().erase(at); }
    iterator erase(const_iterator first, const_iterator last) { return made().erase(first, last); }
    void reserve(size_t n) { made().reserve(n); }
    void clear() { made().clear(); }

private:
    friend class MwDataLink;
    MwEntryList() = default;
    inline Vector &made() const;
    Vector list_;
};

class MwDataLink {
public:
    using Entries = MwEntryList::Vector;

    MwDataLink();
    ~MwDataLink();
    MwDataLink(const MwDataLink &) = delete;
    MwDataLink &operator=(const MwDataLink &) = delete;

    void *treeItem = nullptr;   // the object tree's item for this node
    SoNode *owner = nullptr;
    MwStatementList statements;   // nodes met in the body that are not field values
    MwEntryList entries;
    MwProto *proto = nullptr;
    MwProtoInstance *instance = nullptr;

    void addField(SoField *field, const char *name, int kind, SbBool own);
    void addField(SoField *field, const SbName &name, int kind, SbBool own);
    // Room for `count` entries made in one block: a node's class fields.
    void reserveLinks(size_t count);
    // A new node of a described class takes its class fields from the
    // description: takeClassField answers whether the field added is the
    // next one described (FALSE makes the entries, and the field is added
    // as any other). useClassFields is FALSE when the class has none.
    bool useClassFields(const MwClassFields *fields);
    bool takeClassField(const SoField *field, const char *spelling, int kind);
    // The description the node's class fields are taken from while it has
    // no entries of its own (nullptr once they are made; see MwEntryList).
    const MwClassFields *classFields() const { return blockSize_ == 0 ? classFields_ : nullptr; }
    bool entriesMade() const { return !classFields(); }
    // Calls fn(MwFieldLink *) for every entry. Without entries of its own the
    // node's class fields come one after another in one passing entry: fn
    // reads what it is given and keeps no pointer to it.
    template <class Fn>
    void forEachLink(Fn &&fn) const;
    // The entry of the described class field spelled `name` (-1: none).
    int findClassField(const char *name) const;
    // A passing entry for class field `i` of `described` (see forEachLink).
    void fillClassLink(MwFieldLink &link, const MwClassFields &described, size_t i) const;
    // The node's field that a described class field is.
    SoField *fieldAt(const MwClassField &f) const
    {
        return reinterpret_cast<SoField *>(const_cast<char *>(reinterpret_cast<const char *>(this)) + f.offset);
    }
    // The entries made now (see MwEntryList).
    void makeEntries();
    // Deletes an entry taken out of `entries` (not the field).
    static void dropLink(MwFieldLink *entry);
    MwFieldLink *findLinkByName(const char *name) const;
    MwFieldLink *findLinkByName(const SbName &name) const;
    MwFieldLink *findLinkByField(const SoField *field) const;
    void getFieldsOfKind(SbPList &fields, int kind) const;

    SoField *addOutgoingRoute(SoNode *route, const char *name, SoField *field);
    SoField *addIncomingRoute(SoNode *route, const char *name, SoField *field);
    void removeRoute(SoNode *route, SoField *field, SbBool detach);
    void disconnectFieldRoutes(SoField *field, SbBool detach);
    void disconnectEntryRoutes(MwFieldLink *entry, SbBool detach);
    void disconnectRoutes(SbBool detach);

    void enableNotify(SbBool on);
    void resolveIsFields();
    // Binds the entries named by IS to the instance's fields. A field that
    // follows an instance field takes its value now and is connected at the
    // first change of that field (MwProtoInstance::followLater); node
    // values and events out are connected at once.
    void connectIsFields(MwProtoInstance *instance);
    // `field` follows `target` (a list of one value follows a single value).
    static void connectIsField(SoField *field, SoField *target);
    // `pause`, when given, is stepped at every node met.
    void collectNodes(SbPList &nodes, MwWritePause *pause = nullptr);
    // The nodes under `root` through the interface tables: root's own table,
    // or, without one, the tables of root's children in order.
    static void collectNodesUnder(SoNode *root, SbPList &nodes, MwWritePause *pause = nullptr);
    // `done` references every node met, so nothing is freed while the
    // release runs; emptying it frees the scene.
    void prepareRelease(SoNodeList &done);
    // Connections off and ROUTEs dropped in one pass over the entries, then
    // the release of every node the entries hold.
    void releaseFieldNodes(SoNodeList &done);

    SbBool readInstance(SoInput *in);
    static SbBool readFields(SoInput *in, MwDataLink *link);
    SbBool writeHeader(SoOutput *out, SoNode *node);
    int writeFields(SoOutput *out, SbBool nodeSyntax);
    void writeDeclaration(SoOutput *out, const char *keyword, MwFieldLink *entry, SbBool withValue);
    // The value line of an entry: indentation, name, value, line break.
    static void writeValueLine(SoOutput *out, const SbName &name, SoField *field);
    static void writeFooter(SoOutput *out);
    // Numeric lists (floats, integers, vectors, colours) written without the
    // library's per-value formatting; FALSE for other fields.
    static bool writeNumberList(SoOutput *out, const SbName &name, SoField *field);
    // Number lists and rotations, which the writer lays out itself.
    static bool isNumberList(const SoField *field);
    // The value of such a field and a line break.
    static void writeNumberValue(SoOutput *out, SoField *field);
    // The value of any other field as the field writes it (no line break).
    static void writeFieldValue(SoOutput *out, const SoField *field);

    // Set by PROTO instances: their lists are written differently.
    bool isProtoInstance() const { return protoInstanceNode; }
    bool protoInstanceNode = false;
    // Set by classes whose fields nobody but the class itself watches while
    // a new node's body is read (no field of the table is connected then,
    // every field notifies), and which bring their library side up to date
    // after the body: the fields then read without a notification each.
    bool quietBodyRead = false;
    // Set while a class builds the library side of a node that nothing
    // observes yet (in its constructor, after a new node's body): its notify
    // then passes nothing on, there being no cache, parent or sensor to tell.
    bool buildingUnseen = false;

    // Hooks that the PROTO and ROUTE classes install when they exist.
    static MwDataLink *(*currentProtoLink)();         // table of the PROTO being read
    static MwRouteEnds *(*routeEnds)(SoNode *route);  // a ROUTE node's ends
    static void (*protoBodyNodes)(SoNode *proto, SbPList &nodes);
    static SbBool (*isProtoNode)(const SoNode *node);
    // Installed by PROTO instances, which make their body copies node by
    // node: while such a copy is made, a node's body comes from the node it
    // copies instead of the input (each class reads around it as always).
    // 1 or 0 for that copy's result; -1 when this body is read from input.
    static int (*bodyFromNode)(MwDataLink *link);

private:
    // Around the body of readInstance, in frames of their own.
    __attribute__((noinline)) void beginBody();
    __attribute__((noinline)) void endBody(SoInput *in);

    // Set at the first ROUTE of any entry: a table without one is not
    // searched for ROUTEs when its node goes.
    bool routed_ = false;
    // The sizes first: they share a word with the flags above.
    unsigned short blockSize_ = 0, blockUsed_ = 0;
    // blockSize_ links, then the room of the list of entries. Before the
    // entries are made: no block, and the class's description with
    // blockUsed_ of its fields taken.
    union {
        MwFieldLink *linkBlock_ = nullptr;
        const MwClassFields *classFields_;
    };
    friend class MwEntryList;
    static MwDataLink *ofEntries(const MwEntryList *list);
};

inline MwEntryList::Vector &MwEntryList::made() const
{
    MwDataLink *link = MwDataLink::ofEntries(this);
    if (link->classFields())
        link->makeEntries();
    return const_cast<Vector &>(list_);
}

inline MwDataLink *MwDataLink::ofEntries(const MwEntryList *list)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    constexpr size_t at = offsetof(MwDataLink, entries);
#pragma GCC diagnostic pop
    return reinterpret_cast<MwDataLink *>(const_cast<char *>(reinterpret_cast<const char *>(list)) - at);
}

template <class Fn>
void MwDataLink::forEachLink(Fn &&fn) const
{
    if (!classFields()) {
        for (MwFieldLink *e : entries.list_)
            fn(e);
        return;
    }
    // Taken first: what fn does may make the entries meanwhile.
    const MwClassFields &described = *classFields();
    const size_t count = blockUsed_;
    MwFieldLink passing;
    passing.pooled = true;
    for (size_t i = 0; i < count; i++) {
        fillClassLink(passing, described, i);
        fn(&passing);
    }
}
