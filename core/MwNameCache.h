// Names for the library's name table without its lookup: the table keeps a
// fixed number of chains that every new name lengthens, so a world with tens
// of thousands of DEF names pays a long string walk for each name made.
// Names the reader and the interface tables make again and again go through
// this cache instead.
#pragma once

#include <Inventor/SbName.h>

// The library's name for `text` (nullptr: the empty name).
SbName mwName(const char *text);
