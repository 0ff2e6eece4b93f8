/*
 * Tests the tree view of a VRML scene through one fixture: load() turns VRML text into a scene and
 * its items, at() reaches an item by its index path, and the test then acts on the view, an item
 * or a TreeBuilder. The outcome is read from the item tree, from the Inventor nodes below world,
 * and from what the control, host and scripted editors recorded, because these have to stay in
 * step. Undo is checked by handing the records in host.undo to RunUndo. Steps within a test often
 * build on the tree left by the step before, so their order and the indexes they use belong
 * together.
 */
#include "tests/tree/TreeFixture.h"

#include <Inventor/SbTime.h>
#include <Inventor/fields/SoMFString.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFEnum.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/fields/SoSFTime.h>
#include <Inventor/nodes/SoGroup.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/MwRuntime.h"
#include "platform/AppGlobals.h"
#include "tests/support/QbTest.h"
#include "tree/FieldItems.h"
#include "tree/UseItem.h"

namespace {

// The field item of that name below a node item.
TreeItem *fieldItem(TreeItem *nodeItem, const char *name)
{
    for (TreeItem *c : nodeItem->children)
        if (c->fieldName == QLatin1String(name))
            return c;
    // Null is a normal answer: an eventIn such as set_bind has no item until one is made, so a
    // caller that can meet this case tests the pointer first.
    return nullptr;
}

}  // namespace

// --- type codes and list-level additions ---------------------------------------------------------

