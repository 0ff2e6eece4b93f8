// The value dialogs behind the object tree's field items.
#pragma once

#include "tree/FieldEditors.h"

class TreeFieldDialogs : public FieldEditors {
public:
    bool Run(FieldEditRequest &request) override;
    // Installs one instance for the program (once).
    static void installOnce();
};
