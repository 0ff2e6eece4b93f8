// The geometry editors behind the object tree's ElevationGrid, Extrusion and
// IndexedFaceSet items.
#pragma once

#include "tree/GeometryEditors.h"

class TreeGeometryEditors : public GeometryEditors {
public:
    bool EditElevationGrid(MwElevationGrid *grid) override;
    bool EditIndexedFaceSet(MwIndexedFaceSet *faces) override;
    bool OpenExtrusion(MwExtrusion *node, QWidget *parent, ExtrusionItem *item,
                       std::function<void()> accepted) override;
    ExtrusionItem *EditedExtrusion() override;
    void EndExtrusion(ExtrusionItem *item) override;
    // Installs one instance for the program (once).
    static void installOnce();
};