TEST_F(TreeTest, TypeCodesAnswerZeroAndOneByKind)
{
    load("DEF Lamp PointLight {} Group { children Box {} }");
    TreeItem *light = at({0});
    TreeItem *color = fieldItem(light, "color");
    ASSERT_NE(color, nullptr);
    // Codes 0 and 1 hold for the root, a node item and a field item alike, while a Type code holds
    // just for its own kind: the lamp answers TypePointLight but not TypeGroup, and its color
    // field answers TypeSFColor but not the type of its owner.
    struct Case {
        TreeItem *item;
        int code;
        bool expected;
    } cases[] = {
        {view->root(), 0, true}, {view->root(), 1, true}, {view->root(), TypePointLight, false},
        {view->root(), TypeUse, false}, {light, 0, true}, {light, 1, true}, {light, TypePointLight, true},
        {light, TypeGroup, false}, {color, 0, true}, {color, 1, true}, {color, TypeSFColor, true},
        {color, TypePointLight, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.item->IsType(c.code), c.expected) << c.item->label.toStdString() << " " << c.code;
    // A bare TreeItem tells the two general codes apart: it answers 0 but not 1.
    TreeItem plain;
    EXPECT_TRUE(plain.IsType(0));
    EXPECT_FALSE(plain.IsType(1));
}

TEST_F(TreeTest, AdditionsFollowLeafRootAndAppendRules)
{
    // The steps below share this tree, so each index depends on the insertions before it.
    load("DEF Aa Group {} DEF Bb Group {}");
    EXPECT_EQ(topLabels(), (QStringList{"Aa", "Bb"})) << "the builder appends top-level items";

    // An item added to a leaf goes right after it in the leaf's parent.
    TreeItem *a = at({0});
    // A Group's first child is a field item marked leaf. A leaf takes no children of its own,
    // which is why the new item ends up with the Group item as its parent.
    TreeItem *leafField = a->children.front();
    ASSERT_TRUE(leafField->leaf);
    auto *extra = new NodeItem;
    extra->label = QStringLiteral("extra");
    leafField->AddChild(extra);
    EXPECT_EQ(extra->parent, a);
    EXPECT_EQ(extra->GetIndex(), leafField->GetIndex() + 1);
    // Adding an item this way also moves the selection to it.
    EXPECT_TRUE(extra->selected);

    // AddChildItem on the root puts item and node first.
    TreeBuilder builder(view->root());
    SoNode *box = makeNode("Transform");
    NodeItem *item = builder.CreateItem(box);
    view->root()->AddChildItem(item);
    EXPECT_EQ(view->root()->GetChild(0), item);
    EXPECT_EQ(world->getChild(0), box);
    // The control keeps its own row order, so a front insertion has to reach the item tree, the
    // scene and the control.
    EXPECT_EQ(control.childTexts(view->rootHandle).front(), item->label);

    // AddChildNode on the root appends the node and lists it; on a node
    // item it lands right after that item's node.
    SoNode *last = makeNode("Group");
    view->root()->AddChildNode(last);
    EXPECT_EQ(world->getChild(world->getNumChildren() - 1), last);
    EXPECT_TRUE(view->nodeList().contains(last));
    SoNode *next = makeNode("Group");
    // The item's node is world child 0, so the new node goes to index 1 and pushes the node of Aa
    // to index 2.
    static_cast<NodeItem *>(item)->AddChildNode(next);
    EXPECT_EQ(world->getChild(1), next);

    // RemoveChildNode on the root with a foreign node changes nothing.
    a->Select();
    SoNode *foreign = makeNode("Group");
    // A new Inventor node has a reference count of 0, and a ref/unref pair during the call would
    // destroy it. The test's own reference keeps it alive until the unref below.
    foreign->ref();
    const int before = view->root()->ChildCount();
    view->root()->RemoveChildNode(foreign, true);
    EXPECT_EQ(view->root()->ChildCount(), before);
    EXPECT_EQ(view->GetSelectedItem(), a);
    foreign->unref();

    // Deleting an only child sets noChildren again.
    TreeItem *children = fieldItem(at({2}), "children");
    // The field starts out empty, so one addition and one deletion are enough to see noChildren
    // switch both ways.
    ASSERT_NE(children, nullptr);
    auto *only = new NodeItem;
    children->AddChild(only);
    EXPECT_FALSE(children->noChildren);
    children->DeleteChild(only);
    EXPECT_TRUE(children->noChildren);
}

// --- builder ---------------------------------------------------------------------------------------

TEST_F(TreeTest, BuilderGivesUseItemsAndSkipsNodesWithoutClass)
{
    load("DEF G Group { children Box {} } Transform { children USE G }");
    TreeItem *first = at({0});
    EXPECT_FALSE(first->IsType(TypeUse));
    TreeItem *use = fieldItem(at({1}), "children")->GetChild(0);
    ASSERT_NE(use, nullptr);
    EXPECT_TRUE(use->IsType(TypeUse));
    EXPECT_EQ(use->label, QStringLiteral("USE: G"));
    // G holds a Box, but its contents are listed just once, below the first occurrence. The USE
    // item stays empty.
    EXPECT_TRUE(use->children.empty());

    // A library group has no item class: no item for it nor its children,
    // but a second occurrence is a USE item.
    SoGroup *plain = new SoGroup;
    plain->addChild(makeNode("Box"));
    TreeBuilder builder(view->root());
    plain->ref();
    // Null means no item was made, yet the builder still remembers the node as met. That memory is
    // what makes the CreateItem call below answer with a USE item.
    EXPECT_EQ(builder.AddNode(plain, view->root()), nullptr);
    NodeItem *again = builder.CreateItem(plain);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsType(TypeUse));
    // CreateItem does not put the item into the tree, so the test owns it and deletes it before
    // giving up its reference to the node.
    delete again;
    plain->unref();

    // Fields of other types get no item.
    SoSFEnum e;
    EXPECT_EQ(TreeBuilder::CreateFieldItem(world, &e, QStringLiteral("x")), nullptr);
}

TEST_F(TreeTest, UseItemsAreFoundOutsideTheSubtreeOfTheirDefItem)
{
    load("Group { children [ DEF Aa Box {} USE Aa ] } Group { children USE Aa }");
    // One node stands behind three items here: the DEF item, the USE item next to it and the USE
    // item in the second Group.
    SoNode *box = SoNode::getByName("Aa");
    ASSERT_NE(box, nullptr);
    TreeItem *first = fieldItem(at({0}), "children");
    TreeItem *second = fieldItem(at({1}), "children");
    EXPECT_EQ(view->root()->FindItemByNode(box), first->GetChild(0)) << "the DEF item comes first";
    EXPECT_TRUE(first->GetChild(1)->IsType(TypeUse));
    // The USE item next to the DEF item comes earlier in the tree, but the search passes it over
    // and answers the one in the second Group.
    EXPECT_EQ(view->root()->FindUseItem(box), second->GetChild(0));
    // Forgetting the node removes the USE items FindUseItem reaches, from
    // tree and scene.
    view->root()->ForgetNode(box);
    EXPECT_TRUE(second->children.empty());
    EXPECT_EQ(static_cast<SoGroup *>(at({1})->GetNode())->getNumChildren(), 0);
    // ForgetNode leaves the DEF item and its USE neighbour in place, so the first Group still
    // counts 2 while the second drops to 0.
    EXPECT_EQ(first->ChildCount(), 2);
}

