#include "tree/SpecNodeItem.h"

#include <Inventor/SoType.h>
#include <Inventor/fields/SoFieldData.h>
#include <Inventor/fields/SoMFFloat.h>
#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/nodes/SoNode.h>

#include "core/MwDataLink.h"
#include "core/MwRuntime.h"
#include "tree/FieldItems.h"
#include "tree/TreeBuilder.h"
#include "tree/TreeHost.h"
#include "tree/TreeView.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

namespace {

// A member field of a node class: its offset in the node and what it holds
// (the same in every node of the class).
struct FieldPlace {
    std::ptrdiff_t offset = -1;   // -1: not a member, looked up by name
    signed char holdsNodes = 0;   // 1 one node, 2 a list of nodes
    bool floatList = false;       // an MFFloat
};

// The strings of a table entry and its node type, made once: every item of
// the class shares them instead of making its own copies. The items get
// views of the texts (no reference count to touch for each of the tens of
// thousands of items of a large world); the texts themselves live as long
// as the program.
struct SpecStrings {
    QString label;
    QString readLabel;
    std::vector<QString> fieldNames;
    std::vector<SbName> fieldKeys;
    // Where each field stood in the interface of the last node asked: nodes
    // of one class list their fields in one order.
    std::vector<size_t> fieldHints;
    // Where each field lies inside a node of each class met, for the fields
    // that are members of the class: reading a fresh node's interface costs
    // more than the rest of the item. Kept for good: an item being filled may
    // hold on to its class's list while items below it are made.
    std::vector<std::pair<SoType, std::vector<FieldPlace>>> fieldPlaces;
    SoType type = SoType::badType();
    unsigned typeGeneration = 0;
};

QString viewOf(const QString &text) { return QString::fromRawData(text.constData(), text.size()); }

SpecStrings &stringsOf(const NodeItemSpec &spec)
{
    struct Known {
        std::vector<QString> texts;   // owned, never changed
        SpecStrings views;
    };
    if (spec.made)
        return static_cast<Known *>(spec.made)->views;
    static std::unordered_map<const NodeItemSpec *, std::unique_ptr<Known>> known;
    auto it = known.find(&spec);
    if (it == known.end()) {
        auto k = std::make_unique<Known>();
        k->texts.reserve(spec.fields.size() + 2);
        k->texts.push_back(QString::fromUtf8(spec.label));
        k->texts.push_back(spec.readLabel ? QString::fromUtf8(spec.readLabel) : k->texts[0]);
        for (const FieldSpec &f : spec.fields)
            k->texts.push_back(QString::fromLatin1(f.name));
        SpecStrings &s = k->views;
        s.label = viewOf(k->texts[0]);
        s.readLabel = viewOf(k->texts[1]);
        s.fieldNames.reserve(spec.fields.size());
        s.fieldKeys.reserve(spec.fields.size());
        for (size_t i = 0; i < spec.fields.size(); i++) {
            s.fieldNames.push_back(viewOf(k->texts[i + 2]));
            s.fieldKeys.emplace_back(spec.fields[i].name);
        }
        s.fieldHints.assign(spec.fields.size(), 0);
        it = known.emplace(&spec, std::move(k)).first;
    }
    spec.made = it->second.get();
    return it->second->views;
}

// The node type of the class's name, asked again when the names changed
// since (a class registered after the first ask).
SoType typeOf(const NodeItemSpec &spec)
{
    SpecStrings &s = stringsOf(spec);
    const unsigned generation = TreeBuilder::NamesGeneration();
    if (s.type.isBad() || s.typeGeneration != generation) {
        s.type = MwRuntime::typeFromVrmlName(spec.vrmlName);
        s.typeGeneration = generation;
    }
    return s.type;
}

// NodeItem::FieldOf, looked up first where the field stood last time
// (names are one pointer per spelling, so a match is one comparison).
// `member`: the entry found is the class's own field.
SoField *fieldOf(SoNode *n, const SbName &key, size_t &hint, bool &member)
{
    member = false;
    if (MwDataLink *link = MwRuntime::getDataLink(n)) {
        const auto &entries = link->entries;
        const char *name = key.getString();
        if (hint < entries.size() && entries[hint]->name.getString() == name && entries[hint]->field) {
            member = entries[hint]->own == 1;
            return entries[hint]->field;
        }
        for (size_t i = 0; i < entries.size(); i++)
            if (entries[i]->name.getString() == name) {
                if (entries[i]->field) {
                    hint = i;
                    member = entries[i]->own == 1;
                    return entries[i]->field;
                }
                break;
            }
    }
    return NodeItem::FieldOf(n, key);
}

// Where the table entry's fields lie in nodes of the node's class: found by name on
// the first node of the class. A field has a place when its entry is the
// class's own and the class's field data lists it (a member at a fixed
// offset in every node of the class).
const FieldPlace *fieldPlaces(SpecStrings &s, SoNode *n)
{
    const SoType type = n->getTypeId();
    for (const auto &known : s.fieldPlaces)
        if (known.first == type)
            return known.second.data();
    std::vector<FieldPlace> places(s.fieldKeys.size());
    const SoFieldData *data = n->getFieldData();
    for (size_t i = 0; i < s.fieldKeys.size(); i++) {
        bool member = false;
        SoField *field = fieldOf(n, s.fieldKeys[i], s.fieldHints[i], member);
        if (!field || !member || !data || data->getIndex(n, field) < 0)
            continue;
        FieldPlace &p = places[i];
        p.offset = reinterpret_cast<char *>(field) - reinterpret_cast<char *>(n);
        p.holdsNodes = field->isOfType(SoSFNode::getClassTypeId())   ? 1
                       : field->isOfType(SoMFNode::getClassTypeId()) ? 2
                                                                     : 0;
        p.floatList = field->isOfType(SoMFFloat::getClassTypeId());
    }
    s.fieldPlaces.emplace_back(type, std::move(places));
    return s.fieldPlaces.back().second.data();
}

SoField *fieldAt(SoNode *n, const FieldPlace &place)
{
    return reinterpret_cast<SoField *>(reinterpret_cast<char *>(n) + place.offset);
}

}  // namespace

