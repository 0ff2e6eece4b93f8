#include "dialogs/FieldEditors.h"

namespace {

// Without installed dialogs every run is a Cancel.
class NoEditors : public FieldEditors {
public:
    bool Run(FieldEditRequest &) override { return false; }
};

FieldEditors *g_editors = nullptr;

}  // namespace

FieldEditors &FieldEditors::get()
{
    static NoEditors none;
    return g_editors ? *g_editors : none;
}

void FieldEditors::install(FieldEditors *editors) { g_editors = editors; }
