// The Time Bar's scroll buttons: a command on release, and repeated commands
// while held (the first about 700 ms after the press, then every 100 ms).
#pragma once

#include "keyframe/TimeBarLayout.h"

#include <QAbstractButton>

class QTimer;

class RepeatButton : public QAbstractButton {
    Q_OBJECT
public:
    // `id` is the command the button gives; `up` and `down` its images.
    RepeatButton(int id, int up, int down, QWidget *parent = nullptr);
    int commandId() const { return m_id; }

signals:
    void command(int id);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_id, m_up, m_down;
    RepeatCounter m_counter;
    QTimer *m_timer;
};