SpecNodeItem::SpecNodeItem(const NodeItemSpec &s, SoNode *existing, bool create) : spec(s)
{
    typeCode = spec.code;
    leaf = spec.leaf;
    const SpecStrings &strings = stringsOf(spec);
    label = strings.label;
    if (existing) {
        const SoType type = typeOf(spec);
        if (type.isBad() || !existing->isOfType(type))
            return;
        label = strings.readLabel;
        SetNode(existing);
        ApplyDefLabel();
    } else if (create) {
        const SoType t = MwRuntime::typeFromVrmlName(spec.vrmlName);
        if (t.isBad() || !t.canCreateInstance())
            return;
        SetNode(static_cast<SoNode *>(t.createInstance()));
    }
    ClaimBackPointer();
}

bool SpecNodeItem::IsNodeOf(const SoNode *n, const char *vrmlName)
{
    if (!n || !vrmlName)
        return false;
    // The same few names are asked for again and again (the node of each
    // Shape's fields): their types are kept while the names stay as they were.
    struct Known {
        std::string name;
        SoType type;
        unsigned generation;
    };
    static std::unordered_map<const char *, Known> known;
    const unsigned generation = TreeBuilder::NamesGeneration();
    auto it = known.find(vrmlName);
    if (it == known.end() || it->second.name != vrmlName || it->second.generation != generation)
        it = known.insert_or_assign(vrmlName, Known{vrmlName, MwRuntime::typeFromVrmlName(vrmlName), generation}).first;
    const SoType t = it->second.type;
    return !t.isBad() && n->isOfType(t);
}

NodeItem *SpecNodeItem::MakeFieldItem(SoNode *owner, const QString &name, int code, SoField *field)
{
    switch (code) {
    case TypeSFBool: return new SFBoolItem(owner, name);
    case TypeSFColor: return new SFColorItem(owner, name);
    case TypeSFFloat: return new SFFloatItem(owner, name, field);
    case TypeSFImage: return new SFImageItem(owner, name);
    case TypeSFInt32: return new SFInt32Item(owner, name);
    case TypeSFRotation: return new SFRotationItem(owner, name);
    case TypeSFString: return new SFStringItem(owner, name);
    case TypeSFTime: return new SFTimeItem(owner, name);
    case TypeSFVec2f: return new SFVec2fItem(owner, name);
    case TypeSFVec3f: return new SFVec3fItem(owner, name);
    case TypeSFNode: return new SFNodeItem(owner, name);
    case TypeMFNode: return new MFNodeItem(owner, name);
    default: return TreeBuilder::CreateFieldItem(owner, field, name);
    }
}

