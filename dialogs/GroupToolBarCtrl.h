// A tool bar built from a table of button groups, with a separator after each
// group. groups[0] = N, groups[1..N] = the buttons of each group,
// groups[N+i] = the style of group i (low byte used: 0 a button, 2 a check
// button). Button k (counted over all groups from 0) shows image k of the
// bitmap whose number equals the control's id and sends command
// firstCommand + k.
#pragma once

#include <QRect>
#include <QToolBar>
#include <cstdint>

class GroupToolBarCtrl : public QToolBar {
    Q_OBJECT
public:
    GroupToolBarCtrl();
    ~GroupToolBarCtrl() override;

    int firstCommand = 0;
    int imageCount = 0;
    const uint32_t *groups = nullptr;

    bool Create(int style, const QRect &rect, QWidget *parent, int id);

signals:
    void command(int id);
};
