// Open requests from the desktop: what a request may carry, who may send it,
// and a request's way from a second start to the running editor.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "app/ShellOpen.h"
#include "tests/support/HangGuard.h"

namespace {

class ShellOpenTest : public ::testing::Test {
protected:
    QString file(const QString &name)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write("#VRML V2.0 utf8\n");
        return f.fileName();
    }
    QByteArray request(const QStringList &lines)
    {
        QByteArray r("QBOPEN 1\n");
        for (const QString &l : lines)
            r += l.toUtf8() + '\n';
        return r + '\n';
    }
    // Runs the event loop until `done` (or the hang guard runs out).
    template <class Done>
    bool spinUntil(Done done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < qbtest::kHangGuardMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    QTemporaryDir dir;   // created 0700, as a user's runtime folder is
};

// Every full path is taken, whether or not it names a world file (the editor
// says which it cannot open); nothing else is.
TEST_F(ShellOpenTest, OnlyAbsolutePathsAreTaken)
{
    const QString world = file(QStringLiteral("a.wrl"));
    const QString spaced = file(QStringLiteral("b c;d.wrl"));
    const QString missing = dir.filePath(QStringLiteral("missing.wrl"));
    const QString folder = dir.filePath(QStringLiteral("folder"));
    const QString marker = dir.filePath(QStringLiteral("made"));
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    const QStringList refused = {
        QStringLiteral("a.wrl"),                                   // relative
        QStringLiteral("$(touch ") + marker + QStringLiteral(")"), // a command is only a name
        QStringLiteral("; touch ") + marker,
        QStringLiteral("--help"),
    };
    const QStringList taken =
        ShellOpen::acceptedPaths(request(QStringList{world, missing} + refused + QStringList{folder, spaced}));
    EXPECT_EQ(taken, (QStringList{world, missing, folder, spaced}));
    EXPECT_FALSE(QFileInfo::exists(marker));

    // Without the greeting nothing is taken; nothing after the empty line.
    EXPECT_TRUE(ShellOpen::acceptedPaths(world.toUtf8() + "\n\n").isEmpty());
    EXPECT_EQ(ShellOpen::acceptedPaths("QBOPEN 1\n" + world.toUtf8() + "\n\n" + spaced.toUtf8() + "\n\n"),
              QStringList{world});
    // A flood of paths is cut short.
    QStringList many;
    for (int i = 0; i < 100; ++i)
        many << world;
    EXPECT_EQ(ShellOpen::acceptedPaths(request(many)).size(), 32);
}

// A second start hands all its worlds over, one of them missing; the editor
// gets every one in one request and answers, and the socket is the user's
// alone.
TEST_F(ShellOpenTest, ASecondStartHandsItsWorldToTheListeningEditor)
{
    const QString name = dir.filePath(QStringLiteral("editor.socket"));
    ShellOpen server;
    QStringList opened;
    int requests = 0;
    server.openFiles = [&](const QStringList &p) {
        opened << p;
        ++requests;
    };
    ASSERT_TRUE(server.listen(name));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << std::oct << st.st_mode;

    const QString world = file(QStringLiteral("world.wrl"));
    std::atomic<int> handed{-1};
    // The second start sends a relative name from the world's folder: it
    // arrives as the full path.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    std::thread second([&] {
        handed = ShellOpen::handOff(name, {QStringLiteral("world.wrl"), QStringLiteral("gone.wrl"), world}) ? 1 : 0;
    });
    EXPECT_TRUE(spinUntil([&] { return handed != -1 && !opened.isEmpty(); }));
    second.join();
    QDir::setCurrent(previous);
    EXPECT_EQ(handed, 1);
    EXPECT_EQ(opened, (QStringList{world, dir.filePath(QStringLiteral("gone.wrl")), world}));
    EXPECT_EQ(requests, 1);

    // A second editor cannot listen on the same socket.
    ShellOpen other;
    EXPECT_FALSE(other.listen(name));
}

TEST_F(ShellOpenTest, NoEditorNoHandOffAndAStaleSocketIsTakenOver)
{
    const QString name = dir.filePath(QStringLiteral("editor.socket"));
    EXPECT_FALSE(ShellOpen::handOff(name, {file(QStringLiteral("w.wrl"))}, 500));

    // A socket file left by an editor that ended without removing it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(name);
    ASSERT_LT(size_t(path.size()), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(name));
    ShellOpen server;
    EXPECT_TRUE(server.listen(name));

    // A folder others can enter is refused.
    QDir(dir.path()).mkdir(QStringLiteral("open"));
    ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("open"))).constData(), 0755);
    ShellOpen shared;
    EXPECT_FALSE(shared.listen(dir.filePath(QStringLiteral("open/editor.socket"))));
}

}  // namespace
