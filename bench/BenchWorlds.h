// Generated worlds the benchmarks read and write. Each takes a size; the
// benchmarks shrink it under QB_BENCH_SMALL=1.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace benchworlds {

inline bool small() { return std::getenv("QB_BENCH_SMALL") != nullptr; }

// About 230 KB a Transform (45 MB at 200): each Transform holds a Shape whose
// IndexedFaceSet is a 60 x 60 grid with per-vertex colours and a shared
// Appearance; then 20 PositionInterpolators driven by one TimeSensor.
inline std::string faceSetWorld(int transforms)
{
    const int n = 60;
    std::string t = "#VRML V2.0 utf8\n";
    t.reserve(static_cast<size_t>(transforms) * 230000);
    char buf[96];
    for (int k = 0; k < transforms; k++) {
        std::snprintf(buf, sizeof buf, "DEF T%d Transform { translation %d 0 0 children Shape {\n", k, k * 70);
        t += buf;
        t += k == 0 ? "appearance DEF App Appearance { material Material { diffuseColor 0.8 0.6 0.2 } }\n"
                    : "appearance USE App\n";
        t += "geometry IndexedFaceSet {\ncoord Coordinate { point [\n";
        for (int y = 0; y < n; y++)
            for (int x = 0; x < n; x++) {
                std::snprintf(buf, sizeof buf, "%d %.3f %d,\n", x, 0.01 * ((x * y + k) % 97), y);
                t += buf;
            }
        t += "] }\ncolor Color { color [\n";
        for (int i = 0; i < n * n; i++) {
            std::snprintf(buf, sizeof buf, "%.2f %.2f %.2f,\n", (i % 7) / 7.0, (i % 11) / 11.0, (i % 13) / 13.0);
            t += buf;
        }
        t += "] }\ncoordIndex [\n";
        for (int y = 0; y + 1 < n; y++)
            for (int x = 0; x + 1 < n; x++) {
                const int a = y * n + x;
                std::snprintf(buf, sizeof buf, "%d %d %d %d -1\n", a, a + 1, a + n + 1, a + n);
                t += buf;
            }
        t += "] } } }\n";
    }
    t += "DEF Clock TimeSensor { cycleInterval 4 loop TRUE }\n";
    for (int i = 0; i < 20; i++) {
        std::snprintf(buf, sizeof buf, "DEF P%d PositionInterpolator { key [ 0 1 ] keyValue [ 0 0 0 %d 1 0 ] }\n", i, i);
        t += buf;
        std::snprintf(buf, sizeof buf, "ROUTE Clock.fraction_changed TO P%d.set_fraction\n", i);
        t += buf;
        std::snprintf(buf, sizeof buf, "ROUTE P%d.value_changed TO T%d.set_translation\n", i, i % transforms);
        t += buf;
    }
    return t;
}

// Six nodes per Transform: a Shape, its Appearance and Material, a face set
// and its coordinates of 32 points (120 000 nodes and about 20 MB at 20 000).
inline std::string documentWorld(int transforms)
{
    std::string text = "#VRML V2.0 utf8\n";
    text.reserve(static_cast<size_t>(transforms) * 1200);
    char buf[128];
    for (int i = 0; i < transforms; i++) {
        std::snprintf(buf, sizeof buf, "Transform { translation %d %d %d children [ Shape {\n", i % 100,
                      (i / 100) % 100, i / 10000);
        text += buf;
        text += "  appearance Appearance { material Material { diffuseColor 0.8 0.2 0.1 } }\n";
        text += "  geometry IndexedFaceSet { coord Coordinate { point [\n";
        for (int p = 0; p < 32; p++) {
            std::snprintf(buf, sizeof buf, "    %.4f %.4f %.4f,\n", 0.01 * p, 0.02 * (p % 7), 0.03 * (p % 5));
            text += buf;
        }
        text += "  ] }\n  coordIndex [ ";
        for (int f = 0; f < 30; f++) {
            std::snprintf(buf, sizeof buf, "%d %d %d -1 ", f, f + 1, f + 2);
            text += buf;
        }
        text += "] } } ] }\n";
    }
    return text;
}

