// Items of the geometry, geometric property, appearance property and texture
// nodes. All are leaves. ElevationGrid, Extrusion and IndexedFaceSet items
// open the geometry editors' sheets (through tree/GeometryEditors.h); the
// MovieTexture item links its node to the document's run-mode word.
#pragma once

#include "tree/SpecNodeItem.h"

QB_SPEC_ITEM_CLASS(BoxItem);
QB_SPEC_ITEM_CLASS(ConeItem);
QB_SPEC_ITEM_CLASS(CylinderItem);
QB_SPEC_ITEM_CLASS(SphereItem);
QB_SPEC_ITEM_CLASS(IndexedLineSetItem);
// "color" and "coord" without items for the nodes they hold.
QB_SPEC_ITEM_CLASS(PointSetItem);
QB_SPEC_ITEM_CLASS(FontStyleItem);
QB_SPEC_ITEM_CLASS(ImageTextureItem);
QB_SPEC_ITEM_CLASS(PixelTextureItem);
QB_SPEC_ITEM_CLASS(TextureTransformItem);

// Made only on existing nodes.
#define QB_READ_ITEM_CLASS(Class)                 \
    class Class : public SpecNodeItem {           \
    public:                                       \
        explicit Class(SoNode *existing);         \
    }
QB_READ_ITEM_CLASS(CoordinateItem);
QB_READ_ITEM_CLASS(ColorItem);
QB_READ_ITEM_CLASS(NormalItem);
QB_READ_ITEM_CLASS(TextureCoordinateItem);

// A FontStyle (or PROTO instance) item below "fontStyle".
class TextItem : public SpecNodeItem {
public:
    explicit TextItem(bool create);
    explicit TextItem(SoNode *existing);

protected:
    void fieldAppended(FieldItem *item, SoField *field) override;
};

class MovieTextureItem : public SpecNodeItem {
public:
    explicit MovieTextureItem(bool create);
    explicit MovieTextureItem(SoNode *existing);
    ~MovieTextureItem() override;
    void AddFieldItems() override;
};

// Edit opens the Material Editor; Cancel puts the six edited fields back.
class MaterialItem : public SpecNodeItem {
public:
    explicit MaterialItem(bool create);
    explicit MaterialItem(SoNode *existing);
    short Edit() override;
};

class ElevationGridItem : public SpecNodeItem {
public:
    explicit ElevationGridItem(bool create);
    explicit ElevationGridItem(SoNode *existing);
    short Edit() override;
};

class ExtrusionItem : public SpecNodeItem {
public:
    explicit ExtrusionItem(bool create);
    explicit ExtrusionItem(SoNode *existing);
    // An open sheet of this item closes with it.
    ~ExtrusionItem() override;
    short Edit() override;
    // The Extrusion item whose sheet is open, or nullptr.
    // The item whose sheet is open (Cut is not offered for it), or none.
    static ExtrusionItem *EditedItem();
};

class IndexedFaceSetItem : public SpecNodeItem {
public:
    explicit IndexedFaceSetItem(bool create);
    explicit IndexedFaceSetItem(SoNode *existing);
    short Edit() override;
};
