// The item classes of the node types, USE, ROUTE and PROTO in a tree built
// over the in-memory control.
#include "tests/tree/TreeFixture.h"

#include <Inventor/fields/SoMFFloat.h>
#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoLabel.h>

#include <QApplication>
#include <functional>
#include <set>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTemporaryDir>

#include "app/TreeGeometryEditors.h"
#include "core/MwProto.h"
#include "core/MwProtoInstance.h"
#include "core/MwRoute.h"
#include "core/MwRuntime.h"
#include "keyframe/AnimationGroup.h"
#include "nodes/MwAudioClip.h"
#include "nodes/MwMovieTexture.h"
#include "nodes/MwTimeSensor.h"
#include "platform/AppGlobals.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"
#include "editors/ExtrusionSheet.h"
#include "tree/FieldItems.h"
#include "tree/GeometryItems.h"
#include "tree/GroupingItems.h"
#include "tree/LeafItems.h"
#include "tree/ProtoItems.h"
#include "tree/RouteItem.h"
#include "dialogs/UseDlg.h"
#include "tree/UseItem.h"
#include "tests/support/QbTest.h"

namespace {

// Returns the first direct child filed under the field name, or null when none matches. A null
// item is accepted too, so one call can be nested in another and a missing outer item ends as a
// null result of the whole chain.
TreeItem *child(TreeItem *item, const char *fieldName)
{
    if (item)
        for (TreeItem *c : item->children)
            if (c->fieldName == QLatin1String(fieldName))
                return c;
    return nullptr;
}

// Copies the field out so that a whole range can be compared with a literal vector in one
// expectation. The cast is unchecked: the named field must exist on the node and be an SoMFFloat.
std::vector<float> values(SoNode *node, const char *name)
{
    auto *mf = static_cast<SoMFFloat *>(NodeItem::FieldOf(node, QLatin1String(name)));
    std::vector<float> out;
    for (int i = 0; i < mf->getNum(); i++)
        out.push_back((*mf)[i]);
    return out;
}

// The dialogs and sheets need the widget application.
class WidgetEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Qt allows one application object per process, so an existing one is kept.
        if (!QApplication::instance()) {
            // QApplication keeps references to argc and argv for as long as it lives, so they are
            // static and outlast this call. The object itself is not deleted here and stays until
            // the process ends.
            static int argc = 1;
            static char name[] = "test_tree";
            static char *argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }
};
// The initializer runs before main, which registers the environment ahead of RUN_ALL_TESTS. The
// variable exists only to have that initializer; gtest takes ownership of the object.
const auto *const widgetEnvironment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment);

}  // namespace

// --- grouping items ---------------------------------------------------------------------------

TEST_F(TreeTest, LodRangeElementsFollowTheLevels)
{
    // A LOD with n levels needs n - 1 ranges. Too few values are filled up with the last one
    // given, or 0 when there is none: [ 10 ] with four levels becomes 10, 10, 10. Surplus values
    // stay in the field but get no element item, so four values with four levels show three items,
    // and one level shows none although its 5 is kept.
    struct Case {
        const char *world;
        std::vector<float> range;
        QStringList items;
    } cases[] = {
        {"LOD { level [ Group {} Group {} Group {} ] }", {0, 0}, {"[0]", "[1]"}},
        {"LOD { range [ 10 ] level [ Group {} Group {} Group {} Group {} ] }", {10, 10, 10}, {"[0]", "[1]", "[2]"}},
        {"LOD { range [ 10 20 30 40 ] level [ Group {} Group {} Group {} Group {} ] }", {10, 20, 30, 40},
         {"[0]", "[1]", "[2]"}},
        {"LOD { range [ 5 ] level [ Group {} ] }", {5}, {}},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh tree by running the fixture's pair by hand. gtest runs its own
        // SetUp and TearDown around the whole body as well, so both are called more often than
        // once per test.
        SetUp();
        load(c.world);
        TreeItem *lod = at({0});
        ASSERT_TRUE(lod->IsType(TypeLOD)) << c.world;
        EXPECT_EQ(labels(lod), (QStringList{"center", "range", "level"}));
        EXPECT_EQ(values(lod->GetNode(), "range"), c.range) << c.world;
        EXPECT_EQ(labels(child(lod, "range")), c.items) << c.world;
        TearDown();
    }
}

TEST_F(TreeTest, LodLevelAddedAndRemovedThroughItsFieldItem)
{
    // One level needs no range. The second level calls for 2 - 1 = 1 value, which is added as 0
    // together with its element item; taking the level away removes the item alone.
    load("LOD { level [ Group {} ] }");
    TreeItem *lod = at({0});
    auto *level = static_cast<NodeItem *>(child(lod, "level"));
    TreeBuilder builder(view->root());
    NodeItem *second = builder.CreateItem(makeNode("Group"));
    level->AddChildItem(second);
    EXPECT_EQ(values(lod->GetNode(), "range"), std::vector<float>{0});
    EXPECT_EQ(labels(child(lod, "range")), QStringList{"[0]"});
    level->RemoveChildNode(second->GetNode(), true);
    EXPECT_TRUE(labels(child(lod, "range")).isEmpty());
    EXPECT_EQ(values(lod->GetNode(), "range"), std::vector<float>{0}) << "the value stays";
}

