// Mouse and key input turned into scene-library events, through the render
// window into the scene.
#include "kit/SoMfcEvents.h"
#include "kit/SoMfcRenderArea.h"
#include "kit/SoMfcRenderWnd.h"

#include <Inventor/SoSceneManager.h>
#include <Inventor/events/SoKeyboardEvent.h>
#include <Inventor/events/SoLocation2Event.h>
#include <Inventor/events/SoMouseButtonEvent.h>
#include <Inventor/nodes/SoEventCallback.h>
#include <Inventor/nodes/SoSeparator.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each row goes through both halves of the conversion: soMfcVirtualKey turns the Qt key and its
// modifiers into a code, and soMfcFillKeyEvent turns that code into the scene key. There are three
// outcomes to keep apart: a key with its own scene name, a key that still gives an event but only
// as ANY (F1, keypad 5, comma), and a key that gives no event at all (volume up).
TEST(KitKeys, TableOfKeys)
{
    // `gives` is the expected return value. `key` is compared only when `gives` is true, so the
    // ANY in the refused rows is just a filler.
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers mods;
        bool gives;
        SoKeyboardEvent::Key key;
    };
    // Shift does not change the key: Shift+Z still gives Z, and the modifier travels separately.
    // The keypad rows matter because keypad 5 gives ANY, while the digits tested without
    // KeypadModifier give their NUMBER_ keys.
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, true, SoKeyboardEvent::A},
        {Qt::Key_Z, Qt::ShiftModifier, true, SoKeyboardEvent::Z},
        {Qt::Key_0, Qt::NoModifier, true, SoKeyboardEvent::NUMBER_0},
        {Qt::Key_9, Qt::NoModifier, true, SoKeyboardEvent::NUMBER_9},
        {Qt::Key_Space, Qt::NoModifier, true, SoKeyboardEvent::SPACE},
        {Qt::Key_PageUp, Qt::NoModifier, true, SoKeyboardEvent::PAGE_UP},
        {Qt::Key_PageDown, Qt::NoModifier, true, SoKeyboardEvent::PAGE_DOWN},
        {Qt::Key_Home, Qt::NoModifier, true, SoKeyboardEvent::HOME},
        {Qt::Key_End, Qt::NoModifier, true, SoKeyboardEvent::END},
        {Qt::Key_Left, Qt::NoModifier, true, SoKeyboardEvent::LEFT_ARROW},
        {Qt::Key_Down, Qt::NoModifier, true, SoKeyboardEvent::DOWN_ARROW},
        {Qt::Key_Insert, Qt::NoModifier, true, SoKeyboardEvent::INSERT},
        {Qt::Key_Shift, Qt::ShiftModifier, true, SoKeyboardEvent::ANY},
        {Qt::Key_Control, Qt::ControlModifier, true, SoKeyboardEvent::ANY},
        {Qt::Key_F1, Qt::NoModifier, true, SoKeyboardEvent::ANY},
        {Qt::Key_F12, Qt::NoModifier, true, SoKeyboardEvent::ANY},
        {Qt::Key_5, Qt::KeypadModifier, true, SoKeyboardEvent::ANY},
        {Qt::Key_Plus, Qt::KeypadModifier, true, SoKeyboardEvent::ANY},
        {Qt::Key_Comma, Qt::NoModifier, true, SoKeyboardEvent::ANY},
        {Qt::Key_VolumeUp, Qt::NoModifier, false, SoKeyboardEvent::ANY},
        {Qt::Key_unknown, Qt::NoModifier, false, SoKeyboardEvent::ANY},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.qtKey);
        SoKeyboardEvent ev;
        // A marker that no row expects. If a refused key still wrote ANY into the event, the check
        // below would see it; with a fresh event that could go unnoticed.
        ev.setKey(SoKeyboardEvent::BACKSPACE);
        // The modifiers are passed twice on purpose: first to choose the code (a keypad digit
        // differs from a plain one), then to set the event's shift, ctrl and alt flags.
        const bool gives = soMfcFillKeyEvent(&ev, soMfcVirtualKey(c.qtKey, c.mods), true, c.mods);
        EXPECT_EQ(gives, c.gives);
        EXPECT_EQ(ev.getKey(), c.gives ? c.key : SoKeyboardEvent::BACKSPACE);
    }
    // The letter keys give the lower-case codes.
    EXPECT_EQ(int(SoKeyboardEvent::A), int('a'));
    SoKeyboardEvent ev;
    // 300 is more than a byte can hold. It is passed in directly, without soMfcVirtualKey, and has
    // to be refused by the return value.
    EXPECT_FALSE(soMfcFillKeyEvent(&ev, 300, true, Qt::NoModifier));
}

