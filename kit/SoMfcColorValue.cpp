/*
 * Stores a colour and converts it between float RGB, HSV and packed integers. The setters write
 * `rgb` and then call update(), which derives the intensity and the normalised colour, so the
 * three agree before a setter returns. HSV is worked out from `rgb` on request and is not stored.
 */
#include "kit/SoMfcColorValue.h"

#include <algorithm>

SoMfcColorValue::SoMfcColorValue() : rgb(0, 0, 0) { update(); }

void SoMfcColorValue::update()
{
    intensity = std::max({rgb[0], rgb[1], rgb[2]});
    // Black is handled apart because its zero intensity cannot be divided by. Otherwise (0.2, 0.4,
    // 0.1) gives intensity 0.4 and normalised (0.5, 1, 0.25).
    if (intensity == 0.0f)
        normalised.setValue(1, 1, 1);
    else
        normalised.setValue(rgb[0] / intensity, rgb[1] / intensity, rgb[2] / intensity);
}

void SoMfcColorValue::SetColor(const SbColor &c)
{
    rgb = c;
    update();
}

void SoMfcColorValue::SetColorRef(uint32_t ref)
{
    // SbColor's packed form is 0xRRGGBBAA.
    const uint32_t r = ref & 0xff, g = (ref >> 8) & 0xff, b = (ref >> 16) & 0xff;
    // Receives the transparency that setPackedValue also unpacks; it is dropped.
    float t;
    rgb.setPackedValue((r << 24) | (g << 16) | (b << 8), t);
    update();
}

void SoMfcColorValue::SetRGB(float r, float g, float b)
{
    rgb.setValue(r, g, b);
    update();
}

void SoMfcColorValue::SetHSV(float h, float s, float v)
{
    rgb.setHSVValue(h, s, v);
    update();
}

void SoMfcColorValue::SetRow(int row, float value)
{
    // The other components are read back first, so a colour row keeps the other two and a higher
    // row keeps hue and saturation.
    if (row < 3) {
        float c[3];
        GetRGB(c[0], c[1], c[2]);
        c[row] = value;
        SetRGB(c[0], c[1], c[2]);
    } else {
        float h, s, v;
        GetHSV(h, s, v);
        SetHSV(h, s, value);
    }
}

uint32_t SoMfcColorValue::toColorRef(const SbColor &c)
{
    const uint32_t p = c.getPackedValue();
    const uint32_t r = (p >> 24) & 0xff, g = (p >> 16) & 0xff, b = (p >> 8) & 0xff;
    return r | (g << 8) | (b << 16);
}

uint32_t SoMfcColorValue::GetColorRef() const { return toColorRef(rgb); }

uint32_t SoMfcColorValue::GetNormalizedColorRef() const { return toColorRef(normalised); }

void SoMfcColorValue::GetRGB(float &r, float &g, float &b) const
{
    r = rgb[0];
    g = rgb[1];
    b = rgb[2];
}

void SoMfcColorValue::GetRGB(int &r, int &g, int &b) const
{
    const uint32_t ref = GetColorRef();
    r = int(ref & 0xff);
    g = int((ref >> 8) & 0xff);
    b = int((ref >> 16) & 0xff);
}

void SoMfcColorValue::GetHSV(float &h, float &s, float &v) const { rgb.getHSVValue(h, s, v); }
