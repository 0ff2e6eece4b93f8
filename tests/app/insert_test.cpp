// Insert commands: placing new nodes at the selection with one undo record,
// the wrapping of new geometry, the enable rules, PROTO instances and the
// drop of library objects on a shape in a pane.
#include "tests/app/WorldEditFixture.h"

#include <QDialog>
#include <QListWidget>

#include <algorithm>
#include <utility>
#include <vector>

#include <Inventor/SoPath.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/fields/SoSFRotation.h>
#include <Inventor/fields/SoSFVec3f.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoLabel.h>
#include <Inventor/nodes/SoSeparator.h>

#include "app/InsertCommands.h"
#include "app/QbBuildViewer.h"
#include "core/KvsRoot.h"
#include "core/MwRuntime.h"
#include "dialogs/SelectFieldDlg.h"
#include "library/LibraryItem.h"
#include "nodes/MwAppearance.h"
#include "nodes/MwElevationGrid.h"
#include "nodes/MwMaterial.h"
#include "nodes/MwShape.h"
#include "nodes/MwTransform.h"
#include "res/CommandIds.h"
#include "tree/GeometryItems.h"
#include "tree/SpecNodeItem.h"

namespace {

// A null item gives false, so a caller can pass a looked-up child straight in and a missing one
// fails the expectation.
bool isOf(const TreeItem *item, const char *vrmlName)
{
    return item && SpecNodeItem::IsNodeOf(item->GetNode(), vrmlName);
}

// What a Box inserted outside a Shape's geometry field leaves at the root.
void expectWrappedBox(QbBuildDoc *doc, TreeItem *transformItem)
{
    // An ASSERT that fails in this helper returns from the helper only. The calling test carries
    // on, so it must not take the tree shape as proven by the call.
    ASSERT_TRUE(isOf(transformItem, "Transform"));
    TreeItem *shape = WorldEditTest::field(transformItem, "children")->GetChild(0);
    ASSERT_TRUE(isOf(shape, "Shape"));
    TreeItem *appearance = WorldEditTest::field(shape, "appearance")->GetChild(0);
    ASSERT_TRUE(isOf(appearance, "Appearance"));
    EXPECT_TRUE(isOf(WorldEditTest::field(appearance, "material")->GetChild(0), "Material"));
    EXPECT_TRUE(isOf(WorldEditTest::field(shape, "geometry")->GetChild(0), "Box"));
    // The scene holds the same nodes.
    auto *shapeNode = static_cast<MwShape *>(shape->GetNode());
    // These comparisons are by pointer: the tree item and the scene field must share one node, and
    // an equal copy would fail.
    EXPECT_EQ(shapeNode->appearance.getValue(), appearance->GetNode());
    EXPECT_TRUE(SpecNodeItem::IsNodeOf(shapeNode->geometry.getValue(), "Box"));
    auto *transform = static_cast<MwTransform *>(transformItem->GetNode());
    EXPECT_EQ(transform->children.getNum(), 1);
    EXPECT_EQ(transform->children[0], shapeNode);
    // Index 0 is part of the expected result: the new Transform goes in front of what the world
    // already held.
    EXPECT_EQ(doc->root()->getChild(0), transform);
}

// The path from the world root to the node of that DEF name, referenced.
SoPath *pathTo(QbBuildDoc *doc, const char *name)
{
    // The search stops at the first match, so a name reached by several routes yields one path,
    // and an unknown name yields null. A caller that gets a path owns one reference and must unref
    // it.
    SoSearchAction search;
    search.setName(name);
    search.apply(doc->worldRoot());
    // The action owns the path it found and drops it when it goes out of scope here, so the result
    // must be a copy. A fresh copy has no references, hence the ref below.
    SoPath *path = search.getPath() ? search.getPath()->copy() : nullptr;
    if (path)
        path->ref();
    return path;
}

// The rule table finds its items by position: the Transform is root item 0 and the PROTO item 1,
// and the children are a Shape with an appearance, a Sound and a Shape with a Text, in that order.
// A node put in between shifts those indices.
const char kRuleWorld[] =
    "Transform { children [\n"
    "  Shape { appearance Appearance { material Material { } } geometry Box { } }\n"
    "  Sound { }\n"
    "  Shape { geometry Text { } }\n"
    "] }\n"
    "PROTO P [ field SFNode n NULL ] { Box { } }\n";

}  // namespace

