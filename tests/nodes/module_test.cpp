// Where the program's modules are loaded from: beside the program, or from
// ../lib/qbbuild/ as `cmake --install` lays them out; never from the build
// folder when the program runs from anywhere else.
#include "tests/support/QbTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(Modules, LoadFromBesideTheProgramOrItsInstallFolderOnly)
{
    const fs::path root = fs::canonical(qbtest::makeTempFolder());
    const fs::path prefix = root / "prefix";
    ASSERT_EQ(std::system(("\"" QB_CMAKE "\" --install \"" QB_BUILD_DIR "\" --component modules --prefix '" +
                           prefix.string() + "' >/dev/null")
                              .c_str()),
              0);
    const fs::path installed = prefix / "lib/qbbuild";
    for (const char *module : {"libqbassimp.so", "libqbffmpeg.so"})
        ASSERT_TRUE(fs::is_regular_file(installed / module)) << module;
    const fs::path model = root / "tri.raw";
    std::ofstream(model) << "0 0 0 1 0 0 0 1 0\n";

    // The probe copied beside the modules, into the installed tree, and
    // into a folder with no module (the build folder still has both).
    fs::create_directories(root / "beside");
    for (const char *module : {"libqbassimp.so", "libqbffmpeg.so"})
        fs::copy_file(installed / module, root / "beside" / module);
    struct Case {
        fs::path program;
        std::string expected;
    } cases[] = {
        {prefix / "bin", "import " + (installed / "libqbassimp.so").string() + "\nmedia " +
                             (installed / "libqbffmpeg.so").string() + "\n"},
        {root / "beside", "import " + (root / "beside/libqbassimp.so").string() + "\nmedia " +
                              (root / "beside/libqbffmpeg.so").string() + "\n"},
        {root / "elsewhere", "import -\nmedia -\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.program.string());
        fs::create_directories(c.program);
        fs::copy_file(QB_MODULE_PROBE, c.program / "qb_module_probe");
        EXPECT_EQ(qbtest::commandOutput("cd '" + root.string() + "' && '" + (c.program / "qb_module_probe").string() + "' '" +
                         model.string() + "'"),
                  c.expected);
    }
    fs::remove_all(root);
}

}  // namespace
