#pragma once

#include <Inventor/SoOutput.h>

#include <string>

class MwWritePause;
class SoNode;

// Appends a float in the fewest digits that read back as the same float, so
// that an unedited value is written as it was read and a second save writes
// the same text.
void mwAppendFloat(std::string &text, float value);

// The output every VRML text is written through: a tab for every two
// indentation levels and four blanks for an odd one,
// floats in the fewest digits that read back unchanged, and no library header: the text begins
// with whatever the caller writes first (`writeHeader`).
class MwOutput : public SoOutput {
public:
    MwOutput();
    void indent() override;
    void write(const char c) override;
    void write(const char *s) override;
    void write(const float f) override;
    void write(const double d) override;
    // String values, quoted and escaped as VRML 2.0 reads them.
    void write(const SbString &s) override;
    using SoOutput::write;

    // Writes `text` as the first thing of the output, as it stands.
    void writeHeader(const char *text);

    // Writes nodes in order, DEF and USE decided over the whole write (the
    // written-node list is cleared before and after).
    void writeNodes(SoNode *const *nodes, int count);
    // A label node has no VRML 2.0 counterpart (the editor keeps one where a
    // USE has no target yet): it is written as nothing, or as NULL in a
    // single-node field, so that the world can be read again.
    static bool writesNothing(const SoNode *node);

    // Has `pause` stepped every few pieces of text (a few microseconds of
    // writing apart).
    void setPause(MwWritePause *p) { pause = p; }

private:
    static constexpr unsigned kPiecesPerPause = 64;
    void maybePause();

    MwWritePause *pause = nullptr;
    unsigned pieces = 0;
    int captured = -1;   // blanks the library's indentation wrote; -1: not capturing
};
