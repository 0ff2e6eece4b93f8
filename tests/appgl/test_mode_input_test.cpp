// Input in a real pane: keys and mouse moves reach the scene in the Pick mode
// and turn the camera in the Model mode. (Clicks and drags on sensors, aimed
// at shapes away from the pane's centre, are in the program's end-to-end
// pointer test.)
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QMouseEvent>
#include "kit/SoMfcGLBase.h"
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

void mouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

using qbtest::pump;
using qbtest::pumpUntil;

class TestModeInput : public qbtest::AppWindowTest {
protected:
    QbBuildView *main = nullptr;
};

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
