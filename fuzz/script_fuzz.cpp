// The VRMLScript interpreter: the input is the text of a script. It is bound
// to fields of every type, and when it loads, initialize, a function named
// like each field and shutdown are called.
#include "fuzz/FuzzSupport.h"

#include "script/VsInterpreter.h"
#include "script/VsRunGuard.h"
#include "script/VsScriptHost.h"

#include <Inventor/fields/SoMFColor.h>
#include <Inventor/fields/SoMFFloat.h>
#include <Inventor/fields/SoMFInt32.h>
#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoMFRotation.h>
#include <Inventor/fields/SoMFString.h>
#include <Inventor/fields/SoMFVec2f.h>
#include <Inventor/fields/SoMFVec3f.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFColor.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/fields/SoSFInt32.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/fields/SoSFRotation.h>
#include <Inventor/fields/SoSFString.h>
#include <Inventor/fields/SoSFTime.h>
#include <Inventor/fields/SoSFVec2f.h>
#include <Inventor/fields/SoSFVec3f.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Stands in for a script node: it owns one field of each type listed in the constructor and offers
// them all as exposed fields. It has no urls, because the script text goes straight to loadUrl.
class Host : public VsScriptHost {
public:
    Host()
    {
        // The order counts: the values below are set by position, with keys at 5, indices at 7 and
        // text at 13. A field inserted earlier shifts these, and the static casts would then meet
        // the wrong type.
        add<SoSFBool>("isActive");
        add<SoSFTime>("touchTime");
        add<SoSFColor>("color");
        add<SoMFColor>("colors");
        add<SoSFFloat>("set_fraction");
        add<SoMFFloat>("keys");
        add<SoSFInt32>("count");
        add<SoMFInt32>("indices");
        add<SoSFNode>("node");
        add<SoMFNode>("nodes");
        add<SoSFRotation>("rotation");
        add<SoMFRotation>("orientations");
        add<SoSFString>("string");
        add<SoMFString>("text");
        add<SoSFVec2f>("offset");
        add<SoMFVec2f>("points2");
        add<SoSFVec3f>("position");
        add<SoMFVec3f>("points");
        // Values so that element access and arithmetic have something to read.
        static_cast<SoMFFloat *>(m_entries[5].field.get())->setValues(0, 3, kThree);
        static_cast<SoMFInt32 *>(m_entries[7].field.get())->setValues(0, 3, kThreeInts);
        static_cast<SoMFString *>(m_entries[13].field.get())->setValue("word");
    }

    const char *scriptNodeName() const override { return "Fuzz"; }
    int entryCount() const override { return int(m_entries.size()); }
    // The index is not checked; callers stay below entryCount. The host keeps ownership of the
    // field.
    SoField *entryField(int i) const override { return m_entries[std::size_t(i)].field.get(); }
    const char *entryName(int i) const override { return m_entries[std::size_t(i)].name; }
    int entryKind(int) const override { return ExposedField; }
    int urlCount() const override { return 0; }
    const char *url(int) const override { return ""; }

private:
    // Stores the name as a bare pointer, so it must outlive the host, as the string literals above
    // do.
    template <class F> void add(const char *name) { m_entries.push_back({std::make_unique<F>(), name}); }

    struct Entry {
        std::unique_ptr<SoField> field;
        const char *name;
    };
    std::vector<Entry> m_entries;
    static constexpr float kThree[3] = {0.5f, 1.0f, 2.0f};
    static constexpr int32_t kThreeInts[3] = {0, 1, -1};
};

// Passing the arrays to setValues uses their address, which before C++17 requires a definition
// outside the class.
constexpr float Host::kThree[3];
constexpr int32_t Host::kThreeInts[3];

}  // namespace

FUZZ_STARTS_ENGINE()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Endless loops end after this many steps instead of the interactive budget.
    VsRunGuard::setBudget(20000);
    // Declared before the interpreter that is bound to it, so it is destroyed after it.
    Host host;
    VsInterpreter vs("Fuzz");
    vs.bindHost(host);
    // The prefix marks the text as inline script. loadUrl gets a C string, so the script ends at
    // the first zero byte of the input.
    std::string code = "vrmlscript:" + std::string(reinterpret_cast<const char *>(data), size);
    // Both tests must pass: a script that did not load or is not Ready has nothing to call.
    if (vs.loadUrl(code.c_str()) != 1 || vs.state() != VsInterpreter::Ready)
        return 0;
    vs.callInitialize();
    // The state is tested before each event because a handler can take the interpreter out of
    // Ready, which ends the loop. callShutdown follows even then, so shutdown after a failed
    // handler is tried as well.
    for (int i = 0; i < host.entryCount() && vs.state() == VsInterpreter::Ready; ++i)
        vs.handleHostEvent(host, host.entryField(i));
    vs.callShutdown();
    return 0;
}
