// The editor in a benchmark: started without windows, its event loop run
// until a condition holds.
#pragma once

#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "app/QbBuildView.h"
#include "app/SoMfcDoc.h"
#include "kit/SoMfcGLBase.h"
#include "tree/TreeView.h"

#include <QEventLoop>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <string>

namespace benchloop {

// A 10 ms tick of the event loop that notes the longest gap between two of
// its turns and the most CPU time the main thread spent in one gap, in
// seconds (on a busy machine a gap also holds the time other processes had).
class GapTick {
public:
    struct Gap {
        double wall = 0, cpu = 0;
        void note(const Gap &g)
        {
            wall = std::max(wall, g.wall);
            cpu = std::max(cpu, g.cpu);
        }
    };
    // onTick: each gap as it ends.
    explicit GapTick(std::function<void(const Gap &)> onTick = nullptr) : m_onTick(std::move(onTick))
    {
        m_tick.setInterval(10);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const Gap g{since(m_last), cpuNow() - m_lastCpu};
            restart();
            longest.note(g);
            if (m_onTick)
                m_onTick(g);
        });
        restart();
        m_tick.start();
    }
    Gap longest;
    // The time of the last turn.
    std::chrono::steady_clock::time_point last() const { return m_last; }

private:
    static double cpuNow()
    {
        timespec t;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
    static double since(std::chrono::steady_clock::time_point t)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    }
    void restart()
    {
        m_last = std::chrono::steady_clock::now();
        m_lastCpu = cpuNow();
    }
    QTimer m_tick;
    std::function<void(const Gap &)> m_onTick;
    std::chrono::steady_clock::time_point m_last;
    double m_lastCpu = 0;
};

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

// The longest gap between ticks from `act`, run in the loop's next turn,
// until the loop has turned `afterMs` past its end (an act may turn the
// loop itself, as a save does).
inline GapTick::Gap gapAfter(const std::function<void()> &act, int afterMs)
{
    GapTick tick;
    auto end = std::chrono::steady_clock::time_point::max();
    QTimer::singleShot(0, [&] {
        act();
        end = std::chrono::steady_clock::now() + std::chrono::milliseconds(afterMs);
    });
    runUntil([&] { return tick.last() > end; });
    return tick.longest;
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
    QbBuildView::createGLWindows = true;
    StartOptions o;
    o.screenDepth = 24;
    o.showSplash = false;
    o.showWindow = true;
    app.InitInstance(o);
    // As a user's first world comes: after the window is up and the GL
    // driver has loaded behind it.
    runUntil([] { return !SoMfcGLBase::GLPreparing(); });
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
