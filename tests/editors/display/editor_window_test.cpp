// The ElevationGrid editor as a real window on the test run's X server, on a
// grid of a world opened in the editor's own document: a drag on a vertex in
// the GL editing window raises it, OK keeps it through Save and reopening,
// and Cancel on a second edit leaves the saved world byte-identical.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <cmath>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <Inventor/SoDB.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/sensors/SoSensorManager.h>

#include "kit/SoMfcGLBase.h"

#include <functional>
#include <memory>

#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "app/QbBuildView.h"
#include "app/QbChildFrame.h"
#include "app/QbMainFrame.h"
#include "app/SoMfcDoc.h"
#include "core/MwReader.h"
#include "editors/CPropertyGridElevation.h"
#include "editors/ElevationGrdPropertySheet.h"
#include "editors/ElevationGridWindow.h"
#include "nodes/MwElevationGrid.h"
#include <Inventor/nodes/SoCoordinate3.h>
#include "platform/AppGlobals.h"
#include "platform/DirectoryStack.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "tests/editors/display/EditorAppTest.h"
#include "tests/editors/display/PaintCounter.h"
#include "tests/support/ui/RecordingUi.h"
#include "tests/editors/WindowPoint.h"
#include "tests/support/HangGuard.h"

namespace {

const char kWorld[] = "#VRML V2.0 utf8\n"
                      "Shape {\n"
                      "  appearance Appearance { material Material { diffuseColor 0.2 0.6 0.2 } }\n"
                      "  geometry DEF HILLS ElevationGrid {\n"
                      "    xDimension 5 zDimension 5 xSpacing 1 zSpacing 1 solid FALSE\n"
                      "    height [ 0 0 0 0 0, 0 0 0 0 0, 0 0 0 0 0, 0 0 0 0 0, 0 0 0 0 0 ]\n"
                      "  }\n"
                      "}\n";

class EditorWindowTest : public EditorAppTest {
protected:
    static MwElevationGrid *hills()
    {
        SoNode *n = SoNode::getByName("HILLS");
        return n && n->isOfType(MwElevationGrid::getClassTypeId()) ? static_cast<MwElevationGrid *>(n) : nullptr;
    }

    // Runs the editor on the grid; `drive` works the shown sheet, which is
    // then closed with OK (true) or Cancel.
    int edit(MwElevationGrid *grid, bool ok, const std::function<void(ElevationGrdPropertySheet *)> &drive)
    {
        onSheet<ElevationGrdPropertySheet>(ok, drive);
        return editElevationGrid(grid, nullptr);
    }

    // Select the front middle vertex, then drag the height dragger's upper
    // arrow upwards on the screen.
    static void dragVertexUp(ElevationGrdPropertySheet *sheet, int vertex)
    {
        sheet->elevationPage()->toolBar()->action(33779)->trigger();
        ElevationGridWindow *w = sheet->window();
        ElevationGridScene *scene = w->scene();
        ASSERT_EQ(scene->mode(), ElevationGridScene::ModeSelect);
        const SbVec2s at = qbtest::windowPoint(*scene, vertex);
        QPoint p(at[0], at[1]);
        ASSERT_TRUE(w->rect().contains(p));
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, p);
        ASSERT_EQ(scene->currentVertex(), vertex);
        const SbVec3f top = scene->grid()->getCoordinates()->point[vertex] + SbVec3f(0, 1.2f * scene->unit(), 0);
        // The dragger takes its place and size on the vertex when it is
        // drawn, and the window may still be settling into its page: the
        // arrow is pressed once a frame has been drawn over the window's
        // whole size.
        PaintCounter paints(w);
        ASSERT_TRUE(paints.next()) << "the editing window does not draw";
        const auto filled = [scene, w] {
            const SbVec2s size = scene->viewport().getViewportSizePixels();
            const qreal dpr = w->devicePixelRatioF();
            return size[0] == qRound(w->width() * dpr) && size[1] == qRound(w->height() * dpr);
        };
        ASSERT_TRUE(QTest::qWaitFor(filled, qbtest::kHangGuardMs)) << "the editing window never drew at its size";
        const SbVec2s arrow = qbtest::windowPoint(*scene, top);
        p = QPoint(arrow[0], arrow[1]);
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, p);
        const SbVec2s vp = scene->viewport().getViewportSizePixels();
        ASSERT_TRUE(scene->draggerActive()) << "arrow at " << p.x() << "," << p.y() << " in " << w->width() << "x"
                                            << w->height() << ", scene " << vp[0] << "x" << vp[1];
        // Each move is handled when sendEvent returns.
        for (int i = 0; i < 8; i++) {
            p.ry() -= 5;
            QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(w, &move);
        }
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, p);
        // The editor has taken the drag once it offers to undo it, and the
        // grid has followed once what the drag scheduled has run.
        ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->elevationPage()->toolBar()->GetState(33783) != 0; }, qbtest::kHangGuardMs))
            << "the drag was not taken";
        ASSERT_TRUE(QTest::qWaitFor([] { return !SoDB::getSensorManager()->isDelaySensorPending(); }, qbtest::kHangGuardMs))
            << "the scene's sensors never settled";
    }

};

