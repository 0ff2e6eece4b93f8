// The editor's application in the test process without a window or GL
// panes, with a profile and a current folder of its own and a recording UI
// service: the fixture the headless document tests share.
#pragma once

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include <Inventor/SoDB.h>
#include <Inventor/fields/SoSFBool.h>

#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "app/QbBuildView.h"
#include "app/SoMfcDoc.h"
#include "platform/AppGlobals.h"
#include "platform/DirectoryStack.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"
#include "tests/support/EventLoop.h"

namespace qbtest {

class HeadlessEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QbBuildView::createGLWindows = false;
        Profile::app().setPath(dir.filePath(QStringLiteral("QBBUILD2.INI")));
        Profile::app().writeString(QStringLiteral("Application"), QStringLiteral("Directory"), dir.path());
        ui = std::make_unique<RecordingUi>();
        CurrentFolder::set(dir.path());
        ViewSuspendCount = 0;
        if (auto *f = static_cast<SoSFBool *>(SoDB::getGlobalField("MwTestMode")))
            f->setValue(FALSE);
        app = std::make_unique<QbBuildApp>();
        StartOptions o;
        o.screenDepth = 24;
        o.showSplash = false;
        o.showWindow = false;
        ASSERT_TRUE(app->InitInstance(o));
        QbBuildDoc::untitledSaveCounter = 1;
    }
    void TearDown() override
    {
        app.reset();
        SoMfcDoc::FinishReleases();
        ui.reset();
        QbBuildView::createGLWindows = true;
    }
    // Writes `text` to `name` in the test's folder; the file's path.
    QString write(const QString &name, const QByteArray &text)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path;
    }
    static void pump(int ms = 0) { qbtest::pump(ms); }
    template <class Done>
    static bool pumpUntil(Done done, int ms = 5000)
    {
        return qbtest::pumpUntil(done, ms);
    }

    QTemporaryDir dir;
    std::unique_ptr<RecordingUi> ui;
    std::unique_ptr<QbBuildApp> app;
};

}  // namespace qbtest
