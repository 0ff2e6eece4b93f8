// The IndexedFaceSet editor's sheet, face page and window tools without a
// display: controls found by their ids, message boxes answered by the
// recording UI service, mouse input at the window points of the face set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QAction>
#include <QMouseEvent>
#include <QTest>

#include <Inventor/SoPath.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSwitch.h>

#include "editors/EditorMessages.h"
#include "editors/EditorToolBarCtrl.h"
#include "editors/FaceSetScene.h"
#include "kit/SoMfcFullSlider.h"
#include "editors/FaceRenderingWindow.h"
#include "editors/IFSEditorColorPage.h"
#include "editors/IFSFacePage.h"
#include "editors/IFSPropSheet.h"
#include "nodes/MwColor.h"
#include "nodes/MwIndexedFaceSet.h"
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"
#include "tests/support/QbTest.h"
#include "tests/editors/WindowPoint.h"

namespace {

void settle()
{
    for (int i = 0; i < 3; i++)
        QApplication::processEvents();
}

const char *kWorld =
    "#VRML V2.0 utf8\n"
    "Shape { geometry IndexedFaceSet { coord DEF P Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0, 2 0 0, 2 1 0 ] }"
    " coordIndex [ 0 1 2 3 -1 1 4 5 2 -1 ] colorPerVertex FALSE creaseAngle 0.5 } }\n";
const char *kSharedWorld = "Shape { geometry IndexedLineSet { coord USE P coordIndex [ 0 1 -1 ] } }\n";

// A sheet on the first face set of a world, initialised but not shown, with
// its scene built.
class FaceSheetTest : public ::testing::Test {
protected:
    void open(bool shared)
    {
        scene = qbtest::parse(std::string(kWorld) + (shared ? kSharedWorld : ""));
        ASSERT_TRUE(scene);
        SoSearchAction find;
        find.setType(MwIndexedFaceSet::getClassTypeId());
        find.apply(scene);
        ASSERT_TRUE(find.getPath());
        node = static_cast<MwIndexedFaceSet *>(find.getPath()->getTail());
        opened = qbtest::write(node);
        sheet = new IFSPropSheet(QStringLiteral("Indexed FaceSet Editor"), node, nullptr, 0, scene);
        sheet->OnInitDialog();
        ASSERT_TRUE(sheet->window());
        sheet->window()->resize(300, 260);
        sheet->window()->EnsureScene();
        page = sheet->facePage();
        page->ActivateTools();
        settle();
        ui.messages.clear();
    }
    void SetUp() override { open(false); }
    void TearDown() override
    {
        delete sheet;
        scene->unref();
    }
    std::pair<int, int> counts()
    {
        int u, r;
        sheet->window()->GetUndoRedoCounts(&u, &r);
        return {u, r};
    }
    QCheckBox *box(int id) { return page->findChild<QCheckBox *>(QString::number(id)); }
    FaceSetScene *fs() { return sheet->window()->scene(); }
    // The window point over the middle of face 0 or 1.
    SbVec2s faceCentre(int face) { return qbtest::windowPoint(*fs(), SbVec3f(face == 0 ? 0.3f : 1.7f, 0.4f, 0)); }
    int faces() { return int(std::count(node->coordIndex.getValues(0), node->coordIndex.getValues(0) + node->coordIndex.getNum(), -1)); }

    RecordingUi ui;
    SoSeparator *scene = nullptr;
    MwIndexedFaceSet *node = nullptr;
    std::string opened;
    IFSPropSheet *sheet = nullptr;
    IFSFacePage *page = nullptr;
};

}  // namespace

