// The program's application without its window (or with it and its panes),
// in a folder and settings file of the test's own, for tests that open a
// world in the editor's document and run a geometry editor's sheet on it.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "app/QbBuildView.h"
#include "app/QbMainFrame.h"
#include "app/SoMfcDoc.h"
#include "platform/AppGlobals.h"
#include "platform/DirectoryStack.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"
#include "tests/support/HangGuard.h"

class EditorAppTest : public ::testing::Test {
protected:
    // TRUE: the main window shows, with its GL panes.
    virtual bool withPanes() const { return false; }
    void SetUp() override
    {
        QbBuildView::createGLWindows = withPanes();
        Profile::app().setPath(dir.filePath(QStringLiteral("QBBUILD2.INI")));
        Profile::app().writeString(QStringLiteral("Application"), QStringLiteral("Directory"), dir.path());
        ui = std::make_unique<RecordingUi>();
        CurrentFolder::set(dir.path());
        ViewSuspendCount = 0;
        app = std::make_unique<QbBuildApp>();
        StartOptions o;
        o.screenDepth = 24;
        o.showSplash = false;
        o.showWindow = withPanes();
        ASSERT_TRUE(app->InitInstance(o));
        if (withPanes())
            app->mainFrame()->resize(1000, 800);
    }
    void TearDown() override
    {
        if (app && withPanes())
            app->mainFrame()->close();
        app.reset();
        SoMfcDoc::FinishReleases();
        ui.reset();
        QbBuildView::createGLWindows = true;
    }
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
    static QByteArray read(const QString &p)
    {
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QbBuildDoc *open(const QString &p)
    {
        auto *doc = static_cast<QbBuildDoc *>(app->OpenDocumentFile(p));
        if (doc) {
            EXPECT_TRUE(QTest::qWaitFor([doc] { return !doc->loading; }, qbtest::kHangGuardMs));
        }
        return doc;
    }
    // Writes a world from `text` under `name` and opens it.
    QbBuildDoc *openWorld(const char *name, const char *text)
    {
        QFile f(path(name));
        if (!f.open(QIODevice::WriteOnly))
            return nullptr;
        f.write(text);
        f.close();
        return open(path(name));
    }
    // The next modal sheet of type `Sheet` is worked by `drive` once shown
    // with its editing window's scene built, then closed with OK (true) or
    // Cancel.
    template <class Sheet>
    void onSheet(bool ok, std::function<void(Sheet *)> drive)
    {
        ui->modalHandler = [ok, drive](QDialog *d) {
            auto *sheet = qobject_cast<Sheet *>(d);
            ASSERT_TRUE(sheet);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
            auto *w = sheet->window();
            ASSERT_TRUE(w);
            ASSERT_TRUE(QTest::qWaitFor([w] { return w->scene() && w->scene()->built(); }, qbtest::kHangGuardMs));
            drive(sheet);
            QPushButton *button = sheet->template findChild<QPushButton *>(QLatin1String(ok ? "1" : "2"));
            ASSERT_TRUE(button);
            QTest::mouseClick(button, Qt::LeftButton);
        };
    }

    QTemporaryDir dir;
    std::unique_ptr<RecordingUi> ui;
    std::unique_ptr<QbBuildApp> app;
};
