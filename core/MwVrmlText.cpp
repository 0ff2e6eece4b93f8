/*
 * Turns VRML text into a referenced scene and nodes back into text, using memory buffers in both
 * directions.
 */
#include "core/MwVrmlText.h"

#include "core/MwRuntime.h"

#include "core/MwOutput.h"
#include <Inventor/nodes/SoSeparator.h>

#include <cstdlib>

const char *const MW_PRIVATE_HEADER = "#QbVRML V2.0 utf8";

SoSeparator *mwParseVrml(const std::string &text)
{
    SoNode *node = MwRuntime::readBuffer(text.data(), static_cast<int>(text.size()));
    if (!node)
        return nullptr;
    SoSeparator *root;
    // A lone top-level separator becomes the root itself; a node of another type gets a new
    // separator around it.
    if (node->getTypeId() == SoSeparator::getClassTypeId()) {
        root = static_cast<SoSeparator *>(node);
    } else {
        root = new SoSeparator;
        root->addChild(node);
    }
    root->ref();
    return root;
}

// The text a"b becomes "a\"b", and a null pointer gives an empty pair of quotes.
std::string mwQuotedString(const char *value)
{
    std::string quoted("\"");
    for (const char *s = value ? value : ""; *s; ++s) {
        if (*s == '"' || *s == '\\')
            quoted += '\\';
        quoted += *s;
    }
    quoted += '"';
    return quoted;
}

// Growth uses realloc, so the first buffer must come from malloc and the last be released with
// free.
static void *growBuffer(void *ptr, size_t size) { return std::realloc(ptr, size); }

std::string mwWriteVrml(SoNode *const *nodes, int count)
{
    MwOutput out;
    size_t initial = 4096;
    out.setBuffer(std::malloc(initial), initial, growBuffer);
    out.writeNodes(nodes, count);
    void *buf = nullptr;
    size_t size = 0;
    out.getBuffer(buf, size);
    std::string text(static_cast<const char *>(buf), size);
    std::free(buf);
    return text;
}
