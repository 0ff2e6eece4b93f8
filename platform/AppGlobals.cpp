/*
 * Defines the shared variables, which start with nothing suspended or dragged.
 */
#include "platform/AppGlobals.h"

int ViewSuspendCount = 0;
LibraryDragState theLibraryDrag;
