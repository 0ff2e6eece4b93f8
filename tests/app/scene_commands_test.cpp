// The document's scene commands (viewer modes and the painter window, Hide
// and Show, light manipulators, movement speed, IS, PROTO bodies) and the
// panes' bars and Rendering Mode dialog, on a world in the real editor
// without GL windows.
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <Inventor/SoDB.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include "app/PaneBar.h"
#include "app/QbBuildDoc.h"
#include "dialogs/ColorModePainter.h"
#include "app/QbBuildView.h"
#include "app/QbBuildViewer.h"
#include "app/QbMainFrame.h"
#include "app/RenderingModeDlg.h"
#include "app/SoMfcDocEnum.h"
#include "core/MwDataLink.h"
#include "core/MwRuntime.h"
#include "nodes/MwTransform.h"
#include "platform/AppGlobals.h"
#include "platform/Commands.h"
#include "platform/Ui.h"
#include "res/CommandIds.h"
#include "tests/app/HeadlessEditorTest.h"
#include "tree/TreeItem.h"
#include "tree/TreeView.h"

namespace {

// The cast is unchecked, and SoDB::getGlobalField returns null for a name that is not registered.
// Pass only names of global SFBool fields that already exist, because callers dereference the
// result at once.
SoSFBool *globalBool(const char *name) { return static_cast<SoSFBool *>(SoDB::getGlobalField(name)); }

// The first item below from (in tree order) that the test accepts.
TreeItem *findItem(TreeItem *from, const std::function<bool(TreeItem *)> &test)
{
    // The start item itself is not tested, only what lies below it.
    for (TreeItem *c : from->children) {
        if (test(c))
            return c;
        // An item is tested before its descendants, and its whole subtree before its next sibling.
        // When several items match, the one highest up in the tree view's order wins.
        if (TreeItem *found = findItem(c, test))
            return found;
    }
    return nullptr;
}

// Returns the first match in tree order, so a caller narrows the search by its start item:
// fieldNamed(q, "radius") looks only below Q. The type code is checked first so that only field
// items are compared by name.
TreeItem *fieldNamed(TreeItem *from, const char *name)
{
    return findItem(from, [name](TreeItem *i) { return IsFieldTypeCode(i->typeCode) && i->fieldName == QLatin1String(name); });
}

// Shared steps for tests that open a small world and drive it by command id. A test calls openText
// first, picks items with defItem, fieldNamed or findItem, selects one, then uses enabled and run,
// whose outcome depends on that selection.
class SceneCommandsTest : public qbtest::HeadlessEditorTest {
protected:
    // Writes the body under a VRML 2.0 header and opens it the way the application opens a file.
    // The result is null when the open failed or loading did not end, so each test asserts on it
    // before going on.
    QbBuildDoc *openText(const QByteArray &body)
    {
        // The file name is the same for each world, so a second call within a test overwrites the
        // first world's file.
        const QString path = write(QStringLiteral("world.wrl"), "#VRML V2.0 utf8\n" + body + "\n");
        auto *doc = static_cast<QbBuildDoc *>(app->OpenDocumentFile(path));
        // A null document ends the wait at once; without that test the condition would dereference
        // it.
        pumpUntil([doc] { return !doc || !doc->loading; });
        // Callers search the tree's children as soon as this returns, so attaching is completed
        // here and not left for later events.
        if (doc)
            doc->objectTree()->FinishAttach();
        return doc && !doc->loading ? doc : nullptr;
    }
    static bool run(int id) { return CommandRouter::instance().execute(id); }
    static bool enabled(int id) { return CommandRouter::instance().update(id).enabled(); }
    // The item of the top-level node with that DEF name.
    static TreeItem *defItem(QbBuildDoc *doc, const char *name)
    {
        // Searches all levels, so it also finds C nested in T. A USE item shares its node and
        // therefore its name with the DEF item, but the first in tree order is returned. The
        // result is null once the node is gone, which the light test relies on.
        return findItem(doc->objectTree()->root(), [name](TreeItem *i) {
            return !IsFieldTypeCode(i->typeCode) && i->GetNode() && i->GetNode()->getName() == name;
        });
    }
};

// --- viewer modes -----------------------------------------------------------------------------------

TEST_F(SceneCommandsTest, PanRemovesTheManipulatorAndColorOpensThenClosesThePainter)
{
    QbBuildDoc *doc = openText("DEF T Transform { children Shape { geometry Box { } } }");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->viewerMode, ModePick);
    auto *t = static_cast<MwTransform *>(defItem(doc, "T")->GetNode());
    // The manipulator is set directly on the node, so the Transform also has to be entered in
    // manipulatedTransforms by hand. The assertion below makes sure there is a dragger for Pan to
    // remove.
    t->setManipulator(ManipTransformer);
    doc->manipulatedTransforms.setValue(t);
    ASSERT_TRUE(t->getManipulatorDragger());