TEST_F(TreeTest, LabelsAndFieldOrder)
{
    // The names and the order in this text are chosen to differ from what the tree shows. A DEF
    // name of one character gives way to the class name, so A and C do not appear while Ab does.
    // The Appearance fields are written in reverse, yet their items come as material, texture,
    // textureTransform.
    load("DEF A Group {} DEF Ab Group {} ColorInterpolator {} DEF C ColorInterpolator {}"
         " VisibilitySensor {} Collision { proxy Box {} children [ Group {} ] }"
         " Shape { appearance Appearance { textureTransform TextureTransform {} texture ImageTexture {}"
         " material Material {} } }");
    EXPECT_EQ(topLabels(), (QStringList{"Group", "Ab", "ColorInterpolator", "ColorInterpolator", "VisibilitySensor",
                                        "Collision", "Shape"}));
    // An item made without a node from a file is labelled with a space between the words, unlike
    // the items that were loaded above.
    ColorInterpolatorItem inserted(true);
    EXPECT_EQ(inserted.label, "Color Interpolator");
    EXPECT_EQ(labels(at({4})), (QStringList{"center", "size", "enabled"}));
    TreeItem *collision = at({5});
    EXPECT_TRUE(child(collision, "proxy")->children.empty()) << "the proxy gets no item";
    EXPECT_EQ(labels(child(collision, "children")), QStringList{"Group"});
    TreeItem *appearance = child(at({6}), "appearance")->GetChild(0);
    ASSERT_NE(appearance, nullptr);
    EXPECT_TRUE(appearance->IsType(TypeAppearance));
    EXPECT_EQ(labels(appearance), (QStringList{"material", "texture", "textureTransform"}));
    EXPECT_EQ(labels(child(appearance, "material")), QStringList{"Material"});
    EXPECT_EQ(labels(child(appearance, "texture")), QStringList{"ImageTexture"});
    EXPECT_EQ(labels(child(appearance, "textureTransform")), QStringList{"TextureTransform"});
}

TEST_F(TreeTest, ASharedAppearanceGetsOneFullItemAndProtoGeometryAnInstanceItem)
{
    // The PROTO declaration takes the first place at top level, so the two shapes are at 1 and 2.
    load("PROTO Ball [ ] { Sphere { } }"
         " Shape { appearance DEF Look Appearance { material Material {} } geometry Box {} }"
         " Shape { appearance USE Look geometry DEF B1 Ball {} }");
    TreeItem *first = child(at({1}), "appearance")->GetChild(0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsType(TypeAppearance));
    EXPECT_EQ(labels(child(first, "material")), QStringList{"Material"});
    TreeItem *second = child(at({2}), "appearance")->GetChild(0);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->IsType(TypeUse));
    EXPECT_EQ(second->label, "USE: Look");
    // A USE item has no node of its own: it refers to the very node of the full item, so a change
    // made through either one reaches both places.
    EXPECT_EQ(second->GetNode(), first->GetNode());
    TreeItem *geometry = child(at({2}), "geometry")->GetChild(0);
    ASSERT_NE(geometry, nullptr);
    EXPECT_TRUE(geometry->IsType(TypeProtoInstance));
    // An instance label is the DEF name followed by the PROTO name in angle brackets, and it ends
    // in a space that the comparison must include.
    EXPECT_EQ(geometry->label, "B1 <Ball> ");
    EXPECT_EQ(at({0})->label, "Ball");
}

TEST_F(TreeTest, RefreshedLabelsKeepTheUseAndInstanceForms)
{
    load("PROTO Ball [ ] { Sphere { } } DEF Bb Group { } Group { children [ USE Bb ] } DEF B1 Ball { }");
    // Syncing goes over a tree that is already built, so this covers labels being worked out again
    // for existing items. The USE prefix and the bracketed PROTO name must not fall back to the
    // plain DEF names Bb and B1.
    TreeBuilder(view->root()).SyncRoot(view->root());
    EXPECT_EQ(labels(child(at({2}), "children")), QStringList{"USE: Bb"});
    EXPECT_EQ(at({3})->label, "B1 <Ball> ");
}

TEST_F(TreeTest, OneCharacterProtoNames)
{
    // The instance has no DEF name and its PROTO name is a single character, so it shows the
    // general text, while the declaration keeps its short name. The declaration lists its
    // interface fields before the body; the instance lists the fields alone.
    load("PROTO P [ field SFFloat size 1 ] { Group {} } P {}");
    EXPECT_EQ(topLabels(), (QStringList{"P", "PROTO Instance"}));
    EXPECT_EQ(labels(at({0})), (QStringList{"size", "PROTO Body"}));
    EXPECT_EQ(labels(at({1})), QStringList{"size"});
}

