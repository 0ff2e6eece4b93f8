// The menu bar and the per-pane command table. Every command of a tool bar
// and of a pane's context menu has an item here; the main frame builds its
// menu bar from this table and the update rules enable the items.
#pragma once

#include <QVector>

struct MenuItem {
    enum Kind { Command, Separator, Popup, RecentFiles, WindowList };
    Kind kind = Command;
    int id = 0;                 // Command
    const char *text = nullptr; // Popup: its title; Command: its own text (else the command's)
    QVector<MenuItem> items;    // Popup: its items
};

// The menu bar's popups in order: File, Edit, View, Insert, Libraries,
// Window, Help.
const QVector<MenuItem> &qbMenuBar();

// The scene panes' own commands: the still and in-motion draw styles,
// headlight, reset, switch and viewpoints of each of the four panes (0 main,
// 1 top/bottom, 2 right/left, 3 front/back).
struct PaneStyleCommand {
    int pane;
    int which;          // 0 still, 1 in motion
    int style;          // the viewer's draw style
    int id;
    const char *text;
};
const QVector<PaneStyleCommand> &qbPaneStyleCommands();

struct PaneCommandIds {
    int headlight;
    int resetViewer;
    int switchView;     // 0 for the main pane
    int viewpoints;     // the main pane only
};
const PaneCommandIds &qbPaneCommands(int pane);
// The pane and what a per-pane command is; false for any other id.
bool qbFindPaneCommand(int id, int *pane, const PaneStyleCommand **style = nullptr);