    run(CmdModePan);
    EXPECT_EQ(doc->viewerMode, ModePan);
    EXPECT_FALSE(t->getManipulatorDragger());
    run(CmdModePick);
    // Read from a pane's viewer and not from the document, to show that the mode reached the
    // views.
    EXPECT_EQ(doc->sceneView(2)->viewer()->GetViewerMode(), ModePick);
    EXPECT_FALSE(t->getManipulatorDragger()) << "Pick brought the manipulator back";

    // Color in test mode is not offered; the command itself ends test mode.
    globalBool("MwTestMode")->setValue(TRUE);
    EXPECT_FALSE(enabled(CmdModeColor));
    // Called on the document itself, because the command is disabled at this point and the handler
    // is what has to end test mode.
    doc->OnColorMode();
    ASSERT_TRUE(QbBuildDoc::colorPainter());
    EXPECT_EQ(QbBuildDoc::colorPainter()->windowTitle(), QStringLiteral("Color Mode Painter"));
    EXPECT_FALSE(globalBool("MwTestMode")->getValue());
    EXPECT_EQ(doc->viewerMode, ModeColor);
    // The painter works in all four panes, so each viewer must have changed mode, not just the
    // active one.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(doc->sceneView(i)->viewer()->GetViewerMode(), ModeColor) << i;
    EXPECT_TRUE(CommandRouter::instance().update(CmdModeColor).checked());
    EXPECT_FALSE(enabled(CmdLightManipulators));

    // Acquiring switches every pane to mode 5 and back.
    MaterialPainterDlg::acquireFlag = 1;
    // Setting the static flag alone changes no viewer; this call carries it to the panes. The flag
    // outlives the document, so it is set back to 0 below before the test goes on.
    doc->UpdatePaintMode();
    EXPECT_EQ(doc->sceneView(3)->viewer()->GetViewerMode(), ModeAcquireColor);
    MaterialPainterDlg::acquireFlag = 0;
    doc->UpdatePaintMode();
    EXPECT_EQ(doc->sceneView(3)->viewer()->GetViewerMode(), ModeColor);

    // The same command a second time closes the painter. The mode was Pick before Color, so Pick
    // is what it returns to.
    run(CmdModeColor);
    pump();
    EXPECT_FALSE(QbBuildDoc::colorPainter());
    EXPECT_EQ(doc->viewerMode, ModePick);

    // From Model mode, another mode command closes the painter; closing it
    // from its title bar goes back to Model.
    run(CmdModeModel);
    run(CmdModeColor);
    ASSERT_TRUE(QbBuildDoc::colorPainter());
    QbBuildDoc::colorPainter()->close();
    pump();
    EXPECT_FALSE(QbBuildDoc::colorPainter());
    EXPECT_EQ(doc->viewerMode, ModeModel);
    run(CmdModeColor);
    run(CmdModeNavigation);
    EXPECT_FALSE(QbBuildDoc::colorPainter());
    EXPECT_EQ(doc->sceneView(0)->viewer()->GetViewerMode(), ModeNavigation);
}