TEST_F(TreeTest, NoItemClassTakesANodeOfAnotherClass)
{
    SoNode *box = makeNode("Box");
    // The test holds its own reference so that the box outlives whatever the items below do with
    // it.
    box->ref();
    std::vector<std::unique_ptr<NodeItem>> items;
    items.emplace_back(new AppearanceItem(box));
    items.emplace_back(new TextureTransformItem(box));
    items.emplace_back(new FontStyleItem(box));
    items.emplace_back(new TimeSensorItem(box));
    items.emplace_back(new ProtoInstanceItem(box));
    items.emplace_back(new RouteItem(box));
    items.emplace_back(new PrototypeItem(box));
    // Each constructor must turn down a node of a foreign class and leave the item without one,
    // since a later cast to the expected class would otherwise read the wrong object.
    for (auto &item : items)
        EXPECT_EQ(item->GetNode(), nullptr) << item->label.toStdString();
    // The items go first, while the box still exists; the unref after it may destroy the node.
    items.clear();
    box->unref();
}

// --- leaf items -------------------------------------------------------------------------------

TEST_F(TreeTest, BackgroundElementItemsOnlyForSeveralValues)
{
    // Element items depend on the number of values, not of floats: skyColor [ 0 0 1 ] is one
    // colour and gets no element items, while the six floats of groundColor make two colours and
    // give [0] and [1].
    load("Background { skyColor [ 0 0 1 ] groundAngle [ 1 ] groundColor [ 1 0 0 0 1 0 ] }"
         " Background { skyColor [ 0 0 1 0 1 0 1 0 0 ] skyAngle [ 0.5 1 ] }");
    TreeItem *one = at({0});
    TreeItem *three = at({1});
    EXPECT_TRUE(child(one, "skyColor")->children.empty());
    EXPECT_TRUE(child(one, "groundAngle")->children.empty());
    EXPECT_EQ(labels(child(one, "groundColor")), (QStringList{"[0]", "[1]"}));
    EXPECT_EQ(labels(child(three, "skyColor")), (QStringList{"[0]", "[1]", "[2]"}));
    EXPECT_TRUE(child(three, "skyColor")->GetChild(2)->IsType(TypeSFColor));
    EXPECT_TRUE(child(three, "skyAngle")->GetChild(1)->IsType(TypeSFFloat));
}

TEST_F(TreeTest, DeletingABindableItemUnbindsItInTheViews)
{
    load("DEF Vp Viewpoint { } Fog { }");
    SoNode *vp = at({0})->GetNode();
    // Deleting the item may drop the last other reference to the node, and its set_bind field and
    // data link are read afterwards.
    vp->ref();
    auto *bind = static_cast<SoSFBool *>(NodeItem::FieldOf(vp, QStringLiteral("set_bind")));
    // The node has to be bound first, or the FALSE expected after the deletion would prove
    // nothing.
    bind->setValue(TRUE);
    at({0})->Select();
    view->DeleteSelection();
    EXPECT_FALSE(bind->getValue());
    EXPECT_NE(std::find(host.bound.begin(), host.bound.end(), vp), host.bound.end());
    // The data link points back from the node to its item, so it must be cleared when the item
    // dies; the node itself can live on, as it does here.
    EXPECT_EQ(MwRuntime::getDataLink(vp)->treeItem, nullptr);
    vp->unref();
}

TEST_F(TreeTest, MediaNodesAreLinkedToTheirDocumentWhileTheirItemLives)
{
    load("Sound { source AudioClip { url \"a.wav\" } }"
         " Shape { appearance Appearance { texture MovieTexture { url \"m.mpg\" } } }");
    TreeItem *source = child(at({0}), "source");
    ASSERT_EQ(source->ChildCount(), 1);
    TreeItem *clipItem = source->GetChild(0);
    EXPECT_TRUE(clipItem->IsType(TypeAudioClip));
    EXPECT_EQ(labels(clipItem), (QStringList{"description", "loop", "pitch", "startTime", "stopTime", "url"}));
    auto *clip = static_cast<MwAudioClip *>(clipItem->GetNode());
    auto *movie = static_cast<MwMovieTexture *>(child(child(at({1}), "appearance")->GetChild(0), "texture")
                                                     ->GetChild(0)
                                                     ->GetNode());
    // Both nodes point into the host's own state rather than hold a copy. That pointer is valid
    // only as long as the host is, which is why it must be null again once the item is gone.
    EXPECT_EQ(clip->documentMode, &host.testState);
    EXPECT_EQ(movie->documentMode, &host.testState);
    clip->ref();
    movie->ref();
    // Deletion runs from the last item to the first, because removing item 0 would move the other
    // one down and make index 1 invalid.
    for (int i = 1; i >= 0; i--) {
        at({i})->Select();
        view->DeleteSelection();
    }
    EXPECT_EQ(clip->documentMode, nullptr);
    EXPECT_EQ(movie->documentMode, nullptr);
    clip->unref();
    movie->unref();
}

