#include "core/MwOutput.h"

#include "core/MwRuntime.h"
#include "core/MwTypeAnswer.h"
#include "core/MwVrmlText.h"
#include "core/MwWritePause.h"

#include <Inventor/SbString.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/nodes/SoLabel.h>
#include <Inventor/nodes/SoNode.h>

#include <algorithm>
#include <charconv>
#include <vector>

MwOutput::MwOutput() = default;

void MwOutput::indent()
{
    // The library keeps the level to itself: let it indent into a counter
    // (two blanks a level) and lay the level out our way.
    captured = 0;
    SoOutput::indent();
    // Deeper lines keep the deepest indentation, so that the text of a deeply
    // nested world grows with its depth, not with the square of it.
    static constexpr int kDeepest = 96;
    const int level = std::min(captured / 2, kDeepest);
    captured = -1;
    // A tab for every two levels, four blanks for an odd one.
    static const char tabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    const int chunk = static_cast<int>(sizeof tabs) - 1;
    int pairs = level / 2;
    for (; pairs > chunk; pairs -= chunk)
        SoOutput::write(tabs);
    SoOutput::write(tabs + (chunk - pairs));
    if (level % 2)
        SoOutput::write("    ");
}

// The library would begin the text with its own header line (again after
// every new file or buffer): the text starts with what is written first.

void MwOutput::maybePause()
{
    if (pause && ++pieces % kPiecesPerPause == 0)
        pause->step();
}

void MwOutput::write(const char c)
{
    maybePause();
    wroteHeader = TRUE;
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
    maybePause();
    wroteHeader = TRUE;
    if (captured >= 0) {
        for (; *s; ++s)
            write(*s);
        return;
    }
    SoOutput::write(s);
}

void MwOutput::write(const float f)
{
    if (isBinary()) {
        SoOutput::write(f);
        return;
    }
    std::string text;
    mwAppendFloat(text, f);
    write(text.c_str());
}

void MwOutput::write(const double d)
{
    if (isBinary()) {
        SoOutput::write(d);
        return;
    }
    // Fifteen digits: the library's reader may miss the last bits of a
    // longer number, which would then change from one save to the next.
    char buf[32];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf - 1, d, std::chars_format::general, 15);
    *r.ptr = '\0';
    write(buf);
}

void mwAppendFloat(std::string &text, float value)
{
    char buf[32];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value);
    text.append(buf, r.ptr);
}

void MwOutput::writeHeader(const char *text)
{
    if (text && *text)
        write(text);
}

bool MwOutput::writesNothing(const SoNode *node)
{
    if (!node)
        return false;
    // Asked for every node copied or written: the answer is kept per type.
    thread_local std::vector<signed char> known;
    return mwAnswerOncePerType(known, node->getTypeId(),
                               [](SoType t) { return t.isDerivedFrom(SoLabel::getClassTypeId()) ? 1 : 0; }) == 1;
}

void MwOutput::writeNodes(SoNode *const *nodes, int count)
{
    MwRuntime::clearWrittenNodes();
    for (int i = 0; i < count; i++) {
        if (!nodes[i] || writesNothing(nodes[i]))
            continue;
        SoWriteAction wa(this);
        wa.apply(nodes[i]);
    }
    MwRuntime::clearWrittenNodes();
}

void MwOutput::write(const SbString &s)
{
    if (isBinary()) {
        SoOutput::write(s);
        return;
    }
    write(mwQuotedString(s.getString()).c_str());
}
