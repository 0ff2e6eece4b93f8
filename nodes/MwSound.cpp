/*
 * Turns the viewer's position into a gain and a pan for an audio clip. Each GL render passes the
 * eye of the current view to listenFrom, which measures it against two ellipses around location,
 * stores gain and pan, and hands them to source when that node is an MwAudioClip.
 */
#include "nodes/MwSound.h"

#include "nodes/MwAudioClip.h"

#include <Inventor/SbViewVolume.h>
#include <Inventor/actions/SoGLRenderAction.h>
#include <Inventor/elements/SoCacheElement.h>
#include <Inventor/elements/SoViewVolumeElement.h>

#include <cmath>

void MwSound::initClass(const char *privateName, const char *vrmlName)
{
    MwNode<MwSound, SoNode>::initClass(privateName, vrmlName);
}

MwSound::MwSound()
{
    MW_ADD_FIELD(direction, (0, 0, 1), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(intensity, (1), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(location, (0, 0, 0), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(maxBack, (10), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(maxFront, (10), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(minBack, (1), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(minFront, (1), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(priority, (0), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(source, (nullptr), MW_EXPOSED_FIELD);
    MW_ADD_FIELD(spatialize, (TRUE), MW_FIELD);
    finishConstruction();
}

float MwSound::ellipseDistance(float back, float front, float c)
{
    // With back 1 and front 10, c = 1 gives 20 / 2 = 10, the front reach, and c = -1 gives 20 / 20
    // = 1, the back reach.
    const float denominator = front + back - (front - back) * c;
    if (denominator <= 0.0f)
        return 0.0f;
    return std::fabs(2.0f * front * back / denominator);
}

void MwSound::listenFrom(const SbVec3f &eye)
{
    SbVec3f v = eye - location.getValue();
    const float d = v.length();
    if (d == 0.0f) {
        gain = 1.0f;
        pan = 0.5f;
        return;
    }
    v /= d;
    SbVec3f dir = direction.getValue();
    const float dirLength = dir.length();
    // A zero direction keeps c at 1, so the front distances apply all round.
    float c = 1.0f;
    if (dirLength > 0.0f) {
        dir /= dirLength;
        c = dir.dot(v);
    }
    const float inner = ellipseDistance(minBack.getValue(), minFront.getValue(), c);
    const float outer = ellipseDistance(maxBack.getValue(), maxFront.getValue(), c);
    // Full inside the inner ellipse, silent beyond the outer, linear between: with the default
    // fields, d = 5.5 gives 1 - 4.5 / 9 = 0.5. Equal distances would divide by zero, hence the
    // test.
    if (d < inner)
        gain = 1.0f;
    else if (d > outer)
        gain = 0.0f;
    else
        gain = outer == inner ? 1.0f : 1.0f - (d - inner) / (outer - inner);

    // A direction along the up axis has no side: the sound stays centred.
    SbVec3f side = SbVec3f(0, 1, 0).cross(dir);
    const float sideLength = side.length();
    // Both vectors are unit length here, so the pan runs from 0 to 1; for direction 0 0 1, a
    // listener on +x gets 1.
    pan = sideLength > 0.0f ? (side.dot(v) / sideLength + 1.0f) * 0.5f : 0.5f;

    SoNode *node = source.getValue();
    if (node && node->isOfType(MwAudioClip::getClassTypeId()))
        static_cast<MwAudioClip *>(node)->setVolumeAndPan(gain, pan);
}

void MwSound::GLRender(SoGLRenderAction *action)
{
    SoState *state = action->getState();
    // The listener moves with every view: never cached.
    SoCacheElement::invalidate(state);
    listenFrom(SoViewVolumeElement::get(state).getSightPoint(0.0f));
    SoNode::GLRender(action);
}