TEST_F(TreeTest, LastTimeSensorItemDestroysTheAnimationGroup)
{
    load("DEF Clock TimeSensor { }");
    auto *timer = static_cast<MwTimeSensor *>(at({0})->GetNode());
    timer->ref();
    ASSERT_NE(timer->animationGroup, nullptr);
    // A second item on the same timer shares the one animation group and raises its use count from
    // 1 to 2. Deleting the first item leaves the count at 1 and the group in place; only the
    // second deletion destroys the group and clears the timer's pointer.
    auto *second = new TimeSensorItem(timer);
    EXPECT_EQ(timer->animationGroup->useCount, 2);
    at({0})->Select();
    view->DeleteSelection();
    EXPECT_NE(timer->animationGroup, nullptr);
    delete second;
    EXPECT_EQ(timer->animationGroup, nullptr);
    timer->unref();
}

TEST_F(TreeTest, ScriptShowsFieldsAndExposedFieldsOfItsInterface)
{
    // The interface has an eventIn, a field and an eventOut, but only the field x holds a value to
    // show. It follows the fields that every Script has.
    load("Script { eventIn SFFloat set_x field SFFloat x 1 eventOut SFBool done url \"vrmlscript: function set_x(v) {}\" }");
    EXPECT_EQ(labels(at({0})), (QStringList{"url", "directOutput", "mustEvaluate", "x"}));
}

// --- USE items ----------------------------------------------------------------------------------

class UseEditTest : public TreeTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, as the rest of this class relies on its view and host.
        TreeTest::SetUp();
        // The dialog keeps its place in a profile of the test's own.
        Profile::app().setPath(profileDir.filePath(QStringLiteral("QBBUILD2.INI")));
    }
    // A placeholder USE item put where the Insert USE command puts it.
    UseItem *insertUse(NodeItem *target)
    {
        // A label node stands in for the target that is not chosen yet. Adding the item also puts
        // this node into the scene group, so a later edit has a position to replace.
        auto *label = new SoLabel;
        auto *item = new UseItem(label);
        target->AddChildItem(item);
        return item;
    }
    // The dialog ends with OK on `name` (typed when the list lacks it), or Cancel.
    void answer(const QString &name, bool ok, QStringList *listed = nullptr)
    {
        // The handler runs later, inside Edit, so it captures by value. The list is captured as a
        // pointer, however, and must still exist when the dialog opens.
        ui.modalHandler = [=](QDialog *d) {
            auto *combo = d->findChild<QComboBox *>(QStringLiteral("1410"));
            if (listed)
                for (int i = 0; i < combo->count(); i++)
                    *listed << combo->itemText(i);
            // A combo box takes free text only when it is editable, and the tests also need names
            // that the list does not offer.
            combo->setEditable(true);
            combo->setEditText(name);
            if (ok)
                d->accept();
            else
                d->reject();
        };
    }
    // The fixture is built anew for each test, so the handler and the recorded messages start
    // empty every time.
    RecordingUi ui;
    QTemporaryDir profileDir;
};

TEST_F(UseEditTest, EditPointsThePlaceholderAtAnEarlierDefAndUndoes)
{
    load("DEF Aa Transform {} Group { children [ Box {} ] }");
    auto *children = static_cast<NodeItem *>(child(at({1}), "children"));
    auto *group = static_cast<SoGroup *>(at({1})->GetNode());
    UseItem *use = insertUse(children);
    EXPECT_EQ(use->label, "USE: Nothing");
    // The pointer is kept to compare with after the undo, which must bring back this same node and
    // not a fresh label.
    SoNode *placeholder = group->getChild(1);
    ASSERT_TRUE(placeholder->isOfType(SoLabel::getClassTypeId()));

    answer(QStringLiteral("Aa"), false);
    // Edit returns 0 after Cancel as well as after OK, so the outcome has to be read from the
    // label, the group and the undo list.
    EXPECT_EQ(use->Edit(), 0);
    EXPECT_EQ(use->label, "USE: Nothing");
    EXPECT_TRUE(host.undo.isEmpty()) << "Cancel records nothing";

    answer(QStringLiteral("Aa"), true);
    EXPECT_EQ(use->Edit(), 0);
    EXPECT_EQ(use->label, "USE: Aa");
    EXPECT_EQ(control.GetItemText(use->treeHandle), "USE: Aa");
    // The count stays at 2 because the chosen node replaces the placeholder in slot 1 and is not
    // appended.
    EXPECT_EQ(group->getNumChildren(), 2);
    EXPECT_EQ(group->getChild(1), at({0})->GetNode()) << "same position as the placeholder";
    EXPECT_TRUE(host.modified);
    ASSERT_EQ(host.undo.size(), 1);

    EXPECT_TRUE(RunUndo(view.get(), host.undo));
    EXPECT_EQ(use->label, "USE: Nothing");
    EXPECT_EQ(group->getChild(1), placeholder);
    EXPECT_EQ(group->getNumChildren(), 2);
}