// Runs the same insertion twice, with nothing selected and with the root selected, and expects the
// same result: Transform, Shape, Appearance, Material and Box come as one undo record. The second
// pass starts from the world that the first pass's undo left.
TEST_F(WorldEditTest, InsertBoxAtTheTopWrapsItAndOneUndoRemovesAll)
{
    QbBuildDoc *doc = openWorld("Group { }\n");
    ASSERT_TRUE(doc);
    for (bool rootSelected : {false, true}) {
        SCOPED_TRACE(rootSelected);
        if (rootSelected)
            select(rootItem(doc));
        else
            selectNothing(doc);
        // Set to a different manipulator first, so that finding ManipTransformer afterwards shows
        // the insertion changed it.
        doc->manipulatorKind = ManipCenterBall;
        // The command must be enabled only in the pass with the root selected. With nothing
        // selected it is disabled, which is why OnInsertCommand is called directly below instead
        // of going through the run helper.
        ASSERT_TRUE(canRun(doc, CmdInsertBox) || !rootSelected);
        doc->OnInsertCommand(CmdInsertBox);
        TreeItem *transformItem = itemAt(doc, {0});
        expectWrappedBox(doc, transformItem);
        EXPECT_EQ(rootItem(doc)->ChildCount(), 2);
        EXPECT_EQ(doc->manipulatorKind, ManipTransformer);
        // The new transform is selected in the scene.
        ASSERT_EQ(doc->worldRoot()->getNumSelected(), 1);
        EXPECT_EQ(doc->worldRoot()->getPath(0)->getTail(), transformItem->GetNode());
        // ... and carries the Universal manipulator.
        auto *transform = static_cast<MwTransform *>(transformItem->GetNode());
        EXPECT_TRUE(transform->getManipulatorDragger());
        // The expected value is an index: the transform is the first entry of the list.
        EXPECT_EQ(doc->manipulatedTransforms.find(transform), 0);
        EXPECT_TRUE(doc->isModified());
        // Five new nodes, one record. The single undo below must therefore take the root from two
        // children back to one and leave nothing more to undo.
        ASSERT_EQ(doc->undoStack.size(), 1);

        doc->OnEditUndo();
        EXPECT_EQ(rootItem(doc)->ChildCount(), 1);
        EXPECT_EQ(doc->root()->getNumChildren(), 1);
        EXPECT_TRUE(isOf(itemAt(doc, {0}), "Group"));
        EXPECT_FALSE(doc->CanUndo());
        // Clears the scene selection so that the next pass counts only the path its own insertion
        // selects.
        doc->worldRoot()->deselectAll();
    }
}