void SpecNodeItem::AddFieldItems()
{
    if (!node || !children.empty())
        return;
    children.reserve(spec.fields.size());
    if (TreeControl *c = control())
        if (treeHandle)
            c->ReserveChildren(treeHandle, int(spec.fields.size()));
    SpecStrings &strings = stringsOf(spec);
    const FieldPlace *places = fieldPlaces(strings, node);
    // The nodes that the node-valued fields hold get their items below the
    // field items: their places in the view's node table start loading now.
    if (treeView)
        for (size_t i = 0; i < spec.fields.size(); i++) {
            const FieldPlace &p = places[i];
            if (p.offset < 0 || !p.holdsNodes)
                continue;
            if (p.holdsNodes == 1) {
                treeView->nodeList().prefetch(static_cast<SoSFNode *>(fieldAt(node, p))->getValue());
            } else {
                auto *list = static_cast<SoMFNode *>(fieldAt(node, p));
                for (int k = 0; k < list->getNum() && k < 4; k++)
                    treeView->nodeList().prefetch((*list)[k]);
            }
        }
    for (size_t i = 0; i < spec.fields.size(); i++) {
        const FieldSpec &f = spec.fields[i];
        const FieldPlace &p = places[i];
        bool member = false;
        SoField *field = p.offset >= 0 ? fieldAt(node, p)
                                       : fieldOf(node, strings.fieldKeys[i], strings.fieldHints[i], member);
        if (!field)
            continue;
        // A float member that is no list needs no look at the field itself.
        NodeItem *item = f.code == TypeSFFloat && p.offset >= 0 && !p.floatList
                             ? new SFFloatItem(node, strings.fieldNames[i], nullptr)
                             : MakeFieldItem(node, strings.fieldNames[i], f.code, field);
        if (!item)
            continue;
        item->parent = this;
        AppendChild(item);
        fieldAppended(static_cast<FieldItem *>(item), field);
    }
}

FieldItem *SpecNodeItem::FieldItemNamed(const char *name) const
{
    for (TreeItem *c : children)
        if (c->fieldName == QLatin1String(name) && IsFieldTypeCode(c->typeCode))
            return static_cast<FieldItem *>(c);
    return nullptr;
}

int *SpecNodeItem::TestStateWord() const
{
    return treeView && treeView->host() ? treeView->host()->TestStateWord() : nullptr;
}

void SpecNodeItem::appendUnder(TreeItem *fieldItem, TreeItem *item)
{
    if (!fieldItem || !item)
        return;
    fieldItem->AppendChild(item);
    fieldItem->noChildren = false;
}

void AddInterfaceFieldItems(NodeItem *item)
{
    SoNode *n = item->GetNode();
    MwDataLink *link = n ? MwRuntime::getDataLink(n) : nullptr;
    if (!link)
        return;
    TreeBuilder builder(item->GetRoot());
    // The entries are read by index: an item made below may add entries.
    for (size_t i = 0; i < link->entries.size(); i++) {
        MwFieldLink *e = link->entries[i];
        NodeItem *fi = TreeBuilder::CreateEntryItem(n, e);
        if (!fi)
            continue;
        fi->parent = item;
        item->AppendChild(fi);
        // The item's class tells the field's (the node-valued items are
        // made for those two field classes only).
        if (fi->typeCode == TypeMFNode) {
            builder.AddFieldNodes(static_cast<SoMFNode *>(e->field), fi);
        } else if (fi->typeCode == TypeSFNode) {
            if (SoNode *value = static_cast<SoSFNode *>(e->field)->getValue())
                if (NodeItem *child = builder.CreateItem(value)) {
                    fi->AddChild(child);
                    builder.AddChildItems(child);
                }
        }
    }
}