TEST(KitKeys, KeyEventsCarryStateAndModifiers)
{
    SoKeyboardEvent ev;
    // 'A' is given directly as the code, so only the filling is tested. The third argument is the
    // pressed flag: false must give UP. Ctrl is left out between Shift and Alt to show that each
    // flag is set on its own.
    ASSERT_TRUE(soMfcFillKeyEvent(&ev, 'A', false, Qt::ShiftModifier | Qt::AltModifier));
    EXPECT_EQ(ev.getState(), SoButtonEvent::UP);
    EXPECT_TRUE(ev.wasShiftDown());
    EXPECT_FALSE(ev.wasCtrlDown());
    EXPECT_TRUE(ev.wasAltDown());
    // The fill call takes no pointer position, so a key event stays at (0, 0).
    EXPECT_EQ(ev.getPosition(), SbVec2s(0, 0));
}

TEST(KitMouse, ButtonsAndModifiersMap)
{
    // One event is filled four times, so every call has to overwrite the button and state left by
    // the one before.
    SoMouseButtonEvent ev;
    // Button indices count from 0 and scene buttons from 1: 0 gives BUTTON1, 1 gives BUTTON2, 2
    // gives BUTTON3. The position goes in as it is; turning y upside down is done before this
    // call, on the window's side.
    soMfcFillButtonEvent(&ev, 0, true, SbVec2s(7, 0), Qt::ControlModifier);
    EXPECT_EQ(ev.getPosition(), SbVec2s(7, 0));
    EXPECT_EQ(ev.getButton(), SoMouseButtonEvent::BUTTON1);
    EXPECT_EQ(ev.getState(), SoButtonEvent::DOWN);
    EXPECT_TRUE(ev.wasCtrlDown());
    EXPECT_FALSE(ev.wasShiftDown());
    soMfcFillButtonEvent(&ev, 2, false, SbVec2s(0, 99), Qt::NoModifier);
    EXPECT_EQ(ev.getButton(), SoMouseButtonEvent::BUTTON3);
    EXPECT_EQ(ev.getState(), SoButtonEvent::UP);
    soMfcFillButtonEvent(&ev, 1, true, SbVec2s(0, 0), Qt::NoModifier);
    EXPECT_EQ(ev.getButton(), SoMouseButtonEvent::BUTTON2);
    // An index without a button of its own gives ANY; it does not keep the BUTTON2 of the previous
    // call.
    soMfcFillButtonEvent(&ev, 5, true, SbVec2s(0, 0), Qt::NoModifier);
    EXPECT_EQ(ev.getButton(), SoMouseButtonEvent::ANY);
}

