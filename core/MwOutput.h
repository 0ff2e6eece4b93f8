#pragma once

#include <Inventor/SoOutput.h>

// The output every VRML text is written through: one tab for every two
// indentation levels and four blanks for an odd level, floats with six
// significant digits.
class MwOutput : public SoOutput {
public:
    MwOutput();
    void indent() override;
    void write(const char c) override;
    void write(const char *s) override;
    // String values, quoted and escaped as VRML 2.0 reads them.
    void write(const SbString &s) override;
    using SoOutput::write;

private:
    int captured = -1;   // blanks the library's indentation wrote; -1: not capturing
};
