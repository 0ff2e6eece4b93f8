#pragma once

#include "core/MwNodeClass.h"

#include <Inventor/fields/SoSFVec3f.h>
#include <Inventor/nodes/SoCube.h>

// VRML Box: the library cube whose width, height and depth follow `size`.
//
// size  2 2 2
class MwBox : public MwNode<MwBox, SoCube> {
public:
    MwBox();
    static void initClass(const char *privateName, const char *vrmlName);

    SoSFVec3f size;

    SbBool readInstance(SoInput *in, unsigned short flags) override;
    void GLRender(SoGLRenderAction *action) override;
    // The library cube follows size at once.
    void notify(SoNotList *list) override;

protected:
    ~MwBox() override;

private:
    void copySize();

    bool sizeCopied = false;
};
