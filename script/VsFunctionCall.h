// Script functions at run time: a function definition, a call of it with the
// frame of arguments and locals it builds, and the variable node that reads
// and writes frame slots.
#pragma once

#include "script/VsStatement.h"

#include <string>
#include <vector>

class VsParseContext;

class VsFunctionDef {
public:
    VsFunctionDef(const char *name, VsParseContext *context);
    virtual ~VsFunctionDef();
    VsFunctionDef(const VsFunctionDef &) = delete;
    VsFunctionDef &operator=(const VsFunctionDef &) = delete;

    void addParameter(const char *name);
    int addLocal(const char *name);
    // Newest to oldest among parameters and locals; -1 when the name is not there.
    int findName(const char *name) const;
    void setBody(VsStatementList *body);

    VsStatementList *body() const { return m_body; }
    const char *name() const { return m_name.c_str(); }
    int parameterCount() const { return m_parameterCount; }
    int localCount() const { return m_localCount; }
    int slotCount() const { return m_parameterCount + m_localCount; }
    VsParseContext *parseContext() const { return m_context; }

    // The function the parser is filling, or null.
    static VsFunctionDef *beingDefined();
    static void clearBeingDefined();

private:
    VsStatementList *m_body = nullptr;
    std::string m_name;
    int m_parameterCount = 0;
    int m_localCount = 0;
    std::vector<std::string> m_names;
    VsParseContext *m_context;
};

class VsFunctionCall : public VsExpr {
public:
    // Retains every argument (absent ones are skipped).
    VsFunctionCall(VsFunctionDef *definition, const std::vector<VsExpr *> &arguments);
    ~VsFunctionCall() override;

    VsValue &evaluate(VsValue &out, VsFunctionCall *caller) override;

    const VsValue &readSlot(int index) const
    {
        return unsigned(index) < unsigned(m_slotCount) ? m_frame[index] : s_default;
    }
    // The slot itself, to change in place (null outside the frame).
    VsValue *slot(int index) { return unsigned(index) < unsigned(m_slotCount) ? &m_frame[index] : nullptr; }
    void writeSlot(int index, const VsValue &value)
    {
        if (unsigned(index) < unsigned(m_slotCount))
            m_frame[index] = value;
    }
    void setResult(const VsValue &value)
    {
        if (m_result)
            *m_result = value;
    }

    VsFunctionDef *definition() const { return m_definition; }

private:
    VsFunctionDef *m_definition;
    std::vector<VsExpr *> m_arguments;
    VsValue *m_frame = nullptr;   // frame of the running activation
    int m_slotCount = 0;
    VsValue *m_result = nullptr;  // result of the running activation
    static const VsValue s_default;
};

class VsArgOrLocal : public VsVar {
public:
    explicit VsArgOrLocal(int index) : m_index(index) {}
    VsValue &evaluate(VsValue &out, VsFunctionCall *context) override;
    double evaluateNumber(VsFunctionCall *context) override
    {
        return context ? context->readSlot(m_index).toNumber() : 0.0;
    }
    const VsValue &evaluateInPlace(VsValue &scratch, VsFunctionCall *context) override
    {
        return context ? context->readSlot(m_index) : evaluate(scratch, context);
    }
    bool isPlain() const override { return true; }
    VsValue &assign(VsValue &out, const VsValue &value, VsFunctionCall *context) override;
    int index() const { return m_index; }

private:
    int m_index;
};
