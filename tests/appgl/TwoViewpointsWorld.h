// A world of two unnamed viewpoints: the first ("Red") looks at a red box,
// the second ("Green") at a green box far to its right.
#pragma once

namespace qbtest {

inline constexpr char kTwoViewpointsWorld[] =
    "#VRML V2.0 utf8\n"
    "Viewpoint { position 0 0 8 description \"Red\" }\n"
    "Viewpoint { position 100 0 8 description \"Green\" }\n"
    "Shape { appearance Appearance { material Material { diffuseColor 1 0 0 emissiveColor 1 0 0 } }"
    " geometry Box { size 2 2 2 } }\n"
    "Transform { translation 100 0 0 children Shape { appearance Appearance {"
    " material Material { diffuseColor 0 1 0 emissiveColor 0 1 0 } } geometry Box { size 2 2 2 } } }\n";

}  // namespace qbtest
