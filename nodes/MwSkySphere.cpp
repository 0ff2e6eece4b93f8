// The sky and ground spheres of the Background: rings of coloured vertices,
// built from the angle and colour fields, drawn as quads.
#include "nodes/MwBackground.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.1415927;
constexpr double kStep = 0.19634954375;   // kPi / 16, between two rings
constexpr double kInvPi = 0.31830988148145367;

// The ring index of an angle.
int ringIndex(double a) { return static_cast<int>(a * 16.0 * kInvPi); }

struct Rgb {
    double r = 0, g = 0, b = 0;
};
Rgb rgbOf(const SbColor &c) { return {c[0], c[1], c[2]}; }
Rgb mix(const Rgb &p, const Rgb &q, double t) { return {p.r + t * (q.r - p.r), p.g + t * (q.g - p.g), p.b + t * (q.b - p.b)}; }

// Angles must rise from above 0 and stay within half a turn (NaN fails too).
bool anglesFit(const SoMFFloat &angles)
{
    float prev = 0;
    for (int i = 0; i < angles.getNum(); i++) {
        const float a = angles[i];
        if (!(a <= static_cast<float>(kPi)) || !(a > prev))
            return false;
        prev = a;
    }
    return true;
}

// One ring of 33 records at polar angle theta (from +Y) on a sphere of radius r.
void putRing(float *out, double theta, const Rgb &c, double r)
{
    const double st = std::sin(theta), ct = std::cos(theta);
    for (int j = 0; j <= 32; j++) {
        const double phi = j * kStep;
        const double x = r * st * std::sin(phi), y = r * ct, z = -r * st * std::cos(phi);
        float *rec = out + MwBackground::RECORD_FLOATS * j;
        rec[0] = static_cast<float>(c.r);
        rec[1] = static_cast<float>(c.g);
        rec[2] = static_cast<float>(c.b);
        rec[3] = 1.0f;
        rec[4] = static_cast<float>(-x);
        rec[5] = static_cast<float>(-y);
        rec[6] = static_cast<float>(-z);
        rec[7] = static_cast<float>(x);
        rec[8] = static_cast<float>(y);
        rec[9] = static_cast<float>(z);
    }
}

void drawRings(const float *rings, int count)
{
    const int stride = MwBackground::RECORD_FLOATS;
    const int ring = MwBackground::RING_RECORDS * stride;
    glBegin(GL_QUADS);
    for (int i = 0; i + 1 < count; i++) {
        const float *lower = rings + i * ring;
        const float *upper = lower + ring;
        for (int j = 0; j < 32; j++) {
            const float *quad[4] = {lower + j * stride, lower + (j + 1) * stride, upper + (j + 1) * stride,
                                    upper + j * stride};
            for (const float *rec : quad) {
                glColor4f(rec[0], rec[1], rec[2], 1.0f);
                glNormal3f(rec[4], rec[5], rec[6]);
                glVertex3f(rec[7], rec[8], rec[9]);
            }
        }
    }
    glEnd();
}

}  // namespace

SbBool MwBackground::buildSkyAndGround()
{
    // A sky without a ground is drawn with the ground repeating the sky; the
    // fields keep what the world said.
    const bool skyOnly = groundColor.getNum() == 0 && skyColor.getNum() > 0;
    const SoMFColor &groundColor = skyOnly ? static_cast<const SoMFColor &>(skyColor) : this->groundColor;
    const SoMFFloat &groundAngle = skyOnly ? static_cast<const SoMFFloat &>(skyAngle) : this->groundAngle;
    if (skyColor.getNum() <= skyAngle.getNum() || groundColor.getNum() <= groundAngle.getNum())
        return FALSE;
    if (!anglesFit(skyAngle) || !anglesFit(groundAngle))
        return FALSE;

    const double r = radius;
    const int recordsPerRing = RING_RECORDS * RECORD_FLOATS;

    // Ground: ring k stands for k steps up from straight down; the last ring
    // for the last ground angle.
    const double gA = groundAngle.getNum() > 0 ? groundAngle[groundAngle.getNum() - 1] : 0.0;
    const int nG = ringIndex(gA) + 2;
    std::vector<Rgb> c(nG);
    Rgb P = rgbOf(groundColor[0]);
    c[0] = P;
    double prev = 0;
    for (int i = 0; i < groundAngle.getNum(); i++) {
        const double a = groundAngle[i];
        const Rgb Q = rgbOf(groundColor[i + 1]);
        for (int k = ringIndex(prev) + 1; k <= ringIndex(a); k++)
            c[k] = mix(P, Q, (k * kStep - prev) / (a - prev));
        prev = a;
        P = Q;
    }
    c[nG - 1] = P;

    // The ground's edge, from the zenith (an angle of exactly half a turn in
    // single precision lies a hair beyond kPi).
    const double thetaG = std::max(0.0, kPi - gA);

    // Sky: colours from the bottom up, sc[nS - 1] at the zenith.
    const int nS = ringIndex(thetaG) + 2;
    std::vector<Rgb> sc(nS);
    P = rgbOf(skyColor[0]);
    sc[nS - 1] = P;
    prev = 0;
    for (int i = 0; i < skyAngle.getNum(); i++) {
        const int k0 = ringIndex(prev) + 1;
        if (k0 > nS - 1)
            break;
        const double a = skyAngle[i];
        const Rgb Q = rgbOf(skyColor[i + 1]);
        for (int k = k0; k <= ringIndex(a) && k < nS - 1; k++)
            sc[nS - 1 - k] = mix(P, Q, (k * kStep - prev) / (a - prev));
        prev = a;
        P = Q;
    }
    const double L = prev;
    if (L < thetaG) {
        for (int k = ringIndex(L) + 1; k <= nS - 1; k++)
            sc[nS - 1 - k] = P;
    } else {
        const double m = (nS - 2) * kStep;
        // With the last angle on the ring above the edge there is no width
        // to interpolate over: the edge takes that ring's colour.
        sc[0] = L - m > 0 ? mix(sc[1], P, (thetaG - m) / (L - m)) : sc[1];
    }

    groundRings.assign(static_cast<size_t>(nG) * recordsPerRing, 0.0f);
    for (int k = 0; k < nG - 1; k++)
        putRing(&groundRings[static_cast<size_t>(k) * recordsPerRing], (16 - k) * kStep, c[k], r);
    putRing(&groundRings[static_cast<size_t>(nG - 1) * recordsPerRing], thetaG, c[nG - 1], r);
    groundRingCount = nG;

    skyRings.assign(static_cast<size_t>(nS) * recordsPerRing, 0.0f);
    putRing(skyRings.data(), thetaG, sc[0], r);
    for (int k = 1; k < nS; k++)
        putRing(&skyRings[static_cast<size_t>(k) * recordsPerRing], (nS - 1 - k) * kStep, sc[k], r);
    skyRingCount = nS;
    return TRUE;
}

void MwBackground::drawSky() const { drawRings(skyRings.data(), skyRingCount); }

void MwBackground::drawGround() const { drawRings(groundRings.data(), groundRingCount); }
