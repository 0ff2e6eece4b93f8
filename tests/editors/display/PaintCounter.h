// A window's paints, counted to wait for its next frame.
#pragma once

#include <QEvent>
#include <QTest>
#include <QWidget>
#include "tests/support/HangGuard.h"

class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *w) : window(w) { w->installEventFilter(this); }
    ~PaintCounter() override { window->removeEventFilter(this); }
    // Asks for a frame and waits until it has been painted.
    bool next()
    {
        const int before = paints;
        window->update();
        return QTest::qWaitFor([&] { return paints > before; }, qbtest::kHangGuardMs);
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }

private:
    QWidget *window;
    int paints = 0;
};
