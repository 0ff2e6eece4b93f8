// The tool bar of the geometry editors' pages: buttons laid out in groups from
// a table, each group followed by a separator. Table: the number of groups G,
// then the G group sizes, then the G group styles (low byte: TBSTYLE_BUTTON,
// TBSTYLE_CHECK, or TBSTYLE_CHECKGROUP, whose buttons exclude each other).
// Button i shows image i of the tool-bar picture set and sends command
// first + i; its tool tip is the string with that command id.
//
//   bar->SetButtonRange(33779, 33784, table);
//   bar->Create(kEditorToolBarStyle, QRect(8, 10, 200, 35), page, 3442);
//   connect(bar, &EditorToolBarCtrl::command, page, ...);
#pragma once

#include <QRect>
#include <QToolBar>
#include <QVector>

class QAction;

class EditorToolBarCtrl : public QToolBar {
    Q_OBJECT
public:
    explicit EditorToolBarCtrl(QWidget *parent = nullptr);

    // Stored only when both ids are non-zero and last >= first; the table is
    // read by Create.
    void SetButtonRange(int firstId, int lastId, const int *groupTable);
    bool Create(int style, const QRect &rect, QWidget *parent, int id);

    // Checks `id` and sets every other button of the range to `state`.
    void CheckOnly(int id, unsigned char state);
    // The ids, in button order, of the buttons whose state is exactly `state`.
    QVector<int> FindButtonsInState(unsigned char state) const;
    unsigned char GetState(int id) const;
    void SetState(int id, unsigned char state);

    int firstId() const { return m_first; }
    int buttonCount() const { return m_count; }
    bool defined() const { return m_defined; }
    QAction *action(int id) const;

    // The tool tip of a command id: its string, at most 79 characters.
    static QString ToolTipText(int id);

signals:
    void command(int id);

private:
    int m_first = 0;
    int m_count = 0;
    const int *m_table = nullptr;
    bool m_defined = false;
    QVector<QAction *> m_actions;
};
