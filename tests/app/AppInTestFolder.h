// The editor's application in the test process, with a settings file, a
// current folder and a recording UI service of the test's own.
#pragma once

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "app/QbBuildApp.h"
#include "platform/AppGlobals.h"
#include "platform/DirectoryStack.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"

class AppInTestFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        Profile::app().setPath(dir.filePath(QStringLiteral("QBBUILD2.INI")));
        ui = std::make_unique<RecordingUi>();
        CurrentFolder::set(dir.path());
        QbBuildApp::documentClosing = 0;
        ViewSuspendCount = 0;
    }
    void TearDown() override
    {
        app.reset();
        ui.reset();
    }
    // Starts a new application with `o`, without the splash and the window.
    bool start(StartOptions o)
    {
        app.reset();
        app = std::make_unique<QbBuildApp>();
        o.showSplash = false;
        o.showWindow = false;
        return app->InitInstance(o);
    }

    QTemporaryDir dir;
    std::unique_ptr<RecordingUi> ui;
    std::unique_ptr<QbBuildApp> app;
};
