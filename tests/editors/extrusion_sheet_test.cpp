// The "Extrusion Editor" sheet as widgets on a real node: OK, Cancel and the
// close box, one sheet at a time, and the pages' controls.
#include <gtest/gtest.h>

#include <cmath>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoTransform.h>

#include "editors/ExtrusionPages.h"
#include "editors/ExtrusionSheet.h"
#include "editors/ExtrusionScene.h"
#include "editors/ExtrusionValues.h"
#include "editors/ExtrusionWindow.h"
#include "nodes/MwExtrusion.h"
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"
#include "tests/support/QbTest.h"
#include "tests/editors/WindowPoint.h"

namespace {

// Each test gets its own freshly parsed node with one reference, which TearDown gives back. Tests
// open the sheet themselves and may leave it open, since TearDown deletes whatever openSheet still
// names.
struct ExtrusionSheetTest : ::testing::Test {
    // Stands in for the message boxes: tests read the last text from ui.messages, or check that
    // the list stayed empty.
    RecordingUi ui;
    MwExtrusion *node = nullptr;
    // The node as text before any sheet touched it; comparing texts checks all written fields at
    // once.
    std::string opened;

    void SetUp() override
    {
        // The three spine points carry different scales and orientations, so a list restored or
        // shown at the wrong index is noticed. Point 1 has scale (2, 2) and angle 0, which the
        // picking test relies on.
        node = static_cast<MwExtrusion *>(qbtest::parseOne(
            "Extrusion { spine [0 0 0, 0 1 0, 0 2 0] scale [1 1, 2 2, 3 3] "
            "orientation [1 0 0 0.5, 0 1 0 0, 0 0 1 1] creaseAngle 0.5 solid FALSE }"));
        ASSERT_TRUE(node);
        opened = qbtest::write(node);
    }
    void TearDown() override
    {
        // The sheet works on the node, so it goes before the node's reference does. After settle()
        // openSheet is null and the delete does nothing.
        delete CPSExtrusion::openSheet;
        node->unref();
    }
    // Edits every page's fields through the sheet's controls.
    void editEverything(CPSExtrusion *sheet)
    {
        sheet->command(CPSExtrusion::SpinePage, QStringLiteral("Creates a circle"))->trigger();
        sheet->command(CPSExtrusion::CrossSectionPage, QStringLiteral("Creates a triangle"))->trigger();
        sheet->tabs()->setCurrentIndex(CPSExtrusion::StylesPage);
        sheet->stylesPage()->box(CPPStyles::Solid)->click();
        // Typed keys are inserted into the text already there, so the old angle is cleared first
        // and the field holds just "2".
        sheet->stylesPage()->creaseEdit()->clear();
        QTest::keyClicks(sheet->stylesPage()->creaseEdit(), QStringLiteral("2"));
        // Without a real change the Cancel check would pass for nothing. A failed ASSERT leaves
        // only this helper, not the test that called it.
        ASSERT_NE(qbtest::write(node), opened);
    }
    // Closes the sheet and lets it delete itself.
    static void settle(QPointer<CPSExtrusion> &sheet)
    {
        // No event loop runs in these tests, so a deletion posted by deleteLater() would stay
        // pending; sending the DeferredDelete events carries it out here. The QPointer then turns
        // null by itself.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(sheet.isNull());
        EXPECT_EQ(CPSExtrusion::openSheet, nullptr);
    }
};

TEST_F(ExtrusionSheetTest, CancelRestoresOkAndCloseBoxKeep)
{
    QPointer<CPSExtrusion> sheet = CPSExtrusion::open(node, nullptr);
    editEverything(sheet);
    sheet->reject();
    settle(sheet);
    EXPECT_EQ(qbtest::write(node), opened);

    // The second pass starts from the node the first one left edited. Solid goes from FALSE to
    // TRUE with OK and back to FALSE with the close box, yet the node still differs from the
    // opened text because its spine keeps the circle's 18 points.
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        sheet = CPSExtrusion::open(node, nullptr);
        editEverything(sheet);
        // Taken before the sheet closes, so the later comparison shows that closing itself neither
        // undoes nor adds anything.
        const std::string edited = qbtest::write(node);
        if (closeBox)
            sheet->close();
        else
            sheet->accept();
        settle(sheet);
        EXPECT_EQ(qbtest::write(node), edited);
        ASSERT_EQ(node->spine.getNum(), 18);
    }
}