TEST_F(UseEditTest, LaterOrAncestorNamesAreNotFound)
{
    // Later stands behind the USE in file order and is not yet defined there. Anc encloses the
    // USE, so naming it would make the group contain itself. Both are refused in the same way: the
    // placeholder stays and one message appears for each attempt.
    load("DEF Anc Group { children [ Box {} ] } DEF Later Group {}");
    auto *children = static_cast<NodeItem *>(child(at({0}), "children"));
    for (const char *name : {"Later", "Anc"}) {
        UseItem *use = insertUse(children);
        answer(QLatin1String(name), true);
        use->Edit();
        EXPECT_EQ(use->label, "USE: Nothing") << name;
        EXPECT_EQ(use->GetNode()->getName(), SbName("Nothing"));
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_EQ(ui.messages.back().text, "No matching DEF name was found.");
        EXPECT_EQ(ui.messages.back().icon, MsgIcon::Stop);
    }
    EXPECT_EQ(ui.messages.size(), 2);
}

TEST_F(UseEditTest, ListHoldsOnlyNamesTheUseMayName)
{
    // Of these names, Aa is defined twice but listed once, and Inside belongs to the scope of the
    // PROTO. Anc encloses the USE and Later follows it. Cc is offered because the USE is added
    // behind that box.
    load("DEF Aa Group {} DEF Aa Group {} DEF Bb Transform {}"
         " PROTO Pp [ ] { DEF Inside Group {} }"
         " DEF Anc Group { children [ DEF Cc Box {} ] } DEF Later Group {}");
    auto *children = static_cast<NodeItem *>(child(at({4}), "children"));
    UseItem *use = insertUse(children);
    QStringList listed;
    // Cancel is enough here, since the handler copies the list before it closes the dialog.
    answer(QString(), false, &listed);
    use->Edit();
    EXPECT_EQ(listed, (QStringList{"Aa", "Bb", "Cc"}));
}

TEST_F(UseEditTest, DeletingAUseRemovesItsOwnOccurrence)
{
    // The group holds the same node twice, so a node pointer cannot tell the two entries apart.
    // The label left at the end shows that the USE item went and the DEF item stayed.
    load("Group { children [ DEF Bx Group {} USE Bx ] }");
    TreeItem *children = child(at({0}), "children");
    auto *group = static_cast<SoGroup *>(at({0})->GetNode());
    ASSERT_TRUE(children->GetChild(1)->IsType(TypeUse));
    SoNode *def = children->GetChild(0)->GetNode();
    children->GetChild(1)->Select();
    view->DeleteSelection();
    ASSERT_EQ(group->getNumChildren(), 1);
    EXPECT_EQ(group->getChild(0), def);
    EXPECT_EQ(labels(children), QStringList{"Bx"});
}

// --- ROUTE items ------------------------------------------------------------------------------

TEST_F(TreeTest, RouteItemsLabelAndDisconnectWhenDeleted)
{
    RouteItem fresh(true);
    EXPECT_EQ(fresh.label, "Route");
    {
        // Cancelling the editor of a new route relabels it from four empty names.
        RecordingUi ui;
        EXPECT_EQ(fresh.Edit(), 0);
        EXPECT_EQ(ui.modalDialogs, QStringList{"102"});
        EXPECT_EQ(fresh.label, "FROM . TO .");
    }

    load("DEF S ScalarInterpolator { key [ 0 1 ] keyValue [ 0 1 ] } DEF F Fog { }"
         " ROUTE S.value_changed TO F.set_visibilityRange");
    TreeItem *routeItem = at({2});
    ASSERT_TRUE(routeItem->IsType(TypeRoute));
    EXPECT_EQ(routeItem->label, "FROM S.value_changed TO F.set_visibilityRange");
    auto *route = static_cast<MwRoute *>(routeItem->GetNode());
    // The route must outlive its item, because the test asks it for its ends after the deletion.
    // Both ends have to be null then, so that no value travels along a route that is no longer in
    // the tree.
    route->ref();
    EXPECT_NE(route->getToField(), nullptr);
    routeItem->Select();
    view->DeleteSelection();
    EXPECT_EQ(route->getToField(), nullptr);
    EXPECT_EQ(route->getFromField(), nullptr);
    route->unref();
}

// --- PROTO body -------------------------------------------------------------------------------

