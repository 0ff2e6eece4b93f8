// Turning the window system's mouse and key input into scene-library events.
// Keys go through the classic one-byte virtual-key codes: a key without such
// a code gives no event.
#pragma once

#include <Inventor/SbVec2s.h>

#include <Qt>

class SoKeyboardEvent;
class SoLocation2Event;
class SoMouseButtonEvent;

// Virtual-key codes the key table names.
enum SoMfcVirtualKey : int {
    VkShift = 0x10, VkControl = 0x11, VkMenu = 0x12, VkSpace = 0x20, VkPrior = 0x21, VkNext = 0x22,
    VkEnd = 0x23, VkHome = 0x24, VkLeft = 0x25, VkUp = 0x26, VkRight = 0x27, VkDown = 0x28,
    VkInsert = 0x2D, VkNumpad0 = 0x60, VkF1 = 0x70, VkNoCode = 0x100,
};

// The virtual-key code of a key (VkNoCode and above: the key has none).
int soMfcVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers);

// Fills a key event: FALSE (and no change) for a code above 255. Position
// (0, 0); Shift, Control and Alt from `modifiers`.
bool soMfcFillKeyEvent(SoKeyboardEvent *event, int virtualKey, bool down, Qt::KeyboardModifiers modifiers);

// Mouse events, the position in the scene's window coordinates, where y
// grows upwards from the bottom row (SoMfcRenderArea::ToScenePosition).
// Shift and Control from `modifiers`, Alt from the keyboard's present state.
// Button index 0 left, 1 middle, 2 right.
void soMfcFillButtonEvent(SoMouseButtonEvent *event, int buttonIndex, bool down, const SbVec2s &scenePos,
                          Qt::KeyboardModifiers modifiers);
void soMfcFillLocationEvent(SoLocation2Event *event, const SbVec2s &scenePos, Qt::KeyboardModifiers modifiers);
