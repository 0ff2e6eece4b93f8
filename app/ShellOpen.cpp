#include "app/ShellOpen.h"

#include "platform/SceneHold.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kGreeting[] = "QBOPEN 1\n";
constexpr char kAnswer[] = "OK\n";
constexpr int kMaxRequest = 64 * 1024;
constexpr int kMaxPaths = 32;

// The folder holds nothing another user can reach: owned by us, closed to
// group and others.
bool privateFolder(const QString &folder)
{
    struct stat st;
    const QByteArray f = QFile::encodeName(folder);
    return !folder.isEmpty() && ::lstat(f.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
           && (st.st_mode & 077) == 0;
}

// The connecting process runs as this user.
bool peerIsSameUser(QLocalSocket *socket)
{
#ifdef SO_PEERCRED
    struct ucred cred {};
    socklen_t len = sizeof cred;
    const int fd = int(socket->socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
#else
    Q_UNUSED(socket);
    return false;
#endif
}

// A whole request: the greeting, path lines, an empty line.
bool complete(const QByteArray &data) { return data.endsWith("\n\n"); }

}  // namespace

ShellOpen::ShellOpen(QObject *parent) : QObject(parent) {}

ShellOpen::~ShellOpen()
{
    if (m_server)
        m_server->close();
}

QString ShellOpen::serverName(const QString &profilePath)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!privateFolder(folder))
        return QString();
    const QString key = QFileInfo(profilePath).absoluteFilePath();
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return folder + QStringLiteral("/qbbuild-") + QString::fromLatin1(hash) + QStringLiteral(".socket");
}

QString ShellOpen::privateRuntimeFolder(const QString &tempFolder)
{
    const QString stem = QStringLiteral("runtime-") + QString::number(uint(::getuid()));
    const QDir temp(tempFolder);
    const QString usual = temp.filePath(stem);
    ::mkdir(QFile::encodeName(usual).constData(), 0700);
    if (privateFolder(usual))
        return usual;
    // The name is taken by another user's folder, a link or a folder others
    // may write in: none of them is trusted.
    const QStringList taken = temp.entryList({stem + QStringLiteral("-??????")},
                                             QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString &name : taken)
        if (privateFolder(temp.filePath(name)))
            return temp.filePath(name);
    QByteArray made = QFile::encodeName(temp.filePath(stem + QStringLiteral("-XXXXXX")));
    if (!::mkdtemp(made.data()))
        return QString();
    return QFile::decodeName(made);
}

bool ShellOpen::handOff(const QString &name, const QStringList &paths, int timeoutMs)
{
    if (name.isEmpty() || paths.isEmpty())
        return false;
    QByteArray request(kGreeting);
    for (const QString &p : paths) {
        const QString full = QFileInfo(p).absoluteFilePath();
        if (full.contains(QLatin1Char('\n')))
            return false;   // cannot be sent as a line: this editor opens it
        request += full.toUtf8() + '\n';
    }
    request += '\n';
    if (request.size() > kMaxRequest)
        return false;

    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write(request);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    QByteArray answer;
    while (!answer.contains('\n') && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        answer += socket.readAll();
    }
    return answer == kAnswer;
}

bool ShellOpen::listen(const QString &name)
{
    if (name.isEmpty() || !privateFolder(QFileInfo(name).absolutePath()))
        return false;
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        m_server->setMaxPendingConnections(kMaxConnections);
        connect(m_server, &QLocalServer::newConnection, this, &ShellOpen::onNewConnection);
    }
    // An editor answering there already keeps the socket (listening would
    // take the name from it). A socket file left by an editor that ended
    // without removing it is taken over.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(500))
        return false;
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

QStringList ShellOpen::acceptedPaths(const QByteArray &request)
{
    QStringList paths;
    if (!request.startsWith(kGreeting) || request.size() > kMaxRequest)
        return paths;
    const QList<QByteArray> lines = request.mid(int(sizeof kGreeting) - 1).split('\n');
    for (const QByteArray &line : lines) {
        if (line.isEmpty())
            break;   // the end of the request
        if (paths.size() >= kMaxPaths)
            break;
        const QString path = QString::fromUtf8(line);
        // Only a full path is taken; the editor tells which of them it
        // could not open.
        if (QDir::isAbsolutePath(path) && !path.contains(QChar(0)))
            paths << QDir::cleanPath(path);
    }
    return paths;
}

void ShellOpen::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!peerIsSameUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Clients that connect and send nothing must not keep a real second
        // start out: the oldest request still open makes room.
        m_open.removeIf([](const QPointer<QLocalSocket> &s) { return s.isNull(); });
        while (m_open.size() >= kMaxConnections)
            if (QLocalSocket *oldest = m_open.takeFirst()) {
                oldest->abort();
                oldest->deleteLater();
            }
        m_open.append(socket);
        socket->setProperty("request", QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A client that never finishes its request is dropped.
        QTimer::singleShot(kRequestMs, socket, [socket] { socket->abort(); });
        if (socket->bytesAvailable())
            onReadyRead(socket);
    }
}

void ShellOpen::onReadyRead(QLocalSocket *socket)
{
    QByteArray data = socket->property("request").toByteArray() + socket->readAll();
    if (data.size() > kMaxRequest) {
        socket->abort();
        return;
    }
    socket->setProperty("request", data);
    if (!complete(data))
        return;
    m_open.removeAll(socket);
    const QStringList paths = acceptedPaths(data);
    socket->write(kAnswer);
    socket->flush();
    socket->disconnectFromServer();
    // Opened from the event loop once no modal dialog is up.
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, timer, paths] {
        if (QApplication::activeModalWidget() || SceneHold::held()) {
            timer->setInterval(100);
            return;
        }
        timer->deleteLater();
        timer->stop();
        if (openFiles && !paths.isEmpty())
            openFiles(paths);
    });
    timer->start(0);
}