// The scene of a render window records every event that reaches it.
struct KitRenderWnd : ::testing::Test {
    void SetUp() override
    {
        wnd = new SoMfcRenderWnd(nullptr, true);
        // The height of 100 is used by the move test, where y = 99 has to become 0.
        wnd->resize(200, 100);
        root = new SoSeparator;
        // The fixture's own reference keeps the root alive until TearDown, whatever the window
        // does with its own.
        root->ref();
        auto *cb = new SoEventCallback;
        // Registering for the SoEvent base type lets the one callback receive buttons, keys and
        // moves alike.
        cb->addEventCallback(SoEvent::getClassTypeId(), &KitRenderWnd::record, this);
        root->addChild(cb);
        wnd->GetRenderArea()->SetSceneGraph(root);
    }
    void TearDown() override
    {
        // The window goes first, so that the scene still exists while the window lets go of it.
        delete wnd;
        root->unref();
    }
    // Writes each event as a short text: "B1D" is button 1 down, "KaU" is key a up, with '?' for a
    // key that prints nothing, and "M0" is a move at y = 0. Only y is kept for moves, since that
    // is the coordinate that gets flipped. An event of another kind adds an empty text, which
    // makes the comparison in the test fail.
    static void record(void *data, SoEventCallback *cb)
    {
        auto *self = static_cast<KitRenderWnd *>(data);
        const SoEvent *ev = cb->getEvent();
        std::string s;
        if (auto *b = dynamic_cast<const SoMouseButtonEvent *>(ev))
            s = std::string("B") + std::to_string(int(b->getButton())) +
                (b->getState() == SoButtonEvent::DOWN ? "D" : "U");
        else if (auto *k = dynamic_cast<const SoKeyboardEvent *>(ev))
            s = std::string("K") + char(k->getPrintableCharacter() ? k->getPrintableCharacter() : '?') +
                (k->getState() == SoButtonEvent::DOWN ? "D" : "U");
        else if (ev->isOfType(SoLocation2Event::getClassTypeId()))
            s = "M" + std::to_string(ev->getPosition()[1]);
        self->events.push_back(s);
    }
    // sendEvent delivers at once, so `events` is up to date when this returns. The held-buttons
    // argument is empty on a release, because the button is no longer down then.
    void mouse(QEvent::Type type, Qt::MouseButton button, QPoint pos = QPoint(10, 10))
    {
        QMouseEvent e(type, QPointF(pos), QPointF(wnd->mapToGlobal(pos)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QApplication::sendEvent(wnd, &e);
    }
    void key(QEvent::Type type, int k)
    {
        QKeyEvent e(type, k, Qt::NoModifier);
        QApplication::sendEvent(wnd, &e);
    }

    SoMfcRenderWnd *wnd = nullptr;
    SoSeparator *root = nullptr;
    // In order of arrival. The test framework builds a new fixture for each test, so the list
    // starts empty.
    std::vector<std::string> events;
};

// Qt sends a double-click event in place of the second press. The scene knows no double click, so
// the window has to pass it on as an ordinary press, or the second release would have no matching
// down.
TEST_F(KitRenderWnd, DoubleClickGivesDownUpDownUp)
{
    mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton);
    mouse(QEvent::MouseButtonDblClick, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton);
    // The middle button is not handled; the right one is.
    mouse(QEvent::MouseButtonPress, Qt::MiddleButton);
    mouse(QEvent::MouseButtonPress, Qt::RightButton);
    // Nothing stands between the last B1U and B3D: the middle press left no trace.
    const std::vector<std::string> expected = {"B1D", "B1U", "B1D", "B1U", "B3D"};
    EXPECT_EQ(events, expected);
}

TEST_F(KitRenderWnd, KeyUpCarriesReleasedKeyAndMovesAreFlipped)
{
    key(QEvent::KeyPress, Qt::Key_A);
    key(QEvent::KeyRelease, Qt::Key_A);
    key(QEvent::KeyPress, Qt::Key_VolumeUp);   // no code: no event
    // In a window 100 high, Qt's y = 99 counted from the top is 100 - 1 - 99 = 0 counted from the
    // bottom.
    mouse(QEvent::MouseMove, Qt::NoButton, QPoint(5, 99));
    const std::vector<std::string> expected = {"KaD", "KaU", "M0"};
    EXPECT_EQ(events, expected);
}

TEST_F(KitRenderWnd, DisabledEventsSendNothingAndReEnablingWorks)
{
    wnd->EnableEvents(false);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    key(QEvent::KeyPress, Qt::Key_B);
    EXPECT_TRUE(events.empty());
    wnd->EnableEvents(true);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    key(QEvent::KeyPress, Qt::Key_B);
    // Two entries, not four: input that arrives while events are off is dropped and not kept for
    // later.
    const std::vector<std::string> expected = {"B1D", "KbD"};
    EXPECT_EQ(events, expected);
}

TEST(KitRenderArea, HiddenAreaDoesNotRunItsSceneManager)
{
    SoMfcRenderArea area;
    // The test takes no reference of its own, so the root must not be used after the scene is
    // cleared at the end.
    SoSeparator *root = new SoSeparator;
    area.SetSceneGraph(root);
    EXPECT_EQ(area.GetSceneGraph(), root);
    // No window: not visible, and a frame "succeeds" without drawing.
    EXPECT_FALSE(area.IsVisible());
    EXPECT_TRUE(area.Render());
    // A size without width is refused with false; the next call shows that a later valid size is
    // still accepted and reaches the viewport.
    EXPECT_FALSE(area.Resize(0, 10));
    EXPECT_TRUE(area.Resize(30, 20));
    EXPECT_EQ(area.GetSceneManager()->getViewportRegion().getWindowSize(), SbVec2s(30, 20));
    area.SetSceneGraph(nullptr);
}

}  // namespace
