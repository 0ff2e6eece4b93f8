/*
 * Draws a cone of radius 1 and height 2, scaled by the GL matrix to the wanted size. The side and
 * bottom fields reach the parts mask through updateParts, and GLRender reads that mask to choose
 * what is drawn. The ring of points and normals is computed at the first drawing and then reused,
 * so it keeps the complexity in force at that moment.
 */
#include "nodes/MwCone.h"

#include "nodes/MwShape.h"

#include <Inventor/SoInput.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/bundles/SoMaterialBundle.h>
#include <Inventor/elements/SoComplexityElement.h>
#include <Inventor/elements/SoGLMultiTextureEnabledElement.h>
#include <Inventor/elements/SoLazyElement.h>
#include <Inventor/elements/SoMaterialBindingElement.h>
#include <Inventor/sensors/SoFieldSensor.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

void MwCone::initClass(const char *privateName, const char *vrmlName)
{
    MwNode::initClass(privateName, vrmlName);
    MwShape::registerGeometryType(getClassTypeId());
}

MwCone::MwCone()
{
    MW_ADD_BASE_FIELD(bottomRadius, MW_FIELD);
    MW_ADD_BASE_FIELD(height, MW_FIELD);
    MW_ADD_FIELD(side, (TRUE), MW_FIELD);
    MW_ADD_FIELD(bottom, (TRUE), MW_FIELD);
    sideSensor = new SoFieldSensor(&MwCone::partChangedCB, this);
    sideSensor->attach(&side);
    bottomSensor = new SoFieldSensor(&MwCone::partChangedCB, this);
    bottomSensor->attach(&bottom);
    finishConstruction();
}

MwCone::~MwCone()
{
    // The callbacks hold a bare pointer to this node, so the sensors must not outlive it.
    delete sideSensor;
    delete bottomSensor;
}

void MwCone::partChangedCB(void *data, SoSensor *) { static_cast<MwCone *>(data)->updateParts(); }

void MwCone::updateParts()
{
    // Both fields TRUE give SoCone::ALL; side alone gives SIDES; neither gives 0, and nothing is
    // drawn.
    int p = 0;
    if (side.getValue())
        p |= SoCone::SIDES;
    if (bottom.getValue())
        p |= SoCone::BOTTOM;
    parts.setValue(p);
}

SbBool MwCone::readInstance(SoInput *in, unsigned short flags)
{
    const SbBool ok = in->isBinary() ? SoFieldContainer::readInstance(in, flags) : MwDataLink::readInstance(in);
    // Field sensors fire later, from the delay queue; the direct call makes parts right as soon as
    // the read returns.
    updateParts();
    return ok;
}

void MwCone::getScale(float &radius, float &halfHeight) const
{
    // An ignored field counts as the library default. The unit cone runs from y = -1 to 1, so its
    // y scale is half the height: a height of 5 gives 2.5.
    radius = bottomRadius.isIgnored() ? 1.0f : bottomRadius.getValue();
    halfHeight = height.isIgnored() ? 1.0f : height.getValue() / 2.0f;
}

void MwCone::computeRing(SoState *state)
{
    // Complexity outside 0..1 would give a degenerate or enormous ring.
    const float c = std::min(1.0f, std::max(0.0f, SoComplexityElement::get(state)));
    // Complexity 0 gives 3 sides, 0.5 gives 16 and 1 gives 29.
    numSides = static_cast<int>(26.0f * c + 3.0f);
    numSections = 1;
    ring.resize(2 * numSides);
    normals.resize(3 * numSides);
    // The side falls from (0, 1) to (1, -1), so its normal points along (2, 1), divided by its
    // length, the square root of 5.
    const double k = 2.0 / std::sqrt(5.0);
    const double ny = 1.0 / std::sqrt(5.0);
    for (int i = 0; i < numSides; i++) {
        // The ring starts at the back (x 0, z -1) and passes +x, then the front. In this direction
        // both the side strip and the bottom fan are counter-clockwise seen from outside.
        const double a = i * 2.0 * M_PI / numSides;
        ring[2 * i] = static_cast<float>(std::sin(a));
        ring[2 * i + 1] = static_cast<float>(-std::cos(a));
        normals[3 * i] = static_cast<float>(std::sin(a) * k);
        normals[3 * i + 1] = static_cast<float>(ny);
        normals[3 * i + 2] = static_cast<float>(-std::cos(a) * k);
    }
}

