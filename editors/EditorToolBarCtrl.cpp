/*
 * Turns a range of command ids and a group table into tool-bar actions. SetButtonRange must run
 * before Create, which reads the table and adds the buttons in id order, so an id minus the first
 * id is its index in m_actions. A press goes out as the command signal, while the state methods
 * change buttons without sending one.
 */
#include "editors/EditorToolBarCtrl.h"

#include "editors/EditorMessages.h"
#include "res/Art.h"
#include "res/Strings.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>

EditorToolBarCtrl::EditorToolBarCtrl(QWidget *parent) : QToolBar(parent) {}

void EditorToolBarCtrl::SetButtonRange(int firstId, int lastId, const int *groupTable)
{
    // Cleared first, so a bad range also cancels an earlier good one.
    m_defined = false;
    if (firstId == 0 || lastId == 0 || lastId < firstId)
        return;
    m_first = firstId;
    m_count = lastId - firstId + 1;
    // Only the pointer is kept, so the table must stay alive until Create has read it.
    m_table = groupTable;
    m_defined = true;
}

bool EditorToolBarCtrl::Create(int style, const QRect &rect, QWidget *parent, int id)
{
    setParent(parent);
    setObjectName(QString::number(id));
    setGeometry(rect);
    setIconSize(QSize(16, 16));
    setFloatable(false);
    setMovable(false);
    if (!m_defined || !m_table)
        return true;
    // The table {2, 4, 2, 6, 0} with ids 33779 to 33784 reads as two groups of sizes 4 and 2: the
    // first four buttons exclude each other (style 6) and the last two are plain (style 0).
    const int groups = m_table[0];
    int k = 0;
    for (int g = 0; g < groups; g++) {
        const int size = m_table[1 + g];
        const int gstyle = m_table[1 + groups + g] & 0xff;
        QActionGroup *exclusive = nullptr;
        if ((gstyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP) {
            exclusive = new QActionGroup(this);
            // Unchecking stays possible for CheckOnly and the pages.
            exclusive->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        }
        // k runs on across the groups and stops at m_count, so sizes that add up to too much
        // create no ids past the last.
        for (int b = 0; b < size && k < m_count; b++, k++) {
            const int cmd = m_first + k;
            QAction *a = addAction(qbCommandIcon(cmd), QString());
            a->setObjectName(QString::number(cmd));
            a->setData(cmd);
            a->setToolTip(ToolTipText(cmd));
            a->setCheckable(gstyle & TBSTYLE_CHECK);
            if (exclusive)
                exclusive->addAction(a);
            // Qt has already toggled the button when triggered arrives. setChecked does not emit
            // triggered, so the command goes out once.
            connect(a, &QAction::triggered, this, [this, cmd, a] {
                // A check button pressed again stays down, as a tool does.
                if (a->isCheckable() && !a->isChecked())
                    a->setChecked(true);
                emit command(cmd);
            });
            m_actions.push_back(a);
        }
        addSeparator();
    }
    // Every button stays on the bar, whatever the style's metrics.
    if (sizeHint().width() > width())
        resize(sizeHint().width(), height());
    return true;
}

QAction *EditorToolBarCtrl::action(int id) const
{
    const int i = id - m_first;
    return i >= 0 && i < m_actions.size() ? m_actions[i] : nullptr;
}

unsigned char EditorToolBarCtrl::GetState(int id) const
{
    QAction *a = action(id);
    if (!a)
        return 0;
    return (a->isEnabled() ? TBSTATE_ENABLED : 0) | (a->isCheckable() && a->isChecked() ? TBSTATE_CHECKED : 0);
}

void EditorToolBarCtrl::SetState(int id, unsigned char state)
{
    QAction *a = action(id);
    if (!a)
        return;
    a->setEnabled(state & TBSTATE_ENABLED);
    if (a->isCheckable())
        a->setChecked(state & TBSTATE_CHECKED);
}

// The chosen button keeps its enabled state. An id outside the range checks nothing, yet every
// button still gets the state.
void EditorToolBarCtrl::CheckOnly(int id, unsigned char state)
{
    if (QAction *a = action(id)) {
        if (a->isCheckable())
            a->setChecked(true);
    }
    for (QAction *other : m_actions)
        if (other->data().toInt() != id)
            SetState(other->data().toInt(), state);
}

QVector<int> EditorToolBarCtrl::FindButtonsInState(unsigned char state) const
{
    QVector<int> ids;
    // The match is on the whole state: asking for TBSTATE_ENABLED (4) skips a button that is also
    // checked (5).
    for (QAction *a : m_actions)
        if (GetState(a->data().toInt()) == state)
            ids.push_back(a->data().toInt());
    return ids;
}

QString EditorToolBarCtrl::ToolTipText(int id) { return qbString(id).left(79); }