TEST_F(SceneCommandsTest, MovementSpeedStaysWithinOneToTenThousand)
{
    QbBuildDoc *doc = openText("Shape { geometry Box { } }");
    ASSERT_TRUE(doc);
    QbBuildViewer *main = doc->GetMainView()->viewer();
    // Each row is a starting speed, a command and the expected speed. The rows cover both limits,
    // the step onto each limit and an ordinary step. The last row must stay last: it leaves the
    // speed at 6, which the status pane and dialog checks below expect.
    const struct {
        short from;
        int id;
        short to;
    } cases[] = {
        {10000, CmdIncreaseSpeed, 10000}, {9999, CmdIncreaseSpeed, 10000}, {1, CmdDecreaseSpeed, 1},
        {2, CmdDecreaseSpeed, 1},         {5, CmdIncreaseSpeed, 6},
    };
    for (const auto &c : cases) {
        main->SetSpeed(c.from);
        run(c.id);
        EXPECT_EQ(main->GetSpeed(), c.to) << c.from << " " << c.id;
    }
    EXPECT_EQ(app->mainFrame()->statusPane(PaneSpeed)->text(), QStringLiteral("Speed: 6"));

    // The dialog starts with the speed and cuts its value to a whole number.
    QString shown;
    // Stands in for the user while the modal dialog is up: it notes the text offered, types a new
    // value and presses OK.
    ui->modalHandler = [&](QDialog *d) {
        auto *edit = d->findChild<QLineEdit *>(QStringLiteral("1411"));
        shown = edit->text();
        // 12.7 tells cutting from rounding: cut it gives 12, rounded it would give 13.
        edit->setText(QStringLiteral("12.7"));
        d->accept();
    };
    run(CmdMovementSpeed);
    EXPECT_EQ(shown, QStringLiteral("6"));
    EXPECT_EQ(main->GetSpeed(), 12);
    EXPECT_EQ(app->mainFrame()->statusPane(PaneSpeed)->text(), QStringLiteral("Speed: 12"));
    // Replaces the handler with one that cancels; the speed must stay at 12.
    ui->modalHandler = [](QDialog *d) { d->reject(); };
    run(CmdMovementSpeed);
    EXPECT_EQ(main->GetSpeed(), 12);
}

// --- Hide and Show ----------------------------------------------------------------------------------

TEST_F(SceneCommandsTest, HidingATransformPutsItsHiddenChildBackAndShowShowsBoth)
{
    QbBuildDoc *doc = openText("DEF T Transform { children [ DEF C Transform { children Shape { geometry Box { } } }"
                               " Shape { geometry Sphere { } } ] } DEF K Group { }");
    ASSERT_TRUE(doc);
    TreeItem *tItem = defItem(doc, "T");
    TreeItem *cItem = defItem(doc, "C");
    auto *t = static_cast<MwTransform *>(tItem->GetNode());
    SoNode *c = cItem->GetNode();
    EXPECT_FALSE(enabled(CmdHideItem)) << "nothing selected";

    cItem->Select();
    EXPECT_TRUE(enabled(CmdHideItem));
    EXPECT_FALSE(enabled(CmdShowItem));
    run(CmdHideItem);
    EXPECT_FALSE(cItem->visible);
    // Hiding takes the node out of its parent's children, so findChild gives a negative index,
    // while the tree item stays and only its visible flag changes. The document does not count as
    // modified.
    EXPECT_LT(t->findChild(c), 0);
    EXPECT_FALSE(doc->isModified());
    EXPECT_TRUE(enabled(CmdShowItem));

    tItem->Select();
    // T is hidden while C is already out of it. C has to go back into T first, so that the
    // Transform taken out of the world is complete.
    run(CmdHideItem);
    EXPECT_GE(t->findChild(c), 0) << "the hidden child went back into the Transform";
    EXPECT_LT(doc->root()->findChild(t), 0) << "the Transform is still in the world";
    EXPECT_FALSE(tItem->visible);
    EXPECT_FALSE(doc->isModified());

    // A child of a hidden item cannot be shown alone.
    cItem->Select();
    EXPECT_FALSE(enabled(CmdShowItem));

    // Saving writes the hidden nodes and hides them again.
    const QString out = dir.filePath(QStringLiteral("out.wrl"));
    // Hidden nodes are not in the scene graph, so a save must put them back for the writing, or T
    // and C would be missing from the file. The check on the root afterwards shows that T was
    // taken out again.
    ASSERT_TRUE(doc->OnSaveDocument(out));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("DEF T Transform")) << text.constData();
    EXPECT_TRUE(text.contains("DEF C Transform")) << text.constData();
    EXPECT_LT(doc->root()->findChild(t), 0);

    tItem->Select();
    run(CmdShowItem);
    EXPECT_GE(doc->root()->findChild(t), 0);
    EXPECT_GE(t->findChild(c), 0);
    EXPECT_TRUE(tItem->visible);
    EXPECT_TRUE(cItem->visible) << "Show shows the child hidden before as well";
    EXPECT_TRUE(enabled(CmdHideItem));
    EXPECT_TRUE(doc->hiddenNodes().isEmpty());

    // Deleting a hidden item forgets it; undo brings it back shown.
    TreeItem *kItem = defItem(doc, "K");
    SoNode *k = kItem->GetNode();
    kItem->Select();
    run(CmdHideItem);
    EXPECT_EQ(doc->hiddenNodes().size(), 1);
    // K is already out of the root when it is deleted, so the delete must also clear its entry in
    // hiddenNodes.
    run(CmdEditDelete);
    EXPECT_TRUE(doc->hiddenNodes().isEmpty());
    EXPECT_LT(doc->root()->findChild(k), 0);
    run(CmdEditUndo);
    // The item and its node are looked up again by name, since the pointers from before the delete
    // need not be the ones that Undo brings back.
    kItem = defItem(doc, "K");
    ASSERT_TRUE(kItem);
    EXPECT_TRUE(kItem->visible);
    k = kItem->GetNode();
    EXPECT_GE(doc->root()->findChild(k), 0);
    // A save hides again whatever is still listed as hidden. Neither K nor T may be listed by now,
    // so both must still be in the root after it.
    EXPECT_TRUE(doc->OnSaveDocument(out));
    EXPECT_GE(doc->root()->findChild(k), 0);
    EXPECT_GE(doc->root()->findChild(t), 0);
}