// Wherever the new geometry goes, its transform is selected in the scene by
// the path a search of the world finds, and carries the manipulator.
TEST_F(WorldEditTest, InsertBoxSelectsTheNewTransformWhereverItGoes)
{
    // Four kinds of place: deep inside nested groups, inside the choice a Switch shows, and inside
    // a group that is reached both from the root and through a USE, so a node added there has two
    // paths.
    QbBuildDoc *doc = openWorld("Group { children [ Transform { children [ DEF Inner Group { } ] } ] }\n"
                                "Switch { whichChoice 0 choice [ DEF Chosen Transform { } ] }\n"
                                "DEF Shared Group { } Transform { children [ USE Shared ] }\n");
    ASSERT_TRUE(doc);
    // Looks up the tree item by DEF name. A node that is used twice can have several items, and
    // the first one is taken.
    const auto itemOf = [doc](const char *name) {
        const NodeItemList *items = doc->objectTree()->ItemsOfNode(SoNode::getByName(name));
        return items && !items->empty() ? static_cast<TreeItem *>(items->front()) : nullptr;
    };
    // Collects the world's transforms, including those that normal traversal would skip, such as a
    // Switch's hidden choices. A node with two paths is listed twice, which does no harm because
    // the result is only used to test membership.
    const auto transforms = [doc] {
        SoSearchAction search;
        search.setType(MwTransform::getClassTypeId());
        search.setInterest(SoSearchAction::ALL);
        search.setSearchingAll(TRUE);
        search.apply(doc->worldRoot());
        std::vector<SoNode *> found;
        for (int i = 0; i < search.getPaths().getLength(); i++)
            found.push_back(search.getPaths()[i]->getTail());
        return found;
    };
    // The items are looked up once, before the first insertion, and the cases then run on the same
    // document without undo, so later cases work on a world that already holds the earlier boxes.
    const std::vector<std::pair<const char *, TreeItem *>> cases = {
        {"after a nested group", itemOf("Inner")},
        {"in a nested group", field(itemOf("Inner"), "children")},
        {"in a Switch's choice", field(itemOf("Chosen"), "children")},
        {"in a group used twice", field(itemOf("Shared"), "children")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        ASSERT_TRUE(c.second);
        // Taken anew for each case, because the transforms added by earlier cases are still there.
        // The new one is whatever pointer shows up afterwards and is not in this list.
        const std::vector<SoNode *> before = transforms();
        select(c.second);
        ASSERT_TRUE(canRun(doc, CmdInsertBox));
        run(doc, CmdInsertBox);
        SoNode *added = nullptr;
        for (SoNode *t : transforms())
            if (std::find(before.begin(), before.end(), t) == before.end())
                added = t;
        ASSERT_TRUE(added);
        ASSERT_EQ(doc->worldRoot()->getNumSelected(), 1);
        SoPath *chosen = doc->worldRoot()->getPath(0);
        // An independent search gives the path to compare with. For the group used twice it
        // returns the first of the two routes, so the selection has to use that same route.
        SoSearchAction search;
        search.setNode(added);
        search.apply(doc->worldRoot());
        ASSERT_TRUE(search.getPath());
        // The two paths are separate objects, so their contents are compared, not their addresses.
        EXPECT_TRUE(*chosen == *search.getPath());
        EXPECT_TRUE(static_cast<MwTransform *>(added)->getManipulatorDragger());
        doc->worldRoot()->deselectAll();
    }
}

// The selected field decides the form of the insertion: a Shape's geometry field takes the bare
// Box, so the root keeps its one child and no Transform is made.
TEST_F(WorldEditTest, InsertBoxIntoAShapesGeometryFieldAddsOnlyTheBox)
{
    QbBuildDoc *doc = openWorld("Shape { }\n");
    ASSERT_TRUE(doc);
    TreeItem *shape = itemAt(doc, {0});
    select(field(shape, "geometry"));
    ASSERT_TRUE(canRun(doc, CmdInsertBox));
    run(doc, CmdInsertBox);
    EXPECT_EQ(rootItem(doc)->ChildCount(), 1);
    EXPECT_TRUE(isOf(field(shape, "geometry")->GetChild(0), "Box"));
    EXPECT_TRUE(SpecNodeItem::IsNodeOf(static_cast<MwShape *>(shape->GetNode())->geometry.getValue(), "Box"));
    // With no new transform there is nothing to select in the scene, unlike the wrapped insertion.
    EXPECT_EQ(doc->worldRoot()->getNumSelected(), 0);
    ASSERT_EQ(doc->undoStack.size(), 1);
    doc->OnEditUndo();
    EXPECT_EQ(field(shape, "geometry")->ChildCount(), 0);
    // Undo has to clear the node's field as well as the tree, or the scene would go on showing a
    // Box that the tree no longer lists.
    EXPECT_EQ(static_cast<MwShape *>(shape->GetNode())->geometry.getValue(), nullptr);
}

// A node inserted into a single-node field that holds one takes its place;
// Undo puts the very node back (its DEF name and USEs with it).
TEST_F(WorldEditTest, UndoOfAnInsertIntoAFullNodeFieldPutsTheOldNodeBack)
{
    QbBuildDoc *doc = openWorld("Shape { appearance Appearance { material DEF Red Material { diffuseColor 1 0 0 } } }\n"
                                "Shape { appearance Appearance { material USE Red } }\n");
    ASSERT_TRUE(doc);
    TreeItem *appearance = field(itemAt(doc, {0}), "appearance")->GetChild(0);
    auto *node = static_cast<MwAppearance *>(appearance->GetNode());
    // Kept as a plain pointer. The second Shape uses the same Material, so the node stays alive
    // while the first Appearance holds the new one.
    SoNode *red = node->material.getValue();
    select(field(appearance, "material"));
    ASSERT_TRUE(canRun(doc, CmdInsertMaterial));
    run(doc, CmdInsertMaterial);
    // Shows that the old node really was replaced. Without this, an insertion that did nothing
    // would pass the checks after Undo.
    ASSERT_NE(node->material.getValue(), red);
    doc->OnEditUndo();
    EXPECT_EQ(node->material.getValue(), red);
    ASSERT_EQ(field(appearance, "material")->ChildCount(), 1);
    EXPECT_EQ(field(appearance, "material")->GetChild(0)->GetNode(), red);
}

TEST_F(WorldEditTest, AnElevationGridIsCentredOnItsNewTransform)
{
    QbBuildDoc *doc = openWorld("");
    ASSERT_TRUE(doc);
    select(rootItem(doc));
    // The item is built by hand so that its dimensions are set before InsertGeometry works out the
    // centring.
    auto *item = new ElevationGridItem(true);
    auto *grid = static_cast<MwElevationGrid *>(item->GetNode());
    grid->xDimension = 5;
    grid->xSpacing = 2;
    grid->zDimension = 3;
    grid->zSpacing = 1;
    doc->InsertGeometry(item);
    auto *transform = static_cast<MwTransform *>(itemAt(doc, {0})->GetNode());
    ASSERT_TRUE(transform->isOfType(MwTransform::getClassTypeId()));
    // The grid spans (5 - 1) * 2 = 8 along x and (3 - 1) * 1 = 2 along z, starting at its own
    // origin. Moving it back by half of each gives -4 and -1; the height stays at 0.
    EXPECT_EQ(transform->translation.getValue(), SbVec3f(-4, 0, -1));

    // Inside a geometry field the grid gets no transform and no centring.
    TreeItem *shape = field(itemAt(doc, {0}), "children")->GetChild(0);
    // This field already holds the first grid, so the command replaces it and the root still has
    // one child.
    select(field(shape, "geometry"));
    run(doc, CmdInsertElevationGrid);
    EXPECT_EQ(rootItem(doc)->ChildCount(), 1);
    EXPECT_TRUE(isOf(field(shape, "geometry")->GetChild(0), "ElevationGrid"));
}

TEST_F(WorldEditTest, EnableRulesFollowTheSelection)
{
    QbBuildDoc *doc = openWorld(kRuleWorld);
    ASSERT_TRUE(doc);
    TreeItem *transform = itemAt(doc, {0});
    TreeItem *children = field(transform, "children");
    TreeItem *shape = children->GetChild(0);
    TreeItem *appearance = field(shape, "appearance")->GetChild(0);
    TreeItem *material = field(appearance, "material")->GetChild(0);
    TreeItem *sound = children->GetChild(1);
    TreeItem *text = field(children->GetChild(2), "geometry")->GetChild(0);
    TreeItem *proto = itemAt(doc, {1});
    ASSERT_TRUE(proto && proto->IsType(TypeProto));
    TreeItem *protoField = field(proto, "n");
    TreeItem *protoBody = nullptr;
    // The body is found by its type, since a PROTO's children also include its interface fields.
    for (TreeItem *c : proto->children)
        if (c->IsType(TypeProtoBody))
            protoBody = c;
    ASSERT_TRUE(protoField && protoBody);

    // Each row selects an item, sets the key frame mode and states whether the command must be
    // enabled. A selected node stands for the place after it, a selected field for the place
    // inside it: a group may follow a Transform but not a Material, which sits in a field for
    // materials. The touch sensor on a Transform is off in normal mode and on in key frame mode.
    const struct {
        const char *what;
        TreeItem *selection;
        bool keyFrame;
        int id;
        bool on;
    } cases[] = {
        {"time sensor at the top", transform, false, CmdInsertTimeSensor, true},
        {"touch sensor at the top", transform, false, CmdInsertTouchSensor, false},
        {"touch sensor on the root", rootItem(doc), false, CmdInsertTouchSensor, false},
        {"touch sensor in children", children, false, CmdInsertTouchSensor, true},
        {"group after a transform", transform, false, CmdInsertGroup, true},
        {"group after a material", material, false, CmdInsertGroup, false},
        {"box after a transform", transform, false, CmdInsertBox, true},
        {"box in a geometry field", field(shape, "geometry"), false, CmdInsertBox, true},
        {"box in an appearance field", field(shape, "appearance"), false, CmdInsertBox, false},
        {"material in a material field", field(appearance, "material"), false, CmdInsertMaterial, true},
        {"material on a transform", transform, false, CmdInsertMaterial, false},
        {"material in an appearance field", field(shape, "appearance"), false, CmdInsertMaterial, false},
        {"material in a PROTO field", protoField, false, CmdInsertMaterial, true},
        {"material in a PROTO body", protoBody, false, CmdInsertMaterial, true},
        {"appearance in an appearance field", field(shape, "appearance"), false, CmdInsertAppearance, true},
        {"texture in a texture field", field(appearance, "texture"), false, CmdInsertImageTexture, true},
        {"movie texture in a texture field", field(appearance, "texture"), false, CmdInsertMovieTexture, true},
        {"font style in a Text", field(text, "fontStyle"), false, CmdInsertFontStyle, true},
        {"audio clip as a sound source", field(sound, "source"), false, CmdInsertAudioClip, true},
        {"movie texture as a sound source", field(sound, "source"), false, CmdInsertMovieTexture, true},
        {"audio clip on a transform", transform, false, CmdInsertAudioClip, false},
        {"USE on a material", material, false, CmdInsertUse, true},
        {"PROTO after a transform", transform, false, CmdInsertProto, true},
        {"PROTO instance in a material field", field(appearance, "material"), false, CmdInsertProtoInstance, true},
        {"normal interpolator at the top", transform, false, CmdInsertNormalInterpolator, true},
        {"key frames: box", transform, true, CmdInsertBox, false},
        {"key frames: group", children, true, CmdInsertGroup, false},
        {"key frames: material", field(appearance, "material"), true, CmdInsertMaterial, false},
        {"key frames: touch sensor", transform, true, CmdInsertTouchSensor, true},
        {"key frames: time sensor", rootItem(doc), true, CmdInsertTimeSensor, false},
    };
    for (const auto &c : cases) {
        // The rows hold the results of lookups, so a missing item is caught here under the row's
        // name before it is selected.
        ASSERT_TRUE(c.selection) << c.what;
        select(c.selection);
        doc->keyFrameMode = c.keyFrame;
        EXPECT_EQ(canRun(doc, c.id), c.on) << c.what;
    }
    // The last row leaves key frame mode on. If it stayed on, it could be the reason for the
    // disabled commands below, instead of the empty selection or the loading flag.
    doc->keyFrameMode = false;

    // With nothing selected nothing can be inserted, not even a USE.
    selectNothing(doc);
    for (int id : {CmdInsertGroup, CmdInsertBox, CmdInsertTimeSensor, CmdInsertUse, CmdInsertProtoInstance})
        EXPECT_FALSE(canRun(doc, id)) << id;
    // While loading neither.
    select(transform);
    // The table has group and PROTO enabled for this same Transform, so for those two the loading
    // flag alone turns them off.
    doc->loading = true;
    for (int id : {CmdInsertGroup, CmdInsertTouchSensor, CmdInsertUse, CmdInsertProto})
        EXPECT_FALSE(canRun(doc, id)) << id;
    doc->loading = false;
}

// Walks the command table itself, so a command added there under the Node rule is tested without a
// change here. Each pass undoes its insertion, so the next finds the Group at index 0 again and an
// empty undo stack.
TEST_F(WorldEditTest, EveryInsertCommandPutsOneItemAtTheSelectionWithOneUndoRecord)
{
    QbBuildDoc *doc = openWorld("Group { }\n");
    ASSERT_TRUE(doc);
    for (const InsertCommand &c : insertCommands()) {
        // The PROTO instance command is left out because it opens a dialog to choose the
        // prototype; it has its own test below.
        if (c.rule != InsertRule::Node || c.id == CmdInsertProtoInstance)
            continue;
        SCOPED_TRACE(c.id);
        select(itemAt(doc, {0}));
        const int before = rootItem(doc)->ChildCount();
        run(doc, c.id);
        // An entry without a make function must leave the tree unchanged, and there is then no
        // record to undo.
        if (!c.make) {   // Normal Interpolator: nothing
            EXPECT_EQ(rootItem(doc)->ChildCount(), before);
            continue;
        }
        // Right after the selected group, in tree and scene.
        ASSERT_EQ(rootItem(doc)->ChildCount(), before + 1);
        TreeItem *made = itemAt(doc, {1});
        EXPECT_EQ(doc->root()->getChild(1), made->GetNode());
        // The tree selection moves to the new item, so code that inserts several nodes at one
        // place must select that place again each time.
        EXPECT_EQ(selected(doc), made);
        ASSERT_EQ(doc->undoStack.size(), 1);
        doc->OnEditUndo();
        EXPECT_EQ(rootItem(doc)->ChildCount(), before);
        EXPECT_EQ(doc->root()->getNumChildren(), before);
    }
}

TEST_F(WorldEditTest, BackgroundIsBoundAtOnceAndViewpointTakesTheMainCamera)
{
    QbBuildDoc *doc = openWorld("Group { }\n");
    ASSERT_TRUE(doc);
    select(rootItem(doc));
    run(doc, CmdInsertBackground);
    SoNode *background = itemAt(doc, {0})->GetNode();
    ASSERT_TRUE(SpecNodeItem::IsNodeOf(background, "Background"));
    // The field is fetched by name as a general field, so the cast has to match the type VRML
    // gives set_bind.
    EXPECT_TRUE(static_cast<SoSFBool *>(NodeItem::FieldOf(background, QStringLiteral("set_bind")))->getValue());

    SoCamera *camera = doc->GetMainView()->viewer()->GetCamera();
    ASSERT_TRUE(camera);
    // Values far from VRML's default viewpoint, which is at 0 0 10 with no rotation, so a
    // Viewpoint that ignored the camera could not pass.
    camera->position = SbVec3f(1, 2, 30);
    camera->orientation = SbRotation(SbVec3f(0, 1, 0), 0.5f);
    // The root is selected again so that the Viewpoint also goes in at index 0, ahead of the
    // Background.
    select(rootItem(doc));
    run(doc, CmdInsertViewpoint);
    SoNode *viewpoint = itemAt(doc, {0})->GetNode();
    ASSERT_TRUE(SpecNodeItem::IsNodeOf(viewpoint, "Viewpoint"));
    EXPECT_EQ(static_cast<SoSFVec3f *>(NodeItem::FieldOf(viewpoint, QStringLiteral("position")))->getValue(),
              SbVec3f(1, 2, 30));
    // The rotation is compared with a tolerance because its stored form is computed from axis and
    // angle and may differ by rounding. The position is copied as it is and compared exactly.
    EXPECT_TRUE(static_cast<SoSFRotation *>(NodeItem::FieldOf(viewpoint, QStringLiteral("orientation")))
                    ->getValue()
                    .equals(SbRotation(SbVec3f(0, 1, 0), 0.5f), 1e-6f));
}

// The world has a node named G that could be referred to, yet the new USE points at nothing: the
// scene gets a label node in its place and the tree item says so.
TEST_F(WorldEditTest, InsertUseMakesAnUnresolvedPlaceholder)
{
    QbBuildDoc *doc = openWorld("DEF G Group { }\n");
    ASSERT_TRUE(doc);
    select(itemAt(doc, {0}));
    run(doc, CmdInsertUse);
    TreeItem *use = itemAt(doc, {1});
    ASSERT_TRUE(use && use->IsType(TypeUse));
    EXPECT_TRUE(use->GetNode()->isOfType(SoLabel::getClassTypeId()));
    EXPECT_EQ(use->label, QStringLiteral("USE: Nothing"));
    EXPECT_EQ(doc->undoStack.size(), 1);
}

// Two conditions decide what is offered: the PROTO must stand before the selection in the world,
// and its body must fit the selected field. BoxP's body is a Box, so it suits a geometry field and
// not a material field.
TEST_F(WorldEditTest, ProtoInstanceOffersOnlyLegalPrototypesBeforeTheSelection)
{
    QbBuildDoc *doc = openWorld("Shape { appearance Appearance { } }\n"
                                "PROTO BoxP [ ] { Box { } }\n"
                                "Shape { appearance Appearance { } }\n");
    ASSERT_TRUE(doc);
    QStringList shown;
    int pick = -1;
    // Stands in for the user at the dialog. It captures by reference, so each run uses the row set
    // in pick just before it and leaves in shown the list lines followed by the window title. A
    // pick of -1 accepts with no line chosen.
    ui->modalHandler = [&](QDialog *d) {
        auto *dlg = static_cast<SelectFieldDlg *>(d);
        shown.clear();
        for (int i = 0; i < dlg->list()->count(); i++)
            shown << dlg->list()->item(i)->text();
        shown << dlg->windowTitle();
        dlg->list()->setCurrentRow(pick);
        d->accept();
    };
    // Before the PROTO: none; OK on the only line inserts nothing.
    TreeItem *firstShape = itemAt(doc, {0});
    select(field(firstShape, "geometry"));
    pick = 0;
    run(doc, CmdInsertProtoInstance);
    EXPECT_EQ(shown, QStringList({QStringLiteral("No legal prototypes available"),
                                  QStringLiteral("Select Prototype For Instance")}));
    EXPECT_EQ(field(firstShape, "geometry")->ChildCount(), 0);
    EXPECT_TRUE(doc->undoStack.isEmpty());

    // After it: offered for a geometry field, not for a material field.
    TreeItem *lastShape = itemAt(doc, {2});
    TreeItem *appearance = field(lastShape, "appearance")->GetChild(0);
    select(field(appearance, "material"));
    pick = -1;
    run(doc, CmdInsertProtoInstance);
    EXPECT_EQ(shown.first(), QStringLiteral("No legal prototypes available"));

    select(field(lastShape, "geometry"));
    pick = 0;
    run(doc, CmdInsertProtoInstance);
    EXPECT_EQ(shown.first(), QStringLiteral("BoxP"));
    TreeItem *instance = field(lastShape, "geometry")->GetChild(0);
    ASSERT_TRUE(instance && instance->IsType(TypeProtoInstance));
    EXPECT_EQ(static_cast<MwShape *>(lastShape->GetNode())->geometry.getValue(), instance->GetNode());
    // Still one record in all: neither of the two runs that offered no prototype left one.
    EXPECT_EQ(doc->undoStack.size(), 1);
}

TEST_F(WorldEditTest, ALibraryObjectDroppedOnAShapeInAPaneGoesRightAfterIt)
{
    const QString object = write(QStringLiteral("obj.wrl"), "#VRML V2.0 utf8\nDEF DROPPED Group { }\n");
    QbBuildDoc *doc = openWorld("Transform { children [ DEF S Shape { geometry Box { } } ] }\n");
    ASSERT_TRUE(doc);
    TreeItem *shapeItem = field(itemAt(doc, {0}), "children")->GetChild(0);
    SoPath *path = pathTo(doc, "S");
    ASSERT_TRUE(path);

    // The Shape in this world has no Appearance to take a texture, so the drop must change nothing
    // and record nothing.
    theLibraryDrag.kind = LibDragTexture;   // without an appearance: nothing
    doc->DropLibraryItem(path);
    EXPECT_TRUE(doc->undoStack.isEmpty());

    theLibraryDrag.kind = LibDragObject;
    // For an object the drag carries the path of a file, and the node dropped is the one read from
    // it.
    theLibraryDrag.path = object;
    doc->DropLibraryItem(path);
    // The Shape is child 0 of the Transform, so right after it means child 1, inside the same
    // group and not at the root.
    TreeItem *dropped = field(itemAt(doc, {0}), "children")->GetChild(1);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->GetNode()->getName(), SbName("DROPPED"));
    EXPECT_EQ(shapeItem->GetIndex(), 0);
    EXPECT_EQ(doc->undoStack.size(), 1);

    // Dropped on empty space: at the root.
    doc->DropLibraryItem(nullptr);
    EXPECT_EQ(itemAt(doc, {0})->GetNode()->getName(), SbName("DROPPED"));
    path->unref();
    // The drag state is global and outlives this test, so it is reset to keep later tests from
    // starting with this object.
    theLibraryDrag = LibraryDragState();
}