TEST_F(FaceSheetTest, CreaseAngleIsKeptWithinRange)
{
    struct Case {
        const char *typed, *shown, *message;
        float applied;
    };
    const Case cases[] = {
        {"3.14", "3.14", "", 3.14f},
        {"3.2", "3.14", "Valid values are 0 to 3.14", 3.14f},
        {"-1", "0.0", "Valid values are 0 to 3.14", 0.0f},
        {"1.5", "1.5", "", 1.5f},
    };
    for (const Case &c : cases) {
        ui.messages.clear();
        page->creaseEdit()->setText(QLatin1String(c.typed));
        EXPECT_EQ(page->creaseEdit()->text(), QLatin1String(c.shown)) << c.typed;
        EXPECT_EQ(ui.messages.isEmpty() ? QString() : ui.messages.back().text, QLatin1String(c.message)) << c.typed;
        EXPECT_LE(ui.messages.size(), 1);
        EXPECT_FLOAT_EQ(node->creaseAngle.getValue(), c.applied) << c.typed;
    }
}

TEST_F(FaceSheetTest, RefreshShowsTheNodesPropertiesAndFlagsApply)
{
    EXPECT_EQ(page->creaseEdit()->text(), QStringLiteral("0.50"));
    EXPECT_TRUE(box(33776)->isChecked());   // ccw
    box(33776)->click();
    EXPECT_FALSE(node->ccw.getValue());
    EXPECT_FLOAT_EQ(node->creaseAngle.getValue(), 0.5f);
}

TEST_F(FaceSheetTest, CutDeletesTheFaceUnderTheCursorAndSelectForgetsIt)
{
    page->toolBar()->CheckOnly(33764, TBSTATE_ENABLED);
    page->OnCommand(33764);
    const SbVec2s at = faceCentre(1);
    fs()->LeftDown(at[0], at[1], false);
    fs()->LeftUp(at[0], at[1]);
    EXPECT_EQ(faces(), 1);
    EXPECT_EQ(counts(), std::make_pair(1, 0));
    settle();
    EXPECT_EQ(page->toolBar()->GetState(33773), TBSTATE_ENABLED);
    page->OnCommand(33773);   // Undo
    EXPECT_EQ(faces(), 2);
    page->OnCommand(33761);   // Select
    settle();
    EXPECT_EQ(counts(), std::make_pair(0, 0));
    EXPECT_EQ(page->toolBar()->GetState(33773), 0);
    EXPECT_EQ(page->toolBar()->GetState(33774), 0);
}

TEST_F(FaceSheetTest, LeavingCutGivesShowFacesItsStateBack)
{
    for (int tool : {33761, 33762, 33763}) {
        box(33778)->click();   // faces hidden
        ASSERT_FALSE(page->showFaces);
        page->OnCommand(33764);
        EXPECT_TRUE(box(33778)->isChecked());
        EXPECT_FALSE(box(33778)->isEnabled());
        page->OnCommand(tool);
        EXPECT_FALSE(box(33778)->isChecked()) << tool;
        EXPECT_TRUE(box(33778)->isEnabled()) << tool;
        box(33778)->click();   // shown again for the next round
    }
}

TEST_F(FaceSheetTest, ShapeToolThenCancelPutsTheNodeBack)
{
    page->OnCommand(33768);   // Cone
    EXPECT_EQ(faces(), 18);
    sheet->reject();
    EXPECT_EQ(qbtest::write(node), opened);
}

TEST_F(FaceSheetTest, OkWithoutPaintingWritesNoColours)
{
    ASSERT_TRUE(node->color.getValue());
    sheet->accept();
    EXPECT_EQ(node->color.getValue(), nullptr);
    EXPECT_EQ(qbtest::write(node), opened);
}

