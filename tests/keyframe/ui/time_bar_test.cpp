#include "core/MwRuntime.h"
#include "keyframe/AnimationChannel.h"
#include "keyframe/AnimationGroup.h"
#include "keyframe/ui/AnimationFieldListWidget.h"
#include "keyframe/ui/KeyFrameTimeLineWidget.h"
#include "keyframe/ui/RepeatButton.h"
#include "keyframe/ui/TimeBar.h"
#include "nodes/MwTransform.h"
#include "platform/Profile.h"
#include "tests/support/EventLoop.h"

#include <Inventor/SoDB.h>
#include <Inventor/nodes/SoSeparator.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

QRect qrect(const KeyRect &r) { return QRect(r.left, r.top, r.width(), r.height()); }

void click(QWidget *w, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)), button,
                      button, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), w->mapToGlobal(QPointF(at)), button,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

class TimeBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Profile::app().writeInt(QStringLiteral("QBBUILD2.INI"), QStringLiteral("Default Duration"), 5);
        bar = new TimeBar;
        bar->Create(&window, 1);
        window.addDockWidget(Qt::BottomDockWidgetArea, bar);
        window.resize(900, 500);
        window.show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        Profile::app().deleteKey(QStringLiteral("QBBUILD2.INI"), QStringLiteral("Default Duration"));
    }
    QMainWindow window;
    TimeBar *bar = nullptr;
};

TEST_F(TimeBarTest, ChildrenFollowTheLayout)
{
    const int width = bar->widget()->width();
    ASSERT_GE(width, 520);
    const TimeBarLayout &l = bar->layoutRects();
    EXPECT_EQ(l.timeLine.right, width - 22);
    EXPECT_EQ(bar->toolBar()->geometry(), qrect(l.toolBar));
    EXPECT_EQ(bar->leftButton()->geometry(), QRect(134, 31, 16, 16));
    EXPECT_EQ(bar->timeLineWidget()->geometry(), qrect(l.timeLine));
    EXPECT_EQ(bar->rightButton()->geometry(), qrect(l.rightButton));
    EXPECT_EQ(bar->fieldListWidget()->geometry(), qrect(l.fieldList));
    EXPECT_EQ(bar->fieldListWidget()->y(), 51);
    EXPECT_EQ(bar->durationEdit()->geometry(), qrect(l.edit));
    EXPECT_EQ(bar->durationEdit()->objectName(), QStringLiteral("500"));
    EXPECT_FALSE(bar->durationEdit()->isEnabled());   // no group yet
    // The time line's axis and the field list's tracks line up.
    EXPECT_EQ(bar->fieldList().trackLeft, l.timeLine.left + 5);
    EXPECT_EQ(bar->timeLine().axis.left + l.timeLine.left, bar->fieldList().trackLeft);
    // Below 520 pixels the layout stays.
    const QRect before = bar->timeLineWidget()->geometry();
    bar->widget()->resize(400, 167);
    bar->relayout();
    EXPECT_EQ(bar->timeLineWidget()->geometry(), before);
    // Labels of a 5 s animation.
    ASSERT_EQ(bar->scaleLabels().size(), 11u);
    EXPECT_EQ(bar->scaleLabels()[1].text, "0.500  ");
    EXPECT_EQ(bar->scaleLabels()[10].text, "5.000  ");
}

TEST(TimeBarFirstShow, DocksWithRoomForEveryPart)
{
    // Shown for the first time in a window that is up already, as key-frame mode does.
    QMainWindow window;
    auto *bar = new TimeBar;
    bar->Create(&window, 1);
    window.addDockWidget(Qt::BottomDockWidgetArea, bar);
    bar->hide();
    window.resize(900, 600);
    window.show();
    QApplication::processEvents();
    bar->show();
    QApplication::processEvents();
    EXPECT_GE(bar->widget()->height(), TimeBarGeometry::DockedHeight - 30);
    // Every button is on the bar, none behind its extension.
    for (int id = KF_ZOOM_OUT; id <= KF_CONTINUOUS_PLAY; id++) {
        QWidget *button = bar->toolBar()->widgetForAction(bar->action(id));
        ASSERT_TRUE(button) << id;
        EXPECT_TRUE(button->isVisible()) << id;
        EXPECT_LE(button->geometry().right(), bar->toolBar()->width()) << id;
    }
    // The duration label is whole, and left of the edit.
    QLabel *label = bar->widget()->findChild<QLabel *>(QStringLiteral("65535"));
    ASSERT_TRUE(label);
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    EXPECT_LE(label->geometry().right(), bar->durationEdit()->geometry().left());
    EXPECT_LE(bar->toolBar()->geometry().right(), label->geometry().left());
}

