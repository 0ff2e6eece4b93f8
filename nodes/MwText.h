#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/nodes/SoAsciiText.h>

// VRML Text: the library's flat 3-D text. The VRML string is the library's
// string field; length drives the library widths. A FontStyle in fontStyle
// sets spacing and justification and puts its font into the traversal state
// at every traversal. Only the VRML fields are in the node's field data.
//
// string     ""
// fontStyle  NULL
// length     0
// maxExtent  0
class MwText : public MwNode<MwText, SoAsciiText> {
public:
    MwText();
    // Registers the type and offers it to the Shape as geometry.
    static void initClass(const char *privateName, const char *vrmlName);

    SoSFNode fontStyle;
    MwMFFloat length;
    SoSFFloat maxExtent;

    // Spacing and justification from the FontStyle in fontStyle.
    void applyFontStyle();

    const SoFieldData *getFieldData() const override;

    void doAction(SoAction *action) override;
    void GLRender(SoGLRenderAction *action) override;
    void callback(SoCallbackAction *action) override;
    void getBoundingBox(SoGetBoundingBoxAction *action) override;
    void pick(SoPickAction *action) override;
    void rayPick(SoRayPickAction *action) override;

protected:
    ~MwText() override;

private:
    void addVrmlField(SoField &field, const char *name, SbBool member);
    // The FontStyle in fontStyle, or null (nodes of other types are ignored).
    SoNode *styleNode() const;
    void useDefaultSize(SoAction *action);
    // Before the text takes `action`: the FontStyle's spacing and
    // justification, then its own `method` for the action; without a
    // FontStyle, the default size.
    template <class Action>
    void applyStyle(Action *action, void (SoNode::*method)(Action *));
};
