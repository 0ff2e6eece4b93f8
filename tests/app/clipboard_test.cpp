// The scene clipboard: Copy, Cut, Paste and Edit between worlds, with the
// clipboard text bounded by its size and the undo of every edit.
#include "tests/app/WorldEditFixture.h"
#include "nodes/MwAppearance.h"

#include <QClipboard>
#include <cstring>
#include <QGuiApplication>
#include <QMimeData>

#include <Inventor/fields/SoSFNode.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoSeparator.h>

#include "core/MwDataLink.h"
#include "core/MwRoute.h"
#include "core/MwRuntime.h"
#include "res/CommandIds.h"
#include "editors/ExtrusionSheet.h"
#include "tree/SpecNodeItem.h"
#include "tree/UndoRecord.h"

namespace {

// Offers the text under the scene clipboard's own format only, with no plain text beside it, so a
// Paste that works after this call has read that format.
void putText(const QByteArray &text)
{
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(SceneClipboard::format()), text);
    // The clipboard takes ownership of the data object, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

QByteArray clipboardText() { return SceneClipboard::text(); }

// An empty string stands for a missing item, an item without a node and a node without a name, so
// a comparison with an expected name fails instead of the test crashing.
QString nameOf(const TreeItem *item)
{
    return item && item->GetNode() ? QString::fromUtf8(item->GetNode()->getName().getString()) : QString();
}

// Two top-level items: item 0 is the Shape RED, item 1 a Transform whose children field shows the
// same node again as a USE. Tests reach that USE through item 1.
const char kRedWorld[] = "DEF RED Shape { appearance Appearance { material Material { diffuseColor 1 0 0 } }"
                         " geometry Box { } }\n"
                         "DEF T Transform { children [ USE RED ] }\n";

}  // namespace

// The text copied from a USE has to carry the whole node: a bare "USE RED" would name nothing once
// it is read apart from its DEF. The pasted item is therefore an ordinary node and shares nothing
// with the old RED but the name.
TEST_F(WorldEditTest, CopyingAUseItemPastesAnIndependentNodeOfTheSameName)
{
    QbBuildDoc *doc = openWorld(kRedWorld);
    ASSERT_TRUE(doc);
    TreeItem *use = field(itemAt(doc, {1}), "children")->GetChild(0);
    ASSERT_TRUE(use && use->IsType(TypeUse));
    select(use);
    ASSERT_TRUE(canRun(doc, CmdEditCopy));
    run(doc, CmdEditCopy);
    const QByteArray text = clipboardText();
    // Copy writes the header with CRLF, while the texts other tests put on the clipboard use a
    // bare newline and are read as well.
    EXPECT_TRUE(text.startsWith("#VRML V2.0 utf8\r\n")) << text.constData();
    EXPECT_TRUE(text.contains("DEF RED Shape")) << text.constData();
    EXPECT_TRUE(text.contains("diffuseColor 1 0 0")) << text.constData();
    EXPECT_FALSE(text.contains("USE RED")) << text.constData();
    // Copy offers the same bytes as plain text too, unlike putText.
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->text().toUtf8(), text);

    select(rootItem(doc));
    ASSERT_TRUE(canRun(doc, CmdEditPaste));
    run(doc, CmdEditPaste);
    // With the root selected the pasted node becomes item 0, which moves the old RED to 1 and the
    // Transform to 2.
    TreeItem *pasted = itemAt(doc, {0});
    ASSERT_TRUE(pasted && SpecNodeItem::IsNodeOf(pasted->GetNode(), "Shape"));
    EXPECT_FALSE(pasted->IsType(TypeUse));
    EXPECT_EQ(nameOf(pasted), QStringLiteral("RED"));
    // Both nodes are called RED, so only the pointers can show that the paste made a second node.
    EXPECT_NE(pasted->GetNode(), itemAt(doc, {1})->GetNode());
    // The item tree and the scene graph are separate structures. Each needs its own check, as one
    // could be right while the other is not.
    EXPECT_EQ(doc->root()->getChild(0), pasted->GetNode());
    EXPECT_EQ(rootItem(doc)->ChildCount(), 3);
    ASSERT_EQ(doc->undoStack.size(), 1);
    doc->OnEditUndo();
    EXPECT_EQ(rootItem(doc)->ChildCount(), 2);
    EXPECT_EQ(nameOf(itemAt(doc, {0})), QStringLiteral("RED"));
}