TEST_F(TreeTest, ProtoBodyChangesReachEveryInstance)
{
    load("PROTO Pp [ ] { DEF Gg Group { } } Pp { } Pp { }");
    auto *proto = static_cast<MwProto *>(at({0})->GetNode());
    auto *body = dynamic_cast<ProtoBodyItem *>(child(at({0}), ""));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(labels(body), QStringList{"Gg"});
    // The sizes are gathered anew on each call, one per instance, so every step below can check
    // that all instances followed the change in the body.
    auto instanceSize = [&] {
        std::vector<int> sizes;
        for (MwProtoInstance *inst : proto->instances)
            sizes.push_back(inst->getNumChildren());
        return sizes;
    };
    ASSERT_EQ(instanceSize(), (std::vector<int>{1, 1}));

    TreeBuilder builder(view->root());
    NodeItem *light = builder.CreateItem(makeNode("PointLight"));
    body->AddChildItem(light);
    // The light goes in front of the group although it was added later, and the order in the
    // PROTO's body and the order of the items must agree.
    EXPECT_EQ(proto->body[0], light->GetNode());
    EXPECT_EQ(body->GetChild(0), light);
    EXPECT_EQ(labels(body), (QStringList{"Point Light", "Gg"}));
    EXPECT_EQ(instanceSize(), (std::vector<int>{2, 2}));

    body->RemoveChildNode(light->GetNode(), true);
    EXPECT_EQ(proto->body.getLength(), 1);
    EXPECT_EQ(labels(body), QStringList{"Gg"});
    EXPECT_EQ(instanceSize(), (std::vector<int>{1, 1}));

    // A USE item that stands directly in the body, then cut.
    body->AddChildItem(builder.CreateItem(proto->body[0]));
    EXPECT_EQ(labels(body), (QStringList{"Gg", "USE: Gg"}));
    EXPECT_EQ(proto->body.getLength(), 2);
    EXPECT_EQ(instanceSize(), (std::vector<int>{2, 2}));
    // The removal goes by item here and not by node as above, because both body entries are the
    // same node and only the item says which of them is meant.
    body->RemoveChildItem(body->GetChild(1));
    EXPECT_EQ(proto->body.getLength(), 1);
    EXPECT_EQ(labels(body), QStringList{"Gg"});
    EXPECT_EQ(instanceSize(), (std::vector<int>{1, 1}));
}

// --- geometry editors -------------------------------------------------------------------------

TEST_F(TreeTest, ExtrusionSheetIsOneAtATimeAndSafeWhenItsItemGoes)
{
    load("Shape { geometry Extrusion { } } Shape { geometry Extrusion { } }");
    auto *first = static_cast<ExtrusionItem *>(child(at({0}), "geometry")->GetChild(0));
    auto *second = static_cast<ExtrusionItem *>(child(at({1}), "geometry")->GetChild(0));
    EXPECT_EQ(first->Edit(), 0);
    EXPECT_TRUE(host.modified) << "modified as soon as the sheet opens";
    // A QPointer turns null by itself when the sheet is destroyed, so it can be checked below
    // without touching a dead object.
    QPointer<CPSExtrusion> firstSheet = CPSExtrusion::openSheet;
    ASSERT_TRUE(firstSheet);
    EXPECT_EQ(ExtrusionItem::EditedItem(), first);
    second->Edit();
    // Closing may destroy the sheet at once or only schedule it, so either a null pointer or a
    // hidden sheet counts as closed.
    EXPECT_TRUE(firstSheet.isNull() || !firstSheet->isVisible()) << "the first sheet closed";
    EXPECT_NE(CPSExtrusion::openSheet, firstSheet.data());
    EXPECT_EQ(ExtrusionItem::EditedItem(), second);
    QPointer<CPSExtrusion> sheet = CPSExtrusion::openSheet;
    // The item is deleted while its sheet is still open, so the sheet must let go of both static
    // pointers along with it.
    at({1})->Select();
    view->DeleteSelection();
    EXPECT_EQ(CPSExtrusion::openSheet, nullptr);
    EXPECT_EQ(ExtrusionItem::EditedItem(), nullptr);
    // No event loop runs in the test, so deletions put off with deleteLater are carried out by
    // hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sheet.isNull());
}

TEST_F(TreeTest, HiddenEditorItemsOpenNothing)
{
    RecordingUi ui;
    load("Shape { appearance Appearance { material Material {} } geometry ElevationGrid { } }"
         " Shape { geometry Extrusion { } } Shape { geometry IndexedFaceSet { } }");
    // One item of each kind with an editor: material, elevation grid, extrusion and indexed face
    // set.
    std::vector<TreeItem *> items = {
        child(child(at({0}), "appearance")->GetChild(0), "material")->GetChild(0),
        child(at({0}), "geometry")->GetChild(0),
        child(at({1}), "geometry")->GetChild(0),
        child(at({2}), "geometry")->GetChild(0),
    };
    for (TreeItem *item : items) {
        item->visible = false;
        // A hidden item answers 1 and does nothing else, whereas a cancelled edit answers 0.
        EXPECT_EQ(item->Edit(), 1) << item->label.toStdString();
    }
    EXPECT_TRUE(ui.modalDialogs.isEmpty());
    EXPECT_EQ(CPSExtrusion::openSheet, nullptr);
    EXPECT_FALSE(host.modified);
}

