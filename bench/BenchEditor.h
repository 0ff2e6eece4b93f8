// The editor in a benchmark: started without windows, its event loop run
// until a condition holds.
#pragma once

#include "app/QbBuildApp.h"
#include "app/QbBuildView.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>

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

}  // namespace benchloop
