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
    direction.setValue(0, 0, 1);
    intensity.setValue(1);
    location.setValue(0, 0, 0);
    maxBack.setValue(10);
    maxFront.setValue(10);
    minBack.setValue(1);
    minFront.setValue(1);
    priority.setValue(0);
    source.setValue(nullptr);
    spatialize.setValue(TRUE);
    addMemberField(direction, "direction", MW_EXPOSED_FIELD);
    addMemberField(intensity, "intensity", MW_EXPOSED_FIELD);
    addMemberField(location, "location", MW_EXPOSED_FIELD);
    addMemberField(maxBack, "maxBack", MW_EXPOSED_FIELD);
    addMemberField(maxFront, "maxFront", MW_EXPOSED_FIELD);
    addMemberField(minBack, "minBack", MW_EXPOSED_FIELD);
    addMemberField(minFront, "minFront", MW_EXPOSED_FIELD);
    addMemberField(priority, "priority", MW_EXPOSED_FIELD);
    addMemberField(source, "source", MW_EXPOSED_FIELD);
    addMemberField(spatialize, "spatialize", MW_FIELD);
    finishConstruction();
}

float MwSound::ellipseDistance(float back, float front, float c)
{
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
    float c = 1.0f;
    if (dirLength > 0.0f) {
        dir /= dirLength;
        c = dir.dot(v);
    }
    const float inner = ellipseDistance(minBack.getValue(), minFront.getValue(), c);
    const float outer = ellipseDistance(maxBack.getValue(), maxFront.getValue(), c);
    if (d < inner)
        gain = 1.0f;
    else if (d > outer)
        gain = 0.0f;
    else
        gain = outer == inner ? 1.0f : 1.0f - (d - inner) / (outer - inner);

    // A direction along the up axis has no side: the sound stays centred.
    SbVec3f side = SbVec3f(0, 1, 0).cross(dir);
    const float sideLength = side.length();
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
