// VRML 2.0 text as the scene library reads it, and scenes written back as
// VRML 2.0 text.
#pragma once

#include <string>

class SoNode;
class SoSeparator;

// The registered header that texts handed to the library carry: it contains
// "V2.0" but does not switch the library to its own VRML classes.
extern const char *const MW_PRIVATE_HEADER;

// Parses VRML 2.0 text (through the world reader) into a separator holding
// the top-level nodes, referenced once (the caller unrefs it), or nullptr
// when the text fails.
SoSeparator *mwParseVrml(const std::string &text);

// A string value in VRML 2.0 syntax: in double quotes, with '"' and '\\'
// escaped by a backslash.
std::string mwQuotedString(const char *value);

// Writes nodes as VRML 2.0 text (no header), with DEF/USE decided over the
// whole write.
std::string mwWriteVrml(SoNode *const *nodes, int count);
