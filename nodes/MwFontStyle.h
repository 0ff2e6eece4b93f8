#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/fields/SoMFString.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFString.h>
#include <Inventor/nodes/SoFontStyle.h>

class SoFieldSensor;
class SoSensor;

// VRML FontStyle over the library font style. The VRML family, size and style
// hide the library fields of those names (reach them as SoFontStyle::family,
// SoFontStyle::size, SoFontStyle::style); the VRML values are mapped onto them.
// Only the VRML fields are in the node's field data.
//
// family       "SERIF"
// horizontal   TRUE
// justify      "BEGIN"
// language     ""
// leftToRight  TRUE
// size         1
// spacing      1
// style        "PLAIN"
// topToBottom  TRUE
class MwFontStyle : public MwNode<MwFontStyle, SoFontStyle> {
public:
    MwFontStyle();

    SoSFString family;
    SoSFBool horizontal;
    SoMFString justify;
    SoSFString language;
    SoSFBool leftToRight;
    SoSFFloat size;
    SoSFFloat spacing;
    SoSFString style;
    SoSFBool topToBottom;

    // Applies the family, size and style mappings now.
    void syncLibraryFields();

    const SoFieldData *getFieldData() const override;

    void doAction(SoAction *action) override;
    void GLRender(SoGLRenderAction *action) override;
    void callback(SoCallbackAction *action) override;
    void getBoundingBox(SoGetBoundingBoxAction *action) override;
    void pick(SoPickAction *action) override;

protected:
    ~MwFontStyle() override;

private:
    static void familyChangedCB(void *data, SoSensor *);
    static void sizeChangedCB(void *data, SoSensor *);
    static void styleChangedCB(void *data, SoSensor *);
    void addVrmlField(SoField &field, const char *name);
    void mapFamily();
    void mapSize();
    void mapStyle();
    void syncOnce();

    SoFieldSensor *familySensor = nullptr;
    SoFieldSensor *sizeSensor = nullptr;
    SoFieldSensor *styleSensor = nullptr;
    SbBool synced = FALSE;
};