TEST_F(TimeBarTest, ToolTipsGoToTheStatusBar)
{
    QStringList status;
    QObject::connect(bar, &TimeBar::statusMessage, [&](const QString &t) { status << t; });
    QAction *even = bar->action(KF_RAMP_EVEN);
    ASSERT_TRUE(even);
    EXPECT_EQ(even->toolTip(), QStringLiteral("Ramp Even"));
    even->hover();
    EXPECT_EQ(status, QStringList{QStringLiteral("Ramp Even")});
    EXPECT_TRUE(bar->action(KF_CONTINUOUS_PLAY)->isCheckable());
    EXPECT_EQ(TimeBar::toolTipText(KF_SCROLL_LEFT), QString());   // the repeat buttons have none
}

TEST_F(TimeBarTest, ShortClickOnARepeatButtonGivesOneCommand)
{
    int commands = 0;
    QObject::connect(bar->rightButton(), &RepeatButton::command, [&](int id) {
        EXPECT_EQ(id, KF_SCROLL_RIGHT);
        commands++;
    });
    bar->rightButton()->setEnabled(true);
    click(bar->rightButton(), QPoint(4, 4));
    EXPECT_EQ(commands, 1);
}

TEST_F(TimeBarTest, FloatingHeightAndReopening)
{
    bar->setFloating(true);
    for (const auto &c : {std::pair<int, int>{150, 150}, {140, 150}, {100, 116}}) {
        bar->resize(600, c.first);
        EXPECT_EQ(bar->height(), c.second) << c.first;
    }
    bar->setFloating(false);
    // Closed and shown again: the repeat buttons are still there.
    bar->show();
    bar->close();
    EXPECT_TRUE(bar->isHidden());
    bar->show();
    ASSERT_TRUE(bar->leftButton());
    ASSERT_TRUE(bar->rightButton());
    EXPECT_FALSE(bar->leftButton()->isHidden());
}

TEST_F(TimeBarTest, AGroupFillsTheBarAndARowClickAddsAFrame)
{
    SoSeparator *world = new SoSeparator;
    world->ref();
    auto *door = new MwTransform;
    door->setName("Door");
    world->addChild(door);
    AnimationGroup *group = new AnimationGroup(world);
    group->findOrCreateChannel(&door->translation);

    bar->timeLine().SetAnimationGroup(group, 0);
    bar->refreshButtons();
    EXPECT_TRUE(bar->durationEdit()->isEnabled());
    EXPECT_TRUE(bar->action(KF_NEXT_FRAME)->isEnabled());
    EXPECT_FALSE(bar->action(KF_FIRST_FRAME)->isEnabled());

    AnimationFieldListWidget *list = bar->fieldListWidget();
    list->repaint();
    ASSERT_FALSE(list->labels().empty());
    EXPECT_EQ(list->labels()[0]->text(), QStringLiteral("Door translation"));

    // A long label widens with a border while the pointer is on it.
    AnimationChannel *longName = group->findOrCreateChannel(&door->scaleOrientation);
    ASSERT_TRUE(longName);
    door->setName("TheFrontDoorOfTheHouse");
    bar->timeLine().SetAnimationGroup(group, 0);
    list->repaint();
    QLabel *second = list->labels()[1];
    const QString full = QStringLiteral("TheFrontDoorOfTheHouse scaleOrientation");
    // Too long for the column: the node name is shortened, the field name shows whole.
    ASSERT_GT(second->fontMetrics().horizontalAdvance(full), second->width());
    EXPECT_TRUE(second->text().endsWith(QStringLiteral(" scaleOrientation"))) << second->text().toStdString();
    EXPECT_TRUE(second->text().startsWith(QLatin1Char('T'))) << second->text().toStdString();
    EXPECT_LE(second->fontMetrics().horizontalAdvance(second->text()), second->width());
    const QRect normal = second->geometry();
    auto move = [&](QPoint at) {
        QMouseEvent ev(QEvent::MouseMove, QPointF(at), list->mapToGlobal(QPointF(at)), Qt::NoButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list, &ev);
    };
    move(normal.center());
    EXPECT_EQ(second->text(), full);
    const int wide = static_cast<int>(0.9 * second->text().size() * list->fontMetrics().averageCharWidth());
    ASSERT_GT(wide, normal.right() + 1);
    EXPECT_EQ(second->geometry().right() + 1, wide);
    EXPECT_NE(second->frameStyle(), 0);
    move(QPoint(300, normal.center().y()));   // out of the label column
    EXPECT_EQ(second->geometry(), normal);
    EXPECT_EQ(second->frameStyle(), 0);
    EXPECT_NE(second->text(), full);

    // A click half way along the row's track: a key, a frame and the interpolator's key.
    const AnimationFieldList &model = bar->fieldList();
    click(list, QPoint((model.trackLeft + model.trackRight) / 2, 8));
    EXPECT_EQ(bar->timeLine().frames.size(), 3u);
    EXPECT_EQ(bar->timeLine().currentFrame, 1);
    EXPECT_EQ(model.row(1).keys.size(), 2u);   // the other row keeps its keys

    // The Next Frame button walks to the last frame.
    bar->action(KF_NEXT_FRAME)->trigger();
    EXPECT_EQ(bar->timeLine().currentFrame, 2);
    EXPECT_FALSE(bar->action(KF_NEXT_FRAME)->isEnabled());

    bar->timeLine().SetAnimationGroup(nullptr, 0);
    world->unref();
}

