// The Extrusion Editor in the editor's own main window on the test run's X
// server: Edit on the Extrusion's tree item opens the modeless sheet beside
// the main window; "Creates a circle" reshapes the extrusion in all four
// panes at once; the close box keeps the edit, and so do Save and reopening.
#include <gtest/gtest.h>

#include <QFile>
#include "kit/SoMfcGLBase.h"
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <Inventor/SoDB.h>

#include <cmath>

#include "app/QbBuildDoc.h"
#include "app/QbBuildView.h"
#include "app/QbChildFrame.h"
#include "editors/ExtrusionPages.h"
#include "editors/ExtrusionScene.h"
#include "editors/ExtrusionSheet.h"
#include "editors/ExtrusionWindow.h"
#include "nodes/MwExtrusion.h"
#include "tests/appgl/AppWindowTest.h"
#include "tree/GeometryItems.h"
#include "tree/TreeView.h"

namespace {

// A square tube, lit from the viewer: its flat sides and its corners show.
const char kTube[] = "#VRML V2.0 utf8\n"
                     "Shape {\n"
                     "  appearance Appearance { material Material { diffuseColor 1 0 0 } }\n"
                     "  geometry DEF TUBE Extrusion { spine [0 -1 0, 0 1 0] solid FALSE }\n"
                     "}\n";

MwExtrusion *tube()
{
    SoNode *n = SoNode::getByName("TUBE");
    return n && n->isOfType(MwExtrusion::getClassTypeId()) ? static_cast<MwExtrusion *>(n) : nullptr;
}

QImage grab(QbBuildView *view)
{
    auto *gl = qobject_cast<SoMfcGLWidget *>(view ? view->glWindow() : nullptr);
    return gl ? gl->grabFramebuffer().convertToFormat(QImage::Format_RGB32) : QImage();
}

int differingPixels(const QImage &a, const QImage &b)
{
    int n = 0;
    for (int y = 0; y < a.height() && y < b.height(); ++y)
        for (int x = 0; x < a.width() && x < b.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

int reddish(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            n += qRed(c) > 120 && qGreen(c) < 60 && qBlue(c) < 60;
        }
    return n;
}

using ExtrusionEditorTest = qbtest::AppWindowTest;

TEST_F(ExtrusionEditorTest, CircleFromTheTreeShowsInAllPanesAndSurvivesCloseBoxSaveAndReopen)
{
    QbBuildDoc *doc = openWorld(write(QStringLiteral("tube.wrl"), kTube));
    ASSERT_TRUE(doc);
    MwExtrusion *node = tube();
    ASSERT_TRUE(node);
    doc->childFrame->paneLayout = QbChildFrame::LayoutEqualize;
    doc->childFrame->Relayout();
    for (int i = 0; i < 4; i++) {
        QbBuildView *v = doc->sceneView(i);
        ASSERT_TRUE(v);
        ASSERT_TRUE(qbtest::pumpUntil([v] { return v->drawCount() > 0; })) << "pane " << i;
    }
    // Each pane's picture once it holds: the same in two grabs in a row.
    QImage before[4];
    for (int i = 0; i < 4; i++) {
        QImage last;
        ASSERT_TRUE(qbtest::pumpUntil([&] {
            last = before[i];
            before[i] = grab(doc->sceneView(i));
            return !last.isNull() && before[i] == last;
        })) << "pane " << i;
        ASSERT_GT(reddish(before[i]), 100) << "pane " << i;
    }

    // Edit, as a double click on the tree item does.
    TreeView *tree = doc->objectTree();
    const auto *items = tree->ItemsOfNode(node);
    ASSERT_TRUE(items && !items->empty());
    auto *item = dynamic_cast<ExtrusionItem *>(items->front());
    ASSERT_TRUE(item);
    tree->OnDoubleClick(item);
    QPointer<CPSExtrusion> sheet = CPSExtrusion::openSheet;
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->isModal());
    EXPECT_EQ(sheet->parentWidget(), app->mainFrame());
    EXPECT_EQ(ExtrusionItem::EditedItem(), item);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));

    // The Cross Section page's window draws the square's outline.
    ExtrusionWindow *window = sheet->crossSectionPage()->window();
    ASSERT_TRUE(window && window->scene()->built());
    ASSERT_TRUE(qbtest::pumpUntil([window] { return reddish(window->grabFramebuffer()) > 20; }));

    // "Creates a circle", clicked on its tool-bar button.
    EditorToolBarCtrl *bar = sheet->crossSectionPage()->toolBar();
    auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(bar->action(57400)));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Creates a circle"));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(node->crossSection.getNum(), 17);
    for (int i = 0; i < 4; i++)
        EXPECT_TRUE(qbtest::pumpUntil([&] { return differingPixels(before[i], grab(doc->sceneView(i))) > 50; }))
            << "pane " << i << " did not change";

    // The close box keeps the edit.
    sheet->close();
    ASSERT_TRUE(qbtest::pumpUntil([&] { return sheet.isNull(); }));
    EXPECT_EQ(CPSExtrusion::openSheet, nullptr);
    EXPECT_EQ(ExtrusionItem::EditedItem(), nullptr);
    ASSERT_EQ(node->crossSection.getNum(), 17);

    const QString saved = dir.filePath(QStringLiteral("saved.wrl"));
    ASSERT_TRUE(doc->OnSaveDocument(saved));
    QbBuildDoc *again = openWorld(saved);
    ASSERT_TRUE(again);
    MwExtrusion *reread = tube();
    ASSERT_TRUE(reread);
    ASSERT_EQ(reread->crossSection.getNum(), 17);
    for (int i = 0; i < 17; i++)
        EXPECT_NEAR(SbVec2f(reread->crossSection[i]).length(), 1.0f, 1e-4f) << i;
}

}  // namespace

