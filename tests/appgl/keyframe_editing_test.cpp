// Key framing in the editor on the test run's display: a Ramp Even undone
// leaves the saved world as it was; the key-frame options outlive the
// program and come back at the next start; Delete in a pane deletes frames.
#include "app/KeyFrameView.h"
#include "app/QbBuildView.h"
#include "dialogs/PositionEditorDlg.h"
#include "keyframe/AnimationChannel.h"
#include "keyframe/AnimationFieldList.h"
#include "nodes/MwPositionInterpolator.h"
#include "keyframe/AnimationGroup.h"
#include "keyframe/ui/AnimationFieldListWidget.h"
#include "keyframe/ui/KeyFrameTimeLineWidget.h"
#include "keyframe/ui/TimeBar.h"
#include "nodes/MwTimeSensor.h"
#include "nodes/MwTransform.h"
#include "platform/Commands.h"
#include "res/CommandIds.h"
#include "tests/appgl/AppWindowTest.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>


#include <Inventor/actions/SoSearchAction.h>

namespace {

using namespace qbtest;

void click(QWidget *w, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, mods);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                        Qt::NoButton, mods);
    QApplication::sendEvent(w, &release);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class KeyFraming : public AppWindowTest {
protected:
    // A Box world in key-frame mode, its Transform "Mover" animated in
    // translation.
    void openMoverInKeyFrameMode()
    {
        doc = openWorld(write(QStringLiteral("box.wrl"),
                              "#VRML V2.0 utf8\n"
                              "DEF Mover Transform { children Shape { geometry Box { } } }\n"));
        ASSERT_TRUE(doc);
        app->mainFrame()->OnKeyFrameMode();
        view = dynamic_cast<KeyFrameView *>(doc->keyFrameView);
        ASSERT_TRUE(view && view->animationGroup);
        mover = static_cast<MwTransform *>(SoNode::getByName("Mover"));
        ASSERT_TRUE(mover);
        view->AnimateField(&mover->translation, false);
    }
    // The Time Bar's time line once it shows wide enough to click on.
    KeyFrameTimeLineWidget *shownTimeLine()
    {
        KeyFrameTimeLineWidget *widget = app->mainFrame()->timeBar()->timeLineWidget();
        return pumpUntil([&] { return widget->isVisible() && widget->width() > 200; }) ? widget : nullptr;
    }
    QbBuildDoc *doc = nullptr;
    KeyFrameView *view = nullptr;
    MwTransform *mover = nullptr;
};

TEST_F(KeyFraming, RampEvenThenUndoSavesTheSameWorld)
{
    openMoverInKeyFrameMode();
    if (HasFatalFailure())
        return;

    TimeBar *bar = app->mainFrame()->timeBar();
    KeyFrameTimeLine &line = bar->timeLine();
    KeyFrameTimeLineWidget *widget = shownTimeLine();
    ASSERT_TRUE(widget);
    const int y = widget->height() / 2 + 2;
    auto xOf = [&](float t) { return static_cast<int>(line.TimeToX(t)); };
    // Two frames on the axis, then frame 0 and a Shift-click on the last.
    click(widget, QPoint(xOf(0.1f), y));
    click(widget, QPoint(xOf(0.2f), y));
    ASSERT_EQ(line.frames.size(), 4u);
    mover->translation.setValue(0, 3, 0);   // a key value of its own at 0.2
    const QString before = dir.filePath(QStringLiteral("before.wrl"));
    ASSERT_TRUE(doc->OnSaveDocument(before));

    click(widget, QPoint(xOf(0.0f), y));
    click(widget, QPoint(xOf(1.0f) - 2, y), Qt::ShiftModifier);   // on its dot, inside the axis
    ASSERT_TRUE(bar->action(KF_RAMP_EVEN)->isEnabled());
    bar->action(KF_RAMP_EVEN)->trigger();
    EXPECT_NEAR(line.frames[1].time, 1.0f / 3.0f, 1e-5f);
    EXPECT_TRUE(doc->isModified());
    const QString ramped = dir.filePath(QStringLiteral("ramped.wrl"));
    ASSERT_TRUE(doc->OnSaveDocument(ramped));
    EXPECT_NE(readFile(ramped), readFile(before));

    // Edit > Undo reaches the time line in key-frame mode.
    CommandRouter::instance().execute(CmdEditUndo);
    const QString after = dir.filePath(QStringLiteral("after.wrl"));
    ASSERT_TRUE(doc->OnSaveDocument(after));
    EXPECT_EQ(readFile(after), readFile(before));
    app->mainFrame()->OnKeyFrameMode();
}

