// Picking and dragging in a real pane: a click on a box in Pick mode wraps
// its Shape in a Transform that carries the manipulator; a drag on the
// manipulator moves the Transform, shows the translation in the status bar
// and is undone by one Undo.
#include <QApplication>
#include <cmath>
#include <QLabel>
#include <QMouseEvent>
#include "kit/SoMfcGLBase.h"

#include <gtest/gtest.h>

#include <Inventor/SbViewVolume.h>
#include <Inventor/nodes/SoCamera.h>

#include "app/QbBuildDoc.h"
#include "app/QbBuildViewer.h"
#include "app/QbBuildView.h"
#include "app/QbMainFrame.h"
#include "nodes/MwTransform.h"
#include "platform/Commands.h"
#include "res/CommandIds.h"
#include "tests/appgl/AppWindowTest.h"
#include "tree/TreeItem.h"
#include "tree/TreeView.h"

namespace {

using qbtest::pump;
using qbtest::pumpUntil;

void mouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class PickDrag : public qbtest::AppWindowTest {};

// Where a point of the 2 x 2 x 2 box's front face is drawn in the pane.
QPoint frontFacePoint(QbBuildView *view, QWidget *gl, const SbVec3f &point)
{
    SoCamera *camera = view->viewer()->GetCamera();
    if (!camera)
        return QPoint(gl->width() / 2, gl->height() / 2);
    const SbViewVolume volume = camera->getViewVolume(view->viewer()->GetViewportRegion().getViewportAspectRatio());
    SbVec3f onScreen;
    volume.projectToScreen(point, onScreen);
    return QPoint(qRound(onScreen[0] * gl->width()), qRound((1 - onScreen[1]) * gl->height()));
}

TEST_F(PickDrag, AClickedBoxGetsTheManipulatorAndADragMovesItUntilUndo)
{
    QbBuildDoc *doc = openWorld(write(QStringLiteral("box.wrl"),
                                      "#VRML V2.0 utf8\n"
                                      "Shape { appearance Appearance { material Material { diffuseColor 1 0 0 } }\n"
                                      "        geometry Box { size 2 2 2 } }\n"));
    ASSERT_TRUE(doc);
    QbBuildView *main = doc->GetMainView();
    auto *gl = qobject_cast<SoMfcGLWidget *>(main ? main->glWindow() : nullptr);
    ASSERT_TRUE(gl);
    ASSERT_TRUE(pumpUntil([main] { return main->drawCount() > 0; }));
    ASSERT_EQ(doc->viewerMode, ModePick);
    doc->objectTree()->FinishAttach();
    const QPoint centre = frontFacePoint(main, gl, SbVec3f(0, 0, 1));

    // The click: the Shape goes into a new Transform with the manipulator.
    mouse(gl, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    mouse(gl, QEvent::MouseButtonRelease, centre, Qt::NoButton);
    TreeItem *top = doc->objectTree()->root()->GetChild(0);
    ASSERT_TRUE(top && top->IsType(TypeTransform));
    auto *t = static_cast<MwTransform *>(top->GetNode());
    ASSERT_EQ(t->getManipulatorKind(), ManipTransformer);
    TreeItem *selected = doc->objectTree()->GetSelectedItem();
    ASSERT_TRUE(selected);
    EXPECT_TRUE(selected->IsType(TypeBox));
    EXPECT_TRUE(doc->undoStack.isEmpty());

    // The manipulator is drawn before the drag starts on its front face,
    // away from the face's middle (where a press turns it).
    const QPoint from = frontFacePoint(main, gl, SbVec3f(-0.5f, 0.5f, 1));
    const int draws = main->drawCount();
    ASSERT_TRUE(pumpUntil([&] { return main->drawCount() > draws; }));
    const QPoint to(from.x() + gl->width() / 8, from.y());
    mouse(gl, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 10; ++i) {
        mouse(gl, QEvent::MouseMove, from + (to - from) * i / 10, Qt::LeftButton);
        pump(5);
    }
    EXPECT_TRUE(doc->manipulatorDragged);
    mouse(gl, QEvent::MouseButtonRelease, to, Qt::NoButton);
    EXPECT_FALSE(doc->manipulatorDragged);
    const SbVec3f moved = t->translation.getValue();
    EXPECT_GT(moved[0], 0.1f);
    EXPECT_LT(std::fabs(moved[1]), moved[0]);
    const QString text = app->mainFrame()->statusPane(PaneManipulator)->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Translation: X: "))) << text.toStdString();
    ASSERT_EQ(doc->undoStack.size(), 1);

    doc->OnEditUndo();
    EXPECT_EQ(t->translation.getValue(), SbVec3f(0, 0, 0));
}

// A side pane that Equalize Views has just given room has not shown its GL
// window yet (the panes show theirs one a turn): a click there picks all the
// same, and the pane draws the world once its window shows.
TEST_F(PickDrag, APaneThatHasNotDrawnYetTakesTheClick)
{
    QbBuildDoc *doc = openWorld(write(QStringLiteral("box.wrl"),
                                      "#VRML V2.0 utf8\n"
                                      "Shape { appearance Appearance { material Material { diffuseColor 1 0 0 } }\n"
                                      "        geometry Box { size 2 2 2 } }\n"));
    ASSERT_TRUE(doc);
    ASSERT_TRUE(pumpUntil([doc] { return doc->GetMainView()->drawCount() > 0; }));
    doc->objectTree()->FinishAttach();
    CommandRouter::instance().execute(CmdEqualizeViews);
    QbBuildView *top = doc->sceneView(1);
    ASSERT_TRUE(top && top->glWindow());
    ASSERT_FALSE(top->glWindow()->isVisible());
    ASSERT_EQ(top->drawCount(), 0);

    // The top pane looks down on the box's top face.
    const QPoint centre = frontFacePoint(top, top, SbVec3f(0, 1, 0));
    mouse(top, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    mouse(top, QEvent::MouseButtonRelease, centre, Qt::NoButton);
    TreeItem *wrapped = doc->objectTree()->root()->GetChild(0);
    ASSERT_TRUE(wrapped && wrapped->IsType(TypeTransform));
    EXPECT_EQ(static_cast<MwTransform *>(wrapped->GetNode())->getManipulatorKind(), ManipTransformer);

    ASSERT_TRUE(pumpUntil([top] { return top->drawCount() > 0; }));
    EXPECT_TRUE(top->glWindow()->isVisible());
}

}  // namespace
