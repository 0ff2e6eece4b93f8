// The geometry editors as the tree's ElevationGrid, Extrusion and
// IndexedFaceSet items open them. The program installs the real editors;
// without any, every modal run is a Cancel and no Extrusion sheet opens.
#pragma once

#include <functional>

class ExtrusionItem;
class MwElevationGrid;
class MwExtrusion;
class MwIndexedFaceSet;
class QWidget;

class GeometryEditors {
public:
    virtual ~GeometryEditors() = default;
    // The modal editors on the node, true for OK. They edit the node in
    // place: OK keeps the edits, Cancel puts the node back as it was.
    virtual bool EditElevationGrid(MwElevationGrid *grid) = 0;
    virtual bool EditIndexedFaceSet(MwIndexedFaceSet *faces) = 0;
    // The modeless Extrusion sheet: the open one ends (its edits stay) and
    // one opens on `node` beside `parent`, edited from `item`; true when it
    // opened. `accepted` runs when OK (or the close box) ends the sheet.
    virtual bool OpenExtrusion(MwExtrusion *node, QWidget *parent, ExtrusionItem *item,
                               std::function<void()> accepted) = 0;
    // The item the open sheet edits for, or nullptr once the sheet closed.
    virtual ExtrusionItem *EditedExtrusion() = 0;
    // The sheet edited from `item`, if open, ends now (its edits stay).
    virtual void EndExtrusion(ExtrusionItem *item) = 0;

    // The installed editors (never null).
    static GeometryEditors &get();
    static void install(GeometryEditors *editors);
};
