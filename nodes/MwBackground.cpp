#include "nodes/MwBackground.h"

#include "core/MwEditorHooks.h"
#include "nodes/MwImageTexture.h"

#include <Inventor/SbMatrix.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/elements/SoCacheElement.h>
#include <Inventor/elements/SoGLMultiTextureEnabledElement.h>
#include <Inventor/elements/SoModelMatrixElement.h>
#include <Inventor/sensors/SoFieldSensor.h>

#include <GL/gl.h>

namespace {

const float kGroundAngles[3] = {0.9f, 1.5f, 1.57f};
const float kSkyAngles[3] = {0.1f, 1.2f, 1.57f};
const SbColor kSkyColors[4] = {SbColor(0.76238f, 0.8f, 0.1427f), SbColor(0.277798f, 0.219779f, 0.7f),
                               SbColor(0.222549f, 0.390234f, 0.7f), SbColor(0.60094f, 0.662637f, 0.69f)};
const SbColor kGroundColors[4] = {SbColor(0.0f, 0.8f, 0.0f), SbColor(0.174249f, 0.82f, 0.187362f),
                                  SbColor(0.467223f, 0.82f, 0.445801f), SbColor(0.621997f, 0.67f, 0.600279f)};

// faceTextures holds left, right, front, back, top, bottom.
enum { LEFT, RIGHT, FRONT, BACK, TOP, BOTTOM };

// Drawing order of the faces and their corners (a = +1, b = -1 times the
// half side), with texture coordinates (0,0) (1,0) (1,1) (0,1).
struct Face {
    int texture;
    signed char corner[4][3];
};
const Face kFaces[6] = {
    {BACK, {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}}},
    {BOTTOM, {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}}},
    {FRONT, {{1, -1, 1}, {-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}}},
    {LEFT, {{-1, -1, 1}, {-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}}},
    {RIGHT, {{1, -1, -1}, {1, -1, 1}, {1, 1, 1}, {1, 1, -1}}},
    {TOP, {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}},
};
const float kTexCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

}  // namespace