TEST_F(TreeTest, SyncRootAddsOnlyMissingTopLevelItems)
{
    load("DEF Aa Transform { children Shape { geometry Box {} } } DEF B Group {}");
    TreeBuilder builder(view->root());
    // The control's total is compared, not the number of top-level labels, so a duplicate row
    // below the Transform would show up too.
    const size_t before = control.items.size();
    builder.SyncRoot(view->root());
    EXPECT_EQ(control.items.size(), before) << "a complete tree gains nothing";

    // Labels follow a renamed node.
    at({1})->GetNode()->setName("Bee");
    world->addChild(makeNode("WorldInfo"));
    world->addChild(makeNode("PositionInterpolator"));
    builder.SyncRoot(view->root());
    EXPECT_EQ(topLabels(), (QStringList{"Aa", "Bee", "WorldInfo", "PositionInterpolator"}));
    // appendMode is static and outlives this builder, so a value left true would carry over to
    // whatever adds items next.
    EXPECT_FALSE(TreeBuilder::appendMode);
}

// --- renaming and the context menu -------------------------------------------------------------------

TEST_F(TreeTest, RenamingChecksTheName)
{
    load("DEF Old Transform {}");
    TreeItem *item = at({0});
    QString start;
    ASSERT_TRUE(view->BeginLabelEdit(item, start));
    EXPECT_EQ(start, QStringLiteral("Old"));
    // A space is repaired instead of refused: "my box" is accepted and becomes "my_box", both in
    // the label and as the node's name.
    EXPECT_TRUE(view->EndLabelEdit(item, QStringLiteral("my box")));
    EXPECT_EQ(item->label, QStringLiteral("my_box"));
    EXPECT_STREQ(item->GetNode()->getName().getString(), "my_box");
    EXPECT_TRUE(host.modified);

    // These break the VRML rules for names: a leading digit or minus sign, or a quote, hash, dot,
    // comma, bracket, brace, backslash or tab. Unlike the space, the tab is not turned into an
    // underscore.
    for (const char *bad : {"1box", "a\"b", "a#b", "a.b", "a{b", "a}b", "a[b", "a]b", "a,b", "a\\b", "a\tb", "-x"}) {
        host.messages.clear();
        EXPECT_FALSE(view->EndLabelEdit(item, QString::fromLatin1(bad))) << bad;
        // Messages are cleared in each round, so this demands one message per refused name. The
        // two checks after it make sure a refusal leaves label and node name alone.
        EXPECT_EQ(host.messages.size(), 1) << bad;
        EXPECT_EQ(item->label, QStringLiteral("my_box")) << bad;
        EXPECT_STREQ(item->GetNode()->getName().getString(), "my_box") << bad;
    }
    EXPECT_FALSE(view->EndLabelEdit(item, QString()));

    // An unnamed node's label is its type: leaving it as it is names nothing.
    load("WorldInfo {}");
    // Each load replaces the tree, so items have to be fetched again afterwards instead of being
    // kept from the earlier scene.
    TreeItem *unnamed = at({0});
    ASSERT_TRUE(view->BeginLabelEdit(unnamed, start));
    EXPECT_FALSE(view->EndLabelEdit(unnamed, unnamed->label));
    EXPECT_EQ(unnamed->GetNode()->getName().getLength(), 0);
    load("DEF my_box Transform {}");
    item = at({0});
    // Field items, the root and USE items cannot be renamed.
    EXPECT_FALSE(view->BeginLabelEdit(item->children.front(), start));
    EXPECT_FALSE(view->BeginLabelEdit(view->root(), start));
}

