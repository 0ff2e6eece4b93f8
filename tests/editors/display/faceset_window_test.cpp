// The IndexedFaceSet editor as a real window on the test run's X server, on a
// face set of a world opened in the editor's own document: the Cone tool
// replaces the shape, a click with Paint Face paints the face under the
// cursor, OK keeps geometry and colour through Save and reopening, and Cancel
// on a second edit leaves the saved world byte-identical.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QFile>
#include "kit/SoMfcGLBase.h"
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoSeparator.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "app/QbBuildView.h"
#include "app/QbMainFrame.h"
#include "app/SoMfcDoc.h"
#include "editors/EditorToolBarCtrl.h"
#include "editors/FaceRenderingWindow.h"
#include "editors/FaceSetScene.h"
#include "editors/IFSEditorColorPage.h"
#include "editors/IFSFacePage.h"
#include "editors/IFSPropSheet.h"
#include "nodes/MwColor.h"
#include "nodes/MwCoordinate.h"
#include "nodes/MwIndexedFaceSet.h"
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
                      "  appearance Appearance { material Material { } }\n"
                      "  geometry DEF FACES IndexedFaceSet {\n"
                      "    coord Coordinate { point [ -1 -1 0, 1 -1 0, 1 1 0, -1 1 0 ] }\n"
                      "    coordIndex [ 0 1 2 3 -1 ] solid FALSE\n"
                      "  }\n"
                      "}\n";

class FaceSetWindowTest : public EditorAppTest {
protected:
    // Writes the test world under `name` and opens it.
    QbBuildDoc *openWorld(const char *name) { return EditorAppTest::openWorld(name, kWorld); }
    static MwIndexedFaceSet *faces()
    {
        SoNode *n = SoNode::getByName("FACES");
        return n && n->isOfType(MwIndexedFaceSet::getClassTypeId()) ? static_cast<MwIndexedFaceSet *>(n) : nullptr;
    }
    int edit(QbBuildDoc *doc, MwIndexedFaceSet *node, bool ok, const std::function<void(IFSPropSheet *)> &drive)
    {
        onSheet<IFSPropSheet>(ok, drive);
        // The object tree's form: the sheet finds the active view's scene
        // through the program's provider.
        IFSPropSheet::activeViewScene = [doc] { return static_cast<SoNode *>(doc->root()); };
        int answer;
        {
            IFSPropSheet sheet("Indexed FaceSet Editor", node, nullptr, 0);
            answer = sheet.DoModal();
        }
        IFSPropSheet::activeViewScene = nullptr;
        return answer;
    }

};

class FaceSetPanesTest : public FaceSetWindowTest {
protected:
    bool withPanes() const override { return true; }
};

// Pixels of the picture that are clearly red.
int redPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); y++)
        for (int x = 0; x < image.width(); x++) {
            const QRgb c = image.pixel(x, y);
            if (qRed(c) > 120 && qGreen(c) < 60 && qBlue(c) < 60)
                n++;
        }
    return n;
}

// The face of the cone's side that looks at the viewer: (ring 4, apex, ring 5).
SbVec3f frontSideCentre(MwIndexedFaceSet *cone)
{
    const SoMFVec3f &p = static_cast<MwCoordinate *>(cone->coord.getValue())->point;
    return (p[4] + p[17] + p[5]) / 3.0f;
}

}  // namespace

TEST_F(FaceSetWindowTest, ConeToolPaintedFaceSurvivesOkSaveAndReopen)
{
    QbBuildDoc *doc = openWorld("faces.wrl");
    ASSERT_TRUE(doc);
    MwIndexedFaceSet *node = faces();
    ASSERT_TRUE(node);

    EXPECT_EQ(edit(doc, node, true,
                   [&](IFSPropSheet *sheet) {
                       // The points are this face set's alone: the shape tools are offered.
                       EXPECT_TRUE(sheet->window()->pointsOwn());
                       sheet->facePage()->toolBar()->action(33768)->trigger();   // Cone
                       EXPECT_EQ(node->coordIndex.getNum(), 18 + 4 * 17);
                       sheet->tabs()->setCurrentIndex(1);
                       IFSEditorColorPage *colors = sheet->colorPage();
                       colors->OnPaintFaceTool();
                       colors->SetColor(SbColor(1, 0, 0));
                       FaceRenderingWindow *w = sheet->window();
                       // Clicked where the page shows the scene once it has drawn.
                       ASSERT_TRUE(PaintCounter(w).next());
                       const SbVec2s at = qbtest::windowPoint(*w->scene(), frontSideCentre(node));
                       const QPoint p(at[0], at[1]);
                       ASSERT_TRUE(w->rect().contains(p));
                       QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, p);
                   }),
              IdOk);
    MwColor *c = static_cast<MwColor *>(node->color.getValue());
    ASSERT_TRUE(c);
    ASSERT_EQ(node->colorIndex.getNum(), 18);
    EXPECT_EQ(c->color[node->colorIndex[5]], SbColor(1, 0, 0));
    EXPECT_EQ(c->color[node->colorIndex[0]], SbColor(0.801f, 0.801f, 0.801f));

    ASSERT_TRUE(doc->OnSaveDocument(path("saved.wrl")));
    const QByteArray saved = read(path("saved.wrl"));
    QbBuildDoc *again = open(path("saved.wrl"));
    ASSERT_TRUE(again);
    MwIndexedFaceSet *reread = faces();
    ASSERT_TRUE(reread);
    EXPECT_EQ(static_cast<MwCoordinate *>(reread->coord.getValue())->point.getNum(), 18);
    EXPECT_EQ(reread->coordIndex.getNum(), 18 + 4 * 17);
    MwColor *rc = static_cast<MwColor *>(reread->color.getValue());
    ASSERT_TRUE(rc);
    EXPECT_EQ(rc->color[reread->colorIndex[5]], SbColor(1, 0, 0));

    // A second edit, cancelled: the written world does not change.
    EXPECT_EQ(edit(again, reread, false,
                   [&](IFSPropSheet *sheet) {
                       sheet->facePage()->toolBar()->action(33769)->trigger();   // Box
                       EXPECT_EQ(reread->coordIndex.getNum(), 30);
                   }),
              IdCancel);
    ASSERT_TRUE(again->OnSaveDocument(path("again.wrl")));
    EXPECT_EQ(read(path("again.wrl")).toStdString(), saved.toStdString());
}

