// Saving a world with drag sensors keeps nothing: whatever a save sets up
// for the sensors' dragger parts goes with it, so that many saves of the
// same world hold no more memory than a few.
#include "core/MwRuntime.h"
#include "core/MwVrmlText.h"
#include "tests/support/QbTest.h"

#include <Inventor/nodes/SoSeparator.h>

#include <gtest/gtest.h>

#include <malloc.h>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// The bytes the program has allocated and not freed.
size_t allocatedBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

TEST(SensorSave, ManySavesOfDragSensorsHoldNoMoreThanAFew)
{
    SoSeparator *root = qbtest::parse("#VRML V2.0 utf8\n"
                                      "Transform { children [ CylinderSensor { } Shape { geometry Box { } } ] }\n"
                                      "Transform { children [ DEF P PlaneSensor { } Shape { geometry Box { } } ] }\n"
                                      "Transform { children [ SphereSensor { } Shape { geometry Box { } } ] }\n"
                                      "ROUTE P.translation_changed TO P.set_offset\n");
    ASSERT_TRUE(root);
    std::vector<SoNode *> nodes;
    for (int i = 0; i < root->getNumChildren(); i++)
        nodes.push_back(root->getChild(i));
    const std::string first = mwWriteVrml(nodes.data(), int(nodes.size()));
    for (const char *sensor : {"CylinderSensor", "PlaneSensor", "SphereSensor"})
        EXPECT_NE(first.find(sensor), std::string::npos) << sensor;
    const std::string file = qbtest::makeTempFolder() + "/saved.wrl";
    // Into memory (copies, the clipboard) and into a file, as the editor saves.
    const auto save = [&] {
        EXPECT_EQ(mwWriteVrml(nodes.data(), int(nodes.size())), first);
        EXPECT_TRUE(MwRuntime::writeFile(file.c_str(), "#VRML V2.0 utf8\n", nodes.data(), int(nodes.size())));
    };
    for (int i = 0; i < 5; i++)
        save();   // what the library keeps for good is set up by now
    const size_t before = allocatedBytes();
    for (int i = 0; i < 50; i++)
        save();
    // A sensor keeping a part's write data would hold kilobytes a save.
    EXPECT_LT(allocatedBytes(), before + 4096);
    root->unref();
}

// Worlds read, saved and closed one after another (closed as the editor
// releases a world: each node lets go of what it holds, then goes) leave
// nothing behind either: a save sets nothing up that outlives the sensors.
TEST(SensorSave, SavedAndClosedWorldsLeaveNothingBehind)
{
    const char *text = "#VRML V2.0 utf8\n"
                       "Transform { children [ CylinderSensor { } Shape { geometry Box { } } ] }\n"
                       "Group { children [ PlaneSensor { } Shape { geometry Box { } } ] }\n"
                       "Transform { children [ SphereSensor { } Shape { geometry Box { } } ] }\n";
    const auto release = [](SoNode *node, const auto &self) -> void {
        if (node->isOfType(SoGroup::getClassTypeId()))
            for (int i = static_cast<SoGroup *>(node)->getNumChildren() - 1; i >= 0; i--)
                self(static_cast<SoGroup *>(node)->getChild(i), self);
        MwRuntime::clearNodeReferences(node);
    };
    const auto roundTrip = [&](bool saved) {
        SoSeparator *root = qbtest::parse(text);
        ASSERT_TRUE(root);
        std::vector<SoNode *> nodes;
        for (int i = 0; i < root->getNumChildren(); i++)
            nodes.push_back(root->getChild(i));
        if (saved)
            EXPECT_NE(mwWriteVrml(nodes.data(), int(nodes.size())).find("SphereSensor"), std::string::npos);
        release(root, release);
        root->unref();
    };
    for (bool saved : {false, true}) {
        for (int i = 0; i < 5; i++)
            roundTrip(saved);
        const size_t before = allocatedBytes();
        for (int i = 0; i < 50; i++)
            roundTrip(saved);
        EXPECT_LT(allocatedBytes(), before + 4096) << (saved ? "saved" : "not saved");
    }
}
}  // namespace