TEST_F(ExtrusionSheetTest, SecondOpenClosesTheFirstKeepingItsEdits)
{
    QPointer<CPSExtrusion> first = CPSExtrusion::open(node, nullptr);
    first->command(CPSExtrusion::CrossSectionPage, QStringLiteral("Creates a circle"))->trigger();
    MwExtrusion *other = static_cast<MwExtrusion *>(qbtest::parseOne("Extrusion { }"));
    QPointer<CPSExtrusion> second = CPSExtrusion::open(other, nullptr);
    // No deferred deletions are sent here: the first sheet must already be gone when the second
    // open() returns, unlike after OK or Cancel, where settle() has to send them.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(CPSExtrusion::openSheet, second.data());
    EXPECT_EQ(second->GetExtrusion(), other);
    EXPECT_EQ(node->crossSection.getNum(), 17);
    // The second sheet holds the other node, so it is deleted before that node is released.
    // TearDown deletes openSheet as well and therefore depends on the pointer being cleared along
    // with the sheet.
    delete second;
    other->unref();
}

TEST_F(ExtrusionSheetTest, ScaleRotatePageControls)
{
    CPSExtrusion *sheet = CPSExtrusion::open(node, nullptr);
    sheet->tabs()->setCurrentIndex(CPSExtrusion::ScaleRotatePage);
    // Point 0 is the selected one when the sheet opens, so the edits show its scale (1, 1). Edit 0
    // is the first component of the scale and edit 1 the second.
    EXPECT_EQ(sheet->scaleRotatePage()->scaleEdit(1)->text(), QStringLiteral("1.00"));
    sheet->scaleRotatePage()->scaleEdit(0)->clear();
    // The value is checked while typing: "1" and "15" pass, "150" exceeds the limit, raises the
    // message and is replaced by 100.00. The limit itself is a legal value, and the node receives
    // it at once as (100, 1).
    QTest::keyClicks(sheet->scaleRotatePage()->scaleEdit(0), QStringLiteral("150"));
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("Please enter a value less than 100"));
    EXPECT_EQ(sheet->scaleRotatePage()->scaleEdit(0)->text(), QStringLiteral("100.00"));
    EXPECT_EQ(node->scale[0], SbVec2f(100, 1));

    // With the uniform box on, edit 1 is locked and follows edit 0, so typing 2 writes both
    // components and turns (100, 1) into (2, 2).
    sheet->scaleRotatePage()->uniformBox()->click();
    EXPECT_FALSE(sheet->scaleRotatePage()->scaleEdit(1)->isEnabled());
    sheet->scaleRotatePage()->scaleEdit(0)->clear();
    QTest::keyClicks(sheet->scaleRotatePage()->scaleEdit(0), QStringLiteral("2"));
    EXPECT_EQ(node->scale[0], SbVec2f(2, 2));
    EXPECT_EQ(sheet->scaleRotatePage()->scaleEdit(1)->text(), QStringLiteral("2.00"));
}