// The bar over a world of one Transform, "Door", some of whose fields are
// animated.
class DoorBarTest : public TimeBarTest {
protected:
    void SetUp() override
    {
        TimeBarTest::SetUp();
        world = new SoSeparator;
        world->ref();
        door = new MwTransform;
        door->setName("Door");
        world->addChild(door);
        group = new AnimationGroup(world);
    }
    void TearDown() override
    {
        bar->timeLine().SetAnimationGroup(nullptr, 0);
        world->unref();
        TimeBarTest::TearDown();
    }
    // Animates the fields, shows the group and lays out its rows.
    AnimationFieldListWidget *show(std::initializer_list<SoField *> fields)
    {
        for (SoField *f : fields)
            group->findOrCreateChannel(f);
        bar->timeLine().SetAnimationGroup(group, 0);
        bar->refreshButtons();
        bar->fieldListWidget()->repaint();
        return bar->fieldListWidget();
    }
    SoSeparator *world = nullptr;
    MwTransform *door = nullptr;
    AnimationGroup *group = nullptr;
};

// A double click on a row's key makes that key's frame the current one and
// selects the key alone.
TEST_F(DoorBarTest, ADoubleClickOnAKeyGoesToItsFrame)
{
    AnimationFieldListWidget *list = show({&door->translation});
    const AnimationFieldList &model = bar->fieldList();
    click(list, QPoint((model.trackLeft + model.trackRight) / 2, 8));
    ASSERT_EQ(bar->timeLine().frames.size(), 3u);
    bar->action(KF_NEXT_FRAME)->trigger();
    ASSERT_EQ(bar->timeLine().currentFrame, 2);
    list->repaint();   // lays the keys out

    const std::vector<KeyFrameKey> &keys = model.row(0).keys;
    ASSERT_FALSE(keys.empty());
    const QPoint at = qrect(keys.front().rect).center();
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(at), list->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list, &twice);
    EXPECT_EQ(bar->timeLine().currentFrame, 0);
    int selected = 0;
    for (const KeyFrameKey &k : model.row(0).keys)
        selected += k.selected ? 1 : 0;
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(model.row(0).keys.front().selected);
}

