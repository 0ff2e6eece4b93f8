// Numbered commands. Every command id has one QAction; menus and tool bars
// show those actions. Executing or updating a command walks the routing chain
// (active view -> document -> child frame -> main frame -> application) until
// a target takes it. Update handlers fill a CmdUi; the idle pass applies the
// results to the actions.
#pragma once

#include <QObject>
#include <QString>
#include <QVector>
#include <functional>
#include <map>

class QAction;
class QMenu;
class TurnTimer;

class CmdUi {
public:
    explicit CmdUi(int id = 0) : m_id(id) {}
    int id() const { return m_id; }

    void Enable(bool on = true) { m_enabled = on; m_enableSet = true; }
    void SetCheck(int check = 1) { m_checked = check != 0; m_checkSet = true; }
    void SetText(const QString &text) { m_text = text; m_textSet = true; }
    // The handler asks for the next target in the chain to look as well.
    void ContinueRouting() { m_continue = true; }

    bool enabled() const { return m_enabled; }
    bool checked() const { return m_checked; }
    bool checkSet() const { return m_checkSet; }
    bool enableSet() const { return m_enableSet; }
    bool textSet() const { return m_textSet; }
    QString text() const { return m_text; }
    bool continueRouting() const { return m_continue; }
    void resetContinue() { m_continue = false; }

private:
    int m_id;
    bool m_enabled = false;
    bool m_enableSet = false;
    bool m_checked = false;
    bool m_checkSet = false;
    bool m_textSet = false;
    bool m_continue = false;
    QString m_text;
};

class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    // True when the target carried the command out.
    virtual bool onCommand(int id) { return false; }
    // True when the target has an update handler for id (it has filled ui).
    virtual bool onUpdate(int id, CmdUi &ui) { return false; }
    // True when the target has a command handler for id; a command that has a
    // handler but no update handler is enabled.
    virtual bool handlesCommand(int id) const { return false; }
};

class CommandRouter : public QObject {
    Q_OBJECT
public:
    static CommandRouter &instance();

    // The chain, asked anew for every command and update.
    using ChainProvider = std::function<QVector<CommandTarget *>()>;
    void setChainProvider(ChainProvider provider) { m_chain = std::move(provider); }
    QVector<CommandTarget *> chain() const;

    // The action of a command, made on first use.
    QAction *action(int id);
    QAction *findAction(int id) const;
    void setActionText(int id, const QString &text, const QString &prompt = QString());

    // Routes the command; false when no target took it.
    bool execute(int id);
    // Routes the update; a command nobody handles is disabled.
    CmdUi update(int id);
    // Runs the update of one action and applies it.
    void updateAction(int id);
    // The idle pass: every action is updated.
    void updateAll();
    // Updates the actions of a menu (run when it is about to show).
    void updateMenu(QMenu *menu);
    void watchMenu(QMenu *menu);

    // Schedules one idle pass for when the event loop is next idle.
    void requestIdleProcessing();
    int idlePasses() const { return m_idlePasses; }

signals:
    void commandExecuted(int id);
    // The end of an idle pass.
    void idlePassed();

private:
    CommandRouter();
    ChainProvider m_chain;
    std::map<int, QAction *> m_actions;
    TurnTimer *m_idleTimer = nullptr;
    int m_idlePasses = 0;
};

// Shorthand for CommandRouter::instance().requestIdleProcessing().
void RequestIdleProcessing();