TEST_F(ExtrusionSheetTest, StylesPageShowsConvexButNeverChangesIt)
{
    CPSExtrusion *sheet = CPSExtrusion::open(node, nullptr);
    QCheckBox *convex = sheet->stylesPage()->box(CPPStyles::Convex);
    EXPECT_FALSE(convex->isEnabled());
    // The box mirrors the node's field even though it is disabled, so the expected state is read
    // from the node rather than written as a constant.
    EXPECT_EQ(convex->isChecked(), bool(node->convex.getValue()));
    EXPECT_FALSE(sheet->stylesPage()->box(CPPStyles::Solid)->isChecked());
    sheet->stylesPage()->creaseEdit()->clear();
    QTest::keyClicks(sheet->stylesPage()->creaseEdit(), QStringLiteral("4"));
    // An angle that is too large is cut to 3.14 silently, unlike a scale, which brings up a
    // message. The node gets the rounded 3.14 that the edit shows, not the full value of pi.
    EXPECT_EQ(sheet->stylesPage()->creaseEdit()->text(), QStringLiteral("3.14"));
    EXPECT_FLOAT_EQ(node->creaseAngle.getValue(), 3.14f);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(ExtrusionSheetTest, ToolBarsAndTheirTips)
{
    CPSExtrusion *sheet = CPSExtrusion::open(node, nullptr);
    struct Bar {
        // The id is the tool bar's object name, by which findChild finds it. Its actions have
        // consecutive ids from first to first + count - 1, for example 57397 to 57406 for the
        // cross section.
        QWidget *page;
        const char *id;
        int first, count;
    } bars[] = {{sheet->crossSectionPage(), "3444", 57397, 10},
                {sheet->spinePage(), "3446", 57407, 14},
                {sheet->scaleRotatePage(), "3445", 57393, 4}};
    for (const Bar &b : bars) {
        auto *bar = b.page->findChild<EditorToolBarCtrl *>(QLatin1String(b.id));
        ASSERT_TRUE(bar) << b.id;
        EXPECT_EQ(bar->buttonCount(), b.count);
        EXPECT_TRUE(bar->action(b.first)->isChecked()) << "Select vertices starts pressed";
        for (int id = b.first; id < b.first + b.count; id++)
            EXPECT_FALSE(bar->action(id)->toolTip().isEmpty()) << id;
    }
    // Commands are looked up by page and tip, and a tip the page lacks gives null. The cross
    // section has no Model mode, while the spine does.
    EXPECT_EQ(sheet->command(CPSExtrusion::CrossSectionPage, QStringLiteral("Model")), nullptr);
    ASSERT_TRUE(sheet->command(CPSExtrusion::SpinePage, QStringLiteral("Model")));
    sheet->command(CPSExtrusion::SpinePage, QStringLiteral("Model"))->trigger();
    // Each page's window keeps its own mode, so switching the spine to Model leaves the cross
    // section in Select.
    EXPECT_EQ(sheet->spinePage()->window()->scene()->mode(), ExtrusionScene::ModeModel);
    EXPECT_EQ(sheet->crossSectionPage()->window()->scene()->mode(), ExtrusionScene::ModeSelect);
}

TEST_F(ExtrusionSheetTest, SpineUndoChangesRestoresItsThreeLists)
{
    CPSExtrusion *sheet = CPSExtrusion::open(node, nullptr);
    sheet->command(CPSExtrusion::SpinePage, QStringLiteral("Creates a semi-circle"))->trigger();
    EXPECT_EQ(node->spine.getNum(), 10);
    // This edit on another page comes between the spine change and the undo to show that the undo
    // reaches only the spine page's lists.
    sheet->command(CPSExtrusion::CrossSectionPage, QStringLiteral("Creates a square"))->trigger();
    sheet->command(CPSExtrusion::SpinePage, QStringLiteral("Undo changes"))->trigger();
    // Hides the fixture's string of the same name: these are the field values the sheet copied for
    // restoring, held by reference, so the sheet must stay alive while they are compared.
    const ExtrusionFieldCopy &opened = sheet->copies();
    ASSERT_EQ(node->spine.getNum(), 3);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(node->spine[i], opened.spine[i]);
        EXPECT_EQ(node->scale[i], opened.scale[i]);
        // A tolerance of 0 asks for the very same rotation, as the undo copies stored values back
        // and computes nothing.
        EXPECT_TRUE(node->orientation[i].equals(opened.orientation[i], 0));
    }
    EXPECT_EQ(node->crossSection.getNum(), 4) << "the cross section keeps its square";
}

TEST_F(ExtrusionSheetTest, PickingASpinePointShowsItsValuesInTheEditsAndThePreview)
{
    CPSExtrusion *sheet = CPSExtrusion::open(node, nullptr);
    CPPScaleRotate *page = sheet->scaleRotatePage();
    sheet->tabs()->setCurrentIndex(CPSExtrusion::ScaleRotatePage);
    ExtrusionScene *spine = page->selectWindow()->scene();
    // Projects the middle spine point to window pixels, so the click lands on it wherever the
    // camera stands.
    const SbVec2s at = qbtest::windowPoint(*spine, node->spine[1]);
    spine->LeftDown(at[0], at[1]);
    spine->LeftUp(at[0], at[1]);
    // The press in the picking window travels through the shared values to the edits and the
    // preview: index 1 gives scale 2.00, angle 0.00 and a preview scaled by (2, 2, 0).
    EXPECT_EQ(page->values()->selected, 1);
    EXPECT_EQ(page->scaleEdit(0)->text(), QStringLiteral("2.00"));
    EXPECT_EQ(page->rotationEdit()->text(), QStringLiteral("0.00"));
    EXPECT_EQ(page->previewWindow()->scene()->previewTransform()->scaleFactor.getValue(), SbVec3f(2, 2, 0));

    page->rotationEdit()->selectAll();
    // The selected "0.00" is replaced by the first key. "-2" and "-20" are in range, while "-200"
    // raises the message and becomes -180.00.
    QTest::keyClicks(page->rotationEdit(), QStringLiteral("-200"));
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("Please Enter a value between -180.0 and 180.0"));
    EXPECT_EQ(page->rotationEdit()->text(), QStringLiteral("-180.00"));
    // The edit works in degrees and the node in radians, so -180 arrives as -pi about the point's
    // own y axis.
    EXPECT_TRUE(node->orientation[1].equals(SbRotation(SbVec3f(0, 1, 0), float(-M_PI)), 1e-5f));
    EXPECT_TRUE(page->resetButton()->isEnabled());
    // Reset puts back point 1's angle of 0 and then disables itself, as nothing is left to take
    // back.
    page->resetButton()->click();
    EXPECT_TRUE(node->orientation[1].equals(SbRotation(SbVec3f(0, 1, 0), 0), 1e-6f));
    EXPECT_FALSE(page->resetButton()->isEnabled());
}

