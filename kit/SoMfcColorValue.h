// A colour as the colour editor holds it: rgb, rgb scaled so that its largest
// component is 1 (white for black), and that largest component (the HSV
// value). A new value is black.
#pragma once

#include <Inventor/SbColor.h>
#include <cstdint>

class SoMfcColorValue {
public:
    SoMfcColorValue();
    explicit SoMfcColorValue(const SbColor &c) { SetColor(c); }

    void SetColor(const SbColor &c);
    // 0x00BBGGRR.
    void SetColorRef(uint32_t ref);
    void SetRGB(float r, float g, float b);
    void SetHSV(float h, float s, float v);
    // A slider row's value: 0 red, 1 green, 2 blue, 3 the HSV value.
    void SetRow(int row, float value);

    const SbColor &GetColor() const { return rgb; }
    uint32_t GetColorRef() const;
    uint32_t GetNormalizedColorRef() const;
    void GetRGB(float &r, float &g, float &b) const;
    void GetRGB(int &r, int &g, int &b) const;   // 0..255, from the COLORREF
    void GetHSV(float &h, float &s, float &v) const;
    float GetIntensity() const { return intensity; }
    const SbColor &GetNormalized() const { return normalised; }

    bool operator==(const SoMfcColorValue &o) const { return rgb == o.rgb; }
    bool operator!=(const SoMfcColorValue &o) const { return !(*this == o); }

    // 0x00BBGGRR of a colour with components 0..1.
    static uint32_t toColorRef(const SbColor &c);

private:
    void update();
    SbColor rgb;
    SbColor normalised;
    float intensity;
};
