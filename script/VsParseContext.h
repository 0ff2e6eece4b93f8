// The compiled code of one Script node: the symbol table of bound fields, the
// function definitions of every parse, and the parser's error reporting.
#pragma once

#include <string>
#include <utility>
#include <vector>

class VsField;
class VsFunctionDef;

class VsParseContext {
public:
    using ErrorCallback = void (*)(void *userData, int line, const char *report);

    VsParseContext() = default;
    ~VsParseContext();
    VsParseContext(const VsParseContext &) = delete;
    VsParseContext &operator=(const VsParseContext &) = delete;

    // Compiles the text; true when no error was reported. False at once,
    // without a report, while another parse is running.
    bool parse(const char *text, const char *nodeName);

    void addSymbol(const char *name, VsField *wrapper);
    VsField *findSymbol(const char *name) const;
    VsFunctionDef *findFunction(const char *name) const;
    // Creates a function of that name in the context being parsed.
    static VsFunctionDef *newFunction(const char *name);
    // Reports the first error of the running parse; later ones are ignored.
    static void reportError(const char *message);

    void setErrorCallback(ErrorCallback cb, void *userData)
    {
        m_callback = cb;
        m_userData = userData;
    }

    // The context whose parse is running, or null.
    static VsParseContext *current();
    static void clearCurrent();

    // Lexer access to the text being read.
    int readChar()
    {
        unsigned char c = static_cast<unsigned char>(m_text[m_pos]);
        if (c == 0)
            return 0;   // the end is never passed
        ++m_pos;
        if (c == '\n' || c == '\f')
            ++m_lines;
        return c;
    }
    int peekChar(int ahead = 0) const;
    void unreadChar()
    {
        if (m_pos <= 0)
            return;
        --m_pos;
        char c = m_text[m_pos];
        if (c == '\n' || c == '\f')
            --m_lines;
    }
    int position() const { return m_pos; }
    int lineCount() const { return m_lines; }
    int errorCount() const { return m_errors; }
    const std::vector<VsFunctionDef *> &functions() const { return m_functions; }

    // Starts reading a text without parsing it (the lexer tests use this).
    void beginText(const char *text);

private:
    const char *m_text = nullptr;
    int m_pos = 0;
    int m_lines = 0;
    std::vector<std::pair<std::string, VsField *>> m_symbols;
    std::vector<VsFunctionDef *> m_functions;
    int m_errors = 0;
    std::string m_nodeName;
    bool m_hasNodeName = false;
    ErrorCallback m_callback = nullptr;
    void *m_userData = nullptr;
};
