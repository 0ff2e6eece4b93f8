/*
 * Drives the generated parser over a script's text and owns the functions that result. While
 * parse() runs, g_current names the active context, which lets the static newFunction() and
 * reportError() find it without a parameter. The first error empties g_current, so later reports
 * do nothing and later functions are not recorded in the context. Symbols and recorded functions
 * stay until the context is destroyed.
 */
#include "script/VsParseContext.h"

#include "script/VsField.h"
#include "script/VsFunctionCall.h"

#include <cstdio>
#include <cstring>

int vsParserRun();   // the generated parser

namespace {
VsParseContext *g_current = nullptr;

bool isPrintable(unsigned char c) { return c >= 32 && c <= 126; }
} // namespace

VsParseContext::~VsParseContext()
{
    // A context destroyed during its own parse must not stay reachable through the static
    // functions.
    if (g_current == this)
        g_current = nullptr;
    for (VsFunctionDef *f : m_functions)
        delete f;
    for (auto &s : m_symbols)
        s.second->release();
}

VsParseContext *VsParseContext::current() { return g_current; }

void VsParseContext::clearCurrent() { g_current = nullptr; }

int VsParseContext::peekChar(int ahead) const
{
    // Every character on the way is checked, so looking far ahead near the end gives 0 instead of
    // reading beyond the terminator.
    for (int i = 0; i < ahead; ++i)
        if (m_text[m_pos + i] == '\0')
            return 0;
    return static_cast<unsigned char>(m_text[m_pos + ahead]);
}

void VsParseContext::beginText(const char *text)
{
    m_text = text ? text : "";
    m_pos = 0;
    m_lines = 0;
    m_errors = 0;
}

bool VsParseContext::parse(const char *text, const char *nodeName)
{
    if (g_current)
        return false;
    g_current = this;
    beginText(text);
    if (nodeName) {
        m_nodeName = nodeName;
        m_hasNodeName = true;
    }
    // A destructor does the cleanup so that it also happens if the parser throws. The text belongs
    // to the caller, so the pointer is dropped here; g_current may already be null after an error.
    struct Finish {
        VsParseContext *self;
        ~Finish()
        {
            if (g_current == self)
                g_current = nullptr;
            self->m_text = nullptr;
        }
    } finish{this};
    vsParserRun();
    return m_errors == 0;
}

void VsParseContext::addSymbol(const char *name, VsField *wrapper)
{
    wrapper->retain();
    m_symbols.emplace_back(name ? name : "", wrapper);
}

VsField *VsParseContext::findSymbol(const char *name) const
{
    // With duplicate names the first one added wins.
    for (const auto &s : m_symbols)
        if (s.first == name)
            return s.second;
    return nullptr;
}

VsFunctionDef *VsParseContext::findFunction(const char *name) const
{
    for (VsFunctionDef *f : m_functions)
        if (std::strcmp(f->name(), name) == 0)
            return f;
    return nullptr;
}

VsFunctionDef *VsParseContext::newFunction(const char *name)
{
    VsParseContext *ctx = g_current;
    VsFunctionDef *f = new VsFunctionDef(name, ctx);
    if (ctx)
        ctx->m_functions.push_back(f);
    return f;
}

void VsParseContext::reportError(const char *message)
{
    VsParseContext *ctx = g_current;
    if (!ctx || ctx->m_errors > 0)
        return;
    ++ctx->m_errors;

    // The printable run around the read position.
    const char *text = ctx->m_text ? ctx->m_text : "";
    // The quoted run stops at a newline, tab or non-ASCII byte on either side: in "a = ;" followed
    // by a newline, position 4 yields the whole "a = ;".
    int start = ctx->m_pos;
    while (start > 0 && isPrintable(static_cast<unsigned char>(text[start - 1])))
        --start;
    int end = ctx->m_pos;
    while (isPrintable(static_cast<unsigned char>(text[end])))
        ++end;
    std::string run(text + start, text + end);

    // m_lines counts the line ends already read, so the first line is 1.
    const int line = ctx->m_lines + 1;
    char head[64];
    std::string report;
    if (ctx->m_callback && ctx->m_hasNodeName) {
        std::snprintf(head, sizeof head, ": line %d ", line);
        report = "Script node " + ctx->m_nodeName + ": " + message + head;
    } else if (ctx->m_callback) {
        std::snprintf(head, sizeof head, ": line %d ", line);
        report = std::string("Unnamed Script node: ") + message + head;
    } else {
        report = std::string("Script node: ") + message + ": line ";
    }
    report += '"';
    report += run;
    report += "\"\n";

    if (ctx->m_callback)
        ctx->m_callback(ctx->m_userData, line, report.c_str());
    else
        std::fputs(report.c_str(), stderr);
    g_current = nullptr;
}