// Frames added with a click on the time line's axis or, for one row only,
// with a click in a field's row are undone from the Edit menu one at a time,
// the last first; each Undo selects the frame that the undo before it
// added, and the world is saved as it was.
TEST_F(KeyFraming, UndoOfAddedFramesSelectsTheFrameAddedBefore)
{
    openMoverInKeyFrameMode();
    if (HasFatalFailure())
        return;
    view->AnimateField(&mover->scale, false);
    const QString before = dir.filePath(QStringLiteral("before.wrl"));
    ASSERT_TRUE(doc->OnSaveDocument(before));

    TimeBar *bar = app->mainFrame()->timeBar();
    KeyFrameTimeLine &line = bar->timeLine();
    KeyFrameTimeLineWidget *widget = bar->timeLineWidget();
    AnimationFieldList &rows = bar->fieldList();
    QWidget *rowsWidget = bar->fieldListWidget();
    ASSERT_TRUE(pumpUntil([&] { return widget->isVisible() && widget->width() > 200 && rowsWidget->isVisible(); }));
    ASSERT_EQ(rows.rowCount(), 2);
    const int y = widget->height() / 2 + 2;
    auto xOf = [&](float t) { return static_cast<int>(line.TimeToX(t)); };
    auto times = [&] {
        std::vector<float> t;
        for (const KeyFrameKey &f : line.frames)
            t.push_back(f.time);
        return t;
    };
    // A frame on the axis at 0.2; a key in the second row only, about the
    // middle; then the last frame's dot is clicked.
    click(widget, QPoint(xOf(0.2f), y));
    ASSERT_EQ(line.frames.size(), 3u);
    const float first = line.frames[1].time;
    click(rowsWidget, QPoint((rows.trackLeft + rows.trackRight) / 2, rows.rowHeight() + rows.rowHeight() / 2));
    ASSERT_EQ(line.frames.size(), 4u);
    const float second = line.frames[2].time;
    ASSERT_GT(second, first);
    EXPECT_EQ(rows.row(0).keys.size(), 3u);
    EXPECT_EQ(rows.row(1).keys.size(), 4u);
    click(widget, QPoint(xOf(1.0f) - 2, y));
    ASSERT_EQ(line.currentFrame, 3);

    const struct {
        std::vector<float> left;
        int selected;
    } steps[] = {
        {{0, first, 1}, 1},   // the row's key goes, its frame with it; the frame at 0.2 is selected
        {{0, 1}, 0},          // 0.2 goes; no added frame is left: the first
    };
    for (const auto &step : steps) {
        CommandRouter::instance().updateAction(CmdEditUndo);
        QAction *undo = CommandRouter::instance().action(CmdEditUndo);
        ASSERT_TRUE(undo->isEnabled());
        undo->trigger();
        EXPECT_EQ(times(), step.left);
        EXPECT_EQ(line.currentFrame, step.selected);
        for (size_t i = 0; i < line.frames.size(); i++)
            EXPECT_EQ(line.frames[i].selected != 0, int(i) == step.selected) << i;
        EXPECT_NEAR(view->animationGroup->timer->fraction_changed.getValue(), line.frames[size_t(step.selected)].time,
                    1e-5f);
        for (int r = 0; r < 2; r++)
            EXPECT_EQ(rows.row(r).keys.size(), step.left.size()) << "row " << r;
    }
    const QString after = dir.filePath(QStringLiteral("after.wrl"));
    ASSERT_TRUE(doc->OnSaveDocument(after));
    EXPECT_EQ(readFile(after).toStdString(), readFile(before).toStdString());
    app->mainFrame()->OnKeyFrameMode();
}