TEST_F(TreeTest, RenamingAProtoInstanceKeepsThePrototypeName)
{
    load("PROTO Wheel [ field SFFloat r 1 ] { Transform {} } DEF W1 Wheel {}");
    TreeItem *instance = nullptr;
    // The instance is found by its type code, so the test does not depend on which top-level index
    // it gets next to the PROTO declaration.
    for (TreeItem *c : view->root()->children)
        if (c->IsType(TypeProtoInstance))
            instance = c;
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(view->EndLabelEdit(instance, QStringLiteral("Front")));
    // The label is made of the node name and the prototype name in angle brackets, with a trailing
    // space that belongs to the text.
    EXPECT_EQ(instance->label, QStringLiteral("Front <Wheel> "));
    QString start;
    ASSERT_TRUE(view->BeginLabelEdit(instance, start));
    // Editing starts from the bare name. If the whole label were offered, accepting it would put
    // "<Wheel>" into the node's name.
    EXPECT_EQ(start, QStringLiteral("Front"));
}

TEST_F(TreeTest, ContextMenuNeedsAWorldWithItems)
{
    EXPECT_TRUE(view->ContextMenu().empty());
    load("Group {}");
    const auto menu = view->ContextMenu();
    // This has to be an ASSERT, because the lines below index up to entry 11.
    ASSERT_EQ(menu.size(), 12u);
    EXPECT_EQ(menu[0].text, QStringLiteral("&Delete"));
    EXPECT_EQ(menu[9].text, QStringLiteral("Show &PROTO Children"));
    EXPECT_EQ(menu[11].text, QStringLiteral("&IS "));
}

// --- field items -----------------------------------------------------------------------------------

TEST_F(TreeTest, NumberDialogRangesFollowOwnerAndField)
{
    load("SpotLight {} PointLight {} Switch {} ElevationGrid {} DirectionalLight {} TimeSensor {}");
    ScriptedEditors editors;
    // Each dialog is answered with Cancel, so the requests can be inspected without changing the
    // document.
    editors.answer = false;
    // The float constant is intended: EXPECT_DOUBLE_EQ allows a difference of just a few units in
    // the last place, and pi in full double precision differs from this value by about 9e-8.
    const double pi = 3.1415927f;
    struct Case {
        int type;
        const char *field;
        double min, max, step;
    } cases[] = {
        {TypeSpotLight, "radius", 0, 1e9, 0.1},
        {TypeSpotLight, "cutOffAngle", 0, pi / 2, 0.1},
        {TypeSpotLight, "ambientIntensity", 0, 1, 0.1},
        {TypePointLight, "ambientIntensity", -1e9, 1e9, 0.1},   // the dialog's own range
        {TypePointLight, "intensity", 0, 1, 0.1},
        {TypeSwitch, "whichChoice", -3, 1e9, 1},
        {TypeElevationGrid, "xDimension", 2, 1e9, 1},
        {TypeDirectionalLight, "intensity", 0, 1, 0.1},
        {TypeTimeSensor, "cycleInterval", 0.01, 1e9, 0.1},   // VRML wants a cycle above 0
        {TypeTimeSensor, "startTime", -1, 1e9, 0.1},
    };
    for (const Case &c : cases) {
        TreeItem *owner = nullptr;
        for (TreeItem *top : view->root()->children)
            if (top->IsType(c.type))
                owner = top;
        ASSERT_NE(owner, nullptr) << c.type;
        TreeItem *item = fieldItem(owner, c.field);
        // An ElevationGrid item lists no fields: its field items are made
        // where they are shown (the grid editor).
        std::unique_ptr<TreeItem> made;
        // The item made here is not attached to the tree, so the unique_ptr frees it at the end of
        // the round. Limiting this to ElevationGrid lets a missing item of another owner fail at
        // the assertion below.
        if (!item && owner->IsType(TypeElevationGrid)) {
            SoNode *n = owner->GetNode();
            made.reset(TreeBuilder::CreateFieldItem(n, NodeItem::FieldOf(n, c.field), c.field));
            item = made.get();
        }
        ASSERT_NE(item, nullptr) << c.field;
        editors.requests.clear();
        item->Edit();
        ASSERT_EQ(editors.requests.size(), 1u) << c.field;
        // This refers into the requests vector, so it is valid just until the next round clears
        // it.
        const FieldEditRequest &r = editors.requests[0];
        EXPECT_DOUBLE_EQ(r.min, c.min) << c.type << " " << c.field;
        EXPECT_DOUBLE_EQ(r.max, c.max) << c.type << " " << c.field;
        EXPECT_DOUBLE_EQ(r.step, c.step) << c.type << " " << c.field;
    }
    EXPECT_FALSE(host.modified) << "Cancel leaves the document unmodified";

    // A Box's sides are longer than 0.
    load("Box {} Transform {}");
    for (int top : {0, 1}) {
        TreeItem *item = fieldItem(at({top}), top == 0 ? "size" : "translation");
        ASSERT_NE(item, nullptr);
        editors.requests.clear();
        item->Edit();
        ASSERT_EQ(editors.requests.size(), 1u);
        const FieldEditRequest &r = editors.requests[0];
        // The lower limits of the three components sit at the even indexes 0, 2 and 4.
        for (int c : {0, 2, 4})
            EXPECT_FLOAT_EQ(r.limits[c], top == 0 ? 0.001f : -1e8f) << top << " " << c;
    }
}

