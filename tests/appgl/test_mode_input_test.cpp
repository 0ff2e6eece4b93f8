// Input in a real pane: in test mode a press and release over an object reach
// the scene's sensors, so a clicked box changes colour and a dragged box
// moves; keys and mouse moves reach the scene in the Pick mode and turn the
// camera in the Model mode.
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "app/QbBuildView.h"
#include "app/QbMainFrame.h"
#include "app/QbBuildViewer.h"

#include <Inventor/events/SoKeyboardEvent.h>
#include <Inventor/events/SoLocation2Event.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoEventCallback.h>
#include <Inventor/nodes/SoSeparator.h>
#include <QKeyEvent>
#include "platform/AppGlobals.h"
#include "platform/Commands.h"
#include "res/CommandIds.h"
#include "platform/DirectoryStack.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "tests/appgl/AppWindowTest.h"
#include "tests/support/gl/QbGl.h"

namespace {

// Pixels of one dominant channel: 0 red, 1 green.
int channelPixels(const QImage &image, int channel)
{
    int n = 0;
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            const int c = channel == 0 ? qRed(p) : qGreen(p);
            const int o = channel == 0 ? qGreen(p) : qRed(p);
            if (c > 150 && o < 80 && qBlue(p) < 80)
                ++n;
        }
    return n;
}

void mouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

using qbtest::pump;
using qbtest::pumpUntil;

class TestModeInput : public qbtest::AppWindowTest {
protected:
    void TearDown() override
    {
        if (app && testModeOn)
            CommandRouter::instance().action(CmdTestMode)->trigger();
        AppWindowTest::TearDown();
    }
    // Opens `text`, waits for its first picture, and switches test mode on.
    QOpenGLWidget *openInTestMode(const QByteArray &text)
    {
        QbBuildDoc *doc = openWorld(write(QStringLiteral("world.wrl"), text));
        if (!doc)
            return nullptr;
        main = doc->GetMainView();
        auto *gl = qobject_cast<QOpenGLWidget *>(main ? main->glWindow() : nullptr);
        if (!gl || !pumpUntil([this] { return main->drawCount() > 0; }, 3000))
            return nullptr;
        // Test mode through its command, as the menu and tool bar give it.
        CommandRouter::instance().action(CmdTestMode)->trigger();
        testModeOn = true;
        pump(50);
        return gl;
    }
    QImage grabAfterDraws(QOpenGLWidget *gl, int ms)
    {
        pump(ms);
        return gl->grabFramebuffer();
    }

    QbBuildView *main = nullptr;
    bool testModeOn = false;
};

