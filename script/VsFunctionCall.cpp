/*
 * Runs script function calls on a shared stack of value slots. A definition gathers parameter and
 * local names, and a name's position is its slot index. A call node pushes a frame of that many
 * slots, evaluates its arguments into the first ones, runs the body with itself as context and
 * pops the frame. Variable nodes reach the slots through that context. Calls share one frame
 * stack, so frames must be popped in the reverse order of their pushes.
 */
#include "script/VsFunctionCall.h"

#include "script/VsRunGuard.h"

#include <memory>

namespace {

VsFunctionDef *g_beingDefined = nullptr;

// Frames live on a stack of heap chunks that never move, so a frame stays put
// while deeper activations come and go.
class FrameStack {
public:
    struct Mark {
        std::size_t chunk;
        int used;
    };

    // A frame never spans two chunks: with 4090 of 4096 slots used, a frame of 10 starts at slot 0
    // of the next chunk, and the mark keeps 4090 for pop.
    VsValue *push(int n, Mark &mark)
    {
        mark = {m_chunk, m_used};
        if (m_chunks.empty())
            addChunk(n);
        if (m_used + n > m_sizes[m_chunk]) {
            // Chunks past the current one hold no live frame, so one that is too small can be
            // replaced without moving a frame in use.
            ++m_chunk;
            if (m_chunk == m_chunks.size())
                addChunk(n);
            else if (m_sizes[m_chunk] < n)
                replaceChunk(m_chunk, n);
            m_used = 0;
        }
        VsValue *p = m_chunks[m_chunk].get() + m_used;
        m_used += n;
        return p;
    }

    void pop(const Mark &mark, VsValue *frame, int n)
    {
        for (int i = 0; i < n; ++i)
            frame[i].setNumber(0.0);
        m_chunk = mark.chunk;
        m_used = mark.used;
    }

private:
    enum { ChunkSlots = 4096 };
    void addChunk(int n)
    {
        int size = n > ChunkSlots ? n : int(ChunkSlots);
        m_chunks.emplace_back(new VsValue[size]);
        m_sizes.push_back(size);
    }
    void replaceChunk(std::size_t i, int n)
    {
        m_chunks[i].reset(new VsValue[n]);
        m_sizes[i] = n;
    }

    std::vector<std::unique_ptr<VsValue[]>> m_chunks;
    std::vector<int> m_sizes;
    std::size_t m_chunk = 0;
    int m_used = 0;
};

FrameStack g_frames;

} // namespace

const VsValue VsFunctionCall::s_default;

VsFunctionDef::VsFunctionDef(const char *name, VsParseContext *context)
    : m_name(name ? name : ""), m_context(context)
{
    g_beingDefined = this;
}

VsFunctionDef::~VsFunctionDef()
{
    delete m_body;
    // A newer definition may have registered itself since, and must stay registered.
    if (g_beingDefined == this)
        g_beingDefined = nullptr;
}

void VsFunctionDef::addParameter(const char *name)
{
    ++m_parameterCount;
    // Goes behind the earlier parameters but ahead of the locals, which shift up by one, so an
    // index from addLocal holds only if no parameter is added later.
    m_names.insert(m_names.begin() + (m_parameterCount - 1), name);
}

int VsFunctionDef::addLocal(const char *name)
{
    ++m_localCount;
    m_names.emplace_back(name);
    return m_parameterCount + m_localCount - 1;
}

int VsFunctionDef::findName(const char *name) const
{
    for (int i = int(m_names.size()) - 1; i >= 0; --i)
        if (m_names[i] == name)
            return i;
    return -1;
}

void VsFunctionDef::setBody(VsStatementList *body)
{
    delete m_body;
    m_body = body;
    if (g_beingDefined == this)
        g_beingDefined = nullptr;
}

VsFunctionDef *VsFunctionDef::beingDefined() { return g_beingDefined; }

void VsFunctionDef::clearBeingDefined() { g_beingDefined = nullptr; }

VsFunctionCall::VsFunctionCall(VsFunctionDef *definition, const std::vector<VsExpr *> &arguments)
    : m_definition(definition)
{
    m_arguments.reserve(arguments.size());
    for (VsExpr *e : arguments) {
        // A skipped argument moves the later ones down by one parameter.
        if (!e)
            continue;
        e->retain();
        m_arguments.push_back(e);
    }
}

VsFunctionCall::~VsFunctionCall()
{
    for (VsExpr *e : m_arguments)
        e->release();
}

VsValue &VsFunctionCall::evaluate(VsValue &out, VsFunctionCall *caller)
{
    struct Activation {
        VsFunctionCall *call;
        VsValue *savedFrame;
        int savedCount;
        VsValue *savedResult;
        FrameStack::Mark mark;
        VsValue *frame = nullptr;
        int slots = 0;
        ~Activation()
        {
            // Recursion can enter the same call node again, so the outer activation's frame and
            // result must come back, also when an exception passes through.
            call->m_frame = savedFrame;
            call->m_slotCount = savedCount;
            call->m_result = savedResult;
            if (frame)
                g_frames.pop(mark, frame, slots);
            VsRunGuard::leaveCall();
        }
    };

    VsValue result = VsValue::undefined();
    // Set up before enterCall, so leaveCall runs after a refused entry too.
    Activation act{this, m_frame, m_slotCount, m_result, {0, 0}};
    if (!VsRunGuard::enterCall()) {
        out = VsValue::undefined();
        return out;
    }

    const VsFunctionDef *def = m_definition;
    const int slots = def->slotCount();
    VsValue *frame = g_frames.push(slots, act.mark);
    // Recorded before the arguments run, so that an exception in one of them still pops the frame.
    act.frame = frame;
    act.slots = slots;

    // Arguments are evaluated in the caller's frame, before the callee's
    // frame becomes current; extra arguments are not evaluated.
    int i = 0;
    // With two parameters and one local, three arguments fill slots 0 and 1 and leave slot 2
    // undefined; one argument leaves slots 1 and 2 undefined.
    const int given = int(m_arguments.size()) < def->parameterCount() ? int(m_arguments.size())
                                                                        : def->parameterCount();
    for (; i < given; ++i)
        m_arguments[i]->evaluate(frame[i], caller);
    for (; i < slots; ++i)
        frame[i] = VsValue::undefined();

    m_frame = frame;
    m_slotCount = slots;
    // setResult writes here; without such a write the call yields undefined.
    m_result = &result;
    if (VsStatementList *body = def->body())
        body->runBody(this);
    out = std::move(result);
    return out;
}

VsValue &VsArgOrLocal::evaluate(VsValue &out, VsFunctionCall *context)
{
    if (context)
        out = context->readSlot(m_index);
    else
        out.setNumber(0.0);
    return out;
}

VsValue &VsArgOrLocal::assign(VsValue &out, const VsValue &value, VsFunctionCall *context)
{
    if (context)
        context->writeSlot(m_index, value);
    out = value;
    return out;
}
