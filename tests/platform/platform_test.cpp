/*
 * Tests the platform layer: profile files, window positions, the folder stack, command routing,
 * the recent file list, document strings, file filters, message boxes and dialogs, posted messages
 * and the turn timer. The profile tests write through one object and check the result in the raw
 * file or through a fresh object, so what is compared has really been on disk. The command, posted
 * message and timer tests run the Qt event loop themselves and record what happens in a log or
 * string whose order is then checked. The command router, the application profile, the current
 * folder and the UI service are shared by the whole process, so a test sets the state it needs
 * before it uses them.
 */
#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/Commands.h"
#include "platform/DirectoryStack.h"
#include "platform/DocManager.h"
#include "platform/PostedEvents.h"
#include "platform/Profile.h"
#include "platform/ProfileHelpers.h"
#include "platform/TurnTimer.h"
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"

namespace {

// Runs a nested event loop until a one-shot timer ends it, so queued events and due timers are
// delivered while the test waits.
void pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Reads the disk directly, not through a Profile. A file that can't be opened gives an empty
// string, the same as an empty file.
QString readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// ASSERT_TRUE returns from the enclosing function on failure, so this must return void, and a
// failed open ends this helper but not the calling test. The destructor closes the file, so the
// text is on disk once this returns.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

TEST(Profile, NamesIgnoreCaseAndValuesStayPlain)
{
    QTemporaryDir dir;
    // The folder "sub" doesn't exist in the fresh temporary folder, so the first write has to
    // create it.
    const QString path = dir.filePath(QStringLiteral("sub/QBBUILD2.INI"));
    Profile p(path);
    ASSERT_TRUE(p.writeInt(QStringLiteral("Use Dlg"), QStringLiteral("X"), 120));
    ASSERT_TRUE(p.writeString(QStringLiteral("Application"), QStringLiteral("Directory"),
                              QStringLiteral("/data/my worlds/")));
    // The file exists at once, without escapes or quotes.
    const QString text = readAll(path);
    EXPECT_TRUE(text.contains(QStringLiteral("[Use Dlg]\nX=120\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Directory=/data/my worlds/")));

    // A second object has none of p's state in memory, so these values must come from the file.
    Profile q(path);
    EXPECT_EQ(q.getInt(QStringLiteral("USE Dlg"), QStringLiteral("x"), -1), 120);
    EXPECT_EQ(q.getInt(QStringLiteral("USE Dlg"), QStringLiteral("Y"), -1), -1);
    EXPECT_EQ(q.getString(QStringLiteral("APPLICATION"), QStringLiteral("directory")),
              QStringLiteral("/data/my worlds/"));
    // Writing under another spelling updates the one entry.
    q.writeInt(QStringLiteral("USE DLG"), QStringLiteral("X"), 7);
    EXPECT_EQ(Profile(path).getInt(QStringLiteral("Use Dlg"), QStringLiteral("X"), -1), 7);
    EXPECT_EQ(readAll(path).count(QStringLiteral("X=")), 1);
}

// Writes in a batch reach the file once, when the last batch ends, and
// only if something changed.
TEST(Profile, ABatchWritesTheFileOnceAtItsEnd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.ini"));
    Profile p(path);
    p.writeString(QStringLiteral("Recent File List"), QStringLiteral("File1"), QStringLiteral("/a.wrl"));
    const QString before = readAll(path);
    {
        const Profile::Batch outer(p);
        {
            const Profile::Batch inner(p);
            p.deleteSection(QStringLiteral("Recent File List"));
            EXPECT_TRUE(p.writeString(QStringLiteral("Recent File List"), QStringLiteral("File1"),
                                      QStringLiteral("/b.wrl")));
            p.writeString(QStringLiteral("Recent File List"), QStringLiteral("File2"), QStringLiteral("/a.wrl"));
        }
        // The inner batch has ended but the outer one is open, so the file still holds
        // File1=/a.wrl while reads through p already give /b.wrl.
        EXPECT_EQ(readAll(path), before);
        EXPECT_EQ(p.getString(QStringLiteral("Recent File List"), QStringLiteral("File1")),
                  QStringLiteral("/b.wrl"));
    }
    EXPECT_EQ(readAll(path), QStringLiteral("[Recent File List]\nFile1=/b.wrl\nFile2=/a.wrl\n"));
    // A batch that changed nothing leaves the file alone.
    QFile::remove(path);
    { const Profile::Batch idle(p); }
    // The file was removed first, so a write by the idle batch would have brought it back.
    EXPECT_FALSE(QFile::exists(path));
}

TEST(Profile, ReadsHandWrittenFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.ini"));
    writeFile(path, "; comment\n[Settings]\n  WindowPos = 0,1,2  \nNum=-12abc\nBad=abc\n"
                    "[settings]\nOther=1\n");
    Profile p(path);
    EXPECT_EQ(p.getString(QStringLiteral("Settings"), QStringLiteral("WindowPos")),
              QStringLiteral("0,1,2"));
    // Leading digits count and the rest is dropped, so "-12abc" gives -12. A value without digits
    // gives 0; the default 5 is returned only when the key is missing.
    EXPECT_EQ(p.getInt(QStringLiteral("Settings"), QStringLiteral("Num"), 5), -12);
    EXPECT_EQ(p.getInt(QStringLiteral("Settings"), QStringLiteral("Bad"), 5), 0);
    EXPECT_EQ(p.getInt(QStringLiteral("Settings"), QStringLiteral("Missing"), 5), 5);
    // A second header of the same section (other case) adds to the first.
    EXPECT_EQ(p.getInt(QStringLiteral("SETTINGS"), QStringLiteral("Other"), 0), 1);
    p.deleteSection(QStringLiteral("settings"));
    EXPECT_FALSE(readAll(path).contains(QStringLiteral("[settings]"), Qt::CaseInsensitive));
}

TEST(ProfileHelpers, DialogMovesOnlyWithBothValues)
{
    QTemporaryDir dir;
    // The window helpers take no profile argument and use the application's one, so it must point
    // into the temporary folder before they are called.
    Profile::app().setPath(dir.filePath(QStringLiteral("QBBUILD2.INI")));
    QWidget w;
    w.move(10, 20);
    // Only X is stored. The missing Y loads as -1, giving (300, -1), and the restore then refuses
    // and leaves the window at (10, 20).
    Profile::app().writeInt(QStringLiteral("Vec3f Dlg"), QStringLiteral("X"), 300);
    QPoint p;
    LoadWindowPosition(&w, QStringLiteral("Vec3f Dlg"), p);
    EXPECT_EQ(p, QPoint(300, -1));
    EXPECT_FALSE(RestoreWindowPosition(&w, QStringLiteral("Vec3f Dlg")));
    EXPECT_EQ(w.pos(), QPoint(10, 20));

    // "Use Dlg" written, "USE Dlg" read: one section.
    w.move(55, 66);
    SaveWindowPosition(&w, QStringLiteral("Use Dlg"));
    QWidget v;
    EXPECT_TRUE(RestoreWindowPosition(&v, QStringLiteral("USE Dlg")));
    EXPECT_EQ(v.pos(), w.frameGeometry().topLeft());
}

TEST(DirectoryStack, PushPopAndTheProcessFolderStays)
{
    const QString process = QDir::currentPath();
    CurrentFolder::set(QStringLiteral("/tmp"));
    DirectoryStack stack;
    stack.Pop();   // empty: nothing
    EXPECT_EQ(CurrentFolder::get(), QStringLiteral("/tmp"));
    // The stack now holds /tmp and then /usr. The later change to /var is never pushed, so the
    // first Pop replaces it with /usr and the second returns to /tmp.
    stack.PushCurrent();
    stack.Push(QStringLiteral("/usr"));
    CurrentFolder::set(QStringLiteral("/var"));
    QString popped;
    stack.Pop(&popped);
    EXPECT_EQ(popped, QStringLiteral("/usr"));
    EXPECT_EQ(CurrentFolder::get(), QStringLiteral("/usr"));
    stack.Pop();
    EXPECT_EQ(CurrentFolder::get(), QStringLiteral("/tmp"));
    EXPECT_TRUE(stack.isEmpty());
    EXPECT_EQ(CurrentFolder::resolve(QStringLiteral("a/b.wrl")), QStringLiteral("/tmp/a/b.wrl"));
    // The current folder is kept apart from the process's working directory, which has to be the
    // same as at the start.
    EXPECT_EQ(QDir::currentPath(), process);
}

TEST(DirectoryStack, GetFolder)
{
    // Expected folders keep their trailing separator, and a backslash counts as one. A bare file
    // name has no folder, and a path that already ends in a separator comes back whole.
    struct Case { const char *path, *folder; };
    for (const Case &c : {Case{"/a/b/c.wrl", "/a/b/"}, Case{"c.wrl", ""}, Case{"/c.wrl", "/"},
                          Case{"D:\\w\\x.wrl", "D:\\w\\"}, Case{"/a/b/", "/a/b/"}}) {
        QString folder;
        DirectoryStack::GetFolder(QLatin1String(c.path), folder, true);
        EXPECT_EQ(folder, QLatin1String(c.folder)) << c.path;
    }
}

namespace {
// A command target driven by tables: a test fills in which ids it runs and how it answers updates,
// and reads the calls back from the log.
struct Target : CommandTarget {
    QString name;
    // Not owned, and shared by the targets of a chain so that the log shows the order across them.
    // It must be set before a listed command runs, as onCommand doesn't check it.
    QStringList *log = nullptr;
    std::map<int, int> updates;   // id -> 0 disable, 1 enable, 2 continue routing
    std::set<int> commands;
    bool onCommand(int id) override
    {
        if (!commands.count(id))
            return false;
        *log << name + QString::number(id);
        return true;
    }
    // An id without an entry returns false. Entry 2 returns true but also asks for routing to
    // continue, so the return value alone doesn't tell whether the search is over.
    bool onUpdate(int id, CmdUi &ui) override
    {
        auto it = updates.find(id);
        if (it == updates.end())
            return false;
        if (it->second == 2)
            ui.ContinueRouting();
        else
            ui.Enable(it->second == 1);
        return true;
    }
    bool handlesCommand(int id) const override { return commands.count(id) != 0; }
};
}

TEST(CommandRouter, RoutesAlongTheChainAndUpdatesActions)
{
    QStringList log;
    Target view;
    view.name = QStringLiteral("view");
    view.log = &log;
    Target frame;
    frame.name = QStringLiteral("frame");
    frame.log = &log;
    view.commands = {1};
    view.updates = {{2, 2}};          // ContinueRouting
    frame.commands = {1, 2, 3};
    frame.updates = {{3, 0}};
    CommandRouter &r = CommandRouter::instance();
    // The provider holds references to local targets while the router outlives this test, so it is
    // cleared at the end.
    r.setChainProvider([&] { return QVector<CommandTarget *>{&view, &frame}; });

    // Both targets list command 1, but the view comes first and stops the search, so only "view1"
    // is logged. Command 2 isn't in the view's set and reaches the frame.
    EXPECT_TRUE(r.execute(1));
    EXPECT_TRUE(r.execute(2));
    EXPECT_FALSE(r.execute(3));       // disabled by its update handler
    EXPECT_FALSE(r.execute(4));       // nobody handles it
    EXPECT_EQ(log, (QStringList{QStringLiteral("view1"), QStringLiteral("frame2")}));

    // The view passes update 2 on and the frame has no update entry for it, but the frame handles
    // the command, which is enough to enable it. Nothing handles 4, so it is disabled.
    EXPECT_TRUE(r.update(2).enabled());
    EXPECT_FALSE(r.update(3).enabled());
    EXPECT_FALSE(r.update(4).enabled());

    // The idle pass applies the updates to the actions, once per request.
    QAction *a3 = r.action(3);
    QAction *a1 = r.action(1);
    // Starts enabled, so that the idle pass visibly turns it off.
    a3->setEnabled(true);
    const int before = r.idlePasses();
    RequestIdleProcessing();
    RequestIdleProcessing();
    // Polls in steps of 10 ms and stops as soon as a pass is counted, giving up after about 5
    // seconds.
    for (int waited = 0; r.idlePasses() == before && waited < 5000; waited += 10)
        pump(10);
    pump(0);   // a second pass would be queued by now
    EXPECT_EQ(r.idlePasses(), before + 1);
    EXPECT_FALSE(a3->isEnabled());
    EXPECT_TRUE(a1->isEnabled());
    // Triggering the action runs the command.
    a1->trigger();
    EXPECT_EQ(log.last(), QStringLiteral("view1"));
    r.setChainProvider(nullptr);
}

TEST(RecentFileList, RemovesOnlyTheSameFile)
{
    RecentFileList list(8);
    list.add(QStringLiteral("/w/a.wrl.gz"));
    list.add(QStringLiteral("/w/b.wrl"));
    list.add(QStringLiteral("/w/a.wrl"));
    // "/w/a" is the beginning of two entries but equal to neither, so nothing goes. The next path
    // equals /w/a.wrl once its ".." is resolved, and the .gz entry stays.
    EXPECT_FALSE(list.removePath(QStringLiteral("/w/a")));
    EXPECT_TRUE(list.removePath(QStringLiteral("/w/x/../a.wrl")));
    EXPECT_EQ(list.entries(), (QStringList{QStringLiteral("/w/b.wrl"), QStringLiteral("/w/a.wrl.gz")}));
    for (int i = 0; i < 10; ++i)
        list.add(QStringLiteral("/f%1.wrl").arg(i));
    // Ten more files push out the old entries and the first two new ones, leaving /f9.wrl down to
    // /f2.wrl, newest first.
    EXPECT_EQ(list.entries().size(), 8);
    EXPECT_EQ(list.entries().first(), QStringLiteral("/f9.wrl"));
    list.add(QStringLiteral("/f5.wrl"));   // moves to the front, no duplicate
    EXPECT_EQ(list.entries().first(), QStringLiteral("/f5.wrl"));
    EXPECT_EQ(list.entries().count(QStringLiteral("/f5.wrl")), 1);

    QTemporaryDir dir;
    Profile p(dir.filePath(QStringLiteral("QBBUILD2.INI")));
    list.save(p);
    RecentFileList back(8);
    back.load(Profile(p.path()));
    EXPECT_EQ(back.entries(), list.entries());
}

TEST(DocTemplate, DocumentStringParts)
{
    // The string splits at line breaks into seven parts. It begins with one, so the first part,
    // the window title, is empty; the last part needs no closing break.
    struct T : DocTemplate {
        T() : DocTemplate(QStringLiteral("\nVRML\nVRML\nVRML Files (*.wrl)\n.WRL\nQbBuild.Document\nVRML Document")) {}
        Document *CreateNewDocument() override { return new Document; }
    } t;
    EXPECT_EQ(t.GetDocString(DocTemplate::WindowTitle), QString());
    EXPECT_EQ(t.GetDocString(DocTemplate::FilterName), QStringLiteral("VRML Files (*.wrl)"));
    EXPECT_EQ(t.GetDocString(DocTemplate::FilterExt), QStringLiteral(".WRL"));
    EXPECT_EQ(t.GetDocString(DocTemplate::RegFileTypeName), QStringLiteral("VRML Document"));
}

TEST(Ui, FiltersIgnoreCase)
{
    EXPECT_TRUE(fileMatchesFilter(QStringLiteral("/x/Model.raw"), {QString(), QStringLiteral("*.RAW")}));
    EXPECT_TRUE(fileMatchesFilter(QStringLiteral("W.WRL.GZ"), {QString(), QStringLiteral("*.wrl.gz")}));
    EXPECT_FALSE(fileMatchesFilter(QStringLiteral("w.wrl"), {QString(), QStringLiteral("*.wrl.gz")}));
    // "*.*" matches a name without a dot too.
    EXPECT_TRUE(fileMatchesFilter(QStringLiteral("anything"), {QString(), QStringLiteral("*.*")}));
}

TEST(Ui, RecordingDoubleAnswersAndDrivesDialogs)
{
    RecordingUi ui;
    // Answers are used up one per message. The second message finds none left and returns IdOk.
    ui.answers = {IdNo};
    EXPECT_EQ(showMessage(QStringLiteral("one"), MsgIcon::Question, MsgYesNoCancel), IdNo);
    EXPECT_EQ(showMessage(QStringLiteral("two")), IdOk);
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("one"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Question);

    QDialog dlg;
    dlg.setObjectName(QStringLiteral("135"));
    auto *button = new QPushButton(&dlg);
    button->setObjectName(QStringLiteral("1"));
    QObject::connect(button, &QPushButton::clicked, &dlg, &QDialog::accept);
    // Without a handler the dialog is rejected at once instead of waiting for a user. With one,
    // the click on button "1" accepts it, and both runs are recorded by object name.
    EXPECT_EQ(UiService::get().runModal(&dlg), QDialog::Rejected);
    ui.modalHandler = [](QDialog *d) { d->findChild<QPushButton *>(QStringLiteral("1"))->click(); };
    EXPECT_EQ(UiService::get().runModal(&dlg), QDialog::Accepted);
    EXPECT_EQ(ui.modalDialogs, (QStringList{QStringLiteral("135"), QStringLiteral("135")}));
}

TEST(PostedEvents, PostedMessagesArriveLater)
{
    struct Receiver : QObject {
        QVector<int> got;
        bool event(QEvent *e) override
        {
            // The type is checked before the cast, and other events go on to QObject.
            if (e->type() == PostedMessageEvent::eventType()) {
                auto *m = static_cast<PostedMessageEvent *>(e);
                got << m->message << int(m->wParam) << int(m->lParam);
                return true;
            }
            return QObject::event(e);
        }
    } r;
    postMessage(&r, MsgKeyFramer3, 7, 8);
    // Posting only queues the event, so nothing arrives until the loop runs.
    EXPECT_TRUE(r.got.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(r.got, (QVector<int>{MsgKeyFramer3, 7, 8}));
}

// A step of work a turn gives its turn to a timer that fell due while
// something else held the loop, then goes on; held again after each turn it
// gave away, it gives no more than kMaxYields turns in a row away.
TEST(TurnTimer, LongTurnOfOthersLetsDueTimersGoFirst)
{
    // One letter per happening: T a tick, B a hold of the loop, S a step, y a firing that gave its
    // turn away.
    QString order;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&order] { order += 'T'; });
    int steps = 0;
    bool ran = false;
    // The step's work needs the timer it belongs to, which isn't built yet when the lambda is
    // written. It is set before the first startStep.
    TurnTimer *self = nullptr;
    // Something else holds the loop for 30 ms (a frame of the panes): the
    // tick falls due meanwhile.
    auto hold = [&] {
        QMetaObject::invokeMethod(
            self,
            [&order] {
                order += 'B';
                QElapsedTimer clock;
                clock.start();
                // Spins without handling events, so the 10 ms tick falls due but can't fire until
                // this ends.
                while (clock.elapsed() < 30) {
                }
            },
            Qt::QueuedConnection);
    };
    TurnTimer step(nullptr, 8, [&] {
        ran = true;
        order += 'S';
        if (++steps <= 2)
            hold();
        if (steps < 3)
            self->startStep();
    });
    self = &step;
    // A firing that ran no step gave its turn away. After the second step,
    // the loop is held again after each turn given away.
    QObject::connect(&step, &QTimer::timeout, [&] {
        // Relies on the step's work running before this slot within the same firing; ran is then
        // reset for the next one.
        if (!ran) {
            order += 'y';
            if (steps == 2)
                hold();
        }
        ran = false;
    });
    tick.start();
    step.startStep();
    QElapsedTimer guard;
    guard.start();
    // The repeating tick keeps waking this wait, so the time limit is checked even if the step
    // timer never fires again.
    while (steps < 3 && guard.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_EQ(steps, 3) << order.toStdString();
    const int held = order.indexOf('B');
    ASSERT_GE(held, 0);
    const int second = order.indexOf('S', held);
    // indexOf gives -1 when there is no tick, which would pass the "before the second step" check
    // below, so that case is ruled out first.
    EXPECT_GE(order.indexOf('T', held), 0) << order.toStdString();
    EXPECT_LT(order.indexOf('T', held), second) << order.toStdString();
    const int third = order.indexOf('S', second + 1);
    ASSERT_GT(third, second) << order.toStdString();
    EXPECT_EQ(order.mid(held, second - held).count('y'), 1) << order.toStdString();
    // After the second step each turn given away holds the loop again, so only the limit lets the
    // third step run.
    EXPECT_EQ(order.mid(second, third - second).count('y'), TurnTimer::kMaxYields) << order.toStdString();
}