TEST_F(WorldEditTest, ALibraryMaterialDroppedOnAShapeGoesIntoItsAppearance)
{
    QbBuildDoc *doc = openWorld("DEF S Shape { appearance Appearance { } geometry Box { } }\n");
    ASSERT_TRUE(doc);
    SoPath *path = pathTo(doc, "S");
    ASSERT_TRUE(path);
    // The drag carries the library's own material.
    auto *material = new MwMaterial;
    // The test holds its own reference, so the material outlives whatever the drop does with it,
    // until the unref at the end.
    material->ref();
    material->setName("Old_Gold");
    theLibraryDrag.Set(material, LibDragMaterial, 1);
    doc->DropLibraryItem(path);
    TreeItem *appearance = field(itemAt(doc, {0}), "appearance")->GetChild(0);
    TreeItem *dropped = field(appearance, "material")->GetChild(0);
    ASSERT_TRUE(isOf(dropped, "Material"));
    // Checked by name, not by pointer: the dropped node must carry the library's name whether or
    // not it is the same node.
    EXPECT_EQ(dropped->GetNode()->getName(), SbName("Old_Gold"));
    EXPECT_EQ(doc->undoStack.size(), 1);
    path->unref();
    // The drag is cleared before the reference is given up, so the global state never points at a
    // material that may be gone.
    theLibraryDrag = LibraryDragState();
    material->unref();
}

