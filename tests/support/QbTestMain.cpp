// main() of the engine test binaries: the scene library and the scene core
// start once for the whole binary.
#include "tests/support/QbTest.h"

#include <gtest/gtest.h>

namespace {
class CoreEnvironment : public ::testing::Environment {
public:
    void SetUp() override { qbtest::startEngine(); }
};
}  // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new CoreEnvironment);
    return RUN_ALL_TESTS();
}