class ElevationPanesTest : public EditorWindowTest {
protected:
    bool withPanes() const override { return true; }
};

// The grid's green pixels in a picture.
int greenPixels(const QImage &picture)
{
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            n += qGreen(p) > qRed(p) + 30 && qGreen(p) > qBlue(p) + 30;
        }
    return n;
}

}  // namespace

TEST_F(EditorWindowTest, DragRaisesAVertexOkKeepsItCancelRestoresTheWorld)
{
    QbBuildDoc *doc = openWorld("hills.wrl", kWorld);
    ASSERT_TRUE(doc);
    MwElevationGrid *grid = hills();
    ASSERT_TRUE(grid);

    float raised = 0;
    EXPECT_EQ(edit(grid, true,
                   [&](ElevationGrdPropertySheet *sheet) {
                       dragVertexUp(sheet, 22);
                       raised = grid->height[22];
                       EXPECT_GT(raised, 0.1f);
                       // Undo is offered after the edit.
                       EXPECT_TRUE(QTest::qWaitFor([sheet] {
                           return sheet->elevationPage()->toolBar()->GetState(33783) != 0;
                       }, qbtest::kHangGuardMs));
                   }),
              IdOk);
    EXPECT_FLOAT_EQ(grid->height[22], raised);
    EXPECT_EQ(grid->height.getNum(), 25);
    // Nothing was painted: no Color node is left behind.
    EXPECT_EQ(grid->color.getValue(), nullptr);

    ASSERT_TRUE(doc->OnSaveDocument(path("saved.wrl")));
    const QByteArray saved = read(path("saved.wrl"));
    // Only the height changed: no colour fields appear.
    EXPECT_FALSE(saved.contains("color")) << saved.toStdString();
    QbBuildDoc *again = open(path("saved.wrl"));
    ASSERT_TRUE(again);
    MwElevationGrid *reread = hills();
    ASSERT_TRUE(reread);
    EXPECT_NEAR(reread->height[22], raised, 1e-4);

    // A second edit, cancelled: the written world does not change.
    EXPECT_EQ(edit(reread, false,
                   [&](ElevationGrdPropertySheet *sheet) {
                       dragVertexUp(sheet, 22);
                       EXPECT_NE(reread->height[22], raised);
                       sheet->elevationPage()->edit(33795)->setText(QStringLiteral("7"));
                       EXPECT_EQ(reread->xDimension.getValue(), 7);
                   }),
              IdCancel);
    ASSERT_TRUE(again->OnSaveDocument(path("again.wrl")));
    EXPECT_EQ(read(path("again.wrl")).toStdString(), saved.toStdString());
}

// OK shows the raised vertex in the panes: seen from above, the faces around
// it are shaded anew.
TEST_F(ElevationPanesTest, OkShowsTheNewHeightInThePanes)
{
    QbBuildDoc *doc = openWorld("hills.wrl", kWorld);
    ASSERT_TRUE(doc);
    MwElevationGrid *grid = hills();
    ASSERT_TRUE(grid);
    doc->childFrame->paneLayout = QbChildFrame::LayoutEqualize;
    doc->childFrame->Relayout();
    QbBuildView *top = doc->sceneView(1);
    auto *gl = qobject_cast<SoMfcGLWidget *>(top ? top->glWindow() : nullptr);
    ASSERT_TRUE(gl);
    ASSERT_TRUE(QTest::qWaitFor([top] { return top->drawCount() > 0; }, qbtest::kHangGuardMs));
    // The picture once it holds: the same in two grabs in a row.
    QImage before, last;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        last = before;
        before = gl->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        return !last.isNull() && before == last;
    }, qbtest::kHangGuardMs));
    ASSERT_GT(greenPixels(before), 500);
    EXPECT_EQ(edit(grid, true, [&](ElevationGrdPropertySheet *sheet) { dragVertexUp(sheet, 22); }), IdOk);
    doc->InvalidateSceneViews();
    auto changed = [&] {
        const QImage after = gl->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < after.height() && y < before.height(); ++y)
            for (int x = 0; x < after.width() && x < before.width(); ++x)
                n += after.pixel(x, y) != before.pixel(x, y);
        return n;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return changed() > 100; }, qbtest::kHangGuardMs)) << changed() << " pixels changed";
}