// The command's state follows the edits of one world: the light deleted
// with its Transform and put back by Undo, moved along by a node pasted
// before it, deleted on its own.
TEST_F(SceneCommandsTest, LightManipulatorsFollowTheEditsOfTheWorld)
{
    QbBuildDoc *doc = openText("DEF G Group { }\nDEF T Transform { children DEF L PointLight { } }");
    ASSERT_TRUE(doc);
    EXPECT_TRUE(enabled(CmdLightManipulators));
    defItem(doc, "T")->Select();
    doc->DeleteSelection();
    EXPECT_FALSE(enabled(CmdLightManipulators));
    doc->OnEditUndo();
    EXPECT_TRUE(enabled(CmdLightManipulators));

    defItem(doc, "G")->Select();
    doc->OnEditCopy();
    // With the root selected, the copy of G is pasted at the top level and not inside G.
    doc->objectTree()->root()->Select();
    doc->OnEditPaste();
    // A precondition for the checks below: T followed G at index 1, and the pasted copy pushes it
    // to 2. If T had not moved, the command's state would not be tested against a light whose
    // position changed.
    ASSERT_EQ(doc->root()->findChild(defItem(doc, "T")->GetNode()), 2);
    EXPECT_TRUE(enabled(CmdLightManipulators));
    // This time only the light goes and its Transform stays, so the command must react to the
    // light itself.
    defItem(doc, "L")->Select();
    doc->DeleteSelection();
    EXPECT_FALSE(defItem(doc, "L"));
    EXPECT_FALSE(enabled(CmdLightManipulators));
}

TEST_F(SceneCommandsTest, LightManipulatorsNeedALight)
{
    QbBuildDoc *dark = openText("Transform { children Shape { geometry Box { } } }");
    ASSERT_TRUE(dark);
    EXPECT_FALSE(enabled(CmdLightManipulators));
    // The next openText overwrites the same world.wrl, so the first document is closed before that
    // file is opened again.
    dark->OnCloseDocument();

    QbBuildDoc *lit = openText("Transform { children PointLight { } }");
    ASSERT_TRUE(lit);
    EXPECT_TRUE(enabled(CmdLightManipulators));
    run(CmdLightManipulators);
    EXPECT_TRUE(globalBool("showLightDragger")->getValue());
    EXPECT_TRUE(CommandRouter::instance().update(CmdLightManipulators).checked());
    // Color mode puts the light draggers away.
    run(CmdModeColor);
    EXPECT_FALSE(globalBool("showLightDragger")->getValue());
    EXPECT_FALSE(lit->lightDraggersShown);
    // Running Color again closes the painter, which is reached through a static function and so
    // does not belong to this document alone.
    run(CmdModeColor);
}