// Held down on a zoomed-in time line, the right scroll button moves the
// view on by one step at each repeat while the button stays down, and once
// more when it comes up; the scale's labels follow.
TEST_F(DoorBarTest, AHeldScrollButtonRepeatsUntilItIsLetGo)
{
    AnimationFieldListWidget *list = show({&door->translation});
    const AnimationFieldList &model = bar->fieldList();
    click(list, QPoint((model.trackLeft + model.trackRight) / 2, 8));   // three frames: room to zoom in
    ASSERT_TRUE(bar->action(KF_ZOOM_IN)->isEnabled());
    bar->action(KF_ZOOM_IN)->trigger();
    RepeatButton *right = bar->rightButton();
    ASSERT_TRUE(right->isEnabled());
    const KeyFrameOptions &o = bar->options();
    ASSERT_EQ(o.zoomStart, 0.0f);
    const float step = 1.0f / (o.zoomFactor * o.tickCount);
    const std::string firstLabel = bar->scaleLabels()[0].text;

    int commands = 0;
    QObject::connect(right, &RepeatButton::command, [&](int id) {
        EXPECT_EQ(id, KF_SCROLL_RIGHT);
        commands++;
    });
    const QPoint at(4, 5);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), right->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(right, &press);
    EXPECT_TRUE(right->isDown());
    EXPECT_EQ(commands, 0);
    ASSERT_TRUE(qbtest::pumpUntil([&] { return commands >= 2; })) << "no repeats while held";
    const int held = commands;
    EXPECT_NEAR(o.zoomStart, held * step, step / 4);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), right->mapToGlobal(QPointF(at)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(right, &release);
    EXPECT_FALSE(right->isDown());
    EXPECT_EQ(commands, held + 1);
    EXPECT_NEAR(o.zoomStart, (held + 1) * step, step / 4);
    EXPECT_NE(bar->scaleLabels()[0].text, firstLabel);
}

// A list of more rows than its window shows scrolls with its scroll bar:
// an arrow moves it by a row, a click in the trough by three, and the
// labels show the rows scrolled to.
TEST_F(DoorBarTest, TheFieldListScrollsWithItsScrollBar)
{
    // A low window: the bar takes it all, its list a few rows.
    window.resize(900, 240);
    QApplication::processEvents();
    std::vector<SoField *> fields;
    for (const char *name : {"Door", "Lid", "Hinge", "Latch"}) {
        MwTransform *t = door;
        if (name != std::string("Door")) {
            t = new MwTransform;
            t->setName(name);
            world->addChild(t);
        }
        for (SoField *f : {static_cast<SoField *>(&t->translation), static_cast<SoField *>(&t->rotation),
                           static_cast<SoField *>(&t->scale), static_cast<SoField *>(&t->center)})
            fields.push_back(f);
    }
    for (SoField *f : fields)
        group->findOrCreateChannel(f);
    AnimationFieldListWidget *list = show({});
    const AnimationFieldList &model = bar->fieldList();
    ASSERT_EQ(model.rowCount(), 16);
    ASSERT_GE(model.labelCount, 2);
    ASSERT_LE(model.labelCount, 10) << "the list shows almost every row: too little to scroll";
    QScrollBar *scroll = list->scrollBar();
    ASSERT_TRUE(scroll->isVisible() && scroll->isEnabled());
    const auto firstShown = [&] { return list->labels()[0]->text().toStdString(); };
    ASSERT_EQ(firstShown(), model.row(0).label);
    const int x = scroll->width() / 2, arrow = scroll->width() / 2;
    const struct {
        const char *where;
        QPoint at;
        int firstRow;
    } clicks[] = {
        {"lower arrow", QPoint(x, scroll->height() - arrow), 1},
        {"trough below the thumb", QPoint(x, scroll->height() - 2 * arrow - 3), 4},
        {"upper arrow", QPoint(x, arrow), 3},
    };
    for (const auto &c : clicks) {
        click(scroll, c.at);
        EXPECT_EQ(model.firstRow, c.firstRow) << c.where;
        EXPECT_EQ(scroll->value(), c.firstRow) << c.where;
        EXPECT_EQ(firstShown(), model.row(c.firstRow).label) << c.where;
    }
}

// Delete in the context menu of a row's label takes that row out of the
// list; the other row stays.
TEST_F(DoorBarTest, DeleteInALabelsMenuTakesTheRowOut)
{
    AnimationFieldListWidget *list = show({&door->translation, &door->rotation});
    const AnimationFieldList &model = bar->fieldList();
    ASSERT_EQ(model.rowCount(), 2);
    AnimationChannel *kept = model.row(1).channel;

    click(list, qrect(model.labelRect(0)).center(), Qt::RightButton);
    auto *menu = list->findChild<QMenu *>(QStringLiteral("17900"));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isVisible());
    QAction *del = menu->findChild<QAction *>(QStringLiteral("33060"));
    ASSERT_TRUE(del);
    menu->setActiveAction(del);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(menu, &enter);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.row(0).channel, kept);
}

}  // namespace
