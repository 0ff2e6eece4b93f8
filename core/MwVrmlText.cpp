#include "core/MwVrmlText.h"

#include "core/MwRuntime.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include "core/MwOutput.h"
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cstdlib>
#include <cstring>

const char *const MW_PRIVATE_HEADER = "#QbVRML V2.0 utf8";

namespace {

bool isIdFirst(unsigned char c)
{
    if (c <= 0x20 || c == 0x7f)
        return false;
    if (c >= '0' && c <= '9')
        return false;
    return !std::strchr("\"#',.[]\\{}+-", c);
}

bool isIdRest(unsigned char c)
{
    if (c <= 0x20 || c == 0x7f)
        return false;
    return !std::strchr("\"#',.[]\\{}", c);
}

}  // namespace

std::string mwMapNodeNames(const char *text, size_t length)
{
    std::string out;
    out.reserve(length + 64);
    size_t i = 0;
    if (length >= 5 && std::strncmp(text, "#VRML", 5) == 0) {
        while (i < length && text[i] != '\n' && text[i] != '\r')
            i++;
    }
    out += MW_PRIVATE_HEADER;
    out += '\n';

    while (i < length) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '#') {   // comment to the end of the line
            while (i < length && text[i] != '\n' && text[i] != '\r')
                out += text[i++];
            continue;
        }
        if (c == '"') {   // string with backslash escapes
            out += text[i++];
            while (i < length && text[i] != '"') {
                if (text[i] == '\\' && i + 1 < length)
                    out += text[i++];
                out += text[i++];
            }
            if (i < length)
                out += text[i++];
            continue;
        }
        if (isIdFirst(c) && (i == 0 || !isIdRest(static_cast<unsigned char>(text[i - 1])))) {
            size_t end = i + 1;
            while (end < length && isIdRest(static_cast<unsigned char>(text[end])))
                end++;
            size_t k = end;
            while (k < length && (text[k] == ' ' || text[k] == '\t' || text[k] == '\n' || text[k] == '\r'))
                k++;
            std::string word(text + i, end - i);
            if (k < length && text[k] == '{') {
                SoType t = MwRuntime::typeFromVrmlName(word.c_str());
                if (t != SoType::badType())
                    word = t.getName().getString();
            }
            out += word;
            i = end;
            continue;
        }
        out += text[i++];
    }
    return out;
}

SoSeparator *mwParseVrml(const std::string &text)
{
    std::string mapped = mwMapNodeNames(text.data(), text.size());
    SoInput in;
    in.setBuffer(mapped.data(), mapped.size());
    SoSeparator *root = SoDB::readAll(&in);
    if (root)
        root->ref();
    return root;
}

static void *growBuffer(void *ptr, size_t size) { return std::realloc(ptr, size); }

std::string mwWriteVrml(SoNode *const *nodes, int count)
{
    MwRuntime::clearWrittenNodes();
    MwOutput out;
    size_t initial = 4096;
    out.setBuffer(std::malloc(initial), initial, growBuffer);
    out.setFloatPrecision(6);
    out.setHeaderString(MW_PRIVATE_HEADER);
    for (int i = 0; i < count; i++) {
        if (!nodes[i])
            continue;
        SoWriteAction wa(&out);
        wa.apply(nodes[i]);
    }
    void *buf = nullptr;
    size_t size = 0;
    out.getBuffer(buf, size);
    std::string text(static_cast<const char *>(buf), size);
    std::free(buf);
    MwRuntime::clearWrittenNodes();

    // Drop the header line and the blank lines after it.
    if (text.compare(0, std::strlen(MW_PRIVATE_HEADER), MW_PRIVATE_HEADER) == 0) {
        size_t p = text.find('\n');
        p = p == std::string::npos ? text.size() : p + 1;
        while (p < text.size() && text[p] == '\n')
            p++;
        text.erase(0, p);
    }
    return text;
}