TEST_F(TreeTest, AvatarSizeElementsAreLabelled)
{
    load("NavigationInfo { avatarSize [ 0.25 1.6 0.75 2 ] type [ \"WALK\" \"ANY\" ] }");
    TreeItem *avatar = fieldItem(at({0}), "avatarSize");
    ASSERT_NE(avatar, nullptr);
    // The first three elements have names of their own. The fourth has none and falls back to its
    // index, "[3]".
    EXPECT_EQ(labels(avatar), (QStringList{"Collide Distance", "Avatar Height", "Step Height", "[3]"}));
    EXPECT_EQ(labels(fieldItem(at({0}), "type")), (QStringList{"WALK", "ANY"}));
}

TEST_F(TreeTest, CancelPutsTheExactOldValueBack)
{
    load("TimeSensor { startTime 1234567890.123456 } FontStyle { justify \"MIDDLE\" }"
         "DEF V Viewpoint {}");
    ScriptedEditors editors;

    // SFTime: no single-precision rounding on the way back.
    auto *start = static_cast<SoSFTime *>(NodeItem::FieldOf(at({0})->GetNode(), QStringLiteral("startTime")));
    // Near 1.2e9 a float can step only in units of 128, so a trip through single precision would
    // bring back 1234567936. The comparison below is therefore exact.
    const SbTime old = start->getValue();
    editors.answer = false;
    // The hook changes the field itself while the dialog is open, so Cancel has to write the saved
    // value back and cannot merely skip an assignment.
    editors.whileOpen = [](FieldEditRequest &r) { static_cast<SoSFTime *>(r.field)->setValue(5.0); };
    fieldItem(at({0}), "startTime")->Edit();
    EXPECT_EQ(start->getValue().getValue(), old.getValue());

    // justify: same values, same count.
    auto *justify = static_cast<SoMFString *>(NodeItem::FieldOf(at({1})->GetNode(), QStringLiteral("justify")));
    editors.whileOpen = [](FieldEditRequest &r) {
        auto *f = static_cast<SoMFString *>(r.field);
        f->set1Value(0, "BEGIN");
        // Writing index 1 grows the field from one value to two, so restoring "MIDDLE" at index 0
        // is not enough: the count has to shrink again.
        f->set1Value(1, "END");
    };
    fieldItem(at({1}), "justify")->Edit();
    ASSERT_EQ(justify->getNum(), 1);
    EXPECT_STREQ((*justify)[0].getString(), "MIDDLE");

    // OK on set_bind TRUE binds the node.
    editors.answer = true;
    editors.whileOpen = [](FieldEditRequest &r) { static_cast<SoSFBool *>(r.field)->setValue(TRUE); };
    TreeItem *bind = fieldItem(at({2}), "set_bind");
    if (!bind) {   // set_bind is an eventIn: its item is made on demand
        bind = new SFBoolItem(at({2})->GetNode(), QStringLiteral("set_bind"));
        // The new item is handed to the tree before Edit runs, so it has an owner item like the
        // field items the builder makes.
        at({2})->AppendChild(bind);
    }
    bind->Edit();
    ASSERT_EQ(host.bound.size(), 1u);
    EXPECT_EQ(host.bound[0], at({2})->GetNode());
    EXPECT_TRUE(host.modified);
}