TEST_F(FaceSetPanesTest, FacePaintedRedShowsRedInThePanesAfterOk)
{
    QbBuildDoc *doc = openWorld("square.wrl");
    ASSERT_TRUE(doc);
    MwIndexedFaceSet *node = faces();
    ASSERT_TRUE(node);
    auto grabRed = [doc] {
        int red = 0;
        for (int i = 0; i < 4; i++) {
            QbBuildView *v = doc->sceneView(i);
            auto *gl = qobject_cast<SoMfcGLWidget *>(v ? v->glWindow() : nullptr);
            if (gl)
                red += redPixels(gl->grabFramebuffer());
        }
        return red;
    };
    // The panes that show (the main pane alone in the Main View layout)
    // have drawn the world before the first look.
    ASSERT_TRUE(QTest::qWaitFor([doc] {
        if (!doc->GetMainView())
            return false;
        for (int i = 0; i < 4; i++)
            if (QbBuildView *v = doc->sceneView(i); v && !v->size().isEmpty() && v->drawCount() == 0)
                return false;
        return true;
    }, qbtest::kHangGuardMs));
    EXPECT_EQ(grabRed(), 0);
    EXPECT_EQ(edit(doc, node, true,
                   [&](IFSPropSheet *sheet) {
                       sheet->tabs()->setCurrentIndex(1);
                       sheet->colorPage()->OnPaintFaceTool();
                       sheet->colorPage()->SetColor(SbColor(1, 0, 0));
                       FaceRenderingWindow *w = sheet->window();
                       // Clicked where the page shows the scene once it has drawn.
                       ASSERT_TRUE(PaintCounter(w).next());
                       const SbVec2s at = qbtest::windowPoint(*w->scene(), SbVec3f(0.3f, 0.2f, 0));
                       QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(at[0], at[1]));
                   }),
              IdOk);
    doc->InvalidateSceneViews();
    EXPECT_TRUE(QTest::qWaitFor([&] { return grabRed() > 200; }, qbtest::kHangGuardMs)) << grabRed();
}