TEST_F(ExtrusionSheetTest, AttachingAnotherNodeMovesTheCrossSectionWindowOnly)
{
    CPSExtrusion *sheet = CPSExtrusion::open(node, nullptr);
    MwExtrusion *other = static_cast<MwExtrusion *>(qbtest::parseOne("Extrusion { crossSection [0 0, 1 0, 1 1] }"));
    sheet->AttachExtrusion(other);
    EXPECT_EQ(sheet->GetExtrusion(), other);
    ExtrusionScene *cross = sheet->crossSectionPage()->window()->scene();
    EXPECT_EQ(cross->node(), other);
    EXPECT_EQ(cross->displayPoints()->point.getNum(), 3);
    EXPECT_EQ(sheet->spinePage()->window()->scene()->node(), node);
    // Cancel now restores the node the sheet holds.
    sheet->command(CPSExtrusion::CrossSectionPage, QStringLiteral("Creates a circle"))->trigger();
    // The circle's 17 points go to the attached node. That reject() then brings back 3 points
    // shows that attaching also renewed the copies Cancel restores from.
    EXPECT_EQ(other->crossSection.getNum(), 17);
    sheet->reject();
    EXPECT_EQ(other->crossSection.getNum(), 3);
    // reject() only schedules the sheet's deletion. It is carried out here so that the sheet is
    // gone before the node it holds loses its reference.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    other->unref();
}

// The curve pages' other buttons: "Connect two vertices" closes an open
// spine once; the mode buttons switch the page's window, and in Zoom a click
// brings the drawing nearer; "Reset Viewer" shows the whole drawing again.
TEST_F(ExtrusionSheetTest, CurvePagesConnectZoomSelectAndResetViewer)
{
    CPSExtrusion *sheet = CPSExtrusion::open(node, nullptr);
    // Runs a command by its tip. A failed ASSERT returns from the lambda only, which still keeps a
    // null action from being triggered.
    const auto run = [sheet](CPSExtrusion::Page page, const char *tip) {
        QAction *a = sheet->command(page, QLatin1String(tip));
        ASSERT_TRUE(a) << tip;
        a->trigger();
    };
    // Connecting appends a copy of the first point, so 3 points become 4 and the last equals the
    // first. The second run finds the ends already equal and adds nothing.
    run(CPSExtrusion::SpinePage, "Connect two vertices");
    ASSERT_EQ(node->spine.getNum(), 4);
    EXPECT_EQ(node->spine[3], node->spine[0]);
    run(CPSExtrusion::SpinePage, "Connect two vertices");
    EXPECT_EQ(node->spine.getNum(), 4) << "a closed spine stays as it is";

    for (CPSExtrusion::Page page : {CPSExtrusion::CrossSectionPage, CPSExtrusion::SpinePage}) {
        SCOPED_TRACE(page);
        sheet->tabs()->setCurrentIndex(page);
        CPPCrossSection *p = page == CPSExtrusion::SpinePage ? sheet->spinePage() : sheet->crossSectionPage();
        ExtrusionScene *scene = p->window()->scene();
        ASSERT_TRUE(scene && scene->built());
        const float start = scene->camera()->position.getValue()[2];
        run(page, "Zoom In/Out");
        EXPECT_EQ(scene->mode(), ExtrusionScene::ModeZoom);
        // Zoom is the third action on the spine's bar (57407 + 2) but the second on the cross
        // section's (57397 + 1).
        EXPECT_TRUE(p->toolBar()->action(page == CPSExtrusion::SpinePage ? 57409 : 57398)->isChecked());
        // Press and release on the same pixel make a click. In Select mode it could add a point,
        // but in Zoom it only moves the camera nearer.
        scene->LeftDown(40, 40);
        scene->LeftUp(40, 40);
        EXPECT_LT(scene->camera()->position.getValue()[2], start) << "zoomed in";
        run(page, "Reset Viewer");
        EXPECT_FLOAT_EQ(scene->camera()->position.getValue()[2], start);
        run(page, "Select vertices");
        EXPECT_EQ(scene->mode(), ExtrusionScene::ModeSelect);
    }
}