void MwCone::GLRender(SoGLRenderAction *action)
{
    if (!shouldGLRender(action))
        return;
    SoState *state = action->getState();
    const int partMask = parts.isIgnored() ? SoCone::ALL : parts.getValue();
    // Only a closed cone may be declared solid: with a part missing its inside can be seen, and
    // back faces must still be drawn.
    const bool solid = partMask == SoCone::ALL;
    if (solid)
        beginSolidShape(action);

    float radius, halfHeight;
    getScale(radius, halfHeight);
    const bool scaled = !(radius == 1.0f && halfHeight == 1.0f);
    if (scaled) {
        glPushMatrix();
        glScalef(radius, halfHeight, radius);
    }

    const bool doTextures = SoGLMultiTextureEnabledElement::get(state, 0);
    const bool sendNormals = SoLazyElement::getLightModel(state) != SoLazyElement::BASE_COLOR;
    // numSides is 0 only before the first drawing.
    if (numSides == 0)
        computeRing(state);

    const int binding = SoMaterialBindingElement::get(state);
    bool perPart = binding == SoMaterialBindingElement::PER_PART ||
                   binding == SoMaterialBindingElement::PER_PART_INDEXED;
    // The bottom's own material only when there is one to send.
    if (perPart && SoLazyElement::getInstance(state)->getNumDiffuse() < 2)
        perPart = false;

    SoMaterialBundle mb(action);
    mb.sendFirst();
    if (sendNormals && !doTextures)
        drawLitUntextured(mb, partMask, perPart);
    else
        drawGeneric(mb, partMask, perPart, sendNormals, doTextures);

    if (scaled)
        glPopMatrix();
    if (solid)
        endSolidShape(action);
}

void MwCone::drawLitUntextured(SoMaterialBundle &mb, int partMask, bool perPart)
{
    drawGeneric(mb, partMask, perPart, true, false);
}

void MwCone::drawGeneric(SoMaterialBundle &mb, int partMask, bool perPart, bool sendNormals, bool doTextures)
{
    const int n = numSides;
    if (partMask & SoCone::SIDES) {
        glBegin(GL_TRIANGLE_STRIP);
        // Runs one step past the last side to close the strip: the final column reuses point 0 but
        // takes s = 1, so the texture ends there instead of running back to 0.
        for (int i = 0; i <= n; i++) {
            const int k = i == n ? 0 : i;
            const float s = i == n ? 1.0f : static_cast<float>(i) / n;
            if (sendNormals)
                glNormal3fv(&normals[3 * k]);
            if (doTextures)
                glTexCoord2f(s, 0.0f);
            glVertex3f(ring[2 * k], -1.0f, ring[2 * k + 1]);
            if (doTextures)
                glTexCoord2f(s, 1.0f);
            glVertex3f(0.0f, 1.0f, 0.0f);
        }
        glEnd();
    }
    if (partMask & SoCone::BOTTOM) {
        // Material 1 belongs to the bottom. It is sent before glBegin, which is what FALSE tells
        // the bundle.
        if (perPart)
            mb.send(1, FALSE);
        if (sendNormals)
            glNormal3f(0.0f, -1.0f, 0.0f);
        glBegin(GL_TRIANGLE_FAN);
        if (doTextures)
            glTexCoord2f(0.5f, 0.5f);
        glVertex3f(0.0f, -1.0f, 0.0f);
        for (int i = 0; i <= n; i++) {
            const int k = i == n ? 0 : i;
            // Maps the ring's -1..1 to 0..1, so the point (1, 0) takes the texture position (1,
            // 0.5).
            if (doTextures)
                glTexCoord2f(0.5f + 0.5f * ring[2 * k], 0.5f + 0.5f * ring[2 * k + 1]);
            glVertex3f(ring[2 * k], -1.0f, ring[2 * k + 1]);
        }
        glEnd();
    }
}
