// The IndexedFaceSet editor as a real window on the test run's X server, on a
// face set of a world opened in the editor's own document: the Cone tool
// replaces the shape, a click with Paint Face paints the face under the
// cursor, OK keeps geometry and colour through Save and reopening, and Cancel
// on a second edit leaves the saved world byte-identical.
#include <gtest/gtest.h>

#include <QFile>
#include <QOpenGLWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <Inventor/nodes/SoSeparator.h>

#include <functional>
#include <memory>

#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "app/QbBuildView.h"
#include "app/QbMainFrame.h"
#include "app/SoMfcDoc.h"
#include "editors/FaceRenderingWindow.h"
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
#include "tests/editors/display/PaintCounter.h"
#include "tests/support/ui/RecordingUi.h"

namespace {

const char kWorld[] = "#VRML V2.0 utf8\n"
                      "Shape {\n"
                      "  appearance Appearance { material Material { } }\n"
                      "  geometry DEF FACES IndexedFaceSet {\n"
                      "    coord Coordinate { point [ -1 -1 0, 1 -1 0, 1 1 0, -1 1 0 ] }\n"
                      "    coordIndex [ 0 1 2 3 -1 ] solid FALSE\n"
                      "  }\n"
                      "}\n";

class FaceSetWindowTest : public ::testing::Test {
protected:
    virtual bool withPanes() const { return false; }
    void SetUp() override
    {
        QbBuildView::createGLWindows = withPanes();
        Profile::app().setPath(dir.filePath(QStringLiteral("QBBUILD2.INI")));
        Profile::app().writeString(QStringLiteral("Application"), QStringLiteral("Directory"), dir.path());
        ui = std::make_unique<RecordingUi>();
        CurrentFolder::set(dir.path());
        ViewSuspendCount = 0;
        app = std::make_unique<QbBuildApp>();
        StartOptions o;
        o.screenDepth = 24;
        o.showSplash = false;
        o.showWindow = withPanes();
        ASSERT_TRUE(app->InitInstance(o));
        if (withPanes())
            app->mainFrame()->resize(1000, 800);
    }
    void TearDown() override
    {
        if (app && withPanes())
            app->mainFrame()->close();
        app.reset();
        SoMfcDoc::FinishReleases();
        ui.reset();
        QbBuildView::createGLWindows = true;
    }
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
    static QByteArray read(const QString &p)
    {
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QbBuildDoc *open(const QString &p)
    {
        auto *doc = static_cast<QbBuildDoc *>(app->OpenDocumentFile(p));
        if (doc) {
            EXPECT_TRUE(QTest::qWaitFor([doc] { return !doc->loading; }, 5000));
        }
        return doc;
    }
    // Writes the test world under `name` and opens it.
    QbBuildDoc *openWorld(const char *name)
    {
        QFile f(path(name));
        if (!f.open(QIODevice::WriteOnly))
            return nullptr;
        f.write(kWorld);
        f.close();
        return open(path(name));
    }
    static MwIndexedFaceSet *faces()
    {
        SoNode *n = SoNode::getByName("FACES");
        return n && n->isOfType(MwIndexedFaceSet::getClassTypeId()) ? static_cast<MwIndexedFaceSet *>(n) : nullptr;
    }
    int edit(QbBuildDoc *doc, MwIndexedFaceSet *node, bool ok, const std::function<void(IFSPropSheet *)> &drive)
    {
        ui->modalHandler = [&](QDialog *d) {
            auto *sheet = qobject_cast<IFSPropSheet *>(d);
            ASSERT_TRUE(sheet);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
            FaceRenderingWindow *w = sheet->window();
            ASSERT_TRUE(w);
            ASSERT_TRUE(QTest::qWaitFor([w] { return w->scene() && w->scene()->built(); }, 5000));
            drive(sheet);
            QPushButton *button = sheet->findChild<QPushButton *>(QLatin1String(ok ? "1" : "2"));
            ASSERT_TRUE(button);
            QTest::mouseClick(button, Qt::LeftButton);
        };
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

    QTemporaryDir dir;
    std::unique_ptr<RecordingUi> ui;
    std::unique_ptr<QbBuildApp> app;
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
                       const SbVec2s at = w->scene()->toWindow(frontSideCentre(node));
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
            auto *gl = qobject_cast<QOpenGLWidget *>(v ? v->glWindow() : nullptr);
            if (gl)
                red += redPixels(gl->grabFramebuffer());
        }
        return red;
    };
    // Every pane has drawn the world before the first look.
    ASSERT_TRUE(QTest::qWaitFor([doc] {
        for (int i = 0; i < 4; i++)
            if (!doc->sceneView(i) || doc->sceneView(i)->drawCount() == 0)
                return false;
        return true;
    }, 5000));
    EXPECT_EQ(grabRed(), 0);
    EXPECT_EQ(edit(doc, node, true,
                   [&](IFSPropSheet *sheet) {
                       sheet->tabs()->setCurrentIndex(1);
                       sheet->colorPage()->OnPaintFaceTool();
                       sheet->colorPage()->SetColor(SbColor(1, 0, 0));
                       FaceRenderingWindow *w = sheet->window();
                       // Clicked where the page shows the scene once it has drawn.
                       ASSERT_TRUE(PaintCounter(w).next());
                       const SbVec2s at = w->scene()->toWindow(SbVec3f(0.3f, 0.2f, 0));
                       QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(at[0], at[1]));
                   }),
              IdOk);
    doc->InvalidateSceneViews();
    EXPECT_TRUE(QTest::qWaitFor([&] { return grabRed() > 200; }, 3000)) << grabRed();
}