// The Scale/Rotate page's tool bar: its picking window takes Select, Model
// and Zoom (the preview zooms along and is otherwise inert); "Reset Viewer"
// shows the whole spine again.
TEST_F(ExtrusionSheetTest, ScaleRotateToolBarDrivesItsWindows)
{
    CPSExtrusion *sheet = CPSExtrusion::open(node, nullptr);
    sheet->tabs()->setCurrentIndex(CPSExtrusion::ScaleRotatePage);
    CPPScaleRotate *page = sheet->scaleRotatePage();
    ExtrusionScene *pick = page->selectWindow()->scene();
    ExtrusionScene *preview = page->previewWindow()->scene();
    ASSERT_TRUE(pick && pick->built() && preview && preview->built());
    // Zoom appears twice so that it is entered once from Select and once from Model. Each time the
    // preview must follow into Zoom and fall back to inert afterwards.
    const struct {
        int id, pickMode, previewMode;
    } cases[] = {
        {57395, ExtrusionScene::ModeZoom, ExtrusionScene::ModeZoom},
        {57394, ExtrusionScene::ModeModel, ExtrusionScene::ModeInert},
        {57395, ExtrusionScene::ModeZoom, ExtrusionScene::ModeZoom},
        {57393, ExtrusionScene::ModeSelect, ExtrusionScene::ModeInert},
    };
    for (const auto &c : cases) {
        page->toolBar()->action(c.id)->trigger();
        EXPECT_EQ(pick->mode(), c.pickMode) << c.id;
        EXPECT_EQ(preview->mode(), c.previewMode) << c.id;
        EXPECT_TRUE(page->toolBar()->action(c.id)->isChecked()) << c.id;
    }
    const float start = pick->camera()->position.getValue()[2];
    // The table ended in Select, so Zoom has to be switched on again before the click can move the
    // camera.
    page->toolBar()->action(57395)->trigger();
    pick->LeftDown(30, 30);
    pick->LeftUp(30, 30);
    // Reset Viewer proves something only if the camera has really moved, hence an ASSERT here.
    ASSERT_LT(pick->camera()->position.getValue()[2], start);
    page->toolBar()->action(57396)->trigger();
    EXPECT_FLOAT_EQ(pick->camera()->position.getValue()[2], start);
}

// "Reset" on the Styles page gives back only the crease angle the sheet was
// opened with; the check boxes keep what was clicked.
TEST_F(ExtrusionSheetTest, StylesResetRestoresOnlyTheCreaseAngle)
{
    CPSExtrusion *sheet = CPSExtrusion::open(node, nullptr);
    sheet->tabs()->setCurrentIndex(CPSExtrusion::StylesPage);
    CPPStyles *styles = sheet->stylesPage();
    EXPECT_FALSE(styles->resetButton()->isEnabled());
    // Pairs each check box with the node field it writes. The fields are reached by pointer, so
    // later reads see their current values.
    const struct {
        int id;
        SoSFBool *field;
    } boxes[] = {{CPPStyles::StartCap, &node->beginCap},
                 {CPPStyles::EndCap, &node->endCap},
                 {CPPStyles::Solid, &node->solid},
                 {CPPStyles::CounterClockwise, &node->ccw}};
    for (const auto &b : boxes) {
        // Read before the click, so the check holds whatever state the field starts in.
        const bool was = b.field->getValue();
        styles->box(b.id)->click();
        EXPECT_NE(b.field->getValue(), was) << b.id;
    }
    styles->creaseEdit()->clear();
    // 2.5 lies below the 3.14 limit and reaches the node unchanged, which also enables Reset.
    QTest::keyClicks(styles->creaseEdit(), QStringLiteral("2.5"));
    EXPECT_FLOAT_EQ(node->creaseAngle.getValue(), 2.5f);
    ASSERT_TRUE(styles->resetButton()->isEnabled());
    QTest::mouseClick(styles->resetButton(), Qt::LeftButton);
    EXPECT_FLOAT_EQ(node->creaseAngle.getValue(), 0.5f);
    EXPECT_EQ(styles->creaseEdit()->text(), QStringLiteral("0.50"));
    EXPECT_FALSE(styles->resetButton()->isEnabled());
    for (const auto &b : boxes)
        EXPECT_EQ(styles->box(b.id)->isChecked(), bool(b.field->getValue())) << b.id;
    // Solid was parsed as FALSE and its one click made it TRUE; a reset that restored all the
    // styles would turn it back.
    EXPECT_FALSE(node->solid.getValue() == FALSE) << "Solid keeps its click";
}

} // namespace