// The Stretch Parameters typed on the page reach the drag: with radius 0
// only the dragged vertex moves; with a radius each ring around it follows,
// every vertex of a ring alike and each ring by less than the one inside
// it. The dragged vertex is in the front row, which has no row below: its
// rings are open to the front. Cancel takes every height back.
TEST_F(EditorWindowTest, TheTypedRadiusSpreadsADragOverTheRingsAroundTheVertex)
{
    QFile f(path("hills.wrl"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kWorld);
    f.close();
    ASSERT_TRUE(open(path("hills.wrl")));
    MwElevationGrid *grid = hills();
    ASSERT_TRUE(grid);
    // The front middle vertex of the 5 x 5 grid, its first ring, its second
    // and the two back rows beyond them.
    const int dragged = 22;
    const std::vector<int> rings[] = {{16, 17, 18, 21, 23}, {10, 11, 12, 13, 14, 15, 19, 20, 24},
                                      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}};
    // A side within the tolerance of its running value is not written: a
    // tolerance above the dragged height keeps every ring where it was.
    const struct {
        const char *radius, *tolerance;
        int rings;
    } cases[] = {{"0", "0.001", 0}, {"1", "0.001", 1}, {"2", "0.001", 2}, {"2", "50", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << " tolerance " << c.tolerance);
        EXPECT_EQ(edit(grid, false,
                       [&](ElevationGrdPropertySheet *sheet) {
                           for (const auto &[id, text] : {std::pair{33804, c.radius}, std::pair{33813, c.tolerance}}) {
                               QLineEdit *typed = sheet->elevationPage()->edit(id);
                               ASSERT_TRUE(typed);
                               typed->setFocus();
                               typed->selectAll();
                               QTest::keyClicks(typed, QLatin1String(text));
                           }
                           dragVertexUp(sheet, dragged);
                           float inside = grid->height[dragged];
                           ASSERT_GT(inside, 0.1f);
                           for (int r = 1; r <= 3; r++) {
                               const float ring = grid->height[rings[r - 1].front()];
                               if (r <= c.rings)
                                   EXPECT_TRUE(ring > 0 && ring < inside) << "ring " << r << ": " << ring;
                               else
                                   EXPECT_EQ(ring, 0.0f) << "ring " << r;
                               for (int v : rings[r - 1])
                                   EXPECT_FLOAT_EQ(grid->height[v], ring) << "ring " << r << " vertex " << v;
                               inside = ring;
                           }
                       }),
                  IdCancel);
        for (int v = 0; v < grid->height.getNum(); v++)
            EXPECT_EQ(grid->height[v], 0.0f) << "vertex " << v << " after Cancel";
    }
}

namespace {

// The page's Solid box sets the grid's solid flag, kept on OK and taken back
// on Cancel; its Frame box takes the frame out of the editing window's
// picture and puts it back.
TEST_F(EditorWindowTest, SolidIsKeptOnOkAndFrameShowsInTheWindow)
{
    ASSERT_TRUE(openWorld("hills.wrl", kWorld));
    MwElevationGrid *grid = hills();
    ASSERT_TRUE(grid);
    ASSERT_FALSE(grid->solid.getValue());
    const auto picture = [](SoMfcGLWidget *w) { return w->grabFramebuffer().convertToFormat(QImage::Format_RGB32); };
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        EXPECT_EQ(edit(grid, ok,
                       [&](ElevationGrdPropertySheet *sheet) {
                           auto *solid = sheet->elevationPage()->findChild<QCheckBox *>(QStringLiteral("33811"));
                           auto *frame = sheet->elevationPage()->findChild<QCheckBox *>(QStringLiteral("1454"));
                           ASSERT_TRUE(solid && frame);
                           QTest::mouseClick(solid, Qt::LeftButton, Qt::NoModifier, QPoint(4, solid->height() / 2));
                           EXPECT_TRUE(grid->solid.getValue());

                           ElevationGridWindow *w = sheet->window();
                           PaintCounter paints(w);
                           ASSERT_TRUE(paints.next()) << "the editing window does not draw";
                           // The picture once it holds: the same in two grabs in a row.
                           QImage framed, last;
                           ASSERT_TRUE(QTest::qWaitFor([&] {
                               last = framed;
                               framed = picture(w);
                               return !last.isNull() && framed == last;
                           }, qbtest::kHangGuardMs));
                           ASSERT_TRUE(frame->isChecked());
                           QTest::mouseClick(frame, Qt::LeftButton, Qt::NoModifier, QPoint(4, frame->height() / 2));
                           EXPECT_FALSE(frame->isChecked());
                           EXPECT_TRUE(QTest::qWaitFor([&] { return picture(w) != framed; }, qbtest::kHangGuardMs))
                               << "the frame stays in the picture";
                           QTest::mouseClick(frame, Qt::LeftButton, Qt::NoModifier, QPoint(4, frame->height() / 2));
                           EXPECT_TRUE(QTest::qWaitFor([&] { return picture(w) == framed; }, qbtest::kHangGuardMs))
                               << "the frame does not come back";
                       }),
                  ok ? IdOk : IdCancel);
        EXPECT_EQ(grid->solid.getValue(), ok);
    }
}

}  // namespace