namespace {

// A tool-bar button of a page, clicked as the user clicks it.
void clickTool(RenderingPropPage *page, int id)
{
    EditorToolBarCtrl *bar = page->toolBar();
    auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(bar->action(id)));
    ASSERT_TRUE(button) << id;
    ASSERT_TRUE(QTest::qWaitFor([button] { return button->isVisible() && button->isEnabled(); }, qbtest::kHangGuardMs)) << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace

// The pointer, moved over the window without a button, shows what a click
// there would take: with the Select tool an edge or a point marker, with
// the Cut tool the outline of a face. Each in turn gives back the colours
// of the one before, and away from the face set nothing is shown.
TEST_F(FaceSetWindowTest, ThePointerShowsTheFaceEdgeOrPointUnderIt)
{
    QbBuildDoc *doc = openWorld("square.wrl");
    ASSERT_TRUE(doc);
    MwIndexedFaceSet *node = faces();
    ASSERT_TRUE(node);
    EXPECT_EQ(edit(doc, node, false,
                   [&](IFSPropSheet *sheet) {
                       FaceRenderingWindow *w = sheet->window();
                       FaceSetScene *scene = w->scene();
                       const SbColor edgeColour(0.8f, 0, 0), markerColour(0.8f, 0.8f, 0.1f);
                       const int select = 33761, cut = 33764;
                       const struct {
                           const char *what;
                           int tool;
                           SbVec3f at;
                           int kind, index;
                       } cases[] = {
                           {"bottom edge", select, SbVec3f(0, -1, 0), 2, -2},   // the index of its segment
                           {"top right point", select, SbVec3f(1, 1, 0), 0, 2},
                           {"left edge", select, SbVec3f(-1, 0.3f, 0), 2, -2},
                           {"outside", select, SbVec3f(0.3f, 1.3f, 0), -1, -1},
                           {"face", cut, SbVec3f(0.3f, 0.2f, 0), 3, 0},
                           {"outside", cut, SbVec3f(-0.3f, -1.3f, 0), -1, -1},
                       };
                       int tool = 0, lastKind = -1, lastIndex = -1;
                       for (const auto &c : cases) {
                           SCOPED_TRACE(c.what);
                           if (c.tool != tool) {
                               clickTool(sheet->facePage(), tool = c.tool);
                               ASSERT_EQ(scene->mode(), tool == select ? FaceSetScene::ModeSelect : FaceSetScene::ModeCut);
                           }
                           const SbVec2s at = qbtest::windowPoint(*scene, c.at);
                           ASSERT_TRUE(w->rect().contains(QPoint(at[0], at[1])));
                           // The real pointer, moved by the window system.
                           QCursor::setPos(w->mapToGlobal(QPoint(at[0], at[1])));
                           ASSERT_TRUE(QTest::qWaitFor(
                               [&] {
                                   return c.kind < 0 ? scene->hoverIndex() == -1
                                                     : scene->hoverKind() == c.kind && scene->hoverIndex() >= 0 &&
                                                           (c.index < 0 || scene->hoverIndex() == c.index);
                               }, qbtest::kHangGuardMs))
                               << "kind " << scene->hoverKind() << " index " << scene->hoverIndex();
                           // The element before shows its own colour again.
                           if (lastKind == 2)
                               EXPECT_EQ(SbColor(scene->edgeColors()->rgb[lastIndex]), edgeColour);
                           if (lastKind == 0)
                               EXPECT_EQ(SbColor(scene->markerColors()->rgb[lastIndex]), markerColour);
                           const SoMFInt32 &outline = scene->outlineLines()->coordIndex;
                           if (c.kind == 3) {
                               // Corners of the face, closed.
                               ASSERT_GE(outline.getNum(), 4);
                               EXPECT_EQ(outline[0], outline[outline.getNum() - 1]);
                               for (int i = 0; i < outline.getNum(); i++)
                                   EXPECT_TRUE(outline[i] >= 0 && outline[i] <= 3) << outline[i];
                           } else {
                               EXPECT_EQ(outline.getNum(), 0);
                           }
                           if (c.kind == 2)
                               EXPECT_NE(SbColor(scene->edgeColors()->rgb[scene->hoverIndex()]), edgeColour);
                           if (c.kind == 0)
                               EXPECT_NE(SbColor(scene->markerColors()->rgb[c.index]), markerColour);
                           lastKind = c.kind;
                           lastIndex = scene->hoverIndex();
                       }
                   }),
              IdCancel);
}

// A face painted, then undone with the colour page's Undo: OK keeps the
// face grey; Redo after the Undo paints it again, and OK keeps it red.
TEST_F(FaceSetWindowTest, RedoPaintsAnUndoneFaceAgain)
{
    const SbColor red(1, 0, 0);
    for (bool redo : {false, true}) {
        SCOPED_TRACE(redo ? "Undo, Redo" : "Undo");
        QbBuildDoc *doc = openWorld(redo ? "redo.wrl" : "undo.wrl");
        ASSERT_TRUE(doc);
        MwIndexedFaceSet *node = faces();
        ASSERT_TRUE(node);
        EXPECT_EQ(edit(doc, node, true,
                       [&](IFSPropSheet *sheet) {
                           sheet->tabs()->setCurrentIndex(1);
                           IFSEditorColorPage *colors = sheet->colorPage();
                           clickTool(colors, 33786);   // Paint Face
                           colors->SetColor(red);
                           FaceRenderingWindow *w = sheet->window();
                           const SbVec2s at = qbtest::windowPoint(*w->scene(), SbVec3f(0.3f, 0.2f, 0));
                           QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(at[0], at[1]));
                           auto *painted = static_cast<MwColor *>(node->color.getValue());
                           ASSERT_TRUE(painted);
                           bool shown = false;
                           for (int i = 0; i < painted->color.getNum(); i++)
                               shown = shown || SbColor(painted->color[i]) == red;
                           ASSERT_TRUE(shown) << "the click painted nothing";
                           clickTool(colors, 33791);   // Undo
                           if (redo)
                               clickTool(colors, 33792);
                       }),
                  IdOk);
        auto *c = static_cast<MwColor *>(node->color.getValue());
        const bool isRed = c && node->colorIndex.getNum() > 0 && SbColor(c->color[node->colorIndex[0]]) == red;
        EXPECT_EQ(isRed, redo);
    }
}