TEST_F(WorldEditTest, InsertedNodesAreSavedWithoutNamesTheUserNeverGave)
{
    QbBuildDoc *doc = openWorld("Group { }\n");
    ASSERT_TRUE(doc);
    for (int id : {int(CmdInsertWorldInfo), int(CmdInsertScript)}) {
        // Selected anew for each command, since an insertion moves the selection to the node it
        // made.
        select(rootItem(doc));
        ASSERT_TRUE(canRun(doc, id)) << id;
        run(doc, id);
    }
    const QString path = dir.filePath(QStringLiteral("inserted.wrl"));
    ASSERT_TRUE(doc->OnSaveDocument(path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    EXPECT_TRUE(text.contains("WorldInfo {")) << text.constData();
    EXPECT_TRUE(text.contains("Script {")) << text.constData();
    // The world's source has no DEF, so one anywhere in the saved text would be a name made up by
    // the program.
    EXPECT_FALSE(text.contains("DEF")) << text.constData();
}

TEST_F(WorldEditTest, InsertedGridAndExtrusionStartFromTheEditorsValues)
{
    // VRML's defaults are an empty grid and one scale and orientation; a
    // node the user inserts is a 10 x 10 grid and a unit box, all written.
    const struct {
        int id;
        // Matched as one unbroken piece, so the order of the fields counts too. Values equal to
        // VRML's defaults, such as xSpacing 1 and the spine, must also appear in the file. The
        // grid's text ends at the opening bracket, so its heights are not checked.
        const char *written;
    } cases[] = {
        {CmdInsertElevationGrid, "xDimension 10 xSpacing 1 zDimension 10 zSpacing 1 height ["},
        {CmdInsertExtrusion, "crossSection [ 1 1, 1 -1, -1 -1, -1 1, 1 1 ] orientation [ 0 0 1 0, 0 0 1 0 ] "
                             "scale [ 1 1, 1 1 ] spine [ 0 0 0, 0 1 0 ]"},
    };
    QbBuildDoc *doc = openWorld("");
    ASSERT_TRUE(doc);
    for (const auto &c : cases) {
        select(rootItem(doc));
        run(doc, c.id);
    }
    const QString path = dir.filePath(QStringLiteral("inserted.wrl"));
    ASSERT_TRUE(doc->OnSaveDocument(path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // simplified() turns every run of spaces and line breaks into one space, so the expected
    // strings do not depend on how the writer indents or wraps.
    const QString text = QString::fromUtf8(saved.readAll()).simplified();
    for (const auto &c : cases)
        EXPECT_TRUE(text.contains(QLatin1String(c.written))) << text.toStdString();
}
