// main() of the key framer's end-to-end tests: a GUI application for the
// screen grabs, and the scene library alone (none of the editor's node
// classes), so that saved worlds are read as any other browser reads them.
#include <Inventor/SoDB.h>
#include <Inventor/VRMLnodes/SoVRML.h>

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

int main(int argc, char **argv)
{
    bool listing = false;
    for (int i = 1; i < argc; i++)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            listing = true;
    std::unique_ptr<QGuiApplication> app;
    if (!listing) {
        // Without a display the cases report themselves skipped.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
        SoDB::init();
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
