#include "tree/GeometryEditors.h"

namespace {

// Without installed editors every run is a Cancel.
class NoEditors : public GeometryEditors {
public:
    bool EditElevationGrid(MwElevationGrid *) override { return false; }
    bool EditIndexedFaceSet(MwIndexedFaceSet *) override { return false; }
    bool OpenExtrusion(MwExtrusion *, QWidget *, ExtrusionItem *, std::function<void()>) override { return false; }
    ExtrusionItem *EditedExtrusion() override { return nullptr; }
    void EndExtrusion(ExtrusionItem *) override {}
};

GeometryEditors *g_editors = nullptr;

}  // namespace

GeometryEditors &GeometryEditors::get()
{
    static NoEditors none;
    return g_editors ? *g_editors : none;
}

void GeometryEditors::install(GeometryEditors *editors) { g_editors = editors; }
