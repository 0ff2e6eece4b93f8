#include "platform/SceneHold.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace {
int depth = 0;
std::vector<std::function<void()>> waiting;

// A window closed during the hold (from the window manager, say, or a
// world's frame) closes once it ends: its close may ask to save, end an
// edit or release a world. A modal box put up meanwhile (a message) closes
// at once: the hold waits for it.
class CloseLater : public QObject {
protected:
    bool eventFilter(QObject *target, QEvent *event) override
    {
        if (event->type() != QEvent::Close || !target->isWidgetType())
            return false;
        QWidget *window = static_cast<QWidget *>(target);
        if (window == QApplication::activeModalWidget())
            return false;
        event->ignore();
        SceneHold::whenFree([w = QPointer<QWidget>(window)] {
            if (w)
                w->close();
        });
        return true;
    }
};
CloseLater *closeFilter = nullptr;
}  // namespace

namespace SceneHold {

bool held() { return depth > 0; }

void whenFree(std::function<void()> work)
{
    if (depth > 0)
        waiting.push_back(std::move(work));
    else
        work();
}

namespace {
int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

Slices::Slices(double everyMs) : m_everyNs(int64_t(everyMs * 1e6)), m_sliceStartNs(nowNs()) {}

void Slices::look()
{
    // Without a hold, turning the loop could let anything change the world.
    if (!held() || nowNs() - m_sliceStartNs < m_everyNs)
        return;
    // One turn of the loop, input left waiting.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The next slice is whole, however long the turn took.
    m_sliceStartNs = nowNs();
}

void Slices::waitFor(const std::atomic<bool> &done)
{
    auto *dispatcher = QAbstractEventDispatcher::instance();
    while (!done) {
        if (held() && dispatcher)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
        else
            std::this_thread::yield();
    }
    m_sliceStartNs = nowNs();
}

void Slices::wake()
{
    // The loop's own thread, not the caller's.
    if (QCoreApplication *app = QCoreApplication::instance())
        if (auto *dispatcher = QAbstractEventDispatcher::instance(app->thread()))
            dispatcher->wakeUp();
}

Scope::Scope()
{
    if (depth++ == 0 && QCoreApplication::instance()) {
        closeFilter = new CloseLater;
        QCoreApplication::instance()->installEventFilter(closeFilter);
    }
}

Scope::~Scope()
{
    if (--depth > 0)
        return;
    delete closeFilter;
    closeFilter = nullptr;
    if (waiting.empty())
        return;
    auto work = std::exchange(waiting, {});
    if (!QCoreApplication::instance()) {
        for (auto &w : work)
            w();
        return;
    }
    // In a later turn: the holder finishes first. Work that finds a new hold
    // waits for that one.
    QTimer::singleShot(0, QCoreApplication::instance(), [work = std::move(work)]() mutable {
        for (auto &w : work)
            whenFree(std::move(w));
    });
}

}  // namespace SceneHold
