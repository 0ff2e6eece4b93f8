// Paints the time line model (ticks, frames, cursor mark) and passes the
// mouse to it; a frame's time shows as its tool tip.
#pragma once

#include <QWidget>

class KeyFrameTimeLine;

class KeyFrameTimeLineWidget : public QWidget {
    Q_OBJECT
public:
    KeyFrameTimeLineWidget(KeyFrameTimeLine *model, QWidget *parent = nullptr);
    KeyFrameTimeLine *model() const { return m_model; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    KeyFrameTimeLine *m_model;
};

// The key framer's mouse flags of a Qt event.
unsigned keyFrameMouseFlags(Qt::KeyboardModifiers modifiers);
