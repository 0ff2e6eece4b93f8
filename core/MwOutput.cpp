#include "core/MwOutput.h"

#include "core/MwVrmlText.h"

#include <Inventor/SbString.h>

MwOutput::MwOutput() { setFloatPrecision(6); }

void MwOutput::indent()
{
    // The library keeps the level to itself: let it indent into a counter
    // (two blanks a level) and lay the level out our way.
    captured = 0;
    SoOutput::indent();
    int level = captured / 2;
    captured = -1;
    while (level > 1) {
        SoOutput::write('\t');
        level -= 2;
    }
    if (level == 1)
        SoOutput::write("    ");
}

void MwOutput::write(const char c)
{
    if (captured >= 0) {
        if (c == ' ')
            captured++;
        else if (c == '\t')
            captured += 4;
        return;
    }
    SoOutput::write(c);
}

void MwOutput::write(const char *s)
{
    if (captured >= 0) {
        for (; *s; ++s)
            write(*s);
        return;
    }
    SoOutput::write(s);
}

void MwOutput::write(const SbString &s)
{
    if (isBinary()) {
        SoOutput::write(s);
        return;
    }
    write(mwQuotedString(s.getString()).c_str());
}
