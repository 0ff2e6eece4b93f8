// The editor's application in the test process, with its main window shown
// on the test run's display: the fixture the pane tests share.
#pragma once

#include <QClipboard>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include <Inventor/actions/SoSearchAction.h>

#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "app/QbMainFrame.h"
#include "app/SoMfcDoc.h"
#include "platform/AppGlobals.h"
#include "platform/DirectoryStack.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"
#include "tests/support/EventLoop.h"
#include "tests/support/gl/QbGl.h"

namespace qbtest {

// The first node of a name below root, in node fields too.
inline SoNode *findNamed(SoNode *root, const char *name)
{
    SoSearchAction search;
    search.setName(SbName(name));
    search.setInterest(SoSearchAction::FIRST);
    search.setSearchingAll(TRUE);
    search.apply(root);
    return search.getPath() ? search.getPath()->getTail() : nullptr;
}

class AppWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!qbgl::available())
            GTEST_SKIP() << "no GL display";
        Profile::app().setPath(dir.filePath(QStringLiteral("QBBUILD2.INI")));
        CurrentFolder::set(dir.path());
        ui = std::make_unique<RecordingUi>();
        ViewSuspendCount = 0;
        ASSERT_TRUE(startApp());
    }
    // Starts the editor's application (again, after app.reset()).
    bool startApp()
    {
        app = std::make_unique<QbBuildApp>();
        StartOptions o;
        o.screenDepth = 24;
        o.showSplash = false;
        o.showWindow = true;
        if (!app->InitInstance(o))
            return false;
        app->mainFrame()->resize(windowWidth, windowHeight);
        return true;
    }
    void TearDown() override
    {
        if (app)
            app->mainFrame()->close();
        app.reset();
        SoMfcDoc::FinishReleases();
        ui.reset();
        // This process must not stay the clipboard's owner: the programs
        // that later tests start ask the owner for its contents whenever
        // they offer Paste, and this process does not answer while it
        // waits for them.
        QGuiApplication::clipboard()->clear();
    }
    // Writes `text` to `name` in the test's folder; the file's path.
    QString write(const QString &name, const QByteArray &text)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return f.fileName();
    }
    // Opens a world and waits for its attach; nullptr when it does not load.
    QbBuildDoc *openWorld(const QString &path)
    {
        auto *doc = static_cast<QbBuildDoc *>(app->OpenDocumentFile(path));
        if (!doc || !pumpUntil([doc] { return !doc->loading; }))
            return nullptr;
        return doc;
    }

    int windowWidth = 900, windowHeight = 700;
    QTemporaryDir dir;
    std::unique_ptr<RecordingUi> ui;
    std::unique_ptr<QbBuildApp> app;
};

}  // namespace qbtest
