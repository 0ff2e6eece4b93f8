// The import filter: RAW, COB, OBJ and 3DS geometry files (by extension, in
// any case) read into a library scene of separators, transforms, materials,
// textures, coordinates, normals and face sets.
#pragma once

class SoNode;

namespace MwImportFilter {

// TRUE for a file name this filter reads.
bool claims(const char *path);

// The library scene of a file the filter claims (not referenced), or
// nullptr: not claimed, or unreadable (then a line goes to "error.log").
SoNode *read(const char *path);

}  // namespace MwImportFilter
