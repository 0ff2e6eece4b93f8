// An edit box that asks its parent before it lets the focus go. When armed is
// 1, losing the focus calls notify(message, gainingIsWatched), where
// gainingIsWatched tells whether the widget that takes the focus is the
// parent's control watchedControl; an answer of 0 keeps the box looking
// focused (its own focus-out handling is skipped).
#pragma once

#include <QLineEdit>
#include <functional>

class NotifyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NotifyEdit(QWidget *parent = nullptr);

    int armed = 0;
    int watchedControl = 0;
    int message = 0;
    // The parent's answer; without one the focus goes as usual.
    std::function<int(int message, bool gainingIsWatched)> notify;

    // What losing the focus to `gaining` would do: true when the box's own
    // focus-out handling runs.
    bool letFocusGo(QWidget *gaining);

protected:
    void focusOutEvent(QFocusEvent *e) override;
};