TEST_F(KeyFraming, OptionsOutliveTheProgram)
{
    ASSERT_TRUE(openWorld(write(QStringLiteral("box.wrl"), "#VRML V2.0 utf8\nShape { geometry Box { } }\n")));
    app->mainFrame()->OnKeyFrameMode();
    ui->modalHandler = [](QDialog *d) {
        d->findChild<QAbstractButton *>(QStringLiteral("10380"))->click();
        d->findChild<QAbstractButton *>(QStringLiteral("10440"))->click();
        d->findChild<QLineEdit *>(QStringLiteral("10410"))->setText(QStringLiteral("7"));
        d->findChild<QLineEdit *>(QStringLiteral("10411"))->setText(QStringLiteral("0.25"));
        d->accept();
    };
    CommandRouter::instance().execute(CmdKeyFrameOptions);
    EXPECT_EQ(app->mainFrame()->timeBar()->options().increaseKeepsTimes, 0);

    // The program ends; the profile file holds the options.
    app->mainFrame()->close();
    app.reset();
    SoMfcDoc::FinishReleases();
    const QByteArray ini = readFile(dir.filePath(QStringLiteral("QBBUILD2.INI")));
    for (const char *line : {"[QBBUILD2.INI]", "Default Duration=7", "Increase Duration=0", "Decrase Duration=1",
                             "Warn Delete Frame=1", "Warn Clip Frame=0", "Snap To Grid=1", "Duration Increment=25"})
        EXPECT_TRUE(ini.contains(line)) << line << "\n" << ini.constData();

    // The next start shows them again.
    ASSERT_TRUE(startApp());
    ASSERT_TRUE(openWorld(write(QStringLiteral("box2.wrl"), "#VRML V2.0 utf8\nShape { geometry Box { } }\n")));
    app->mainFrame()->OnKeyFrameMode();
    const KeyFrameOptions &shown = app->mainFrame()->timeBar()->options();
    EXPECT_EQ(shown.increaseKeepsTimes, 0);
    EXPECT_EQ(shown.warnDelete, 1);
    EXPECT_FLOAT_EQ(shown.durationIncrement, 0.25f);
    QStringList seen;
    ui->modalHandler = [&](QDialog *d) {
        for (const char *id : {"10370", "10380", "10440"})
            seen << QString::number(d->findChild<QAbstractButton *>(QLatin1String(id))->isChecked());
        seen << d->findChild<QLineEdit *>(QStringLiteral("10410"))->text()
             << d->findChild<QLineEdit *>(QStringLiteral("10411"))->text();
        d->reject();
    };
    CommandRouter::instance().execute(CmdKeyFrameOptions);
    EXPECT_EQ(seen, (QStringList{"0", "1", "1", "7", "0.2500"}));
    app->mainFrame()->OnKeyFrameMode();
}

}  // namespace

