#pragma once

#include <Inventor/SoOutput.h>

class SoNode;

// The output every VRML text is written through: four blanks for every
// indentation level (blanks only, so a saved world is indented one way),
// floats with six significant digits, and no library header: the text begins
// with whatever the caller writes first (`writeHeader`).
class MwOutput : public SoOutput {
public:
    MwOutput();
    void indent() override;
    void write(const char c) override;
    void write(const char *s) override;
    using SoOutput::write;

    // Writes `text` as the first thing of the output, as it stands.
    void writeHeader(const char *text);

    // Writes nodes in order, DEF and USE decided over the whole write (the
    // written-node list is cleared before and after).
    void writeNodes(SoNode *const *nodes, int count);

private:
    int captured = -1;   // blanks the library's indentation wrote; -1: not capturing
};
