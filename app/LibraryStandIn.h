// What the editor uses of the library palettes until they exist: the
// modeless Select Library Item palette of one library, which has no window
// yet. The libraries themselves are in library/.
#pragma once

#include "library/Library.h"

class QWidget;

class LibSelectDlg {
public:
    LibSelectDlg(int categoryIndex, Library *library, QWidget *parent)
        : categoryIndex(categoryIndex), library(library) {}
    // Closes the palette unless it is modal and clears its shown flag.
    void CloseIfModeless() { shown = false; }
    const int categoryIndex;
    Library *library;
    bool shown = false;
};