TEST_F(TreeTest, WithoutInstalledEditorsTheGeometryItemsCancel)
{
    RecordingUi ui;
    // With no editors installed, Edit must act like a cancelled dialog: it answers 0, opens
    // nothing and leaves the document unmodified.
    GeometryEditors::install(nullptr);
    load("Shape { geometry ElevationGrid { } } Shape { geometry Extrusion { } } Shape { geometry IndexedFaceSet { } }");
    for (int i = 0; i < 3; ++i) {
        TreeItem *item = child(at({i}), "geometry")->GetChild(0);
        EXPECT_EQ(item->Edit(), 0) << item->label.toStdString();
    }
    EXPECT_TRUE(ui.modalDialogs.isEmpty());
    EXPECT_EQ(CPSExtrusion::openSheet, nullptr);
    EXPECT_EQ(ExtrusionItem::EditedItem(), nullptr);
    EXPECT_FALSE(host.modified);
    // The null set above was passed to a static function and is not tied to this fixture, so this
    // last step is for the tests that run afterwards.
    TreeGeometryEditors::installOnce();
}

TEST_F(TreeTest, ElevationGridCancelPutsTheGridBack)
{
    RecordingUi ui;
    load("Shape { geometry ElevationGrid { xDimension 2 zDimension 2 height [ 1 2 3 4 ] } }");
    TreeItem *item = child(at({0}), "geometry")->GetChild(0);
    SoNode *grid = item->GetNode();
    auto *height = static_cast<SoMFFloat *>(NodeItem::FieldOf(grid, QStringLiteral("height")));
    // The handler changes the live field while the dialog is open, from 1 to 9, and then rejects.
    // The 1 must come back, so the old heights have to be held somewhere until the dialog ends.
    ui.modalHandler = [&](QDialog *d) {
        height->set1Value(0, 9);
        d->reject();
    };
    EXPECT_EQ(item->Edit(), 0);
    EXPECT_EQ(ui.modalDialogs, QStringList{"ElevationGrdPropertySheet"});
    EXPECT_EQ((*height)[0], 1.0f);
    EXPECT_FALSE(host.modified);
    ui.modalHandler = [&](QDialog *d) {
        // Six heights are written for a grid of 2 by 2. On OK only the first 2 * 2 = 4 stay, 5 to
        // 8. The temporary vector lives until the call returns, by which time setValues has copied
        // it.
        height->setValues(0, 6, std::vector<float>{5, 6, 7, 8, 9, 10}.data());
        d->accept();
    };
    item->Edit();
    EXPECT_EQ(height->getNum(), 4) << "trimmed to the grid";
    EXPECT_EQ((*height)[0], 5.0f);
    EXPECT_TRUE(host.modified);
}

// --- library drops ----------------------------------------------------------------------------

TEST_F(TreeTest, TextureAndMaterialDropsOnlyOnAppearanceFields)
{
    load("Shape { appearance Appearance { material Material {} texture DEF Old ImageTexture { url \"a.png\" } } }");
    TreeItem *appearance = child(at({0}), "appearance")->GetChild(0);
    TreeItem *texture = child(appearance, "texture");
    TreeItem *material = child(appearance, "material");
    // A drop is accepted only on the field item that matches its kind. The shape and the
    // Appearance item itself refuse it, even though the field lies below them.
    struct Case {
        int kind;
        TreeItem *target;
        bool ok;
    } cases[] = {
        {LibDragTexture, texture, true},   {LibDragTexture, material, false}, {LibDragMaterial, material, true},
        {LibDragMaterial, texture, false}, {LibDragTexture, at({0}), false},  {LibDragMaterial, appearance, false},
    };
    for (const Case &c : cases) {
        theLibraryDrag.kind = c.kind;
        EXPECT_EQ(view->CanDropOn(c.target), c.ok) << c.kind << " " << c.target->label.toStdString();
    }

    SoNode *old = texture->GetChild(0)->GetNode();
    // The drop takes the old texture out of the field. The reference keeps its address valid for
    // the comparisons after the drop and after the undo.
    old->ref();
    SoNode *dropped = nullptr;
    // The host hands out the node only when the drop takes place. It is noted in a captured
    // variable so that the field can be checked for exactly this node.
    host.libraryNode = [&](int kind) {
        dropped = makeNode(kind == LibDragTexture ? "ImageTexture" : "Material");
        dropped->setName("Brick");
        return dropped;
    };
    theLibraryDrag.kind = LibDragTexture;
    view->DropOnItem(texture);
    auto *field = static_cast<SoSFNode *>(NodeItem::FieldOf(appearance->GetNode(), QStringLiteral("texture")));
    EXPECT_EQ(field->getValue(), dropped);
    EXPECT_EQ(labels(texture), QStringList{"Brick"});
    EXPECT_FALSE(view->nodeList().contains(old));
    EXPECT_TRUE(host.modified);
    ASSERT_EQ(host.undo.size(), 1);
    EXPECT_TRUE(RunUndo(view.get(), host.undo));
    EXPECT_EQ(field->getValue(), old);
    EXPECT_EQ(labels(texture), QStringList{"Old"});
    // Ends the drag that the test started by setting the kind by hand.
    theLibraryDrag.kind = LibDragNone;
    old->unref();
}

