/*
 * Translates Qt keys and mouse input into Open Inventor events. A key takes two steps:
 * soMfcVirtualKey reduces it to a virtual-key code, and soMfcFillKeyEvent turns that code into the
 * library's key, refusing codes outside 0 to 255. Button and location events share fillMouse for
 * time, position and modifiers, and the button event adds its button and state. Nothing is kept
 * between calls; the caller supplies the event object to fill.
 */
#include "kit/SoMfcEvents.h"

#include <Inventor/SbTime.h>
#include <Inventor/events/SoKeyboardEvent.h>
#include <Inventor/events/SoLocation2Event.h>
#include <Inventor/events/SoMouseButtonEvent.h>

#include <QGuiApplication>

int soMfcVirtualKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers & Qt::KeypadModifier;
    // Qt's codes for digits and capital letters equal their ASCII codes, which are also the
    // virtual-key codes, so they pass unchanged. Keypad digits get a range of their own: keypad 5
    // becomes 0x60 + 5 = 0x65.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? VkNumpad0 + (key - Qt::Key_0) : key;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VkF1 + (key - Qt::Key_F1);
    // Has to come before the Latin-1 test at the end, which would give these keypad keys the
    // shared punctuation code. Keypad keys not listed here, such as the arrows, go on to the next
    // switch.
    if (keypad) {
        switch (key) {
        case Qt::Key_Asterisk: return 0x6A;
        case Qt::Key_Plus: return 0x6B;
        case Qt::Key_Minus: return 0x6D;
        case Qt::Key_Period: case Qt::Key_Comma: return 0x6E;
        case Qt::Key_Slash: return 0x6F;
        default: break;
        }
    }
    switch (key) {
    case Qt::Key_Space: return VkSpace;
    case Qt::Key_PageUp: return VkPrior;
    case Qt::Key_PageDown: return VkNext;
    case Qt::Key_End: return VkEnd;
    case Qt::Key_Home: return VkHome;
    case Qt::Key_Left: return VkLeft;
    case Qt::Key_Up: return VkUp;
    case Qt::Key_Right: return VkRight;
    case Qt::Key_Down: return VkDown;
    case Qt::Key_Insert: return VkInsert;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Clear: return 0x0C;
    case Qt::Key_Return: case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return VkShift;
    case Qt::Key_Control: return VkControl;
    case Qt::Key_Alt: return VkMenu;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_CapsLock: return 0x14;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Print: return 0x2C;
    case Qt::Key_Help: return 0x2F;
    case Qt::Key_Meta: return 0x5B;
    case Qt::Key_Menu: return 0x5D;
    case Qt::Key_NumLock: return 0x90;
    case Qt::Key_ScrollLock: return 0x91;
    default: break;
    }
    // Other printable Latin-1 keys have punctuation ("OEM") codes.
    if ((key > Qt::Key_Space && key <= Qt::Key_AsciiTilde) || (key >= 0xA0 && key <= 0xFF))
        return 0xBA;
    // 0x100 is above 255, so soMfcFillKeyEvent refuses it and no event results.
    return VkNoCode;
}

bool soMfcFillKeyEvent(SoKeyboardEvent *event, int vk, bool down, Qt::KeyboardModifiers modifiers)
{
    if (vk > 255 || vk < 0)
        return false;
    event->setTime(SbTime::getTimeOfDay());
    event->setPosition(SbVec2s(0, 0));
    event->setShiftDown(modifiers & Qt::ShiftModifier ? TRUE : FALSE);
    event->setCtrlDown(modifiers & Qt::ControlModifier ? TRUE : FALSE);
    event->setAltDown(modifiers & Qt::AltModifier ? TRUE : FALSE);
    // Stays ANY for a code with no case below, such as a function key or a keypad digit; such a
    // key still yields an event.
    SoKeyboardEvent::Key key = SoKeyboardEvent::ANY;
    switch (vk) {
    case VkSpace: key = SoKeyboardEvent::SPACE; break;
    case VkPrior: key = SoKeyboardEvent::PAGE_UP; break;
    case VkNext: key = SoKeyboardEvent::PAGE_DOWN; break;
    case VkEnd: key = SoKeyboardEvent::END; break;
    case VkHome: key = SoKeyboardEvent::HOME; break;
    case VkLeft: key = SoKeyboardEvent::LEFT_ARROW; break;
    case VkUp: key = SoKeyboardEvent::UP_ARROW; break;
    case VkRight: key = SoKeyboardEvent::RIGHT_ARROW; break;
    case VkDown: key = SoKeyboardEvent::DOWN_ARROW; break;
    case VkInsert: key = SoKeyboardEvent::INSERT; break;
    default:
        // The codes here are ASCII: '7' becomes NUMBER_0 + 7 and 'C' becomes A + 2. This counts on
        // the library numbering its digits and its letters in sequence.
        if (vk >= '0' && vk <= '9')
            key = SoKeyboardEvent::Key(SoKeyboardEvent::NUMBER_0 + (vk - '0'));
        else if (vk >= 'A' && vk <= 'Z')
            key = SoKeyboardEvent::Key(SoKeyboardEvent::A + (vk - 'A'));
        break;
    }
    event->setKey(key);
    event->setState(down ? SoButtonEvent::DOWN : SoButtonEvent::UP);
    return true;
}

namespace {
void fillMouse(SoEvent *event, const SbVec2s &scenePos, Qt::KeyboardModifiers modifiers)
{
    event->setTime(SbTime::getTimeOfDay());
    event->setPosition(scenePos);
    event->setShiftDown(modifiers & Qt::ShiftModifier ? TRUE : FALSE);
    event->setCtrlDown(modifiers & Qt::ControlModifier ? TRUE : FALSE);
    // Alt does not come from `modifiers`, so a caller cannot set it through that argument.
    event->setAltDown(QGuiApplication::keyboardModifiers() & Qt::AltModifier ? TRUE : FALSE);
}
}  // namespace

void soMfcFillButtonEvent(SoMouseButtonEvent *event, int buttonIndex, bool down, const SbVec2s &scenePos,
                          Qt::KeyboardModifiers modifiers)
{
    fillMouse(event, scenePos, modifiers);
    // An index other than 0 to 2 still gives an event, with button ANY.
    switch (buttonIndex) {
    case 0: event->setButton(SoMouseButtonEvent::BUTTON1); break;
    case 1: event->setButton(SoMouseButtonEvent::BUTTON2); break;
    case 2: event->setButton(SoMouseButtonEvent::BUTTON3); break;
    default: event->setButton(SoMouseButtonEvent::ANY); break;
    }
    event->setState(down ? SoButtonEvent::DOWN : SoButtonEvent::UP);
}

void soMfcFillLocationEvent(SoLocation2Event *event, const SbVec2s &scenePos, Qt::KeyboardModifiers modifiers)
{
    fillMouse(event, scenePos, modifiers);
}