TEST_F(WorldEditTest, PasteGoesFirstUnderTheRootAfterANodeOrIntoAChildrenField)
{
    QbBuildDoc *doc = openWorld("DEF A Group { children [ DEF IN Group { } ] }\nDEF B Group { }\n");
    ASSERT_TRUE(doc);
    putText("#VRML V2.0 utf8\nDEF P Group { }\n");
    // Target and expected place are functions because they have to be looked up at different
    // times: the target before the paste, the place only after it, when the pasted item exists.
    // After A, the new order is A, P, B, so P is item 1; in A's children field IN stays at 0 and P
    // follows at 1.
    const struct {
        const char *what;
        std::function<TreeItem *()> target;
        std::function<TreeItem *()> expectedPlace;
    } cases[] = {
        {"root", [&] { return rootItem(doc); }, [&] { return itemAt(doc, {0}); }},
        {"after a node", [&] { return itemAt(doc, {0}); }, [&] { return itemAt(doc, {1}); }},
        {"into children", [&] { return field(itemAt(doc, {0}), "children"); },
         [&] { return field(itemAt(doc, {0}), "children")->GetChild(1); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        select(c.target());
        run(doc, CmdEditPaste);
        EXPECT_EQ(nameOf(c.expectedPlace()), QStringLiteral("P"));
        // Each case has to start from the same world, so the paste is undone here and the checks
        // below confirm that A, B and the single child of A are all that is left, in the tree and
        // in the scene.
        doc->OnEditUndo();
        EXPECT_EQ(nameOf(itemAt(doc, {0})), QStringLiteral("A"));
        EXPECT_EQ(nameOf(itemAt(doc, {1})), QStringLiteral("B"));
        EXPECT_EQ(field(itemAt(doc, {0}), "children")->ChildCount(), 1);
        EXPECT_EQ(doc->root()->getNumChildren(), 2);
    }
}

TEST_F(WorldEditTest, SeveralPastedNodesAreExactlyWhatUndoRemoves)
{
    QbBuildDoc *doc = openWorld("DEF X Group { }\nDEF Y Group { }\n");
    ASSERT_TRUE(doc);
    putText("#VRML V2.0 utf8\nDEF P1 Group { }\nDEF P2 Group { }\nDEF P3 Group { }\n");
    select(itemAt(doc, {0}));
    run(doc, CmdEditPaste);
    // Pasting after X gives X, P1, P2, P3, Y: five items, with Y moved from 1 to 4. One Undo has
    // to take away the three in the middle together and leave both neighbours.
    ASSERT_EQ(rootItem(doc)->ChildCount(), 5);
    EXPECT_EQ(nameOf(itemAt(doc, {0})), QStringLiteral("X"));
    EXPECT_EQ(nameOf(itemAt(doc, {4})), QStringLiteral("Y"));
    doc->OnEditUndo();
    ASSERT_EQ(rootItem(doc)->ChildCount(), 2);
    EXPECT_EQ(nameOf(itemAt(doc, {0})), QStringLiteral("X"));
    EXPECT_EQ(nameOf(itemAt(doc, {1})), QStringLiteral("Y"));
    EXPECT_EQ(doc->root()->getNumChildren(), 2);
}

TEST_F(WorldEditTest, HiddenNodesTravelAndStayHidden)
{
    QbBuildDoc *doc = openWorld("DEF T Transform { children [\n"
                                "  DEF IN Group { children [ DEF KID Shape { geometry Sphere { } } ] } ] }\n"
                                "DEF G Group { }\n");
    ASSERT_TRUE(doc);
    // A hidden child is written with its transform, and hidden afterwards.
    TreeItem *innerItem = field(itemAt(doc, {0}), "children")->GetChild(0);
    // The group node is kept because hiding takes the child out of the scene group while its item
    // stays in the tree. findChild returning -1 is thus the sign that the child is hidden.
    auto *inner = static_cast<SoGroup *>(innerItem->GetNode());
    SoNode *kid = inner->getChild(0);
    select(field(innerItem, "children")->GetChild(0));
    run(doc, CmdHideItem);
    ASSERT_EQ(inner->findChild(kid), -1);
    select(itemAt(doc, {0}));
    run(doc, CmdEditCopy);
    EXPECT_TRUE(clipboardText().contains("DEF KID Shape")) << clipboardText().constData();
    // Writing the hidden child out must not leave it shown: after the Copy it is still out of its
    // group and still the one entry among the hidden nodes.
    EXPECT_EQ(inner->findChild(kid), -1);
    EXPECT_EQ(doc->hiddenNodes().size(), 1);

    // Pasted into a hidden group, the items are hidden.
    auto *group = dynamic_cast<NodeItem *>(itemAt(doc, {1}));
    // The group is hidden before the paste, so the state of the pasted items can only come from
    // the place they are put in.
    group->Hide();
    select(field(group, "children"));
    run(doc, CmdEditPaste);
    TreeItem *pasted = field(group, "children")->GetChild(0);
    ASSERT_TRUE(pasted);
    EXPECT_FALSE(pasted->visible);
    // The clipboard still holds T, so this is the copy of IN. IN was visible in the source, which
    // shows that the hidden state reaches below the pasted item itself.
    EXPECT_FALSE(field(pasted, "children")->GetChild(0)->visible);
}

TEST_F(WorldEditTest, ClipboardTextIsBoundedByItsSizeAndBadTextPastesNothing)
{
    // Read up to the first NUL, and never past the data's end.
    const char buffer[] = "#VRML V2.0 utf8\nDEF ONE Group { }DEF TWO Group { }";
    // The length ends right after the closing brace of ONE, and DEF TWO follows directly in
    // memory. A reader that ignored the size would find a second node there.
    const qsizetype firstNode = qsizetype(std::strstr(buffer, "DEF TWO") - buffer);
    // fromRawData refers to the buffer without copying it, so the bytes of TWO really do lie
    // behind the end. In the second text TWO is inside the size but behind a NUL. That NUL is
    // added as a char, since a string literal starting with it would be appended as empty.
    for (const QByteArray &text : {QByteArray::fromRawData(buffer, firstNode),
                                   QByteArray(buffer, firstNode) + '\0' + "DEF TWO Group { }"}) {
        SoGroup *nodes = SceneClipboard::readNodes(text);
        ASSERT_TRUE(nodes);
        ASSERT_EQ(nodes->getNumChildren(), 1);
        EXPECT_EQ(nodes->getChild(0)->getName(), SbName("ONE"));
        // The group comes back with a reference that the caller has to release.
        nodes->unref();
    }
    EXPECT_FALSE(SceneClipboard::readNodes(QByteArray()));
    // The size is passed because QByteArray would otherwise stop at the leading NUL and make this
    // the same case as the empty text above.
    EXPECT_FALSE(SceneClipboard::readNodes(QByteArray("\0abc", 4)));

    QbBuildDoc *doc = openWorld("DEF X Group { }\n");
    ASSERT_TRUE(doc);
    // Text that does not read, and nested USEs that would stand for more
    // nodes than a world may (as a world file would be refused).
    QByteArray nested = "#VRML V2.0 utf8\nDEF L0 Group { }\n";
    // Each level uses the one below it twice: L1 stands for two L0, L2 for four, and L40 for 2^40,
    // about 1.1 million million. The text itself stays at some forty short lines, so its length
    // alone cannot reveal the size.
    for (int i = 1; i <= 40; i++) {
        const QByteArray below = "USE L" + QByteArray::number(i - 1);
        nested += "DEF L" + QByteArray::number(i) + " Group { children [ " + below + " " + below + " ] }\n";
    }
    for (const QByteArray &text : {QByteArray("#VRML V2.0 utf8\nthis is { not a node"), nested}) {
        putText(text);
        select(itemAt(doc, {0}));
        run(doc, CmdEditPaste);
        EXPECT_EQ(rootItem(doc)->ChildCount(), 1);
        // A paste that read nothing must not leave a record either, or Undo would offer a step
        // that changes nothing.
        EXPECT_TRUE(doc->undoStack.isEmpty());
    }
}

TEST_F(WorldEditTest, CutRemovesOnlyWhatReachedTheClipboardAndUndoPutsTheNodeBack)
{
    QbBuildDoc *doc = openWorld("DEF X Group { }\nDEF Y Group { }\nDEF Z Group { }\n");
    ASSERT_TRUE(doc);
    SoNode *y = itemAt(doc, {1})->GetNode();
    select(itemAt(doc, {1}));

    // Too large for the clipboard: nothing is cut.
    SceneClipboard::maxBytes = 10;
    run(doc, CmdEditCut);
    EXPECT_EQ(rootItem(doc)->ChildCount(), 3);
    EXPECT_TRUE(doc->undoStack.isEmpty());
    SceneClipboard::maxBytes = 1 << 20;

    run(doc, CmdEditCut);
    ASSERT_EQ(rootItem(doc)->ChildCount(), 2);
    // findChild only compares pointers, so y can be looked for even if the node is gone by now.
    EXPECT_EQ(doc->root()->findChild(y), -1);
    EXPECT_TRUE(clipboardText().contains("DEF Y Group"));
    // The item before it in tree order is selected: X's last one.
    EXPECT_TRUE(selected(doc)->IsDescendantOf(itemAt(doc, {0})));
    // One record, though Cut ran twice: the refused one left none.
    ASSERT_EQ(doc->undoStack.size(), 1);
    EXPECT_EQ(doc->undoStack.first()->kind, UndoKindCut);
    doc->OnEditUndo();
    ASSERT_EQ(rootItem(doc)->ChildCount(), 3);
    EXPECT_EQ(nameOf(itemAt(doc, {1})), QStringLiteral("Y"));
    // Checks that tree and scene agree on the node at this place after the Undo.
    EXPECT_EQ(doc->root()->getChild(1), itemAt(doc, {1})->GetNode());
}

TEST_F(WorldEditTest, EditCommandRules)
{
    QbBuildDoc *doc = openWorld("DEF X Group { }\nShape { geometry Extrusion { } }\n");
    ASSERT_TRUE(doc);
    TreeItem *extrusion = field(itemAt(doc, {1}), "geometry")->GetChild(0);
    ASSERT_TRUE(extrusion && extrusion->IsType(TypeExtrusion));

    // Nothing selected: Copy stays enabled (and does nothing), Cut and Paste not.
    putText("#VRML V2.0 utf8\nGroup { }\n");
    selectNothing(doc);
    EXPECT_TRUE(canRun(doc, CmdEditCopy));
    EXPECT_FALSE(canRun(doc, CmdEditCut));
    EXPECT_FALSE(canRun(doc, CmdEditPaste));
    // The root and field items are not copied.
    for (TreeItem *item : {rootItem(doc), field(itemAt(doc, {0}), "children")}) {
        select(item);
        EXPECT_FALSE(canRun(doc, CmdEditCopy));
        EXPECT_FALSE(canRun(doc, CmdEditCut));
        EXPECT_TRUE(canRun(doc, CmdEditPaste));
    }
    // The Extrusion whose editor is open is not cut; copied and deleted it may be.
    select(extrusion);
    EXPECT_TRUE(canRun(doc, CmdEditCut));
    // Setting the static pointer stands in for opening the editor. It has to be cleared again
    // below, or it would go on pointing at an item of this world after the test.
    CPSExtrusion::editedItem = extrusion;
    EXPECT_FALSE(canRun(doc, CmdEditCut));
    EXPECT_TRUE(canRun(doc, CmdEditCopy));
    EXPECT_TRUE(canRun(doc, CmdEditDelete));
    // The command is run although it is disabled: the handler has to refuse by itself, and the
    // field keeps its one child.
    run(doc, CmdEditCut);
    EXPECT_EQ(field(itemAt(doc, {1}), "geometry")->ChildCount(), 1);
    CPSExtrusion::editedItem = nullptr;
    // Edit: the items with an editor, field items with a dialog.
    EXPECT_TRUE(canRun(doc, CmdEditItem));
    select(itemAt(doc, {0}));
    EXPECT_FALSE(canRun(doc, CmdEditItem));
    select(field(itemAt(doc, {0}), "children"));
    EXPECT_FALSE(canRun(doc, CmdEditItem));
    // Paste needs the format on the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("Group { }"));
    EXPECT_FALSE(canRun(doc, CmdEditPaste));
}

TEST_F(WorldEditTest, CopyRefusesAnUnresolvedUsePlaceholder)
{
    QbBuildDoc *doc = openWorld("DEF X Group { }\n");
    ASSERT_TRUE(doc);
    // BEFORE is a marker: if it is still on the clipboard at the end, the refused Copy has not
    // overwritten or emptied it.
    putText("#VRML V2.0 utf8\nDEF BEFORE Group { }\n");
    select(itemAt(doc, {0}));
    // The new USE item becomes the selection and does not yet stand for a node, so there is
    // nothing a Copy could write out.
    run(doc, CmdInsertUse);
    ASSERT_TRUE(selected(doc)->IsType(TypeUse));
    // Called directly, since the result is what tells a refusal from a Copy that went through.
    EXPECT_FALSE(doc->OnEditCopy());
    EXPECT_TRUE(clipboardText().contains("BEFORE"));
}

TEST_F(WorldEditTest, NodesTravelBetweenTwoWorlds)
{
    QbBuildDoc *from = openWorld("DEF BOXED Transform { children [ Shape { geometry Box { } } ] }\n",
                                 QStringLiteral("from.wrl"));
    // Both worlds stay open at once, and the node can pass between them only through the
    // clipboard.
    QbBuildDoc *to = openWorld("DEF OTHER Group { }\n", QStringLiteral("to.wrl"));
    ASSERT_TRUE(from && to);
    select(itemAt(from, {0}));
    run(from, CmdEditCopy);
    select(itemAt(to, {0}));
    run(to, CmdEditPaste);
    ASSERT_EQ(rootItem(to)->ChildCount(), 2);
    TreeItem *pasted = itemAt(to, {1});
    EXPECT_EQ(nameOf(pasted), QStringLiteral("BOXED"));
    TreeItem *shape = field(pasted, "children")->GetChild(0);
    EXPECT_TRUE(SpecNodeItem::IsNodeOf(field(shape, "geometry")->GetChild(0)->GetNode(), "Box"));
    EXPECT_TRUE(to->isModified());
    // Copy leaves no undo record in the world it reads from; only the receiving world is modified.
    EXPECT_TRUE(from->undoStack.isEmpty());
}

// A node pasted into a single-node field that holds one takes its place;
// Undo puts the very node back.
TEST_F(WorldEditTest, UndoOfAPasteIntoAFullNodeFieldPutsTheOldNodeBack)
{
    QbBuildDoc *doc = openWorld("Shape { appearance Appearance { material DEF Red Material { diffuseColor 1 0 0 } } }\n"
                                "DEF Blue Material { diffuseColor 0 0 1 }\n");
    ASSERT_TRUE(doc);
    select(itemAt(doc, {1}));
    run(doc, CmdEditCopy);
    TreeItem *appearance = field(itemAt(doc, {0}), "appearance")->GetChild(0);
    auto *node = static_cast<MwAppearance *>(appearance->GetNode());
    // Kept to compare by identity after the Undo: an equal red Material made anew would not pass.
    SoNode *red = node->material.getValue();
    select(field(appearance, "material"));
    ASSERT_TRUE(canRun(doc, CmdEditPaste));
    run(doc, CmdEditPaste);
    ASSERT_NE(node->material.getValue(), red);
    doc->OnEditUndo();
    EXPECT_EQ(node->material.getValue(), red);
    // The tree must show one child again, not Blue beside Red or an empty field.
    ASSERT_EQ(field(appearance, "material")->ChildCount(), 1);
    EXPECT_EQ(field(appearance, "material")->GetChild(0)->GetNode(), red);
}

TEST_F(WorldEditTest, PasteIntoAFullNodeFieldThatCannotHoldTheNodeIsRefused)
{
    QbBuildDoc *doc = openWorld("DEF Tick TimeSensor { }\n"
                                "DEF Ball Shape { geometry Sphere { } }\n"
                                "DEF Cube Box { }\n");
    ASSERT_TRUE(doc);
    TreeItem *shape = itemAt(doc, {1});
    // The field is looked up from the Shape's node at each call. The cast to SoSFNode holds
    // because geometry is a field for a single node.
    auto geometryOf = [&] { return NodeItem::FieldOf(shape->GetNode(), QStringLiteral("geometry")); };
    SoNode *sphere = static_cast<SoSFNode *>(geometryOf())->getValue();

    // A TimeSensor is no geometry: refused with a message, tree and world
    // as they were.
    select(itemAt(doc, {0}));
    run(doc, CmdEditCopy);
    // Clears what came earlier, so that the one message counted below belongs to the Paste.
    ui->messages.clear();
    select(field(shape, "geometry"));
    // Copy must not mark the world as modified. Without this check the one after the Paste could
    // not say which command did it.
    ASSERT_FALSE(doc->isModified());
    run(doc, CmdEditPaste);
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_TRUE(ui->messages[0].text.contains(QStringLiteral("TimeSensor"))) << ui->messages[0].text.toStdString();
    EXPECT_FALSE(doc->isModified()) << "a refused paste changed nothing";
    EXPECT_FALSE(doc->CanUndo());
    EXPECT_EQ(static_cast<SoSFNode *>(geometryOf())->getValue(), sphere);
    ASSERT_EQ(field(shape, "geometry")->ChildCount(), 1);
    EXPECT_EQ(field(shape, "geometry")->GetChild(0)->GetNode(), sphere);
    EXPECT_EQ(rootItem(doc)->ChildCount(), 3);
    const QString path = dir.filePath(QStringLiteral("saved.wrl"));
    ASSERT_TRUE(doc->OnSaveDocument(path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    // The single TimeSensor is Tick itself. Saving shows what is really in the world: a second one
    // would mean that the refused node was left there although the tree does not show it.
    EXPECT_EQ(text.count("TimeSensor"), 1) << text.constData();

    // A Box takes the Sphere's place, in the tree and in the world.
    select(itemAt(doc, {2}));
    run(doc, CmdEditCopy);
    select(field(shape, "geometry"));
    run(doc, CmdEditPaste);
    SoNode *pasted = static_cast<SoSFNode *>(geometryOf())->getValue();
    // The clipboard now holds a Box, which geometry accepts, so the same selection that was
    // refused above gets its node replaced.
    ASSERT_NE(pasted, sphere);
    EXPECT_STREQ(MwRuntime::vrmlNameOf(pasted->getTypeId()), "Box");
    ASSERT_EQ(field(shape, "geometry")->ChildCount(), 1);
    EXPECT_EQ(field(shape, "geometry")->GetChild(0)->GetNode(), pasted);
}

TEST_F(WorldEditTest, UndoOfADeleteGivesBackTheSharedNodesShared)
{
    QbBuildDoc *doc = openWorld("DEF Eye Shape { geometry Box { } }\n"
                                "DEF T Transform { children [ USE Eye ] }\n");
    ASSERT_TRUE(doc);
    SoNode *eye = itemAt(doc, {0})->GetNode();
    SoNode *transform = itemAt(doc, {1})->GetNode();
    // The Transform with its USE, then the USE alone.
    for (bool useItem : {false, true}) {
        TreeItem *target = itemAt(doc, {1});
        if (useItem)
            target = field(target, "children")->GetChild(0);
        select(target);
        doc->objectTree()->DeleteSelection(UndoKindDelete);
        doc->OnEditUndo();
        ASSERT_EQ(itemAt(doc, {1})->GetNode(), transform);
        TreeItem *children = field(itemAt(doc, {1}), "children");
        ASSERT_EQ(children->ChildCount(), 1);
        EXPECT_TRUE(children->GetChild(0)->IsType(TypeUse)) << useItem;
        // The restored item has to point at the very node of item 0. A copy with the same name
        // would look right in the tree but no longer follow changes to Eye.
        EXPECT_EQ(children->GetChild(0)->GetNode(), eye) << useItem;
        const QString path = dir.filePath(QStringLiteral("undone.wrl"));
        ASSERT_TRUE(doc->OnSaveDocument(path));
        QFile saved(path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray text = saved.readAll();
        // The saved text proves the sharing: had Undo made a separate node, it would be written
        // out as a node of its own and not as a USE.
        EXPECT_EQ(text.count("DEF Eye"), 1) << text.constData();
        EXPECT_EQ(text.count("USE Eye"), 1) << text.constData();
    }
}

namespace {

// A snapshot of where a route is connected, with null ends when it is not. The pointers hold no
// reference, so after a delete those of an older snapshot may only be compared, not followed.
struct RouteEnds {
    MwRoute *route;
    SoNode *from, *to;
    SoField *fromField, *toField;
};

// The ends of the world's top-level ROUTEs, in tree order.
std::vector<RouteEnds> routeEnds(QbBuildDoc *doc)
{
    std::vector<RouteEnds> ends;
    for (TreeItem *item : WorldEditTest::rootItem(doc)->children)
        if (item->GetNode() && MwRuntime::isRoute(item->GetNode())) {
            auto *r = static_cast<MwRoute *>(item->GetNode());
            ends.push_back({r, r->getFromNode(), r->getToNode(), r->getFromField(), r->getToField()});
        }
    return ends;
}

// Each route is listed once at each of its ends, and no other route is.
void expectListedOnce(const std::vector<RouteEnds> &ends)
{
    for (const RouteEnds &e : ends) {
        // A failed ASSERT in a helper leaves only the helper, and the calling test goes on. An
        // unconnected route fails here, so callers pass only routes that should have both ends.
        ASSERT_TRUE(e.from && e.to && e.fromField && e.toField) << e.route->getText().getString();
        MwFieldLink *out = MwRuntime::getDataLink(e.from)->findLinkByField(e.fromField);
        MwFieldLink *in = MwRuntime::getDataLink(e.to)->findLinkByField(e.toField);
        ASSERT_TRUE(out && in);
        // The count of one holds because the worlds used here have no two routes sharing a field.
        // A route listed twice would give 2.
        EXPECT_EQ(out->outgoing().getNum(), 1) << e.route->getText().getString();
        EXPECT_EQ(in->incoming().getNum(), 1) << e.route->getText().getString();
        // Index 0 means the only entry in the list is this route and not another one.
        EXPECT_EQ(in->incoming().findNode(e.route), 0);
    }
}

}  // namespace

// After Undo and Paste every ROUTE of the world has the ends a search of the
// whole world gives: each keeps its own ends (a Paste of a node of the same
// name leaves them with the nearest one before them), a deleted node's
// ROUTEs reach the node Undo puts back, and no route is listed twice.
TEST_F(WorldEditTest, UndoAndPasteGiveEveryRouteItsOwnEndsBack)
{
    const int chains = 150;
    QByteArray body;
    // Chain i takes three places in a row: C at 3i, P at 3i + 1 and T at 3i + 2. All 450 nodes
    // come before the first ROUTE.
    for (int i = 0; i < chains; i++)
        body += QByteArray("DEF C") + QByteArray::number(i) + " TimeSensor { }\nDEF P" + QByteArray::number(i) +
                " PositionInterpolator { key [ 0 1 ] keyValue [ 0 0 0 1 1 1 ] }\nDEF T" + QByteArray::number(i) +
                " Transform { }\n";
    // Two routes for each chain, so in routeEnds the one from C to P is at 2i and the one from P
    // to T at 2i + 1, 300 in all.
    for (int i = 0; i < chains; i++)
        body += QByteArray("ROUTE C") + QByteArray::number(i) + ".fraction_changed TO P" + QByteArray::number(i) +
                ".set_fraction\nROUTE P" + QByteArray::number(i) + ".value_changed TO T" + QByteArray::number(i) +
                ".set_translation\n";
    QbBuildDoc *doc = openWorld(body);
    ASSERT_TRUE(doc);
    const std::vector<RouteEnds> before = routeEnds(doc);
    ASSERT_EQ(before.size(), size_t(2 * chains));
    expectListedOnce(before);

    // T of chain 7, by the layout above: item 23.
    const int victim = 3 * 7 + 2;
    SoNode *oldT7 = itemAt(doc, {victim})->GetNode();
    ASSERT_EQ(nameOf(itemAt(doc, {victim})), QStringLiteral("T7"));
    select(itemAt(doc, {victim}));
    doc->DeleteSelection();
    ASSERT_EQ(doc->undoStack.size(), 1);
    doc->OnEditUndo();
    ASSERT_EQ(nameOf(itemAt(doc, {victim})), QStringLiteral("T7"));
    // Read again because Undo may put back another node object than the one deleted.
    SoNode *newT7 = itemAt(doc, {victim})->GetNode();
    std::vector<RouteEnds> after = routeEnds(doc);
    ASSERT_EQ(after.size(), before.size());
    for (size_t k = 0; k < before.size(); k++) {
        EXPECT_EQ(after[k].route, before[k].route);
        EXPECT_EQ(after[k].from, before[k].from);
        EXPECT_EQ(after[k].fromField, before[k].fromField);
        // Only the route from P7, at index 15, ended at the old node and has to follow it to the
        // restored one. Every other route must be exactly as before. The target field belongs to
        // its node, so it is compared only where the node was not replaced.
        EXPECT_EQ(after[k].to, before[k].to == oldT7 ? newT7 : before[k].to) << k;
        if (before[k].to != oldT7)
            EXPECT_EQ(after[k].toField, before[k].toField) << k;
    }
    expectListedOnce(after);

    // A copy of T3 pasted first in the world: the routes keep the T3 nearest
    // before them, and keep it through the Undo of the Paste.
    select(itemAt(doc, {3 * 3 + 2}));
    run(doc, CmdEditCopy);
    select(rootItem(doc));
    run(doc, CmdEditPaste);
    // The copy at 0 moves the original T3 from item 11 to 12. That is still the nearer one before
    // the routes, so none of them may change over to the copy.
    ASSERT_EQ(nameOf(itemAt(doc, {0})), QStringLiteral("T3"));
    // Compares with the ends found after the first Undo. Positions in the tree shift with the
    // paste, but the routes keep their order among themselves, so index k still means the same
    // route.
    auto expectSameEnds = [&](const char *when) {
        const std::vector<RouteEnds> now = routeEnds(doc);
        ASSERT_EQ(now.size(), after.size()) << when;
        for (size_t k = 0; k < after.size(); k++) {
            EXPECT_EQ(now[k].to, after[k].to) << when << " " << k;
            EXPECT_EQ(now[k].from, after[k].from) << when << " " << k;
        }
        expectListedOnce(now);
    };
    expectSameEnds("pasted");
    doc->OnEditUndo();
    ASSERT_EQ(nameOf(itemAt(doc, {0})), QStringLiteral("C0"));
    expectSameEnds("undone");

    // A copy pasted right after T3 stands between T3 and its route, which
    // takes the copy, and T3 again after the Undo. Deleting such a copy cuts
    // the route; the next Paste, of another node, joins it to T3 again.
    const int t3 = 3 * 3 + 2, t3Route = 2 * 3 + 1;
    SoNode *oldT3 = itemAt(doc, {t3})->GetNode();
    // The order matters: both rounds paste the T3 still on the clipboard from the Copy above, and
    // the second one replaces it with C0.
    for (bool undoPaste : {true, false}) {
        select(itemAt(doc, {t3}));
        run(doc, CmdEditPaste);
        ASSERT_EQ(nameOf(itemAt(doc, {t3 + 1})), QStringLiteral("T3"));
        SoNode *copy = itemAt(doc, {t3 + 1})->GetNode();
        ASSERT_NE(copy, oldT3);
        // The copy is item 12, one place nearer to the route than T3 at 11, so the route goes over
        // to it.
        EXPECT_EQ(routeEnds(doc)[t3Route].to, copy) << undoPaste;
        if (undoPaste) {
            doc->OnEditUndo();
        } else {
            select(itemAt(doc, {t3 + 1}));
            doc->DeleteSelection();
            // The delete alone does not look for another T3: the route stays without an end until
            // the next Paste. This is why expectListedOnce is not called at this point.
            EXPECT_FALSE(routeEnds(doc)[t3Route].to);
            select(itemAt(doc, {0}));
            run(doc, CmdEditCopy);
            select(rootItem(doc));
            run(doc, CmdEditPaste);
            ASSERT_EQ(nameOf(itemAt(doc, {0})), QStringLiteral("C0"));
        }
        // The original T3 stayed in the world through both rounds, so the same pointer is expected
        // whichever way the copy was removed.
        EXPECT_EQ(routeEnds(doc)[t3Route].to, oldT3) << undoPaste;
        expectListedOnce(routeEnds(doc));
    }
}

// A pasted ROUTE whose ends are not in the pasted text connects to the
// world's nodes of those names; one naming no node stays unconnected.
TEST_F(WorldEditTest, PastedRoutesFindTheirEndsInTheWorld)
{
    QbBuildDoc *doc = openWorld("DEF P PositionInterpolator { key [ 0 1 ] keyValue [ 0 0 0 1 1 1 ] }\n"
                                "DEF T Transform { }\n");
    ASSERT_TRUE(doc);
    // The text holds routes and no nodes at all, so any end they get must come from the world.
    // Both name the same target field; only the source of the second is unknown.
    putText("#VRML V2.0 utf8\nROUTE P.value_changed TO T.set_translation\n"
            "ROUTE Nowhere.value_changed TO T.set_translation\n");
    select(itemAt(doc, {1}));
    run(doc, CmdEditPaste);
    const std::vector<RouteEnds> ends = routeEnds(doc);
    ASSERT_EQ(ends.size(), size_t(2));
    // The test does not depend on the order in which the two routes were pasted; the first eight
    // characters, "ROUTE P.", tell them apart.
    const bool pFirst = std::strncmp(ends[0].route->getText().getString(), "ROUTE P.", 8) == 0;
    const RouteEnds &found = ends[pFirst ? 0 : 1], &lost = ends[pFirst ? 1 : 0];
    EXPECT_STREQ(found.route->getText().getString(), "ROUTE P.value_changed TO T.set_translation");
    EXPECT_EQ(found.from, itemAt(doc, {0})->GetNode());
    EXPECT_EQ(found.to, itemAt(doc, {1})->GetNode());
    EXPECT_FALSE(lost.from);
    // T exists, yet the target is null as well: a route with one end missing is not half
    // connected.
    EXPECT_FALSE(lost.to);
    // Only the connected route is passed, as the other has no ends to follow. The check covers
    // both all the same: T's field must list one incoming route, so the lost one may not appear
    // there.
    expectListedOnce({found});
}
