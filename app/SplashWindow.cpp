/*
 * Keeps at most one picture window up at a time, tracked by g_splash. ShowSplash builds and
 * centres it and arms a one-second timer, while FilterMessage ends it sooner on a key or mouse
 * press. Both ways lead to closeSplash, and WA_DeleteOnClose then frees the window.
 */
#include "app/SplashWindow.h"

#include <QEvent>
#include <QIcon>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "res/Art.h"

namespace {
SplashWindow *g_splash = nullptr;
bool g_enabled = true;
}

void SplashWindow::EnableSplash(bool enable) { g_enabled = enable; }
SplashWindow *SplashWindow::current() { return g_splash; }

SplashWindow::SplashWindow(QWidget *parent, const QPixmap &picture)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_picture(picture)
{
    setObjectName(QStringLiteral("SplashWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(picture.size());
    setCursor(Qt::ArrowCursor);
    // A picture without a frame or a task-bar entry carries no icon: the
    // program's many sizes are not handed to the window system for it.
    setWindowIcon(QIcon());
    g_splash = this;
}

SplashWindow::~SplashWindow()
{
    // By now closeSplash may have cleared the pointer and a newer splash taken it, which must not
    // be lost.
    if (g_splash == this)
        g_splash = nullptr;
}

void SplashWindow::ShowSplash(QWidget *parent, int bitsPerPixel)
{
    if (!g_enabled || g_splash)
        return;
    const QPixmap picture = qbBitmap(bitsPerPixel < 9 ? 277 : 105);
    if (picture.isNull())
        return;
    auto *w = new SplashWindow(parent, picture);
    // Centred on the screen.
    if (QScreen *s = w->screen()) {
        const QRect r = s->availableGeometry();
        // A 400x300 picture on an area centred at (959, 539) is moved to (759, 389).
        w->move(r.center() - QPoint(picture.width() / 2, picture.height() / 2));
    }
    w->show();
    // Paints at once instead of waiting for the event loop, which may not run for a while during
    // startup.
    w->repaint();
    // With w as the receiver, the timer does nothing if the window has already been destroyed.
    QTimer::singleShot(1000, w, &SplashWindow::closeSplash);
}

void SplashWindow::closeSplash()
{
    // Cleared before close, because the deletion comes later and FilterMessage would go on
    // swallowing input until then.
    if (g_splash == this)
        g_splash = nullptr;
    close();   // deletes it
}

bool SplashWindow::FilterMessage(QEvent *event)
{
    if (!g_splash)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
        g_splash->closeSplash();
        return true;
    default:
        return false;
    }
}

void SplashWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}