// --- a world of every node type ---------------------------------------------------------------

TEST_F(TreeTest, EveryNodeTypeGetsItsItemAndWritingBackChangesNothing)
{
    const std::string text = qbtest::readFile(QB_TREE_DATA "/every_node.wrl");
    qbtest::clearMessages();
    world = qbtest::parse(text);
    // Each parser message counts as a failure but does not stop the test, so all of them are
    // reported at once.
    for (const MwMessage &m : qbtest::messages())
        ADD_FAILURE() << m.text;
    ASSERT_NE(world, nullptr);
    // The text is written before and after the tree is attached. Building items for every node
    // must not alter the scene, for instance by filling in values that the file does not have.
    const std::string before = qbtest::write(world);
    view->AttachWorld(world, QStringLiteral("every_node.wrl"));
    EXPECT_EQ(qbtest::write(world), before);

    std::set<int> codes;
    // A lambda cannot call itself by name when declared with auto, so the recursion goes through
    // std::function, captured by reference.
    std::function<void(TreeItem *)> walk = [&](TreeItem *item) {
        const int code = item->typeCode;
        if (code >= TypeAppearance && code <= TypeWorldInfo) {
            codes.insert(code);
            // These four geometry types are the only ones in the range whose items have no field
            // items below them; every other type must have some, with a field item first.
            const bool noFields = code == TypeElevationGrid || code == TypeExtrusion ||
                                  code == TypeIndexedFaceSet || code == TypeIndexedLineSet;
            EXPECT_EQ(item->children.empty(), noFields) << item->label.toStdString();
            if (!item->children.empty()) {
                EXPECT_TRUE(IsFieldTypeCode(item->children.front()->typeCode)) << item->label.toStdString();
            }
            EXPECT_TRUE(item->GetNode()) << item->label.toStdString();
        }
        for (TreeItem *c : item->children)
            walk(c);
    };
    walk(view->root());
    // The type codes run without gaps from the first to the last node type, so the loop names each
    // type that the sample world failed to produce.
    for (int code = TypeAppearance; code <= TypeWorldInfo; code++)
        EXPECT_TRUE(codes.count(code)) << "no item of type " << code;
    // These types lie outside the loop above and are looked for one at a time across the whole
    // tree.
    for (int code : {TypeProto, TypeProtoInstance, TypeProtoBody, TypeRoute}) {
        bool found = false;
        std::function<void(TreeItem *)> seek = [&](TreeItem *i) {
            found = found || i->typeCode == code;
            for (TreeItem *c : i->children)
                seek(c);
        };
        seek(view->root());
        EXPECT_TRUE(found) << code;
    }
}

TEST_F(TreeTest, NodesOfOneClassEachShowTheirOwnFieldNodes)
{
    // Items of one class find the fields of each of their nodes, never those
    // of an earlier node of the class.
    load("Transform { children [ Shape { appearance Appearance { material DEF M1 Material {} } geometry Box {} }"
         " Shape { geometry Sphere {} } ] }"
         " Transform { children Shape { appearance Appearance { material DEF M2 Material {} } geometry Cone {} } }"
         " Group { children [ Transform {} Group { children Shape { appearance Appearance {} } } ] }");
    int checked = 0;
    std::function<void(TreeItem *)> walk = [&](TreeItem *item) {
        // A field item returns the node that owns the field, while a node item returns its own
        // node. The type code check keeps only the field items.
        SoNode *owner = item->GetNode();
        if (owner && IsFieldTypeCode(item->typeCode)) {
            SoField *field = NodeItem::FieldOf(owner, item->fieldName);
            std::vector<SoNode *> held;
            if (item->IsType(TypeSFNode)) {
                // An empty SFNode field holds null, which is left out, because such a field has no
                // child item either.
                if (SoNode *value = static_cast<SoSFNode *>(field)->getValue())
                    held.push_back(value);
            } else if (item->IsType(TypeMFNode)) {
                auto *list = static_cast<SoMFNode *>(field);
                for (int i = 0; i < list->getNum(); i++)
                    held.push_back((*list)[i]);
            }
            std::vector<SoNode *> shown;
            for (TreeItem *c : item->children)
                shown.push_back(c->GetNode());
            // Order counts as well as content. For fields that hold no nodes the first list stays
            // empty, so their items must have no children.
            EXPECT_EQ(shown, held) << item->fieldName.toStdString() << " of " << item->parent->label.toStdString();
            checked += int(held.size());
        }
        for (TreeItem *c : item->children)
            walk(c);
    };
    walk(view->root());
    // Guards against a walk that compares only empty lists. The first Transform gives 2 shapes, 2
    // geometries, 1 appearance and 1 material, which is 6; the second gives 4; the Group gives 2
    // children, then a shape and its appearance, which is 4 more.
    EXPECT_EQ(checked, 14);
}