// --- IS and PROTO bodies ------------------------------------------------------------------------------

TEST_F(SceneCommandsTest, IsOffersTheMatchingDeclarationsAndConnectsTheChosenOne)
{
    // P mixes declarations that fit an SFColor field (tint, tints, tint_changed) with two of other
    // types (set_size, where). Q has just one SFColor, so nothing in it fits an SFFloat field.
    QbBuildDoc *doc =
        openText("PROTO P [ field SFColor tint 1 0 0 eventIn SFFloat set_size exposedField MFColor tints [ ]"
                 " field SFVec3f where 0 0 0 eventOut SFColor tint_changed ] {"
                 " Shape { appearance Appearance { material Material { } } geometry Box { } } }"
                 " PROTO Q [ field SFColor only 0 0 1 ] { Shape { geometry Sphere { } } }");
    ASSERT_TRUE(doc);
    TreeItem *p = findItem(doc->objectTree()->root(), [](TreeItem *i) { return i->label == QLatin1String("P"); });
    TreeItem *q = findItem(doc->objectTree()->root(), [](TreeItem *i) { return i->label == QLatin1String("Q"); });
    ASSERT_TRUE(p && q);
    TreeItem *diffuse = fieldNamed(p, "diffuseColor");
    ASSERT_TRUE(diffuse);

    QStringList listed;
    QString title;
    // A negative row makes the handler cancel; from 0 up it selects that row and presses OK. The
    // handler reads the variable by reference, so changing it between runs is enough.
    int pick = -1;
    ui->modalHandler = [&](QDialog *d) {
        title = d->windowTitle();
        auto *list = d->findChild<QListWidget *>(QStringLiteral("1528"));
        listed.clear();
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        if (pick < 0) {
            d->reject();
            return;
        }
        list->setCurrentRow(pick);
        d->accept();
    };

    diffuse->Select();
    EXPECT_TRUE(enabled(CmdInsertIS));
    EXPECT_EQ(doc->GetISFieldName(), QString());
    run(CmdInsertIS);
    EXPECT_EQ(title, QStringLiteral("Select Field For IS Connection"));
    // An MFColor declaration is offered for an SFColor field as well, while set_size and where are
    // left out by type. Each line holds the kind, type and name in declaration order.
    EXPECT_EQ(listed, (QStringList{"field SFColor tint", "exposedField MFColor tints", "eventOut SFColor tint_changed"}));
    EXPECT_FALSE(doc->isModified()) << "a cancelled choice changes nothing";

    // Row 1 of the list above is the line for tints.
    pick = 1;
    run(CmdInsertIS);
    EXPECT_TRUE(doc->isModified());
    EXPECT_EQ(doc->GetISFieldName(), QStringLiteral("tints"));
    // Checks the stored connection and not just the displayed name. The parent of a field item is
    // the item of the node that owns the field, so its node supplies both the data link and the
    // field to look up.
    MwFieldLink *entry = MwRuntime::getDataLink(diffuse->parent->GetNode())
                             ->findLinkByField(NodeItem::FieldOf(diffuse->parent->GetNode(), QStringLiteral("diffuseColor")));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->isName(), SbName("tints"));

    // No SFFloat declaration in Q: one line, and OK does nothing.
    doc->setModifiedFlag(false);
    fieldNamed(q, "radius")->Select();
    // Row 0 is the message line itself, so OK is pressed with it selected and still must not
    // connect anything.
    pick = 0;
    run(CmdInsertIS);
    EXPECT_EQ(listed, QStringList{"No SFFloat fields in prototype definition"});
    EXPECT_FALSE(doc->isModified());

    // Outside a PROTO the command is not offered.
    EXPECT_TRUE(doc->CanInsertIS());
    fieldNamed(p, "tint")->Select();
    EXPECT_TRUE(enabled(CmdInsertIS)) << "a declaration is below the PROTO item too";
    doc->objectTree()->root()->Select();
    EXPECT_FALSE(enabled(CmdInsertIS));
}

