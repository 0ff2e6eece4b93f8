// The editor in a benchmark: started without windows, its event loop run
// until a condition holds.
#pragma once

#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "app/QbBuildView.h"
#include "app/SoMfcDoc.h"
#include "tree/TreeView.h"

#include <QEventLoop>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <string>

namespace benchloop {

// Runs the event loop (deferred deletes included) until done() holds.
template <class Done>
void runUntil(Done done)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    poll.start();
    if (!done())
        loop.exec();
}

// Starts `app` without a window, splash or GL panes.
inline void startEditor(QbBuildApp &app)
{
    QbBuildView::createGLWindows = false;
    StartOptions o;
    o.screenDepth = 24;
    o.showSplash = false;
    o.showWindow = false;
    app.InitInstance(o);
}

// Starts `app` with its main window and GL panes on the display.
inline void startEditorWindow(QbBuildApp &app)
{
    StartOptions o;
    o.screenDepth = 24;
    o.showSplash = false;
    o.showWindow = true;
    app.InitInstance(o);
}

// Writes `text` to the file `path`.
inline void writeFile(const QString &path, const std::string &text)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text.data(), qint64(text.size()));
}

// Opens the world and runs the loop until it is read and attached, its
// object tree built in full; nullptr when it did not open.
inline QbBuildDoc *openWorld(QbBuildApp &app, const QString &path)
{
    QPointer<QbBuildDoc> doc = static_cast<QbBuildDoc *>(app.OpenDocumentFile(path));
    runUntil([&] { return !doc || !doc->loading; });
    if (doc)
        doc->objectTree()->FinishAttach();
    return doc;
}

// Closes the document without asking and runs the loop until it is gone.
inline void closeWorld(QbBuildDoc *document)
{
    QPointer<QbBuildDoc> doc = document;
    doc->setModifiedFlag(false);
    doc->OnCloseDocument();
    runUntil([&] { return !doc && !SoMfcDoc::ReleasePending(); });
}

}  // namespace benchloop