MwBackground::MwBackground()
{
    MW_ADD_FIELD_VALUES(groundAngle, (0, 3, kGroundAngles), MW_EXPOSED_FIELD);
    MW_ADD_FIELD_VALUES(groundColor, (0, 4, kGroundColors), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(backUrl, (""), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(bottomUrl, (""), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(frontUrl, (""), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(leftUrl, (""), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(rightUrl, (""), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(topUrl, (""), MW_EXPOSED_FIELD);
    MW_ADD_FIELD_VALUES(skyAngle, (0, 3, kSkyAngles), MW_EXPOSED_FIELD);
    MW_ADD_FIELD_VALUES(skyColor, (0, 4, kSkyColors), MW_EXPOSED_FIELD);
    // A new Background's bands are not what a file means when it leaves
    // them out: they are written.
    for (SoField *f : {static_cast<SoField *>(&groundAngle), static_cast<SoField *>(&groundColor),
                       static_cast<SoField *>(&skyAngle), static_cast<SoField *>(&skyColor)})
        f->setDefault(FALSE);
    MW_ADD_FIELD(set_bind, (FALSE), MW_EVENT_IN);

    updateRotationMatrix();

    SoMFString *faceUrls[6] = {&leftUrl, &rightUrl, &frontUrl, &backUrl, &topUrl, &bottomUrl};
    for (int i = 0; i < 6; i++) {
        faceTextures[i] = new MwImageTexture;
        faceTextures[i]->ref();
        faceTextures[i]->alwaysTextured = TRUE;
        faceTextures[i]->url.connectFrom(faceUrls[i]);
    }

    sensors[0] = new SoFieldSensor(&MwBackground::setBindCB, this);
    sensors[0]->attach(&set_bind);
    SoField *shape[4] = {&groundAngle, &groundColor, &skyAngle, &skyColor};
    for (int i = 0; i < 4; i++) {
        sensors[i + 1] = new SoFieldSensor(&MwBackground::skyGroundChangedCB, this);
        sensors[i + 1]->attach(shape[i]);
    }
    finishConstruction();
}

MwBackground::~MwBackground()
{
    for (SoFieldSensor *s : sensors)
        delete s;
    for (MwImageTexture *t : faceTextures) {
        t->url.disconnect();
        t->unref();
    }
}

void MwBackground::setBindCB(void *data, SoSensor *)
{
    MwBackground *self = static_cast<MwBackground *>(data);
    self->needsRebuild = TRUE;
    mwBindNodeInViews(self);
}

void MwBackground::skyGroundChangedCB(void *data, SoSensor *) { static_cast<MwBackground *>(data)->needsRebuild = TRUE; }

SbBool MwBackground::readInstance(SoInput *in, unsigned short)
{
    // What a file leaves out means the VRML defaults: no bands but a black
    // sky. They are not written again.
    MwRuntime::enableNotify(this, FALSE);
    skyColor.setValue(SbColor(0.0f, 0.0f, 0.0f));
    skyAngle.setNum(0);
    groundColor.setNum(0);
    groundAngle.setNum(0);
    for (SoField *f : {static_cast<SoField *>(&groundAngle), static_cast<SoField *>(&groundColor),
                       static_cast<SoField *>(&skyAngle), static_cast<SoField *>(&skyColor)})
        f->setDefault(TRUE);
    const SbBool ok = MwDataLink::readInstance(in);
    MwRuntime::enableNotify(this, TRUE);
    set_bind.setValue(TRUE);
    return ok;
}

void MwBackground::setViewer(const SbVec3f &position, float farDistance)
{
    viewerPosition = position;
    // Only a far distance beyond the spheres makes them grow; an unchanged
    // one must not rebuild the rings on every frame.
    if (radius < farDistance) {
        radius = farDistance;
        needsRebuild = TRUE;
    }
}

void MwBackground::GLRender(SoGLRenderAction *action)
{
    SoState *state = action->getState();
    SoCacheElement::invalidate(state);
    if (!set_bind.getValue())
        return;
    SbVec3f translation, scale;
    SbRotation rotation, scaleOrientation;
    SoModelMatrixElement::get(state).getTransform(translation, rotation, scale, scaleOrientation);
    modelRotation = rotation;
    drawBackground(action);
}

void MwBackground::updateRotationMatrix()
{
    SbMatrix m;
    m.setRotate(modelRotation);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            rotationMatrix[4 * i + j] = m[i][j];
}

SbBool MwBackground::rebuild()
{
    if (!buildSkyAndGround())
        return FALSE;
    needsRebuild = FALSE;
    return TRUE;
}

void MwBackground::drawBackground(SoGLRenderAction *action)
{
    if (!drawEnabled)
        return;
    if (needsRebuild) {
        rebuild();
        needsRebuild = FALSE;   // a failed build waits for the next change
    }
    // The orientation follows the model matrix on every draw, rings or not.
    updateRotationMatrix();

    // Everything changed here is put back as it was: the library keeps its
    // own idea of the current colour, texture and enables.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const GLboolean fog = glIsEnabled(GL_FOG);
    const GLboolean lighting = glIsEnabled(GL_LIGHTING);
    const GLboolean blend = glIsEnabled(GL_BLEND);
    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_FOG);
    glDisable(GL_BLEND);
    // What the last frame's shapes left on would colour the rings or drop
    // them: a texture, back-face culling (the rings are seen from inside), or
    // the stipple of screen-door transparency (a clear material stipples
    // everything away).
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_STIPPLE);
    if (lighting)
        glDisable(GL_LIGHTING);
    if (depth)
        glDisable(GL_DEPTH_TEST);
    // The background lies at the far plane: it must not hide the scene.
    glDepthMask(GL_FALSE);

    GLint matrixMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(viewerPosition[0], viewerPosition[1], viewerPosition[2]);
    glMultMatrixd(rotationMatrix);

    drawSky();
    drawGround();

    if (depth)
        glEnable(GL_DEPTH_TEST);
    const float a = 0.57735f * radius;
    for (const Face &face : kFaces) {
        MwImageTexture *texture = faceTextures[face.texture];
        SbVec2s size;
        int components = 0;
        const unsigned char *pixels = texture->image.getValue(size, components);
        if (!pixels || size[0] <= 0 || size[1] <= 0)
            continue;
        if (components == 4)
            texture->blendAlpha = FALSE;
        texture->GLRender(action);
        glColor4f(1, 1, 1, 1);   // the image as it is, not tinted by the ground
        glBegin(GL_QUADS);
        for (int k = 0; k < 4; k++) {
            glTexCoord2f(kTexCoords[k][0], kTexCoords[k][1]);
            glVertex3f(a * face.corner[k][0], a * face.corner[k][1], a * face.corner[k][2]);
        }
        glEnd();
        if (components == 4)
            glDisable(GL_ALPHA_TEST);
    }
    SoGLMultiTextureEnabledElement::set(action->getState(), this, 0, FALSE);

    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(matrixMode));
    if (lighting)
        glEnable(GL_LIGHTING);
    if (fog)
        glEnable(GL_FOG);
    if (blend)
        glEnable(GL_BLEND);
    glPopAttrib();
    glFlush();
}
