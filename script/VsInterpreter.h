// The VRMLScript interpreter of one Script node: binds the node's fields,
// loads the code named by its url and calls script functions.
#pragma once

#include <string>

class SoField;
class VsParseContext;
class VsScriptHost;

class VsInterpreter {
public:
    enum State { Ready = 0, FailedWithMessage = 2, FailedSilently = 3 };

    explicit VsInterpreter(const char *nodeName);
    ~VsInterpreter();
    VsInterpreter(const VsInterpreter &) = delete;
    VsInterpreter &operator=(const VsInterpreter &) = delete;

    // Tries one url entry; non-zero tells the caller to try no further entries.
    int loadUrl(const char *url);
    bool parseInline(const char *url);
    bool parseFile(const char *path);
    bool bindField(SoField *field, const char *name);
    void callInitialize();
    void callShutdown();
    void callFunction(const char *name);
    bool callEventFunction(SoField *field, const char *name);

    static void errorCB(void *interpreter, int line, const char *report);

    // What the Script node does with its interpreter.
    // Binds every non-internal interface entry of the host.
    void bindHost(const VsScriptHost &host);
    // Offers the host's url entries in order until one ends the search; does
    // nothing once the load-tried flag is set.
    void loadHostUrls(const VsScriptHost &host);
    // Calls the function named like the entry that holds the field.
    bool handleHostEvent(const VsScriptHost &host, SoField *field);

    bool loadTried() const { return m_loadTried != 0; }
    int state() const { return m_state; }
    VsParseContext *parseContext() const { return m_context; }
    int lastErrorLine() const { return m_errorLine; }
    const std::string &lastError() const { return m_errorText; }

private:
    bool runParse(const char *text);
    void callWithArguments(const char *name, SoField *valueField);
    void reportRuntimeStop(int reason);

    VsParseContext *m_context;
    int m_loadTried = 0;
    std::string m_nodeName;
    bool m_hasNodeName;
    int m_state = Ready;
    int m_errorLine = 0;
    std::string m_errorText;
};