// PointLights (or DirectionalLights) and nothing else.
inline std::string lightsWorld(int lights, bool directional)
{
    std::string t = "#VRML V2.0 utf8\n";
    char buf[128];
    for (int i = 0; i < lights; i++) {
        if (directional)
            std::snprintf(buf, sizeof buf, "DirectionalLight { direction %d -1 %d intensity 0.5 }\n", i % 7, i % 5);
        else
            std::snprintf(buf, sizeof buf, "PointLight { location %d %d 0 intensity 0.5 radius 20 }\n", i % 100,
                          i / 100);
        t += buf;
    }
    return t;
}

// PointLights in the children of one Group, after a Shape: the reader
// moves every one of them in front of it.
inline std::string lightsInGroupWorld(int lights)
{
    std::string t = "#VRML V2.0 utf8\nGroup { children [\nShape { geometry Box { } }\n";
    char buf[128];
    for (int i = 0; i < lights; i++) {
        std::snprintf(buf, sizeof buf, "PointLight { location %d %d 0 intensity 0.5 radius 20 }\n", i % 100, i / 100);
        t += buf;
    }
    t += "] }\n";
    return t;
}

// Transforms side by side, each moving a Box.
inline std::string transformsWorld(int transforms)
{
    std::string t = "#VRML V2.0 utf8\n";
    char buf[160];
    for (int i = 0; i < transforms; i++) {
        std::snprintf(buf, sizeof buf,
                      "Transform { translation %d %d 0 rotation 0 1 0 0.5 children Shape { geometry Box { } } }\n",
                      i % 100, i / 100);
        t += buf;
    }
    return t;
}

// Chains of a TimeSensor, a PositionInterpolator and a Transform joined by
// two ROUTEs each.
inline std::string animationWorld(int chains)
{
    std::string t = "#VRML V2.0 utf8\n";
    char buf[256];
    for (int i = 0; i < chains; i++) {
        std::snprintf(buf, sizeof buf,
                      "DEF C%d TimeSensor { cycleInterval %d loop TRUE }\n"
                      "DEF P%d PositionInterpolator { key [ 0 1 ] keyValue [ 0 0 0 %d 1 0 ] }\n"
                      "DEF T%d Transform { }\n",
                      i, 1 + i % 9, i, i % 50, i);
        t += buf;
    }
    for (int i = 0; i < chains; i++) {
        std::snprintf(buf, sizeof buf,
                      "ROUTE C%d.fraction_changed TO P%d.set_fraction\nROUTE P%d.value_changed TO T%d.set_translation\n",
                      i, i, i, i);
        t += buf;
    }
    return t;
}

// Instances of a PROTO holding a spinning Box, its time sensor, colour and
// cycle bound to the instance's fields.
inline std::string protoInstancesWorld(int instances)
{
    std::string text = "#VRML V2.0 utf8\n"
                       "PROTO Spin [ exposedField SFTime cycle 2 exposedField SFBool on TRUE "
                       "exposedField SFColor col 1 0 0 ] {\n"
                       " DEF X Transform { children [\n"
                       "  Shape { appearance Appearance { material Material { diffuseColor IS col } } "
                       "geometry Box { } }\n"
                       "  DEF T TimeSensor { cycleInterval IS cycle loop TRUE enabled IS on }\n"
                       "  DEF I OrientationInterpolator { key [ 0 1 ] keyValue [ 0 1 0 0, 0 1 0 3.14 ] } ]\n"
                       "  ROUTE T.fraction_changed TO I.set_fraction\n"
                       "  ROUTE I.value_changed TO X.set_rotation\n"
                       " }\n"
                       "}\n";
    for (int i = 0; i < instances; i++)
        text += "Spin { cycle " + std::to_string(1 + i % 5) + " col 0 " + std::to_string(i % 2) + " 1 }\n";
    return text;
}

}  // namespace benchworlds
