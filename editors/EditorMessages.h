// What the geometry editors' windows, pages and colour sliders tell each
// other. The numbers are the messages' numbers in the editors' protocol;
// here each one is a signal or a queued call named after it.
#pragma once

enum EditorMessage {
    EWM_SLIDERCHANGED = 0x4C7,       // slider -> page (queued): the slider's value changed
    EWM_COLORPICKED = 0x4C8,         // window -> page (direct): the eyedropper took a colour
    EWM_UNDOSTATE = 0x4C9,           // window -> page (queued): enable or disable Undo
    EWM_REDOSTATE = 0x4CA,           // window -> page (queued): enable or disable Redo
    EWM_WINDOWPLACEDREPLY = 0x4CB,   // face-set window -> face page (queued)
    EWM_WINDOWPLACED = 0x4CC,        // page -> window (direct): the window now sits on this page
};

// Tool-bar button states and styles.
enum : unsigned char {
    TBSTATE_CHECKED = 0x01,
    TBSTATE_ENABLED = 0x04,
};
enum : int {
    TBSTYLE_BUTTON = 0x00,
    TBSTYLE_SEP = 0x01,
    TBSTYLE_CHECK = 0x02,
    TBSTYLE_GROUP = 0x04,
    TBSTYLE_CHECKGROUP = TBSTYLE_CHECK | TBSTYLE_GROUP,
};
// The style the editor pages create their tool bars with.
constexpr int kEditorToolBarStyle = 0x5000014C;