namespace {

std::vector<SbVec3f> pointsOf(const MwExtrusion *node, bool spine)
{
    std::vector<SbVec3f> out;
    if (spine)
        for (int i = 0; i < node->spine.getNum(); i++)
            out.push_back(node->spine[i]);
    else
        for (int i = 0; i < node->crossSection.getNum(); i++)
            out.push_back(SbVec3f(node->crossSection[i][0], node->crossSection[i][1], 0));
    return out;
}

bool samePoints(const std::vector<SbVec3f> &a, const std::vector<SbVec3f> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (!a[i].equals(b[i], 1e-5f))
            return false;
    return true;
}

std::string text(const std::vector<SbVec3f> &points)
{
    std::string s;
    for (const SbVec3f &p : points)
        s += "(" + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + ") ";
    return s;
}

// The vertex commands of both curve pages, each clicked on its tool-bar
// button, change the curve as they say; "Undo changes" brings back the
// curve the sheet was opened on, scale and orientation of the spine too.
TEST_F(ExtrusionEditorTest, VertexCommandsEditTheCurvesAndUndoChangesBringsThemBack)
{
    QbBuildDoc *doc = openWorld(write(QStringLiteral("tube.wrl"),
                                      "#VRML V2.0 utf8\n"
                                      "Shape { geometry DEF TUBE Extrusion {\n"
                                      "  spine [0 -1 0, 0 1 0] scale [1 1, 2 2] orientation [0 1 0 0, 0 1 0 1]\n"
                                      "} }\n"));
    ASSERT_TRUE(doc);
    MwExtrusion *node = tube();
    ASSERT_TRUE(node);
    const auto *items = doc->objectTree()->ItemsOfNode(node);
    ASSERT_TRUE(items && !items->empty());
    doc->objectTree()->OnDoubleClick(items->front());
    QPointer<CPSExtrusion> sheet = CPSExtrusion::openSheet;
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));

    const std::vector<SbVec3f> square{{1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {-1, 1, 0}};
    const std::vector<SbVec3f> originalSection = pointsOf(node, false), originalSpine = pointsOf(node, true);
    const struct {
        CPPCrossSection *page;
        int command;
        std::vector<SbVec3f> after;
    } steps[] = {
        // Cross Section: a square, a vertex in every side (the closing one
        // too), every other one away again, then the selected first point.
        {sheet->crossSectionPage(), 57401, square},
        {sheet->crossSectionPage(), 57402,
         {{1, 1, 0}, {1, 0, 0}, {1, -1, 0}, {0, -1, 0}, {-1, -1, 0}, {-1, 0, 0}, {-1, 1, 0}, {0, 1, 0}}},
        {sheet->crossSectionPage(), 57403, square},
        {sheet->crossSectionPage(), 57405, {{1, -1, 0}, {-1, -1, 0}, {-1, 1, 0}}},
        {sheet->crossSectionPage(), 57406, originalSection},
        // Spine: a line with a vertex inserted and removed again, a closed
        // triangle whose first point goes with its closing copy.
        {sheet->spinePage(), 57414, {{0, 0, 0}, {0, 1, 0}}},
        {sheet->spinePage(), 57416, {{0, 0, 0}, {0, 0.5f, 0}, {0, 1, 0}}},
        {sheet->spinePage(), 57417, {{0, 0, 0}, {0, 1, 0}}},
        {sheet->spinePage(), 57410, {{0, 1, 0}, {-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}},
        {sheet->spinePage(), 57419, {{-1, -1, 0}, {1, -1, 0}}},
        {sheet->spinePage(), 57420, originalSpine},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.command);
        sheet->tabs()->setCurrentWidget(step.page);
        EditorToolBarCtrl *bar = step.page->toolBar();
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(bar->action(step.command)));
        ASSERT_TRUE(button);
        ASSERT_TRUE(qbtest::pumpUntil([button] { return button->isVisible(); }));
        QTest::mouseClick(button, Qt::LeftButton);
        const bool spine = step.page == sheet->spinePage();
        EXPECT_TRUE(samePoints(pointsOf(node, spine), step.after)) << text(pointsOf(node, spine));
    }
    // The spine's own values are back with it.
    ASSERT_EQ(node->scale.getNum(), 2);
    EXPECT_EQ(SbVec2f(node->scale[1]), SbVec2f(2, 2));
    ASSERT_EQ(node->orientation.getNum(), 2);
    EXPECT_TRUE(SbRotation(node->orientation[1]).equals(SbRotation(SbVec3f(0, 1, 0), 1), 1e-5f));
    sheet->close();
    ASSERT_TRUE(qbtest::pumpUntil([&] { return sheet.isNull(); }));
}

}  // namespace
