// Open requests from the desktop: a world opened from the file manager while
// the editor runs goes to the running editor instead of starting another.
//
// The running editor listens on a local socket in the user's private runtime
// folder, one per settings profile. Only the same user can connect (the
// socket's permissions and the peer's credentials are both checked), and a
// request carries nothing but absolute paths, which the editor opens as
// worlds (saying which it could not) and never runs or interprets otherwise.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class QLocalServer;
class QLocalSocket;

class ShellOpen : public QObject {
    Q_OBJECT
public:
    explicit ShellOpen(QObject *parent = nullptr);
    ~ShellOpen() override;

    // The socket path of the editor using `profilePath`; empty when the user
    // has no private runtime folder.
    static QString serverName(const QString &profilePath);
    // A private runtime folder in `tempFolder` for a session that names none:
    // "runtime-<uid>", made if missing, when it is a folder of this user's
    // closed to everyone else; otherwise the first such folder of this
    // user's named "runtime-<uid>-XXXXXX", made when there is none, so that
    // every start finds the same one. Empty when none can be made.
    static QString privateRuntimeFolder(const QString &tempFolder);
    // Hands `paths` (made absolute here) to the editor listening on `name`;
    // true once it has taken them, false when none answers in time.
    static bool handOff(const QString &name, const QStringList &paths, int timeoutMs = 3000);

    // Starts taking requests on `name`; false when it cannot (another editor
    // listens there already, or the folder is not usable).
    bool listen(const QString &name);

    // Called once for every request with all its paths, on the main thread.
    std::function<void(const QStringList &paths)> openFiles;

    // The request's paths that may be opened: absolute, at most a few.
    // Anything else in the text is dropped.
    static QStringList acceptedPaths(const QByteArray &request);

    // At most this many requests are taken at once: a further connection
    // drops the oldest. A request that does not arrive whole within
    // kRequestMs is dropped too.
    static constexpr int kMaxConnections = 8;
    static constexpr int kRequestMs = 2000;

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);

    QLocalServer *m_server = nullptr;
    QList<QPointer<QLocalSocket>> m_open;   // requests not yet whole, oldest first
};