TEST_F(FaceSheetTest, PaintFaceWithTheMouseKeepsItsColourAtOk)
{
    sheet->tabs()->setCurrentIndex(1);
    IFSEditorColorPage *colors = sheet->colorPage();
    colors->LayoutEditorWindow();
    colors->OnPaintFaceTool();
    sheet->window()->paintColor = SbColor(1, 0, 0);
    const SbVec2s at = faceCentre(0);
    fs()->model().paintColor = SbColor(1, 0, 0);
    fs()->LeftDown(at[0], at[1], false);
    fs()->LeftUp(at[0], at[1]);
    sheet->accept();
    MwColor *c = static_cast<MwColor *>(node->color.getValue());
    ASSERT_TRUE(c);
    ASSERT_EQ(node->colorIndex.getNum(), 2);
    EXPECT_EQ(c->color[node->colorIndex[0]], SbColor(1, 0, 0));
    EXPECT_EQ(c->color[node->colorIndex[1]], SbColor(0.801f, 0.801f, 0.801f));
}

TEST_F(FaceSheetTest, SharedPointsDisableTheShapeToolsEachTimeThePageShows)
{
    delete sheet;
    sheet = nullptr;
    scene->unref();
    open(true);
    EXPECT_FALSE(sheet->window()->pointsOwn());
    for (int round = 0; round < 2; round++) {
        for (int id = 33765; id <= 33771; id++)
            EXPECT_EQ(page->toolBar()->GetState(id), 0) << id;
        for (int id = 33765; id <= 33771; id++)
            page->toolBar()->SetState(id, TBSTATE_ENABLED);
        sheet->colorPage()->LayoutEditorWindow();
        page->LayoutEditorWindow();
        settle();
    }
}

TEST_F(FaceSheetTest, ClicksInSelectModeDrawAndCloseANewFace)
{
    page->OnCommand(33761);   // Select
    box(1512)->click();       // Create New Faces
    const SbVec3f corners[] = {SbVec3f(0.3f, 0.3f, 0), SbVec3f(0.7f, 0.3f, 0), SbVec3f(0.5f, 0.7f, 0)};
    for (const SbVec3f &c : corners) {
        const SbVec2s at = qbtest::windowPoint(*fs(), c);
        fs()->LeftDown(at[0], at[1], false);
        fs()->LeftUp(at[0], at[1]);
    }
    EXPECT_EQ(fs()->model().builder().pointCount(), 3);
    EXPECT_EQ(faces(), 2);
    // A click on the first outline point closes the face.
    const SbVec2s first = qbtest::windowPoint(*fs(), fs()->model().builder().point(0));
    fs()->LeftDown(first[0], first[1], false);
    fs()->LeftUp(first[0], first[1]);
    EXPECT_EQ(faces(), 3);
    EXPECT_EQ(fs()->model().builder().pointCount(), 0);
    EXPECT_EQ(faceset::pointCount(node), 9);
    EXPECT_EQ(counts(), std::make_pair(1, 0));
}

