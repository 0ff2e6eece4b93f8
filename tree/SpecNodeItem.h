// The common shape of the per-node item classes: a type code, a default
// label, the node class the item stands for and the field items it shows, in
// tree order. Each class of GroupingItems, GeometryItems and LeafItems is one
// table entry plus what it does beyond the table.
#pragma once

#include <vector>

#include "tree/TreeItem.h"

class FieldItem;

struct FieldSpec {
    const char *name;
    int code;   // the field item class (a field type code); 0: by the field's type
};

struct NodeItemSpec {
    int code;
    const char *vrmlName;
    const char *label;       // default label
    const char *readLabel;   // label on an existing node, nullptr: the default one
    bool leaf;
    std::vector<FieldSpec> fields;
    // The entry's strings and field places, made by the first item of the
    // class and kept for good (SpecNodeItem.cpp).
    mutable void *made = nullptr;
};

class SpecNodeItem : public NodeItem {
public:
    // With an existing node the item stands for it (the DEF name, when longer
    // than one character, is the label); without one and with create, the
    // item makes a new node of its class. A node of another class is refused:
    // the item then has no node.
    SpecNodeItem(const NodeItemSpec &spec, SoNode *existing, bool create);

    // Appends the field items in the table's order.
    void AddFieldItems() override;
    FieldItem *FieldItemNamed(const char *name) const;

    // The node is of the VRML class of that name (or derives from it).
    static bool IsNodeOf(const SoNode *n, const char *vrmlName);
    // The field item of the field type code (0: by the field's own type) for
    // the owner's field of that name, already found.
    static NodeItem *MakeFieldItem(SoNode *owner, const QString &name, int code, SoField *field);
    // The document's run-mode word, for the nodes that play media.
    int *TestStateWord() const;

    const NodeItemSpec &spec;

protected:
    // Called after each field item has been appended (a node-valued field
    // puts the item of its node below); `field` is the item's field.
    virtual void fieldAppended(FieldItem *item, SoField *field) {}
    // Appends an item under a field item.
    static void appendUnder(TreeItem *fieldItem, TreeItem *item);
};

// The field items of a node's interface: fields and exposedFields in table
// order, the items of their nodes below (Script, PROTO, PROTO instance).
void AddInterfaceFieldItems(NodeItem *item);

// Gives every node type, PROTO, PROTO instance and ROUTE its item class in
// the tree builder's factory (once).
void RegisterNodeItemClasses();

// Declares an item class of the table: a constructor that makes its node
// and one on an existing node.
#define QB_SPEC_ITEM_CLASS(Class)                  \
    class Class : public SpecNodeItem {            \
    public:                                        \
        explicit Class(bool create);               \
        explicit Class(SoNode *existing);          \
    }

// Defines the two constructors of a table class.
#define QB_SPEC_ITEM_CTORS(Class, spec)                                \
    Class::Class(bool create) : SpecNodeItem(spec, nullptr, create) {} \
    Class::Class(SoNode *existing) : SpecNodeItem(spec, existing, true) {}