TEST_F(TreeTest, NodeFieldsTakeItemsByOwner)
{
    load("IndexedFaceSet {} Group { children [ Box {} ] }");
    TreeBuilder builder(view->root());
    TreeItem *ifs = at({0});
    TreeItem *groupItem = at({1});
    ASSERT_NE(ifs, nullptr);
    // The IndexedFaceSet item lists no fields; a "coord" item below it
    // takes a Coordinate and refuses, with a message, what it cannot hold.
    auto *coordField = new SFNodeItem(ifs->GetNode(), QStringLiteral("coord"));
    ifs->AppendChild(coordField);
    host.messages.clear();
    NodeItem *box = builder.CreateItem(makeNode("Box"));
    coordField->AddChildItem(box);
    EXPECT_TRUE(coordField->children.empty()) << "a Box is not taken there";
    EXPECT_EQ(box->parent, nullptr);
    EXPECT_EQ(host.messages.size(), 1u);
    // The refused item got no parent, so it still belongs to the test.
    delete box;
    NodeItem *coord = builder.CreateItem(makeNode("Coordinate"));
    coordField->AddChildItem(coord);
    EXPECT_EQ(coordField->GetChild(0), coord);
    // Taking the item also sets the field in the scene: its value has to be the very node the item
    // stands for.
    EXPECT_EQ(static_cast<SoSFNode *>(NodeItem::FieldOf(ifs->GetNode(), QStringLiteral("coord")))->getValue(),
              coord->GetNode());

    auto *children = static_cast<NodeItem *>(fieldItem(groupItem, "children"));
    ASSERT_NE(children, nullptr);
    NodeItem *light = builder.CreateItem(makeNode("PointLight"));
    children->AddChildItem(light);
    // The Group already holds a Box. The light goes before it, in the item list and in the group
    // node alike.
    EXPECT_EQ(children->GetChild(0), light);
    auto *group = static_cast<SoGroup *>(groupItem->GetNode());
    EXPECT_EQ(group->getChild(0), light->GetNode());
}

// --- object drop and undo ---------------------------------------------------------------------------

class TreeDropTest : public TreeTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first. A failed ASSERT in SetUp keeps the test body from
        // running, so no test drops a file that could not be written.
        TreeTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("three.wrl"));
        // The local QFile is closed when SetUp returns, which flushes the text to disk before a
        // test reads the file by its path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#VRML V2.0 utf8\nDEF One Group {} DEF Two Group {} DEF Three Group {}\n");
    }
    QStringList labelsOf(TreeItem *item) const { return labels(item); }
    // Each test gets a fresh directory, which is removed together with the fixture.
    QTemporaryDir dir;
    QString path;
};

TEST_F(TreeDropTest, DropOnRootGoesFirstInFileOrderAndUndoes)
{
    load("DEF Kept Group {}");
    ASSERT_TRUE(view->DropObjectFile(view->root(), path));
    // A single addition to the root goes to the front, so adding the three nodes one by one that
    // way would give Three, Two, One. The drop has to keep the order of the file and still come
    // before Kept.
    EXPECT_EQ(topLabels(), (QStringList{"One", "Two", "Three", "Kept"}));
    // The whole drop is one record, so a single Undo takes out all three items.
    ASSERT_EQ(host.undo.size(), 1);
    ASSERT_TRUE(RunUndo(view.get(), host.undo));
    EXPECT_EQ(topLabels(), (QStringList{"Kept"}));
    EXPECT_EQ(world->getNumChildren(), 1);
}