// The colour page's tools, each pressed on its tool bar after a face was
// painted: the window takes the tool's mode; Paint Vertex, Paint Face and
// Model empty the undo history, Eyedropper and Zoom keep it; Reset Viewer
// turns the model back to where it started.
TEST_F(FaceSheetTest, ColourToolsSetTheWindowsModeAndKeepOrEmptyItsHistory)
{
    sheet->tabs()->setCurrentIndex(1);
    IFSEditorColorPage *colors = sheet->colorPage();
    colors->LayoutEditorWindow();
    settle();
    // Paint Vertex on the painted face asks first (answered Yes): the change
    // of binding it makes is what Undo then takes back.
    const struct {
        int tool, mode;
        bool historyKept;
    } cases[] = {
        {33785, FaceSetScene::ModePaintVertex, true}, {33786, FaceSetScene::ModePaintFace, false},
        {33787, FaceSetScene::ModeEyedropper, true},  {33788, FaceSetScene::ModeModel, false},
        {33789, FaceSetScene::ModeZoom, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tool);
        colors->toolBar()->action(33786)->trigger();   // Paint Face
        const SbVec2s at = faceCentre(0);
        fs()->LeftDown(at[0], at[1], false);
        fs()->LeftUp(at[0], at[1]);
        ASSERT_EQ(counts(), std::make_pair(1, 0));
        ui.messages.clear();
        ui.answers.push_back(IdYes);
        colors->toolBar()->action(c.tool)->trigger();
        settle();
        EXPECT_EQ(ui.messages.size(), c.tool == 33785 ? 1u : 0u) << "questions asked";
        ui.answers.clear();
        EXPECT_EQ(sheet->window()->mode(), c.mode);
        EXPECT_TRUE(colors->toolBar()->action(c.tool)->isChecked());
        EXPECT_EQ(counts(), c.historyKept ? std::make_pair(1, 0) : std::make_pair(0, 0));
        EXPECT_EQ(colors->toolBar()->GetState(33791) != 0, c.historyKept) << "Undo offered";
    }

    // Model: a drag turns the face set; Reset Viewer turns it back.
    colors->toolBar()->action(33788)->trigger();
    const SbVec2s corner = qbtest::windowPoint(*fs(), SbVec3f(2, 1, 0));
    const SbVec2s from = faceCentre(1);
    fs()->LeftDown(from[0], from[1], false);
    fs()->MouseMove(from[0] + 60, from[1] + 20, true);
    fs()->LeftUp(from[0] + 60, from[1] + 20);
    ASSERT_NE(qbtest::windowPoint(*fs(), SbVec3f(2, 1, 0)), corner) << "the drag turned nothing";
    colors->toolBar()->action(33790)->trigger();
    EXPECT_EQ(qbtest::windowPoint(*fs(), SbVec3f(2, 1, 0)), corner);
}

// Paint Vertex: a click at a corner of the face set paints that point, and
// OK keeps the colours per vertex.
TEST_F(FaceSheetTest, PaintVertexWithTheMouseKeepsItsColourAtOk)
{
    sheet->tabs()->setCurrentIndex(1);
    IFSEditorColorPage *colors = sheet->colorPage();
    colors->LayoutEditorWindow();
    colors->toolBar()->action(33785)->trigger();
    colors->SetColor(SbColor(0, 0, 1));
    const SbVec2s at = qbtest::windowPoint(*fs(), SbVec3f(1, 1, 0));   // point 2, shared by both faces
    QTest::mouseClick(sheet->window(), Qt::LeftButton, Qt::NoModifier, QPoint(at[0], at[1]));
    sheet->accept();
    auto *c = static_cast<MwColor *>(node->color.getValue());
    ASSERT_TRUE(c);
    EXPECT_TRUE(node->colorPerVertex.getValue());
    ASSERT_EQ(node->colorIndex.getNum(), node->coordIndex.getNum());
    for (int i = 0; i < node->coordIndex.getNum(); i++) {
        if (node->coordIndex[i] < 0)
            continue;
        const bool blue = SbColor(c->color[node->colorIndex[i]]) == SbColor(0, 0, 1);
        EXPECT_EQ(blue, node->coordIndex[i] == 2) << "corner " << node->coordIndex[i];
    }
}

