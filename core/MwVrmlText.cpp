#include "core/MwVrmlText.h"

#include "core/MwRuntime.h"

#include "core/MwOutput.h"
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cstdlib>
#include <cstring>

const char *const MW_PRIVATE_HEADER = "#QbVRML V2.0 utf8";

SoSeparator *mwParseVrml(const std::string &text)
{
    SoNode *node = MwRuntime::readBuffer(text.data(), static_cast<int>(text.size()));
    if (!node)
        return nullptr;
    SoSeparator *root;
    if (node->getTypeId() == SoSeparator::getClassTypeId()) {
        root = static_cast<SoSeparator *>(node);
    } else {
        root = new SoSeparator;
        root->addChild(node);
    }
    root->ref();
    return root;
}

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
