// main() of the pane-drawing tests: the widget application (for the editor's
// windows) only when tests run, so that listing them needs no display.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/MwRuntime.h"
#include "nodes/MwRegistration.h"

int main(int argc, char **argv)
{
    bool listing = false;
    for (int i = 1; i < argc; i++)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            listing = true;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    std::unique_ptr<QApplication> app;
    if (!listing) {
        app = std::make_unique<QApplication>(argc, argv);
        MwRegistration::init();
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
