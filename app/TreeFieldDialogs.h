// The value dialogs behind the object tree's field items.
#pragma once

#include "dialogs/FieldEditors.h"

class TreeFieldDialogs : public FieldEditors {
public:
    bool Run(FieldEditRequest &request) override;
    // Installs one instance for the program (once), with the node dialogs
    // and the geometry editors.
    static void installOnce();
};