TEST_F(TestModeInput, ClickingABoxStartsItsColourAnimation)
{
    QOpenGLWidget *gl = openInTestMode(
        "#VRML V2.0 utf8\n"
        "Group { children [\n"
        "  DEF Touch TouchSensor {}\n"
        "  Shape { appearance Appearance { material DEF Mat Material { diffuseColor 1 0 0 emissiveColor 1 0 0 } }\n"
        "          geometry Box { size 2 2 2 } }\n"
        "] }\n"
        "DEF Clock TimeSensor { cycleInterval 0.2 }\n"
        "DEF Paint ColorInterpolator { key [0 1] keyValue [0 1 0, 0 1 0] }\n"
        "DEF Glow ColorInterpolator { key [0 1] keyValue [0 1 0, 0 1 0] }\n"
        "ROUTE Touch.touchTime TO Clock.set_startTime\n"
        "ROUTE Clock.fraction_changed TO Paint.set_fraction\n"
        "ROUTE Clock.fraction_changed TO Glow.set_fraction\n"
        "ROUTE Paint.value_changed TO Mat.set_diffuseColor\n"
        "ROUTE Glow.value_changed TO Mat.set_emissiveColor\n");
    ASSERT_TRUE(gl);
    const QImage before = grabAfterDraws(gl, 50);
    ASSERT_GT(channelPixels(before, 0), 200);
    const QPoint centre(gl->width() / 2, gl->height() / 2);
    // Hovering, before any press, puts the pointer over the sensor's box.
    mouse(gl, QEvent::MouseMove, centre, Qt::NoButton);
    pump(20);
    auto *isOver = static_cast<SoSFBool *>(SoNode::getByName("Touch")->getField("isOver"));
    ASSERT_TRUE(isOver);
    EXPECT_TRUE(isOver->getValue());
    mouse(gl, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    mouse(gl, QEvent::MouseButtonRelease, centre, Qt::NoButton);
    EXPECT_TRUE(pumpUntil([&] { return channelPixels(gl->grabFramebuffer(), 1) > 200; }, 3000))
        << "the clicked box never turned green";
}

TEST_F(TestModeInput, DraggingAPlaneSensorMovesItsBox)
{
    QOpenGLWidget *gl = openInTestMode(
        "#VRML V2.0 utf8\n"
        "DEF Mover Transform { children [\n"
        "  DEF Drag PlaneSensor {}\n"
        "  Shape { appearance Appearance { material Material { diffuseColor 1 0 0 emissiveColor 1 0 0 } }\n"
        "          geometry Box { size 2 2 2 } }\n"
        "] }\n"
        "ROUTE Drag.translation_changed TO Mover.set_translation\n");
    ASSERT_TRUE(gl);
    const QImage before = grabAfterDraws(gl, 50);
    const int w = gl->width(), h = gl->height();
    ASSERT_GT(qRed(before.pixel(before.width() / 2, before.height() / 2)), 150);
    const QPoint from(w / 2, h / 2), to(w / 2 + w / 4, h / 2);
    mouse(gl, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 10; ++i)
        mouse(gl, QEvent::MouseMove, from + (to - from) * i / 10, Qt::LeftButton);
    mouse(gl, QEvent::MouseButtonRelease, to, Qt::NoButton);
    const QImage after = grabAfterDraws(gl, 100);
    // The box left the centre and now covers the point it was dragged to.
    const double sx = double(after.width()) / w, sy = double(after.height()) / h;
    EXPECT_LT(qRed(after.pixel(after.width() / 2 - int(w / 8 * sx), after.height() / 2)), 100);
    EXPECT_GT(qRed(after.pixel(int(to.x() * sx), int(to.y() * sy))), 150);
}

struct SeenEvents {
    int keys = 0, moves = 0;
    static void cb(void *data, SoEventCallback *node)
    {
        auto *seen = static_cast<SeenEvents *>(data);
        const SoEvent *e = node->getEvent();
        if (e->isOfType(SoKeyboardEvent::getClassTypeId()))
            ++seen->keys;
        else if (e->isOfType(SoLocation2Event::getClassTypeId()))
            ++seen->moves;
    }
};

TEST_F(TestModeInput, KeysAndMovesReachTheSceneAndTurnTheCameraInModelMode)
{
    QbBuildDoc *doc = openWorld(write(QStringLiteral("box.wrl"), "#VRML V2.0 utf8\nShape { geometry Box {} }\n"));
    ASSERT_TRUE(doc);
    main = doc->GetMainView();
    auto *gl = main ? main->glWindow() : nullptr;
    ASSERT_TRUE(gl);
    SeenEvents seen;
    auto *callback = new SoEventCallback;
    callback->addEventCallback(SoKeyboardEvent::getClassTypeId(), &SeenEvents::cb, &seen);
    callback->addEventCallback(SoLocation2Event::getClassTypeId(), &SeenEvents::cb, &seen);
    doc->root()->insertChild(callback, 0);

    // Pick mode (after a load): the scene hears keys and moves.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(gl, &press);
    QApplication::sendEvent(gl, &release);
    mouse(gl, QEvent::MouseMove, QPoint(20, 20), Qt::NoButton);
    EXPECT_EQ(seen.keys, 2);
    EXPECT_GE(seen.moves, 1);

    // Model mode: a drag in the main pane spins its camera.
    doc->OnModelMode();
    SoCamera *camera = main->viewer()->GetCamera();
    ASSERT_TRUE(camera);
    const SbRotation before = camera->orientation.getValue();
    const QPoint from(gl->width() / 2, gl->height() / 2);
    mouse(gl, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 5; ++i)
        mouse(gl, QEvent::MouseMove, from + QPoint(i * 10, 0), Qt::LeftButton);
    mouse(gl, QEvent::MouseButtonRelease, from + QPoint(50, 0), Qt::NoButton);
    EXPECT_FALSE(camera->orientation.getValue().equals(before, 1e-4f));
    doc->root()->removeChild(callback);
}

}  // namespace
