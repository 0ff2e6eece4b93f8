// What the four panes show of one world.
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include "kit/SoMfcGLBase.h"
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "app/QbBuildView.h"
#include "app/QbChildFrame.h"
#include "app/QbMainFrame.h"
#include "platform/AppGlobals.h"
#include "platform/DirectoryStack.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "tests/appgl/AppWindowTest.h"
#include "tests/support/gl/QbGl.h"

namespace {

using qbtest::pump;
using qbtest::pumpUntil;

class PaneViews : public qbtest::AppWindowTest {
protected:
    PaneViews()
    {
        windowWidth = 1000;
        windowHeight = 800;
    }

    // Opens `text` with all four panes shown and grabs each pane.
    bool openAndGrab(const QByteArray &text, QImage panes[4])
    {
        QbBuildDoc *doc = openWorld(write(QStringLiteral("world%1.wrl").arg(worlds++), text));
        if (!doc)
            return false;
        lastDoc = doc;
        doc->childFrame->paneLayout = QbChildFrame::LayoutEqualize;
        doc->childFrame->Relayout();
        pump(100);
        for (int i = 0; i < 4; ++i) {
            QbBuildView *v = doc->sceneView(i);
            auto *gl = qobject_cast<SoMfcGLWidget *>(v ? v->glWindow() : nullptr);
            if (!gl)
                return false;
            pumpUntil([v] { return v->drawCount() > 0; });
            panes[i] = gl->grabFramebuffer();
        }
        return true;
    }

    int worlds = 0;
    QbBuildDoc *lastDoc = nullptr;
};

// A red box facing the right pane's camera and a blue sphere behind it: the
// box's face is drawn lit in the right pane (not cut by the near plane, which
// showed the box's dark inside), and each side pane shows both objects.
TEST_F(PaneViews, EverySidePaneShowsTheFacesTowardItsCamera)
{
    QImage panes[4];
    ASSERT_TRUE(openAndGrab("#VRML V2.0 utf8\n"
                            "Transform { translation 2 0 0 children Shape { appearance Appearance {"
                            " material Material { diffuseColor 1 0 0 } } geometry Box {} } }\n"
                            "Transform { translation -2 0 0 children Shape { appearance Appearance {"
                            " material Material { diffuseColor 0 0 1 } } geometry Sphere {} } }\n",
                            panes));
    const QImage &right = panes[2];
    const QRgb centre = right.pixel(right.width() / 2, right.height() / 2);
    EXPECT_GT(qRed(centre), 120) << std::hex << centre;
    EXPECT_LT(qBlue(centre), 60) << std::hex << centre;
    // Looking down and from the front both objects show, side by side.
    for (int i : {1, 3}) {
        EXPECT_GT(qbgl::countPixels(panes[i], QColor(255, 0, 0), 140), 100) << "pane " << i;
        EXPECT_GT(qbgl::countPixels(panes[i], QColor(0, 0, 255), 140), 100) << "pane " << i;
    }
}

// A banded sky over a ground: the main pane's horizon sits at half the pane
// height for an eye at y = 1, and the orthographic side panes show sky above
// and ground below too (not one flat colour, no black bar under the object).
TEST_F(PaneViews, BackgroundsShowTheirHorizonInEveryPane)
{
    QImage panes[4];
    ASSERT_TRUE(openAndGrab("#VRML V2.0 utf8\n"
                            "Viewpoint { position 0 1 10 }\n"
                            "Background { skyColor [0 0 1, 0 1 0, 1 0 0] skyAngle [0.8, 1.6]"
                            " groundColor [0.3 0.2 0.1, 0.5 0.5 0.5] groundAngle [1.57] }\n"
                            "Shape { appearance Appearance { material Material { diffuseColor 1 1 1 } } geometry Box {} }\n",
                            panes));
    auto isSky = [](QRgb p) { return qRed(p) > 150 && qBlue(p) < 80; };            // red near the horizon
    auto isGround = [](QRgb p) {   // grey
        return qAbs(qRed(p) - qGreen(p)) < 20 && qAbs(qRed(p) - qBlue(p)) < 30 && qRed(p) > 90;
    };
    // The first ground row in the main pane's left column.
    const QImage &main = panes[0];
    int horizon = -1;
    for (int y = 0; y < main.height() && horizon < 0; ++y)
        if (isGround(main.pixel(2, y)))
            horizon = y;
    EXPECT_NEAR(horizon, main.height() / 2, main.height() / 50 + 2);
    for (int i : {2, 3}) {
        const QImage &side = panes[i];
        const int w = side.width(), h = side.height();
        EXPECT_TRUE(isSky(side.pixel(2, h / 2 - 10))) << "pane " << i << std::hex << " " << side.pixel(2, h / 2 - 10);
        EXPECT_TRUE(isGround(side.pixel(2, h / 2 + 10))) << "pane " << i << std::hex << " " << side.pixel(2, h / 2 + 10);
        EXPECT_TRUE(isGround(side.pixel(w / 2, h - 3))) << "pane " << i << std::hex << " " << side.pixel(w / 2, h - 3);
    }
}

// A clear shape (screen-door transparency stipples it away) leaves the GL
// stipple on for the next frame: the sky must still be drawn in every frame.
TEST_F(PaneViews, AClearShapeDoesNotBlankTheSkyOfLaterFrames)
{
    QImage panes[4];
    ASSERT_TRUE(openAndGrab("#VRML V2.0 utf8\n"
                            "Viewpoint { position 0 0 6 }\n"
                            "Background { skyColor [1 1 1, 0.8 0.8 0.8] skyAngle [1.6] groundColor [0.6 0.6 0.6] }\n"
                            "Shape { appearance Appearance { material Material { transparency 1 } } geometry Box {} }\n",
                            panes));
    QbBuildView *main = lastDoc->GetMainView();
    auto *gl = qobject_cast<SoMfcGLWidget *>(main->glWindow());
    const int draws = main->drawCount();
    gl->update();
    pumpUntil([&] { return main->drawCount() > draws; });
    const QImage later = gl->grabFramebuffer();
    EXPECT_EQ(qbgl::countPixels(later, Qt::black, 20), 0);
    EXPECT_GT(qbgl::countPixels(later, QColor(204, 204, 204), 30), later.width() * later.height() / 4);
}

}  // namespace