TEST_F(SceneCommandsTest, ShowProtoChildrenTogglesTheBody)
{
    QbBuildDoc *doc = openText("PROTO P [ ] { Group { } } Group { }");
    ASSERT_TRUE(doc);
    TreeItem *p = findItem(doc->objectTree()->root(), [](TreeItem *i) { return i->IsType(TypeProto); });
    ASSERT_TRUE(p);
    // The root is not a PROTO item, so the command is off until P is selected.
    doc->objectTree()->root()->Select();
    EXPECT_FALSE(enabled(CmdShowProtoChildren));
    p->Select();
    EXPECT_TRUE(enabled(CmdShowProtoChildren));
    EXPECT_FALSE(doc->AreProtoChildrenShown());
    run(CmdShowProtoChildren);
    EXPECT_TRUE(doc->AreProtoChildrenShown());
    run(CmdShowProtoChildren);
    EXPECT_FALSE(doc->AreProtoChildrenShown());
}

// --- pane bars and rendering modes -------------------------------------------------------------------

TEST_F(SceneCommandsTest, PaneBarsCarryCaptionsButtonsTipsAndLayout)
{
    QbBuildDoc *doc = openText("Shape { geometry Box { } }");
    ASSERT_TRUE(doc);
    const char *const captions[4] = {"Main", "Top", "Right", "Front"};
    // The object name of each pane's first button is its command id, so the four panes have
    // different ids for the same button position.
    const int firstIds[4] = {32941, 32924, 32931, 32936};
    for (int pane = 0; pane < 4; ++pane) {
        PaneBar *bar = doc->sceneView(pane)->paneBar();
        ASSERT_TRUE(bar) << pane;
        EXPECT_EQ(bar->caption(), QLatin1String(captions[pane]));
        // Bars are numbered on from 24551 by pane, so pane 3 is 24554.
        EXPECT_EQ(bar->objectName(), QString::number(24551 + pane));
        EXPECT_EQ(bar->button(1)->objectName(), QString::number(firstIds[pane]));
    }
    EXPECT_EQ(PaneBar::TipText(32941), QStringLiteral("Viewer Position List"));
    EXPECT_EQ(PaneBar::StatusText(32931), QStringLiteral("Switch between the left and right views."));
    // The two headlight ids differ in wording, "on or off" here and "on and off" below, so texts
    // must be looked up by id and not shared between panes.
    EXPECT_EQ(PaneBar::StatusText(32942), QStringLiteral("Toggle the headlight on or off."));
    EXPECT_EQ(PaneBar::StatusText(32927), QStringLiteral("Toggle the headlight on and off."));
    EXPECT_EQ(PaneBar::TipText(32939), QStringLiteral("Rendering Mode"));
    EXPECT_EQ(PaneBar::StatusText(32939), QStringLiteral("Set the current rendering modes."));
    EXPECT_EQ(PaneBar::TipText(32940), QStringLiteral("Reset Viewer"));
    EXPECT_EQ(PaneBar::TipText(0), QString());

    // Wide: the buttons at the right end; narrow: where they were made.
    QbBuildView *view = doc->sceneView(1);
    PaneBar *bar = view->paneBar();
    view->resize(300, 200);
    // Layout takes the width from the view, so it has to be called after the resize for the new
    // width to count.
    bar->Layout();
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 300, 24));
    // Left edges for buttons 1 to 4 at width 300: 204, 252, 228 and 276. They stand 24 pixels
    // apart, but button 3 is to the left of button 2.
    const int wide[4] = {300 - 96, 300 - 48, 300 - 72, 300 - 24};
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(bar->button(n)->geometry().topLeft(), QPoint(wide[n - 1], 1)) << n;
    // A new bar is needed, because the wide layout has already moved the buttons of the existing
    // one and their first positions could no longer be seen.
    PaneBar narrow(view, 1);
    view->resize(100, 200);
    narrow.Layout();
    // The first positions are 25 pixels apart from 135 on, so in a view 100 pixels wide they all
    // lie past its right edge.
    const int made[4] = {135, 160, 185, 210};
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(narrow.button(n)->geometry().topLeft(), QPoint(made[n - 1], 1)) << n;
}

