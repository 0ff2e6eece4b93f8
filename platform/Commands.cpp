/*
 * Routes numbered commands along a chain of targets and keeps their actions in step with what the
 * targets report. A triggered action calls execute, which asks update whether the command is
 * enabled before it offers it to the targets in order. A command that was carried out requests an
 * idle pass, and the timer then runs updateAll over the actions made so far.
 */
#include "platform/Commands.h"

#include <QAction>
#include <QMenu>

#include "platform/TurnTimer.h"

CommandRouter &CommandRouter::instance()
{
    // Never deleted, so no destructor runs at exit, when the application object may already be
    // gone.
    static CommandRouter *router = new CommandRouter;
    return *router;
}

CommandRouter::CommandRouter()
{
    // The pass waits for a turn of its own after a long one of others.
    m_idleTimer = new TurnTimer(this, kTurnHeldMs, [this] { updateAll(); });
}

QVector<CommandTarget *> CommandRouter::chain() const
{
    return m_chain ? m_chain() : QVector<CommandTarget *>();
}

QAction *CommandRouter::findAction(int id) const
{
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

QAction *CommandRouter::action(int id)
{
    if (QAction *a = findAction(id))
        return a;
    auto *a = new QAction(this);
    a->setData(id);
    a->setObjectName(QString::number(id));
    connect(a, &QAction::triggered, this, [this, id] { execute(id); });
    m_actions[id] = a;
    return a;
}

void CommandRouter::setActionText(int id, const QString &text, const QString &prompt)
{
    QAction *a = action(id);
    a->setText(text);
    if (!prompt.isEmpty()) {
        a->setStatusTip(prompt);
        // The tool tip is the prompt's second line when it has one.
        const int nl = prompt.indexOf(QLatin1Char('\n'));
        // The prompt "Open a file\nOpen" gives the status tip "Open a file" and the tool tip
        // "Open".
        a->setToolTip(nl >= 0 ? prompt.mid(nl + 1) : prompt);
        if (nl >= 0)
            a->setStatusTip(prompt.left(nl));
        // What's This mode explains a button or item with its prompt.
        a->setWhatsThis(a->statusTip());
    }
}

bool CommandRouter::execute(int id)
{
    // A disabled command does not run (its button or item may be stale).
    const CmdUi ui = update(id);
    if (!ui.enabled())
        return false;
    for (CommandTarget *t : chain()) {
        if (t && t->onCommand(id)) {
            emit commandExecuted(id);
            requestIdleProcessing();
            return true;
        }
    }
    return false;
}

CmdUi CommandRouter::update(int id)
{
    CmdUi ui(id);
    for (CommandTarget *t : chain()) {
        if (!t)
            continue;
        // Clears the wish of the target before, so that only this one's answer decides whether the
        // walk goes on.
        ui.resetContinue();
        if (t->onUpdate(id, ui)) {
            if (!ui.continueRouting()) {
                // A handler that set only a check mark or a text leaves the command enabled.
                if (!ui.enableSet())
                    ui.Enable(true);
                return ui;
            }
            // What this target filled in stays in ui for the later ones to keep or overwrite.
            continue;
        }
        if (t->handlesCommand(id)) {
            if (!ui.enableSet())
                ui.Enable(true);
            return ui;
        }
    }
    // Reached when no target ended the walk; an enable state set by one that passed it on is kept.
    if (!ui.enableSet())
        ui.Enable(false);
    return ui;
}

void CommandRouter::updateAction(int id)
{
    QAction *a = findAction(id);
    if (!a)
        return;
    const CmdUi ui = update(id);
    a->setEnabled(ui.enabled());
    if (ui.checkSet()) {
        a->setCheckable(true);
        a->setChecked(ui.checked());
    } else if (a->isCheckable()) {
        // An action stays checkable once it has been, so a mark nobody sets any more must be taken
        // off.
        a->setChecked(false);
    }
    if (ui.textSet())
        a->setText(ui.text());
}

void CommandRouter::updateAll()
{
    ++m_idlePasses;
    // The ids are copied first, so that actions made by update handlers do not change the list
    // being walked.
    std::vector<int> ids;
    ids.reserve(m_actions.size());
    for (const auto &p : m_actions)
        ids.push_back(p.first);
    for (int id : ids)
        updateAction(id);
    emit idlePassed();
}

void CommandRouter::updateMenu(QMenu *menu)
{
    for (QAction *a : menu->actions()) {
        bool ok = false;
        const int id = a->data().toInt(&ok);
        if (!ok || !id)
            continue;
        // An action of the menu's own takes over only the enabled state and keeps its text and
        // check mark.
        if (findAction(id) == a)
            updateAction(id);
        else
            a->setEnabled(update(id).enabled());   // the command under a menu's own text
    }
}

void CommandRouter::watchMenu(QMenu *menu)
{
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { updateMenu(menu); });
}

void CommandRouter::requestIdleProcessing()
{
    // Requests made while a pass is pending are merged into it.
    if (!m_idleTimer->isActive())
        m_idleTimer->startStep();
}

void RequestIdleProcessing() { CommandRouter::instance().requestIdleProcessing(); }