// Paint Face on a face set with vertex colours asks first: No leaves the
// colours and the tool as they were; Yes gives every face the paint slot's
// colour, and Undo gives every corner its colour back.
TEST_F(FaceSheetTest, PaintFaceOverVertexColoursAsksAndUndoGivesThemBack)
{
    sheet->tabs()->setCurrentIndex(1);
    IFSEditorColorPage *colors = sheet->colorPage();
    colors->LayoutEditorWindow();
    colors->toolBar()->action(33785)->trigger();   // Paint Vertex: the set is all grey yet
    EXPECT_TRUE(ui.messages.empty());
    colors->SetColor(SbColor(0, 0, 1));
    const SbVec2s at = qbtest::windowPoint(*fs(), SbVec3f(1, 1, 0));
    QTest::mouseClick(sheet->window(), Qt::LeftButton, Qt::NoModifier, QPoint(at[0], at[1]));
    const FaceColorKeeper &keeper = fs()->model().keepers().colors();
    const auto shown = [&] {
        std::vector<SbColor> c;
        for (int i = 0; i < node->coordIndex.getNum(); i++)
            c.push_back(keeper.ColorAt(i));
        return c;
    };
    const std::vector<SbColor> painted = shown();
    const std::vector<int32_t> index(node->colorIndex.getValues(0), node->colorIndex.getValues(0) + node->colorIndex.getNum());
    ASSERT_TRUE(node->colorPerVertex.getValue());

    ui.answers.push_back(IdNo);
    colors->toolBar()->action(33786)->trigger();
    settle();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].buttons, MsgYesNo);
    EXPECT_EQ(sheet->window()->mode(), FaceSetScene::ModePaintVertex);
    EXPECT_TRUE(colors->toolBar()->action(33785)->isChecked());
    EXPECT_TRUE(node->colorPerVertex.getValue());
    EXPECT_EQ(shown(), painted);

    ui.answers.push_back(IdYes);
    colors->toolBar()->action(33786)->trigger();
    settle();
    EXPECT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(sheet->window()->mode(), FaceSetScene::ModePaintFace);
    EXPECT_FALSE(node->colorPerVertex.getValue());
    EXPECT_NE(colors->toolBar()->GetState(33791), 0) << "Undo not offered";
    colors->toolBar()->action(33791)->trigger();
    settle();
    EXPECT_TRUE(node->colorPerVertex.getValue());
    EXPECT_EQ(std::vector<int32_t>(node->colorIndex.getValues(0), node->colorIndex.getValues(0) + node->colorIndex.getNum()),
              index);
    EXPECT_EQ(shown(), painted);
}

// The page's other colour controls: "Frame" hides and shows the window's
// frame and grid; a slider row and a drag on the wheel change the colour the
// window paints with; Cancel returns to the last colour set.
TEST_F(FaceSheetTest, FrameBoxSlidersAndWheelReachTheWindow)
{
    sheet->tabs()->setCurrentIndex(1);
    IFSEditorColorPage *colors = sheet->colorPage();
    colors->LayoutEditorWindow();
    settle();
    auto *frame = colors->findChild<QCheckBox *>(QStringLiteral("1453"));
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->isChecked());
    frame->click();
    EXPECT_EQ(fs()->overlaySwitch()->whichChild.getValue(), SO_SWITCH_NONE);
    frame->click();
    EXPECT_EQ(fs()->overlaySwitch()->whichChild.getValue(), SO_SWITCH_ALL);

    colors->SetColor(SbColor(0.2f, 0.2f, 0.2f));
    // Red row to the right end; then Value to half.
    colors->slider(0)->track()->setValue(100);
    settle();
    EXPECT_EQ(sheet->window()->paintColor, SbColor(1, 0.2f, 0.2f));
    colors->slider(3)->track()->setValue(50);
    settle();
    float h, s, v;
    sheet->window()->paintColor.getHSVValue(h, s, v);
    EXPECT_NEAR(v, 0.5f, 0.01f);

    // A press at the wheel's centre gives white; dragged to its right edge, red.
    const QPoint centre = colors->wheel().centre;
    QTest::mousePress(colors, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(sheet->window()->paintColor, SbColor(1, 1, 1));
    QMouseEvent move(QEvent::MouseMove, QPointF(centre + QPoint(colors->wheel().radius - 1, 0)),
                     QPointF(colors->mapToGlobal(centre + QPoint(colors->wheel().radius - 1, 0))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(colors, &move);
    QTest::mouseRelease(colors, Qt::LeftButton, Qt::NoModifier, centre + QPoint(colors->wheel().radius - 1, 0));
    sheet->window()->paintColor.getHSVValue(h, s, v);
    EXPECT_LT(std::min(h, 1 - h), 0.02f) << "red, at hue 0";
    EXPECT_GT(s, 0.95f);
    colors->OnCancel();
    EXPECT_EQ(sheet->window()->paintColor, SbColor(0.2f, 0.2f, 0.2f));
}