TEST_F(SceneCommandsTest, SwitchViewTwiceLooksDownAgainAtTheSameHeight)
{
    QbBuildDoc *doc = openText("Shape { geometry Box { size 4 1 2 } }");
    ASSERT_TRUE(doc);
    PaneBar *bar = doc->sceneView(1)->paneBar();
    QbBuildViewer *viewer = doc->sceneView(1)->viewer();
    auto *camera = static_cast<SoOrthographicCamera *>(viewer->GetCamera());
    // Has to pass before the pointer is used, since the cast above is unchecked.
    ASSERT_TRUE(camera->isOfType(SoOrthographicCamera::getClassTypeId()));
    const float height = camera->height.getValue();
    // An Inventor camera looks along its own negative Z axis, so turning that vector by the
    // orientation gives the view direction in the world. A y of -1 is straight down and +1
    // straight up; the checks leave a little room for rounding.
    auto direction = [&] {
        SbVec3f d;
        camera->orientation.getValue().multVec(SbVec3f(0, 0, -1), d);
        return d;
    };
    EXPECT_LT(direction()[1], -0.99f) << "the top pane looks down";

    run(32924);   // the pane menu's Switch View
    EXPECT_EQ(bar->caption(), QStringLiteral("Bottom"));
    EXPECT_TRUE(bar->side());
    EXPECT_GT(direction()[1], 0.99f);
    EXPECT_FLOAT_EQ(camera->height.getValue(), height);
    // The first switch came through the command id, this one through the bar's button; both must
    // turn the same view.
    bar->button(1)->click();
    EXPECT_EQ(bar->caption(), QStringLiteral("Top"));
    EXPECT_LT(direction()[1], -0.99f);
    EXPECT_FLOAT_EQ(camera->height.getValue(), height);

    // Switches to the bottom first, so that Reset Viewer has a changed side to put back.
    bar->SwitchView();
    bar->button(4)->click();   // Reset Viewer
    EXPECT_EQ(bar->caption(), QStringLiteral("Top"));
    EXPECT_FALSE(bar->side());
}

TEST_F(SceneCommandsTest, HeadlightButtonShowsItsDownPictureExactlyWhileTheHeadlightIsOn)
{
    QbBuildDoc *doc = openText("Shape { geometry Box { } }");
    ASSERT_TRUE(doc);
    for (int pane : {0, 2}) {
        PaneBar *bar = doc->sceneView(pane)->paneBar();
        QbBuildViewer *viewer = doc->sceneView(pane)->viewer();
        // Two rounds check the picture with the headlight on and off, whichever it starts with,
        // and leave it as it was.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(bar->button(2)->showsDown(), viewer->IsHeadlight()) << pane;
            bar->button(2)->click();
        }
        // The pane menu's command refreshes the bar too.
        const bool before = viewer->IsHeadlight();
        // Goes through the command and not the button, so the bar must be updated from outside.
        // The main pane and the right pane have separate headlight ids.
        run(pane == 0 ? CmdHeadlight : 32933);
        EXPECT_NE(viewer->IsHeadlight(), before);
        EXPECT_EQ(bar->button(2)->showsDown(), viewer->IsHeadlight()) << pane;
    }
}