namespace {

using namespace qbtest;

// A Box animated by key frames plays in the editor, and the saved world
// moves it again in test mode after it was opened anew.
TEST_F(KeyFraming, AnimatedBoxPlaysAndMovesAgainFromTheSavedWorld)
{
    QbBuildDoc *doc = openWorld(write(QStringLiteral("mover.wrl"),
                                      "#VRML V2.0 utf8\n"
                                      "DEF Mover Transform { children Shape { geometry Box { } } }\n"));
    ASSERT_TRUE(doc);
    auto *mover = static_cast<MwTransform *>(findNamed(doc->root(), "Mover"));
    ASSERT_TRUE(mover);
    app->mainFrame()->OnKeyFrameMode();
    auto *view = dynamic_cast<KeyFrameView *>(doc->keyFrameView);
    ASSERT_TRUE(view && view->animationGroup);
    view->AnimateField(&mover->translation, true);
    auto *editor = dynamic_cast<PositionEditorDlg *>(view->editor());
    ASSERT_TRUE(editor);
    // The animated Transform carries the manipulator that feeds its keys.
    EXPECT_TRUE(mover->getManipulatorDragger());

    // At the last frame the Box goes 3 to the right.
    TimeBar *bar = app->mainFrame()->timeBar();
    bar->action(KF_LAST_FRAME)->trigger();
    editor->findChild<QAbstractButton *>(QStringLiteral("1442"))->click();
    editor->axisEdit(0)->setText(QStringLiteral("3"));
    auto *ip = static_cast<MwPositionInterpolator *>(view->animationGroup->getChannel(0)->interpolator);
    ASSERT_EQ(ip->keyValue[1], SbVec3f(3, 0, 0));
    EXPECT_EQ(ip->keyValue[0], SbVec3f(0, 0, 0));

    // Play: the Box moves between the two keys.
    bar->action(KF_FIRST_FRAME)->trigger();
    bar->action(KF_CONTINUOUS_PLAY)->trigger();
    bar->action(KF_PLAY_STOP)->trigger();
    EXPECT_TRUE(pumpUntil([&] {
        const float x = mover->translation.getValue()[0];
        return x > 0.2f && x < 2.8f;
    })) << mover->translation.getValue()[0];
    bar->action(KF_PLAY_STOP)->trigger();
    const QString saved = dir.filePath(QStringLiteral("saved.wrl"));
    ASSERT_TRUE(doc->OnSaveDocument(saved));
    app->mainFrame()->OnKeyFrameMode();

    QbBuildDoc *again = openWorld(saved);
    ASSERT_TRUE(again);
    auto *moved = static_cast<MwTransform *>(findNamed(again->root(), "Mover"));
    ASSERT_TRUE(moved && moved != mover);
    const SbVec3f start = moved->translation.getValue();
    CommandRouter::instance().execute(CmdTestMode);
    EXPECT_TRUE(pumpUntil([&] { return moved->translation.getValue() != start; }))
        << readFile(saved).constData();
    CommandRouter::instance().execute(CmdTestMode);
}

// Delete pressed in a scene pane in key-frame mode deletes the frame
// selected on the time line, not the node selected in the world: the
// animated Transform and its Box stay.
TEST_F(KeyFraming, DeleteInAPaneDeletesTheSelectedFrameNotTheNode)
{
    openMoverInKeyFrameMode();
    if (HasFatalFailure())
        return;
    KeyFrameTimeLine &line = app->mainFrame()->timeBar()->timeLine();
    KeyFrameTimeLineWidget *widget = shownTimeLine();
    ASSERT_TRUE(widget);
    const int y = widget->height() / 2 + 2;
    click(widget, QPoint(static_cast<int>(line.TimeToX(0.5f)), y));
    ASSERT_EQ(line.frames.size(), 3u);
    const int children = doc->root()->getNumChildren();

    QbBuildView *pane = doc->GetMainView();
    ASSERT_TRUE(pane && pane->glWindow());
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent key(type, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(pane->glWindow(), &key);
    }
    ASSERT_EQ(line.frames.size(), 2u);
    EXPECT_EQ(line.frames[0].time, 0.0f);
    EXPECT_EQ(line.frames[1].time, 1.0f);
    EXPECT_EQ(doc->root()->getNumChildren(), children);
    EXPECT_EQ(SoNode::getByName("Mover"), static_cast<SoNode *>(mover));
    EXPECT_EQ(view->animationGroup->getNumChannels(), 1);
    app->mainFrame()->OnKeyFrameMode();
}

}  // namespace