TEST_F(TreeDropTest, DropOnNodeItemUndoesOnlyTheDroppedItems)
{
    load("Group { children [ DEF Target Group {} DEF After Group {} ] }");
    TreeItem *children = fieldItem(at({0}), "children");
    TreeItem *target = children->GetChild(0);
    ASSERT_TRUE(view->DropObjectFile(target, path));
    // Two items plus three dropped ones make 5. Target stays first and After last, so the dropped
    // items lie between them, directly behind the item they were dropped on.
    EXPECT_EQ(labels(children).size(), 5);
    EXPECT_EQ(labels(children).front(), QStringLiteral("Target"));
    EXPECT_EQ(labels(children).back(), QStringLiteral("After"));
    ASSERT_TRUE(RunUndo(view.get(), host.undo));
    EXPECT_EQ(labels(children), (QStringList{"Target", "After"}));
    EXPECT_EQ(static_cast<SoGroup *>(at({0})->GetNode())->getNumChildren(), 2);
}

TEST_F(TreeTest, UndoOfInsertDeleteAndStalePaths)
{
    load("DEF Sky Background { skyColor 0 0 1 } DEF Keep Group {}");
    // Insert at the root, then Undo.
    TreeBuilder builder(view->root());
    NodeItem *inserted = builder.CreateItem(makeNode("Group"));
    view->root()->AddChildItem(inserted);
    auto *record = new UndoRecord(UndoKindInsert);
    // The record is filled in after the insertion, because it notes where the item sits in the
    // tree; the 1 is the number of items to take out again.
    record->SetCount(inserted, 1);
    host.PushUndo(record);
    ASSERT_TRUE(RunUndo(view.get(), host.undo));
    EXPECT_EQ(topLabels(), (QStringList{"Sky", "Keep"}));
    // A record is used up by its Undo, and with none left RunUndo answers false.
    EXPECT_TRUE(host.undo.isEmpty());
    EXPECT_FALSE(RunUndo(view.get(), host.undo));

    // Delete the bound Background, then Undo: back at its index, bound again.
    static_cast<SoSFBool *>(NodeItem::FieldOf(at({0})->GetNode(), QStringLiteral("set_bind")))->setValue(TRUE);
    at({0})->Select();
    view->DeleteSelection();
    EXPECT_EQ(topLabels(), (QStringList{"Keep"}));
    ASSERT_EQ(host.undo.size(), 1);
    // The deleted node lives on in the record, and Undo puts back that same node, not a copy. The
    // pointer is taken now because RunUndo removes the record.
    SoNode *saved = host.undo[0]->saved->getChild(0);
    // Cleared so that the check below sees just the binding done by Undo.
    host.bound.clear();
    ASSERT_TRUE(RunUndo(view.get(), host.undo));
    EXPECT_EQ(topLabels(), (QStringList{"Sky", "Keep"}));
    EXPECT_EQ(world->getChild(0), saved);
    EXPECT_EQ(host.bound, std::vector<SoNode *>{saved});

    // A record whose path leads to another node does nothing.
    at({1})->Select();
    view->DeleteSelection();   // Keep goes; its record points at root index 1
    EXPECT_EQ(topLabels(), (QStringList{"Sky"}));
    auto *stale = new UndoRecord(UndoKindInsert);
    // This notes Sky at root index 0, the place that another Group takes over before Undo runs.
    stale->SetCount(at({0}), 1);
    host.PushUndo(stale);
    // The extra reference keeps Sky alive after its removal. While it exists the new Group cannot
    // be given the same address, so comparing node pointers is sure to tell the two apart.
    at({0})->GetNode()->ref();
    SoNode *sky = at({0})->GetNode();
    view->root()->RemoveChildNode(sky, true);
    NodeItem *other = builder.CreateItem(makeNode("Group"));
    view->root()->AddChildItem(other);
    // The answer is true even though the tree stays as it is.
    ASSERT_TRUE(RunUndo(view.get(), host.undo));
    EXPECT_EQ(view->root()->GetChild(0), other) << "another node at the recorded place stays";
    sky->unref();

    // In key-frame mode Undo does nothing and keeps the record.
    host.keyFrame = true;
    // The record of deleting Keep is still waiting, so the false answer below comes from key-frame
    // mode and not from an empty list.
    const int kept = host.undo.size();
    EXPECT_FALSE(RunUndo(view.get(), host.undo));
    EXPECT_EQ(host.undo.size(), kept);
}