TEST_F(SceneCommandsTest, RenderingModeDialogSetsStylesAtOnceAndCancelPutsThemBack)
{
    // The first argument is 0 for the still list and 1 for the motion list. "Same As Still" is
    // entry 4 of the motion list, with style 9. The still list lacks it, so looking up style 9
    // there gives -1.
    EXPECT_EQ(RenderingModeDlg::Entries(1).indexOf(QStringLiteral("Same As Still")), 4);
    EXPECT_EQ(RenderingModeDlg::StyleAt(1, 4), 9);
    EXPECT_EQ(RenderingModeDlg::Entries(0).indexOf(QStringLiteral("Same As Still")), -1);
    EXPECT_EQ(RenderingModeDlg::IndexOf(0, 9), -1);

    QbBuildDoc *doc = openText("Shape { geometry Box { } }");
    ASSERT_TRUE(doc);
    PaneBar *bar = doc->sceneView(3)->paneBar();
    QbBuildViewer *viewer = doc->sceneView(3)->viewer();
    viewer->SetDrawStyle(0, QbBuildViewer::StyleNoTexture);
    // With no entry for this style, the motion box shows index -1. Cancel must still restore it,
    // so the old style cannot be worked out from the box's selection.
    viewer->SetDrawStyle(1, QbBuildViewer::StyleLowResLines);   // in neither list
    int stillDuring = -1;
    int motionShown = 0;
    bool ok = false;
    ui->modalHandler = [&](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Rendering Mode"));
        auto *still = d->findChild<QComboBox *>(QStringLiteral("1266"));
        auto *motion = d->findChild<QComboBox *>(QStringLiteral("1268"));
        EXPECT_EQ(still->currentText(), QStringLiteral("Smooth Shading"));
        motionShown = motion->currentIndex();
        still->setCurrentIndex(still->findText(QStringLiteral("Hidden Line")));
        // The viewer's style is read while the dialog is still open, which shows that a choice
        // takes effect before OK.
        stillDuring = viewer->GetDrawStyle(0);
        motion->setCurrentIndex(4);
        // The flag is read by reference, so one handler serves both the cancelled and the accepted
        // run.
        ok ? d->accept() : d->reject();
    };
    bar->button(3)->click();
    EXPECT_EQ(stillDuring, QbBuildViewer::StyleHiddenLine);
    EXPECT_EQ(motionShown, -1);
    EXPECT_EQ(viewer->GetDrawStyle(0), QbBuildViewer::StyleNoTexture);
    EXPECT_EQ(viewer->GetDrawStyle(1), QbBuildViewer::StyleLowResLines);

    ok = true;
    // Opened by a direct call this time. The handler expects "Smooth Shading" again, which holds
    // only because the cancelled run restored the still style.
    bar->ShowRenderingMode();
    EXPECT_EQ(viewer->GetDrawStyle(0), QbBuildViewer::StyleHiddenLine);
    EXPECT_EQ(viewer->GetDrawStyle(1), QbBuildViewer::StyleSameAsStill);
}

}  // namespace

// --- Add To Library ---------------------------------------------------------------------------------

// Each Add To Library command is offered on a shown node item of its kind
// under a parent: never on a USE item or a field item, and materials and
// textures go only to their own libraries.
TEST_F(SceneCommandsTest, AddToLibraryIsOfferedOnlyWhereTheItemCanBeAdded)
{
    QbBuildDoc *doc = openText("DEF G Group { children [\n"
                               "  Shape { appearance Appearance { material DEF M Material { }\n"
                               "          texture DEF T ImageTexture { url \"a.png\" } }\n"
                               "          geometry DEF B Box { } }\n"
                               "  Shape { appearance Appearance { material USE M } geometry USE B }\n"
                               "] }\n"
                               "Transform { children USE G }");
    ASSERT_TRUE(doc);
    TreeItem *root = doc->objectTree()->root();
    root->ExpandAll();
    // A USE item gives the same node, and so the same name, as its DEF item; only the type code
    // tells them apart.
    const auto useOf = [root](const char *name) {
        return findItem(root, [name](TreeItem *i) {
            return i->IsType(TypeUse) && i->GetNode() && i->GetNode()->getName() == name;
        });
    };
    // The second Shape's material, the same node as the first's.
    TreeItem *again = nullptr;
    // Here findItem serves as a walk: the test stores what it finds and then stops it. Since
    // defItem gives the first item for M, any other item with that name is the second Shape's
    // material.
    findItem(root, [&](TreeItem *i) {
        if (i->GetNode() && i->GetNode()->getName() == "M" && i != defItem(doc, "M"))
            again = i;
        return again != nullptr;
    });
    // Each row names an item and says whether the material, object and texture library commands
    // are offered for it.
    struct Case {
        const char *what;
        TreeItem *item;
        bool material, object, texture;
    } cases[] = {
        {"Material", defItem(doc, "M"), true, false, false},
        {"ImageTexture", defItem(doc, "T"), false, false, true},
        {"Box", defItem(doc, "B"), false, true, false},
        {"Group", defItem(doc, "G"), false, true, false},
        {"Material again", again, false, false, false},
        {"USE Group", useOf("G"), false, false, false},
        {"children field", fieldNamed(root, "children"), false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A failed lookup stops the test here, with the row's name in the trace, before the null
        // item would be selected.
        ASSERT_TRUE(c.item);
        c.item->Select();
        EXPECT_EQ(enabled(CmdAddToMaterialLibrary), c.material);
        EXPECT_EQ(enabled(CmdAddToObjectLibrary), c.object);
        EXPECT_EQ(enabled(CmdAddToTextureLibrary), c.texture);
    }
}
