// Worlds in documents: the threaded load and its hand-overs, attach, saving
// (header, support files, gzip, failures), pane layouts, modes and panes.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QToolBar>
#include <QMouseEvent>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QAbstractItemView>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <Inventor/SoDB.h>
#include <Inventor/errors/SoDebugError.h>
#include <Inventor/events/SoMouseButtonEvent.h>
#include <Inventor/fields/SoMFString.h>
#include <Inventor/fields/SoSFBool.h>
#include <Inventor/fields/SoSFFloat.h>
#include <Inventor/lists/SoFieldList.h>
#include <Inventor/nodes/SoEventCallback.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "app/QbBuildView.h"
#include "app/QbBuildViewer.h"
#include "app/QbChildFrame.h"
#include "app/QbMainFrame.h"
#include "app/SoMfcDocEnum.h"
#include "core/MwDataLink.h"
#include "core/MwGzip.h"
#include "core/MwMessageSink.h"
#include "core/MwRuntime.h"
#include "nodes/KvsBackGroundSep.h"
#include "nodes/MwBackground.h"
#include "nodes/MwFog.h"
#include "nodes/MwViewpoint.h"
#include "platform/AppGlobals.h"
#include "platform/DirectoryStack.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "res/CommandIds.h"
#include "res/Menus.h"
#include "tree/QtTreeControl.h"
#include "tree/TreeItem.h"
#include "tree/TreeView.h"
#include "tests/app/HeadlessEditorTest.h"
#include "tests/app/MenuTableIds.h"

#include "tests/support/EventLoop.h"
#include "tests/support/QbTest.h"

namespace {

using qbtest::pump;
using qbtest::pumpUntil;

// The cast is unchecked: getGlobalField returns a plain SoField, or null when no global field has
// that name, so the name passed must belong to a registered SoSFBool.
SoSFBool *globalBool(const char *name) { return static_cast<SoSFBool *>(SoDB::getGlobalField(name)); }

// Two top-level nodes, the red Shape and a Transform that uses it again. Tests below rely on both
// facts: they expect getNumChildren() to be 2, and the save test looks for the DEF before the USE.
// Adding a node here changes those counts.
const char kBoxWorld[] = "#VRML V2.0 utf8\n"
                         "DEF RED Shape { appearance Appearance { material Material { diffuseColor 1 0 0 } }"
                         " geometry Box { } }\n"
                         "Transform { children [ USE RED ] }\n";

// Shared fixture for tests that need an open world. The application, the recorded user interface
// and the temporary folder come from the headless base class; the helpers here only shorten
// opening a world and reading a file back.
class DocTest : public qbtest::HeadlessEditorTest {
protected:
    // The result of open is not checked: a file that cannot be opened reads as an empty array, so
    // a comparison with the expected bytes fails instead of the test stopping here.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // With wait set, the event loop is pumped until the load and its attach are over. The
    // predicate reads the document through a raw pointer, so a world expected to fail, whose
    // document is deleted on the way, must be opened with wait false and watched through a
    // QPointer. A timed-out wait is recorded as a failure, but the document is still returned.
    QbBuildDoc *open(const QString &path, bool wait = true)
    {
        auto *doc = static_cast<QbBuildDoc *>(app->OpenDocumentFile(path));
        if (doc && wait) {
            EXPECT_TRUE(pumpUntil([doc] { return !doc->loading; })) << path.toStdString();
        }
        return doc;
    }
    // Waits for the load, so the text must be a world that opens. Tests of broken worlds call
    // write and open with wait false instead.
    QbBuildDoc *openText(const QString &name, const QByteArray &text) { return open(write(name, text)); }
    QbBuildDoc *newDoc() { return static_cast<QbBuildDoc *>(app->docManager.NewDocument()); }
    QbMainFrame *frame() const { return app->mainFrame(); }
};

// --- the read job ------------------------------------------------------------------

// A world of some megabytes: its file is mostly still being read when the
// test goes on.
QByteArray bigWorld()
{
    QByteArray world("#VRML V2.0 utf8\n");
    // Each point line is 16 bytes, so 20,000 of them make about 320,000 bytes of text in one
    // PointSet.
    const QByteArray shape = "Shape { geometry PointSet { coord Coordinate { point [\n" +
                             QByteArray("0.25 1.5 0.125,\n").repeated(20000) + "] } } }\n";
    // Twenty such shapes give roughly 6.4 MB, enough for the reading thread to be still busy when
    // open returns.
    return world + shape.repeated(20);
}

TEST_F(DocTest, ClosingDuringTheReadFreesTheJobOnce)
{
    // The counter is global to the process, so the test compares with its starting value instead
    // of expecting zero.
    const int liveBefore = SoMfcReadJob::live.load();
    QPointer<QbBuildDoc> doc = open(write(QStringLiteral("slow.wrl"), bigWorld()), false);
    ASSERT_TRUE(doc);
    // Until the tick has taken the world, whether or not its file is read yet.
    EXPECT_EQ(MwRuntime::readState.load(), 1);
    EXPECT_TRUE(doc->loading);
    // While the world loads, the user's ways to save or close it are refused: the Save command is
    // disabled, the frame may not close, and close() returns false because its event is not
    // accepted. OnCloseDocument, called directly below, does not ask and closes it anyway.
    EXPECT_FALSE(CommandRouter::instance().update(CmdFileSave).enabled());
    EXPECT_FALSE(doc->CanCloseFrame());
    EXPECT_FALSE(doc->childFrame->close());

    // The job is freed here or, when its thread still reads, by the thread.
    doc->OnCloseDocument();
    // The document list and the read state change within the call itself. The job and the document
    // object may outlive it, the job because its thread can still be reading, so those two are
    // waited for.
    EXPECT_TRUE(app->docManager.documents().isEmpty());
    EXPECT_EQ(MwRuntime::readState.load(), 0);
    EXPECT_TRUE(pumpUntil([&] { return SoMfcReadJob::live.load() == liveBefore; }));
    EXPECT_TRUE(pumpUntil([&] { return doc.isNull(); }));
    // Looked at again after the document is gone: had its destruction released the job a second
    // time, the count would now be below the starting value.
    EXPECT_EQ(SoMfcReadJob::live.load(), liveBefore);
}

TEST_F(DocTest, TheStatusLineShowsProgressWhileReadingThenTheIdleText)
{
    QPointer<QbBuildDoc> doc = open(write(QStringLiteral("progress.wrl"), kBoxWorld), false);
    ASSERT_TRUE(doc);
    doc->childFrame->StopTimer();   // the test plays the tick
    // With the timer stopped, the thread can finish its part while nobody takes the result, so the
    // document stays in its loading state and the numbers set next are what the following tick
    // reports.
    ASSERT_TRUE(pumpUntil([&] { return doc->readState() == SoMfcReadJob::Done; }));
    // Half of the world's text parsed, as the next tick finds it.
    MwRuntime::fileLength = 200;
    // 100 of 200 bytes gives the 50 percent that the frame's figure and the bar must both show
    // after one tick.
    MwRuntime::bytesRead = 100;
    doc->childFrame->OnTimer();
    EXPECT_EQ(frame()->progressPercent, 50);
    ASSERT_TRUE(frame()->progressBar());
    EXPECT_EQ(frame()->progressBar()->value(), 50);
    EXPECT_EQ(frame()->statusPane(0)->text(), QStringLiteral("Processing: "));
    // One tick is not enough: parsing and attaching take separate turns, so the tick is repeated
    // by hand until the document says it is loaded.
    ASSERT_TRUE(pumpUntil([&] {
        doc->childFrame->OnTimer();
        return !doc->loading;
    }));
    EXPECT_EQ(doc->root()->getNumChildren(), 2);
    EXPECT_EQ(frame()->progressPercent, 0);
    // The bar is removed from the status line after the load, not merely set back to zero, so the
    // accessor returns null.
    EXPECT_FALSE(frame()->progressBar());
    EXPECT_EQ(frame()->statusPane(0)->text(), QStringLiteral("Press F1 for Help"));
}

TEST_F(DocTest, StatusLineRecoversFromAReadThatNeverShowedProgress)
{
    // An empty file: the tick that takes its failure shows the load's text
    // first, at 0%.
    QPointer<QbBuildDoc> doc = open(write(QStringLiteral("quiet.wrl"), QByteArray()), false);
    ASSERT_TRUE(doc);
    doc->childFrame->StopTimer();   // the test plays the tick
    ASSERT_TRUE(pumpUntil([&] { return doc->readState() == SoMfcReadJob::Done; }));
    // A single tick takes the failed result. The load's text must already be in the pane when it
    // returns, which is the state the status line has to recover from.
    doc->childFrame->OnTimer();
    EXPECT_EQ(frame()->statusPane(0)->text(), QStringLiteral("Processing: "));
    ASSERT_TRUE(pumpUntil([&] { return doc.isNull(); }));
    // The idle text may return some turns after the document has gone, so it is waited for and not
    // read at once.
    EXPECT_TRUE(pumpUntil([this] { return frame()->statusPane(0)->text() == QStringLiteral("Press F1 for Help"); }));
    EXPECT_FALSE(frame()->progressBar());
}

// A sparse file of `size` bytes that begins with `head`, in the memory file
// system, which takes files this large.
static bool writeSparse(const QString &path, const QByteArray &head, qint64 size)
{
    // The conditions run from left to right: open, write the head, then extend. resize only sets
    // the length, so the rest of the file is a hole that takes no storage. A failure at any step
    // returns false.
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(head) == head.size() && f.resize(size);
}

// A world file past the most text a world may hold is refused, and the
// message names the limit.
TEST_F(DocTest, AFileTooLargeIsRefusedNamingTheLimit)
{
    QTemporaryDir shm(QStringLiteral("/dev/shm/qbtest-XXXXXX"));
    ASSERT_TRUE(shm.isValid());
    const QString path = shm.filePath(QStringLiteral("huge.wrl"));
    // Dividing before multiplying keeps the value inside qint64: the result is about 6.9 * 10^18
    // bytes, three quarters of the largest value. Multiplying by three first would overflow.
    ASSERT_TRUE(writeSparse(path, "#VRML V2.0 utf8\n", std::numeric_limits<qint64>::max() / 4 * 3));
    // Not waited for inside open, because the refused document deletes itself and only the
    // QPointer can tell that it has gone.
    QPointer<QbBuildDoc> doc = open(path, false);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(pumpUntil([&] { return doc.isNull(); }));
    // One more round of events gives a second message the chance to arrive before the count is
    // checked.
    pump();
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_TRUE(ui->messages[0].text.contains(path + QStringLiteral(": holds more than 1 GiB of text")))
        << ui->messages[0].text.toStdString();
}

// Nested USEs make a small file stand for as many nodes as it likes, which
// no drawing or search of the world would get through: past the most a
// world may stand for, it is refused and the message names the limit; one
// within it opens.
TEST_F(DocTest, AWorldOfNestedUsesPastTheLimitIsRefusedNamingIt)
{
    // Level i uses level i - 1 twice, so it stands for 2^i copies of L0, while the file grows by
    // just one line a level. Level 12 stands for 4,096 copies, well within the limit; level 40
    // stands for about 1.1 trillion, far past 16,777,216, which is 2^24.
    const auto nested = [](int levels) {
        QByteArray text = "#VRML V2.0 utf8\nDEF L0 Transform { children Shape { geometry Box { } } }\n";
        for (int i = 1; i <= levels; i++) {
            const QByteArray below = "USE L" + QByteArray::number(i - 1);
            text += "DEF L" + QByteArray::number(i) + " Transform { children [ " + below + " " + below + " ] }\n";
        }
        return text;
    };
    QPointer<QbBuildDoc> within = openText(QStringLiteral("within.wrl"), nested(12));
    ASSERT_TRUE(within);
    // Each level is also a top-level node of the file, so levels 0 to 12 give 13 children.
    EXPECT_EQ(within->root()->getNumChildren(), 13);
    EXPECT_TRUE(ui->messages.isEmpty());

    const QString path = write(QStringLiteral("past.wrl"), nested(40));
    QPointer<QbBuildDoc> past = open(path, false);
    ASSERT_TRUE(past);
    EXPECT_TRUE(pumpUntil([&] { return past.isNull(); }));
    pump();
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_TRUE(ui->messages[0].text.contains(path + QStringLiteral(": stands for more than 16,777,216 nodes")))
        << ui->messages[0].text.toStdString();
}

// A read that runs out of memory gives up with a critical error: the
// reader takes a list of numbers whole to read it at once, here a list that
// never ends, in more memory than the process may take. The editor goes on:
// another world opens.
TEST_F(DocTest, AReadThatRunsOutOfMemoryIsReportedOnceAndLeavesNoDocument)
{
    QTemporaryDir shm(QStringLiteral("/dev/shm/qbtest-XXXXXX"));
    ASSERT_TRUE(shm.isValid());
    const QString path = shm.filePath(QStringLiteral("big.wrl"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_GT(f.write("#VRML V2.0 utf8\nShape { geometry PointSet { coord Coordinate { point [\n"), 0);
        // Four bytes repeated 2^18 times make exactly 1 MiB. Written 320 times this gives 320 MiB
        // of text and about 84 million numbers in one list whose closing bracket never comes.
        const QByteArray numbers = QByteArray("0.5 ").repeated(1 << 18);
        for (int mb = 0; mb < 320; mb++)
            ASSERT_EQ(f.write(numbers), numbers.size());
    }
    const QString other = write(QStringLiteral("other.wrl"), kBoxWorld);
    // Seeds the recent files with a world that does open. After the failure the list must hold
    // exactly this entry, which shows that the failed file was not kept and that the rest of the
    // list was left alone.
    app->docManager.addToRecentFileList(other);
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
    long pages = 0;
    {
        // The first field of statm is the total size of the process's address space in pages, the
        // quantity that RLIMIT_AS bounds. Resident memory would be the wrong measure here.
        QFile statm(QStringLiteral("/proc/self/statm"));
        ASSERT_TRUE(statm.open(QIODevice::ReadOnly));
        pages = statm.readAll().split(' ').value(0).toLong();
        ASSERT_GT(pages, 0);
    }
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without privileges.
    struct rlimit tight = before;
    // The present address space in bytes plus 512 MiB of room. The limit is relative because the
    // size of the program at this point depends on the libraries loaded and on the tests that ran
    // before.
    tight.rlim_cur = rlim_t(pages) * sysconf(_SC_PAGESIZE) + (rlim_t(512) << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    QPointer<QbBuildDoc> doc = open(path, false);
    // The outcome is kept in a variable so that the limit is restored before an assertion can
    // leave the test; otherwise the tests that follow would run short of memory too. The check of
    // doc makes a failed open count as false, since a QPointer that was null from the start would
    // look like a closed document.
    const bool closed = doc && pumpUntil([&] { return doc.isNull(); });
    ASSERT_EQ(setrlimit(RLIMIT_AS, &before), 0);
    ASSERT_TRUE(closed);
    pump();
    ASSERT_EQ(ui->messages.size(), 1);
    // The whole text is compared, so the message must consist of just the file and the general
    // reason, with nothing of a half-finished parse in it.
    EXPECT_EQ(ui->messages[0].text, QStringLiteral("Cannot open ") + path + QStringLiteral("\nCritical Error Reading File"));
    EXPECT_EQ(ui->messages[0].icon, MsgIcon::Exclamation);
    EXPECT_TRUE(app->docManager.documents().isEmpty());
    EXPECT_EQ(app->docManager.recentFiles().entries(), QStringList{RecentFileList::normalise(other)});
    EXPECT_EQ(MwRuntime::readState.load(), 0);
    // The same process must still be able to read: the second world gets both of its nodes, and
    // the message count remains at one.
    QbBuildDoc *good = open(other);
    ASSERT_TRUE(good);
    EXPECT_EQ(good->root()->getNumChildren(), 2);
    EXPECT_EQ(ui->messages.size(), 1);
}

// Resident memory of this process, in MB: now, or the most since the last
// resetPeakMemory.
double residentMb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line looks like "VmRSS:    20480 kB". The key must include its colon; what follows is
    // trimmed, cut at the first space and divided by 1024, so this example gives 20. When the file
    // cannot be opened or no line starts with the key, the result is -1.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key))).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

// On Linux, writing 5 to clear_refs sets the peak resident size, shown as VmHWM, back to the
// present size. Without this, the peak would include whatever earlier tests used.
bool resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// Opening a world never holds its text whole, plain or compressed: a world
// of 40 MB, mostly comments between its nodes, opens in a few MB.
TEST_F(DocTest, OpeningAWorldDoesNotHoldItsTextWhole)
{
    const QByteArray comment = "# " + QByteArray(1022, 'c') + "\n";
    // A comment line is 1,025 bytes, so 64 of them with one WorldInfo make 65,614 bytes, and 640
    // such blocks about 42 million bytes. The nodes hold next to nothing, so a large rise in
    // memory could come only from keeping the text.
    const QByteArray text = "#VRML V2.0 utf8\n" + (comment.repeated(64) + "WorldInfo { }\n").repeated(640);
    const QString plain = write(QStringLiteral("comments.wrl"), text);
    // gzip_file receives the target name as the array's own writable buffer, which is why this is
    // a non-const array. The loop below decodes the path from the same array.
    QByteArray packed = QFile::encodeName(dir.filePath(QStringLiteral("comments.wrl.gz")));
    ASSERT_EQ(gzip_file(QFile::encodeName(plain).constData(), packed.data(), 0), 0);
    for (const QString &path : {plain, QFile::decodeName(packed)}) {
        SCOPED_TRACE(path.toStdString());
        // The order matters: the baseline is taken and the peak reset before the open, so the peak
        // measured afterwards covers the reading of this world and not the building of its text
        // above.
        const double before = residentMb("VmRSS:");
        ASSERT_TRUE(resetPeakMemory());
        QbBuildDoc *doc = open(path);
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->root()->getNumChildren(), 640);
        // The peak may rise by less than 16 MB, well under half of the text's 40 MiB, so a reader
        // that held the whole text even for a moment would fail.
        EXPECT_LT(residentMb("VmHWM:") - before, 16.0);
        doc->OnCloseDocument();
        // A closed world is released over several turns. Waiting for the end keeps the plain
        // world's memory out of the baseline that the compressed one is measured against.
        pumpUntil([] { return !SoMfcDoc::ReleasePending(); });
    }
    EXPECT_TRUE(ui->messages.isEmpty());
}

#if !defined(__SANITIZE_ADDRESS__)   // the sanitizer keeps freed memory its own way
// A closed world's memory goes back to the system, not only to the
// allocator, once the program has nothing else to do (handing back many
// pages holds the program a while: not inside the close's own turns).
TEST_F(DocTest, AClosedWorldsMemoryGoesBackToTheSystem)
{
    const QByteArray shape = "Transform { translation 1 2 3 children [ Shape { geometry Box { } } ] }\n";
    const QString path = write(QStringLiteral("many.wrl"), "#VRML V2.0 utf8\n" + shape.repeated(30000));
    const double before = residentMb("VmRSS:");
    QbBuildDoc *doc = open(path);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->root()->getNumChildren(), 30000);
    const double world = residentMb("VmRSS:") - before;
    // Guards the measurement: if the world took only a few megabytes, the allocator's own slack
    // would hide whether its memory was given back.
    ASSERT_GT(world, 20.0);
    doc->OnCloseDocument();
    ASSERT_TRUE(pumpUntil([] { return !SoMfcDoc::ReleasePending(); }));
    // The nodes being freed is not enough, since the allocator may keep their pages until a later
    // idle turn, so the resident size is polled. Less than a third of the world's share may
    // remain; exactly zero is not expected, as caches filled on the way may stay.
    EXPECT_TRUE(pumpUntil([&] { return residentMb("VmRSS:") - before < world / 3; }))
        << residentMb("VmRSS:") - before << " MB of " << world;
}
#endif

// A release goes a slice a turn. When something else held the loop after a
// slice (a frame of the panes, say), a timer that fell due meanwhile (the
// panes' tick, input) runs before the next slice.
TEST_F(DocTest, ATimerThatFellDueWhileTheLoopWasHeldRunsBeforeTheNextReleaseSlice)
{
    // Records what ran and when: T for the timer, S for a release slice, B for the work that holds
    // the loop.
    QString order;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&order] { order += 'T'; });
    // Spins without returning to the event loop, so a timer that falls due meanwhile cannot fire
    // until the function ends. Sleeping in a nested loop would let it through and spoil the test.
    const auto busy = [](int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
        }
    };
    int slices = 0;
    SoMfcDoc::ReleaseInSlices([&](double) {
        order += 'S';
        busy(2);
        // The first two slices each queue one blocking call that runs as an event of its own
        // between slices; the third ends the release and queues none. That gives three S and two
        // B. Each call holds the loop for 30 ms against a timer interval of 5 ms, so the timer is
        // overdue when it ends.
        if (++slices < 3)
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    order += 'B';
                    busy(30);
                },
                Qt::QueuedConnection);
        // Returning true ends the release; false asks for another slice. The last slice is
        // therefore the third.
        return slices == 3;
    });
    tick.start();
    // The callbacks hold references to local variables of this test, so the release has to finish
    // before the test returns.
    ASSERT_TRUE(pumpUntil([] { return !SoMfcDoc::ReleasePending(); }));
    EXPECT_EQ(order.count('S'), 3);
    EXPECT_EQ(order.count('B'), 2);
    // "SBTSBTS" is a good order, for example. "BS" would mean that a slice followed the blocking
    // call directly and the overdue timer had to wait.
    EXPECT_FALSE(order.contains(QStringLiteral("BS"))) << order.toStdString();
}

TEST_F(DocTest, AWorldThatDoesNotParseIsClosedAfterItsMessage)
{
    // Two mistakes in one file: a Box size needs three numbers, and the closing brace of the Shape
    // is absent.
    const QString path = write(QStringLiteral("broken.wrl"), "#VRML V2.0 utf8\nShape { geometry Box { size 1 } \n");
    QPointer<QbBuildDoc> doc = open(path, false);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(pumpUntil([&] { return doc.isNull(); }));
    pump();
    // One box: the file and the parser's own words.
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_TRUE(ui->messages[0].text.startsWith(QStringLiteral("Error Parsing File."))) << ui->messages[0].text.toStdString();
    EXPECT_TRUE(ui->messages[0].text.contains(path)) << ui->messages[0].text.toStdString();
    EXPECT_TRUE(app->docManager.documents().isEmpty());
    // The program goes on: another world opens.
    QbBuildDoc *good = openText(QStringLiteral("good.wrl"), kBoxWorld);
    ASSERT_TRUE(good);
    EXPECT_EQ(good->root()->getNumChildren(), 2);
}

// --- attach ------------------------------------------------------------------------------

TEST_F(DocTest, AttachShowsTheWorldInPickModeWithTheRootItem)
{
    QbBuildDoc *doc = openText(QStringLiteral("box.wrl"), kBoxWorld);
    ASSERT_TRUE(doc && !doc->loading);
    // The read job has been given up by the end of the attach; from here the document alone holds
    // the world.
    EXPECT_EQ(doc->readJob(), nullptr);
    EXPECT_EQ(doc->root()->getNumChildren(), 2);
    // The two accessors return different pointer types, so the cast serves only to compare
    // addresses: the scene must be the world's root itself.
    EXPECT_EQ(doc->GetScene(), reinterpret_cast<SoNode *>(doc->worldRoot()));
    EXPECT_EQ(doc->viewerMode, ModePick);
    // Index and pane kind agree for the four panes. Other tests depend on this when they pick a
    // pane by its number.
    for (int i = 0; i < 4; ++i) {
        QbBuildViewer *v = doc->sceneView(i)->viewer();
        EXPECT_EQ(v->GetViewerMode(), ModePick) << i;
        EXPECT_FALSE(v->IsViewing()) << i;
        EXPECT_EQ(v->GetPaneKind(), i);
        EXPECT_TRUE(v->GetCamera()) << i;
    }
    QAbstractItemView *tree = doc->GetTreeView();
    ASSERT_TRUE(tree && QtTreeControl::of(tree));
    // The model is read only after a Sync, so that it reflects the present tree. The root item is
    // labelled with the file's name and not its whole path.
    QtTreeControl::of(tree)->Sync();
    EXPECT_EQ(tree->model()->index(0, 0).data().toString(), QStringLiteral("box.wrl"));
    EXPECT_EQ(frame()->currentDoc(), doc);
    EXPECT_EQ(MwRuntime::readState.load(), 0);
}

TEST_F(DocTest, HeadlightsGoOnOnlyInWorldsWithoutLights)
{
    // The light is placed differently in each row: absent, at the top level, two Transforms deep,
    // and inside the body of a PROTO whose instance is in the scene. The last one is found only by
    // a search that looks into instances.
    struct Case {
        const char *world;
        bool headlight;
    } cases[] = {
        {"#VRML V2.0 utf8\nShape { geometry Box { } }\n", true},
        {"#VRML V2.0 utf8\nDirectionalLight { }\nShape { geometry Box { } }\n", false},
        {"#VRML V2.0 utf8\nTransform { children [ Transform { children [ PointLight { } ] } ] }\n", false},
        {"#VRML V2.0 utf8\nPROTO Lamp [ ] { SpotLight { } } Shape { geometry Box { } } Lamp { }\n", false},
    };
    // Gives each world a file name of its own, light0.wrl to light3.wrl, as the documents of
    // earlier rows are still open.
    int n = 0;
    for (const Case &c : cases) {
        QbBuildDoc *doc = openText(QStringLiteral("light%1.wrl").arg(n++), c.world);
        ASSERT_TRUE(doc);
        EXPECT_EQ(QbBuildDoc::HasLight(doc->GetRoot()), !c.headlight) << c.world;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(doc->sceneView(i)->viewer()->IsHeadlight(), c.headlight) << c.world << " pane " << i;
    }
}

// The panes bind the first Viewpoint, Background and Fog in traversal order
// (a Switch only in its chosen child, a PROTO instance in its body), also
// when the attach is cut into the smallest slices and the world has enough
// top-level nodes for its root's box to wait for a turn of its own.
TEST_F(DocTest, AttachBindsTheFirstBindablesInTraversalOrder)
{
    QByteArray filler;
    // None of these 1,100 groups holds a bindable node, so they change the amount of work but not
    // which nodes must be bound.
    for (int i = 0; i < 1100; i++)
        filler += "Group { children Transform { children Shape { geometry Box { } } } }\n";
    // In the first row choice 1 selects B, so A is passed over although it comes earlier in the
    // file. A choice of -1 selects no child, which leaves C and no fog. In the third row F sits in
    // the child not chosen, so G is bound. In the fourth F1 and B1 lie deep inside a group, yet
    // come before B2 and F2.
    struct Case {
        const char *world;
        const char *viewpoint, *background, *fog;   // names, "" none; "P": the instance's own
    } cases[] = {
        {"Switch { whichChoice 1 choice [ DEF A Viewpoint {} DEF B Viewpoint {} ] } DEF C Viewpoint {}", "B", "", ""},
        {"Switch { whichChoice -1 choice [ DEF A Viewpoint {} DEF F Fog {} ] } DEF C Viewpoint {}", "C", "", ""},
        {"Switch { whichChoice 0 choice [ Group { children DEF A Background {} } DEF F Fog {} ] } DEF G Fog {}", "",
         "A", "G"},
        {"Group { children [ Transform { children [ DEF F1 Fog {} DEF B1 Background {} ] } ] }\n"
         "DEF B2 Background {} DEF F2 Fog {} DEF V Viewpoint {}",
         "V", "B1", "F1"},
        {"PROTO View [ ] { Group { children DEF PV Viewpoint { } } } DEF P View { } DEF C Viewpoint {}", "P", "", ""},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.world);
        QbBuildDoc *doc =
            open(write(QStringLiteral("bound%1.wrl").arg(n++), "#VRML V2.0 utf8\n" + filler + c.world + "\n"), false);
        ASSERT_TRUE(doc);
        // With its timer stopped, the document moves forward only through the calls below, so the
        // size of the slices is under the test's control.
        doc->childFrame->StopTimer();
        ASSERT_TRUE(pumpUntil([doc] {
            doc->ContinueLoad(5);
            return doc->loadReady();
        }));
        int calls = 0;
        // A budget of zero makes each call do the least it can. The cap on the calls turns an
        // attach that never ends into a failed assertion instead of a hang.
        while (!doc->ContinueAttach(0) && calls < 100000)
            calls++;
        // Shows that the attach was really cut up; finished in one or two calls, it would not
        // exercise the carrying of a search from one slice to the next.
        EXPECT_GT(calls, 10);
        ASSERT_FALSE(doc->attaching());
        auto named = [](const char *name) -> SoNode * {
            if (std::strcmp(name, "P") == 0) {
                // The Viewpoint of the instance's body copy.
                SoNode *instance = SoNode::getByName("P");
                // Follows the PROTO's body as written in the table: the instance's first child is
                // the Group, and the Group's first child is the Viewpoint. The casts are
                // unchecked, so a change to that row must be matched here.
                SoGroup *group = instance ? static_cast<SoGroup *>(static_cast<SoGroup *>(instance)->getChild(0))
                                          : nullptr;
                return group ? group->getChild(0) : nullptr;
            }
            // An empty name stands for no bound node, so the comparison is then with null.
            return *name ? SoNode::getByName(name) : nullptr;
        };
        QbBuildViewer *v = doc->GetMainView()->viewer();
        EXPECT_EQ(static_cast<SoNode *>(v->GetBoundViewpoint()), named(c.viewpoint));
        EXPECT_EQ(static_cast<SoNode *>(v->GetBackgroundSeparator()->getBackground()), named(c.background));
        EXPECT_EQ(static_cast<SoNode *>(v->GetBoundFog()), named(c.fog));
        doc->OnCloseDocument();
    }
}

TEST_F(DocTest, AttachRunsInStagesBeforeTheWorldIsShown)
{
    // Both runs start the attach with one small step. The first goes on step by step as the tick
    // does; the second lets AttachLoadedScene finish the rest in a single call, which must work
    // from a half-done state.
    for (bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce ? "at once" : "from the tick");
        QbBuildDoc *doc = open(write(QStringLiteral("staged.wrl"), kBoxWorld), false);
        ASSERT_TRUE(doc);
        doc->childFrame->StopTimer();   // the test plays the tick
        ASSERT_TRUE(pumpUntil([doc] {
            doc->ContinueLoad(5);
            return doc->loadReady();
        }));
        // Starts at one because the first step is taken on the next line, before the loop.
        int calls = 1;
        bool attached = doc->ContinueAttach(0);
        EXPECT_FALSE(attached);
        EXPECT_TRUE(doc->attaching());
        EXPECT_TRUE(doc->loading);
        if (atOnce) {
            EXPECT_TRUE(doc->AttachLoadedScene());
        } else {
            // -1 means that no root was seen yet. The count is noted before each step, so after
            // the loop it holds what was there before the last one.
            int childrenWhileLoading = -1;
            while (!attached && calls < 100) {
                if (doc->root())
                    childrenWhileLoading = doc->root()->getNumChildren();
                attached = doc->ContinueAttach(0);
                calls++;
            }
            EXPECT_TRUE(attached);
            EXPECT_GT(calls, 5);
            // The world was in place before its last stage.
            EXPECT_EQ(childrenWhileLoading, 2);
        }
        EXPECT_FALSE(doc->attaching());
        EXPECT_FALSE(doc->loading);
        EXPECT_EQ(doc->viewerMode, ModePick);
        EXPECT_TRUE(doc->GetMainView()->viewer()->GetCamera());
        EXPECT_FALSE(doc->AttachLoadedScene());   // nothing more to attach
        doc->OnCloseDocument();
    }
}

// The attach frames each pane with the world's box added up from its
// top-level nodes' boxes; a View All that reads the world's box itself
// afterwards leaves every camera exactly where it was. Boxes turned and
// scaled, nodes with no box between them, sensors, lights and groups that
// are no separators at the top level.
TEST_F(DocTest, TheAttachFramesEachPaneAsAViewAllReadingTheWholeWorld)
{
    QByteArray transforms;
    // The remainders vary turn, scale and size independently. For i = 7 the text is translation
    // -4.1 0 -4.2, rotation 1 1 0.5 2.59, scale 2.5 1 1.5 and a box of 2 1 2. The rotation axis
    // always has a y of 1 and no scale is zero, so no node degenerates.
    for (int i = 0; i < 60; i++)
        transforms += QStringLiteral("Transform { translation %1 %2 %3 rotation %4 1 0.5 %5 scale %6 1 %7"
                                     " children Shape { geometry Box { size %8 1 2 } } }\n")
                          .arg(i * 0.7 - 9)
                          .arg((i % 7) * 1.3)
                          .arg(-(i % 5) * 2.1)
                          .arg(i % 3)
                          .arg(i * 0.37)
                          .arg(1 + (i % 4) * 0.5)
                          .arg(0.5 + (i % 3))
                          .arg(1 + (i % 6))
                          .toUtf8();
    // Nodes that could upset a box added up from parts. The Switch's second child is 100 wide but
    // not chosen, and the light stands at 50 50 50 without having a box; counting either would
    // push the cameras far out. The LOD, Group and Billboard are top-level groups that are not
    // Transforms.
    const QByteArray mixed =
        "Switch { whichChoice 0 choice [ Transform { translation 30 0 0 children Shape { geometry Sphere { } } }"
        " Shape { geometry Box { size 100 1 1 } } ] }\n"
        "LOD { range [ 10 ] level [ Transform { translation 0 -20 0 children Shape { geometry Cone { } } } ] }\n"
        "PointLight { location 50 50 50 } TimeSensor { } PlaneSensor { } WorldInfo { }\n"
        "Group { children [ Shape { geometry Cylinder { height 12 } } ] }\n"
        "Billboard { children Transform { translation 0 0 -15 children Shape { geometry Box { } } } }\n"
        "Shape { geometry IndexedLineSet { coord Coordinate { point [ -4 0 40, 4 0 40 ] } coordIndex [ 0 1 ] } }\n"
        "Shape { geometry Text { string \"box\" } }\n";
    // The last world has nothing with a box, so the framing must also agree when there is nothing
    // to frame. The third has a Viewpoint, so its panes may start from another camera than in the
    // first two.
    std::vector<std::pair<QString, QByteArray>> worlds = {
        {QStringLiteral("transforms.wrl"), "#VRML V2.0 utf8\n" + transforms},
        {QStringLiteral("mixed.wrl"), "#VRML V2.0 utf8\n" + mixed},
        {QStringLiteral("viewpoint.wrl"), "#VRML V2.0 utf8\nViewpoint { position 3 2 40 }\n" + transforms + mixed},
        {QStringLiteral("nothing.wrl"), "#VRML V2.0 utf8\nWorldInfo { } TimeSensor { }\n"},
    };
    std::vector<QString> paths;
    for (const auto &w : worlds)
        paths.push_back(write(w.first, w.second));
    const std::vector<std::string> corpus = qbtest::corpusWorlds();
    // Takes at most three worlds of the corpus and none when the corpus is empty.
    for (size_t i = 0; i < corpus.size() && i < 3; ++i)
        paths.push_back(QString::fromStdString(qbtest::corpusFolder() + "/" + corpus[i]));
    // A copy of the values, not of the pointer: ViewAll changes the viewer's camera in place, so
    // comparing the camera with itself afterwards would prove nothing.
    struct Camera {
        SbVec3f position;
        float focal, nearPlane, farPlane, height;
        // The last value is the height for an orthographic camera and the height angle for any
        // other, which is taken to be a perspective one. The two are never compared with each
        // other, since both snapshots come from the same pane.
        static Camera of(SoCamera *c)
        {
            const float h = c->isOfType(SoOrthographicCamera::getClassTypeId())
                                ? static_cast<SoOrthographicCamera *>(c)->height.getValue()
                                : static_cast<SoPerspectiveCamera *>(c)->heightAngle.getValue();
            return {c->position.getValue(), c->focalDistance.getValue(), c->nearDistance.getValue(),
                    c->farDistance.getValue(), h};
        }
    };
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        QbBuildDoc *doc = open(path);
        ASSERT_TRUE(doc && !doc->loading);
        for (int i = 0; i < 4; ++i) {
            QbBuildViewer *v = doc->sceneView(i)->viewer();
            ASSERT_TRUE(v->GetCamera()) << i;
            const Camera attached = Camera::of(v->GetCamera());
            v->ViewAll();
            const Camera again = Camera::of(v->GetCamera());
            // The comparisons are exact on purpose. Both ways must arrive at the same floats, or
            // the first View All after opening a world would shift the picture slightly.
            EXPECT_EQ(attached.position, again.position) << "pane " << i;
            EXPECT_EQ(attached.focal, again.focal) << "pane " << i;
            EXPECT_EQ(attached.nearPlane, again.nearPlane) << "pane " << i;
            EXPECT_EQ(attached.farPlane, again.farPlane) << "pane " << i;
            EXPECT_EQ(attached.height, again.height) << "pane " << i;
        }
        doc->OnCloseDocument();
    }
}

// --- saving -----------------------------------------------------------------------------------

TEST_F(DocTest, AFailedSaveSaysWhyAndKeepsTheEdits)
{
    QbBuildDoc *doc = openText(QStringLiteral("in.wrl"), kBoxWorld);
    ASSERT_TRUE(doc);
    doc->setModifiedFlag();
    // Gives the save something to lose: a save that succeeds empties the undo stack and clears the
    // modified flag, so both must survive one that fails.
    doc->undoStack << new UndoRecord(UndoKindInsert);
    const QString out = dir.filePath(QStringLiteral("no such folder/out.wrl"));
    ui->messages.clear();
    EXPECT_FALSE(doc->OnSaveDocument(out));
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->messages[0].text,
              QStringLiteral("Unable to save the file ") + out + QStringLiteral("\nNo such file or directory."));
    EXPECT_TRUE(doc->isModified());
    EXPECT_EQ(doc->undoStack.size(), 1);
}

TEST_F(DocTest, ASavedWorldHasTheHeaderThenTheNodesAndSavesTheSameTwice)
{
    QbBuildDoc *doc = openText(QStringLiteral("in.wrl"), kBoxWorld);
    ASSERT_TRUE(doc);
    // A hidden node is written, and hidden again afterwards.
    SoNode *hidden = doc->root()->getChild(1);
    // Completes the tree before an item is picked from it, so that the item at index 1 is there
    // and stands for the root's child 1.
    doc->objectTree()->FinishAttach();
    doc->objectTree()->root()->GetChild(1)->Select();
    ASSERT_TRUE(doc->onCommand(CmdHideItem));
    // Hiding takes the node out of the root's children, so the writer meets it only if the save
    // puts it back first.
    EXPECT_EQ(doc->root()->findChild(hidden), -1);
    doc->setModifiedFlag();
    doc->undoStack << new UndoRecord(UndoKindInsert);

    const QString out1 = dir.filePath(QStringLiteral("out1.wrl"));
    const QString out2 = dir.filePath(QStringLiteral("out2.wrl"));
    // Saving ends test mode first.
    globalBool("MwTestMode")->setValue(TRUE);
    ASSERT_TRUE(doc->OnSaveDocument(out1));
    EXPECT_FALSE(globalBool("MwTestMode")->getValue());
    EXPECT_EQ(doc->testState(), 0);
    // The second save runs on the state the first one left. Equal files show that putting the
    // hidden node back and taking it out again does not change its place or its names.
    ASSERT_TRUE(doc->OnSaveDocument(out2));
    EXPECT_FALSE(doc->isModified());
    EXPECT_TRUE(doc->undoStack.isEmpty());
    EXPECT_EQ(doc->root()->findChild(hidden), -1);

    const QByteArray text = read(out1);
    EXPECT_EQ(text, read(out2));
    // Splitting at the line feed leaves the carriage return at the end of each line, which is how
    // the checks below see the CRLF endings.
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], QByteArray("#VRML V2.0 utf8\r"));
    EXPECT_EQ(lines[1], QByteArray("\r"));
    for (int i = 2; i < 5; ++i) {
        EXPECT_TRUE(lines[i].startsWith('#')) << i;
        EXPECT_TRUE(lines[i].endsWith('\r')) << i;
        EXPECT_FALSE(lines[i].contains("http")) << i;
    }
    EXPECT_TRUE(lines[2].contains("Quorbel Builder 2.0"));
    const int def = text.indexOf("DEF RED Shape");
    const int use = text.indexOf("USE RED");
    // The nodes must come after the header's comment lines. The next check does double duty: the
    // USE is inside the hidden Transform, so if that node had not been written, indexOf would give
    // -1 and the comparison would fail.
    EXPECT_GT(def, text.indexOf("# "));
    EXPECT_GT(use, def);

    // The reader takes the file back with both nodes, and saving it again
    // writes the same bytes.
    QbBuildDoc *again = open(out1);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->root()->getNumChildren(), 2);
    const QString out3 = dir.filePath(QStringLiteral("out3.wrl"));
    // A full round trip: the file written from the first document, read into a second and saved
    // again, must give the same bytes, so nothing is added or reordered on each pass.
    ASSERT_TRUE(again->OnSaveDocument(out3));
    EXPECT_EQ(read(out3), text);
}

TEST_F(DocTest, ASaveThatCannotOpenItsFileKeepsTheChangesAndNamesTheFile)
{
    QbBuildDoc *doc = openText(QStringLiteral("keep.wrl"), kBoxWorld);
    ASSERT_TRUE(doc);
    doc->setModifiedFlag();
    doc->undoStack << new UndoRecord(UndoKindInsert);
    // Two levels of the folder do not exist, and the save must not create them to get its way.
    const QString target = dir.filePath(QStringLiteral("missing/folder/x.wrl"));
    EXPECT_FALSE(doc->OnSaveDocument(target));
    EXPECT_TRUE(doc->isModified());
    EXPECT_EQ(doc->undoStack.size(), 1);
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_TRUE(ui->messages[0].text.contains(target));
}

// Save As Gzip onto a name it cannot replace (a folder): the message says
// why, the world keeps its changes and nothing is left beside the name.
TEST_F(DocTest, AFailedSaveAsGzipSaysWhyAndKeepsTheChanges)
{
    QbBuildDoc *doc = openText(QStringLiteral("in.wrl"), kBoxWorld);
    ASSERT_TRUE(doc);
    doc->setModifiedFlag();
    const QString chosen = dir.filePath(QStringLiteral("taken.wrl.gz"));
    // A folder already has the chosen name, so the compressed file can be made but cannot take its
    // place.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.wrl.gz")));
    ui->messages.clear();
    ui->fileAnswers = {chosen};
    CommandRouter::instance().execute(CmdFileSaveAsGzip);
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->messages[0].text, QStringLiteral("Unable to save the file ") + chosen + QStringLiteral("\nIs a directory."));
    EXPECT_TRUE(doc->isModified());
    EXPECT_TRUE(QFileInfo(chosen).isDir());
    // Names that begin with a dot are listed only with the Hidden filter; without it this check
    // would pass even with a temporary file left behind.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".qbsave-*")}, QDir::Files | QDir::Hidden), QStringList());
    doc->OnCloseDocument();
}

// A world of many pieces of compression (they are compressed a piece at a
// time, with the window turning between them) expands to the world's text.
TEST_F(DocTest, ABigWorldSavedAsGzipExpandsToItsText)
{
    QByteArray text = "#VRML V2.0 utf8\n";
    for (int i = 0; i < 8000; i++)
        text += "Transform { translation " + QByteArray::number(i) + " 0 0 children Shape { geometry Box { } } }\n";
    QbBuildDoc *doc = openText(QStringLiteral("many.wrl"), text);
    ASSERT_TRUE(doc);
    const QString plainPath = dir.filePath(QStringLiteral("plain.wrl"));
    ASSERT_TRUE(doc->OnSaveDocument(plainPath));
    QByteArray plain = read(plainPath);
    // The text must exceed 262,144 bytes, or the compression would not go through enough pieces to
    // show a mistake where two of them meet.
    ASSERT_GT(plain.size(), 4 * 64 * 1024);
    plain.replace("\r\n", "\n");   // the compressor stores text lines with LF endings
    const QString chosen = dir.filePath(QStringLiteral("many.wrl.gz"));
    ui->fileAnswers = {chosen};
    CommandRouter::instance().execute(CmdFileSaveAsGzip);
    const QByteArray gz = read(chosen);
    std::string expanded;
    ASSERT_TRUE(mwGunzip(gz.constData(), size_t(gz.size()), expanded));
    // Compared as a plain truth value, because EXPECT_EQ would print both texts in full on a
    // mismatch.
    EXPECT_TRUE(expanded == plain.toStdString());
}

TEST_F(DocTest, SaveAsGzipNamesCompressesAndLeavesNoTemporaryFiles)
{
    // The stored name is that of the uncompressed world: g1.wrl.gz loses its ending, and g2.wrz
    // becomes g2.wrl. The untitled world gets the name proposed from the counter, without a
    // folder.
    struct Case {
        QString world;     // "" for an untitled document
        QString proposed;  // what the dialog offers
        QString chosen;
        const char *stored;  // the original name the gzip header records
    } cases[] = {
        {QStringLiteral("g1.wrl"), dir.filePath(QStringLiteral("g1.wrl.gz")), dir.filePath(QStringLiteral("g1.wrl.gz")), "g1.wrl"},
        {QStringLiteral("g2.wrz"), dir.filePath(QStringLiteral("g2.wrz")), dir.filePath(QStringLiteral("g2.wrz")), "g2.wrl"},
        {QString(), QStringLiteral("vrml1.wrl.gz"), dir.filePath(QStringLiteral("vrml1.wrl.gz")), "vrml1.wrl"},
    };
    // Files that a careless save would overwrite.
    write(QStringLiteral("tempgz.wrl"), "mine");
    write(QStringLiteral("temp.gz"), "mine too");
    for (const Case &c : cases) {
        QbBuildDoc *doc = c.world.isEmpty() ? newDoc() : openText(c.world, kBoxWorld);
        ASSERT_TRUE(doc);
        ui->fileDialogs.clear();
        ui->fileAnswers = {c.chosen};
        CommandRouter::instance().execute(59182);
        ASSERT_EQ(ui->fileDialogs.size(), 1);
        EXPECT_EQ(ui->fileDialogs[0].title, QStringLiteral("Save As Gzip"));
        EXPECT_EQ(ui->fileDialogs[0].fileName, c.proposed);
        ASSERT_EQ(ui->fileDialogs[0].filters.size(), 3);
        EXPECT_EQ(ui->fileDialogs[0].filters[0].pattern, QStringLiteral("*.wrl.gz"));
        EXPECT_EQ(ui->fileDialogs[0].filters[1].pattern, QStringLiteral("*.wrz"));
        const QByteArray gz = read(c.chosen);
        ASSERT_TRUE(mwIsGzipData(gz.constData(), size_t(gz.size()))) << c.chosen.toStdString();
        // FNAME flag set, the name after the ten-byte header.
        ASSERT_GT(gz.size(), 10);
        EXPECT_TRUE(gz[3] & 0x08);
        // The name in a gzip header ends with a zero byte, and this constructor stops there, so
        // the compressed data behind it stays out of the comparison.
        EXPECT_EQ(QByteArray(gz.constData() + 10), QByteArray(c.stored));
        std::string plain;
        ASSERT_TRUE(mwGunzip(gz.constData(), size_t(gz.size()), plain));
        // The compressor stores text lines with LF endings.
        EXPECT_EQ(plain.rfind("#VRML V2.0 utf8\n\n# Quorbel Builder 2.0", 0), 0u) << plain.substr(0, 80);
        doc->OnCloseDocument();
    }
    // One of the three worlds was untitled, so the counter has moved once; the saves of titled
    // worlds leave it alone.
    EXPECT_EQ(QbBuildDoc::untitledSaveCounter, 1);
    EXPECT_EQ(read(dir.filePath(QStringLiteral("tempgz.wrl"))), QByteArray("mine"));
    EXPECT_EQ(read(dir.filePath(QStringLiteral("temp.gz"))), QByteArray("mine too"));
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral(".qbsave*")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(DocTest, UntitledSavesProposeNumberedNames)
{
    QbBuildDoc *doc = newDoc();
    ASSERT_TRUE(doc);
    // An empty answer stands for a cancelled dialog. It must not use up the number, so the second
    // attempt proposes vrml1.wrl again.
    ui->fileAnswers = {QString()};
    doc->OnFileSave();
    ASSERT_EQ(ui->fileDialogs.size(), 1);
    EXPECT_EQ(ui->fileDialogs[0].fileName, QStringLiteral("vrml1.wrl"));
    EXPECT_EQ(ui->fileDialogs[0].title, QStringLiteral("Save As"));
    ASSERT_EQ(ui->fileDialogs[0].filters.size(), 2);
    EXPECT_EQ(ui->fileDialogs[0].filters[0].name, QStringLiteral("VRML Files (*.wrl)"));
    EXPECT_EQ(ui->fileDialogs[0].filters[1].name, QStringLiteral("All Files (*.*)"));
    EXPECT_EQ(ui->fileDialogs[0].defaultExt, QStringLiteral("wrl"));
    ui->fileAnswers = {dir.filePath(QStringLiteral("first.wrl"))};
    doc->OnFileSave();
    EXPECT_EQ(ui->fileDialogs[1].fileName, QStringLiteral("vrml1.wrl"));
    EXPECT_EQ(doc->pathName(), dir.filePath(QStringLiteral("first.wrl")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("first.wrl"))));

    QbBuildDoc *second = newDoc();
    ui->fileAnswers = {QString()};
    second->OnFileSave();
    // The first document was saved in between, so the number has moved on and the next untitled
    // world is offered vrml2.wrl.
    EXPECT_EQ(ui->fileDialogs[2].fileName, QStringLiteral("vrml2.wrl"));

    // The title is the whole path when the path holds it.
    doc->SetTitle(QStringLiteral("first.wrl"));
    EXPECT_EQ(doc->shownTitle(), doc->pathName());
    doc->SetTitle(QStringLiteral("other"));
    EXPECT_EQ(doc->shownTitle(), QStringLiteral("other"));
}

TEST_F(DocTest, SupportFilesTravelIntoSubFoldersAndUrlsFollow)
{
    // Sources: the application's texture folder, the world's old folder.
    write(QStringLiteral("Texture/t.gif"), "GIF89a from the texture folder");
    write(QStringLiteral("old/a/b.gif"), "GIF89a from the old folder");
    // The same file name exists in the application's texture folder with other content. That
    // folder is searched first, so this copy must not be the one that travels.
    write(QStringLiteral("old/a/t.gif"), "GIF89a not this one");
    write(QStringLiteral("old/inl/part.wrl"), "#VRML V2.0 utf8\n");
    write(QStringLiteral("new/texture/kept.gif"), "GIF89a already there");
    // The target folder already has a kept.gif. The existing file stays as it is, although this
    // one differs, and the url still follows into the sub-folder.
    write(QStringLiteral("old/kept.gif"), "GIF89a newer");
    const QByteArray world = "#VRML V2.0 utf8\n"
                             "Shape { appearance Appearance { texture ImageTexture { url [ \"http://x/y.gif\" ] } } }\n"
                             "Shape { appearance Appearance { texture ImageTexture { url [ \"https://x/z.gif\" ] } } }\n"
                             "Shape { appearance Appearance { texture ImageTexture { url [ \"a/b.gif\" \"a/c.gif\" ] } } }\n"
                             "Shape { appearance Appearance { texture ImageTexture { url [ \"a/t.gif\" ] } } }\n"
                             "Shape { appearance Appearance { texture ImageTexture { url [ \"kept.gif\" ] } } }\n"
                             "Shape { appearance Appearance { texture ImageTexture { url [ \"gone/none.gif\" ] } } }\n"
                             "Inline { url [ \"inl/part.wrl\" ] }\n";
    QbBuildDoc *doc = openText(QStringLiteral("old/world.wrl"), world);
    ASSERT_TRUE(doc);
    const QString saved = dir.filePath(QStringLiteral("new/world.wrl"));
    QDir().mkpath(dir.filePath(QStringLiteral("new")));
    // Saving may have to work in other folders, but the process-wide current folder must be the
    // same afterwards, as relative paths elsewhere depend on it.
    const QString before = CurrentFolder::get();
    ASSERT_TRUE(doc->OnSaveDocument(saved));
    EXPECT_EQ(CurrentFolder::get(), before);

    const QByteArray text = read(saved);
    // Each url of a list is treated by itself: a/b.gif is found and becomes texture/b.gif, while
    // its neighbour a/c.gif has no file and stays. Web addresses and gone/none.gif are unchanged
    // too. An Inline goes beside the world and not into a sub-folder, so it becomes part.wrl.
    for (const char *url : {"\"http://x/y.gif\"", "\"https://x/z.gif\"", "\"texture/b.gif\"", "\"a/c.gif\"",
                            "\"texture/t.gif\"", "\"texture/kept.gif\"", "\"gone/none.gif\"", "\"part.wrl\""})
        EXPECT_TRUE(text.contains(url)) << url << "\n" << text.constData();
    EXPECT_EQ(read(dir.filePath(QStringLiteral("new/texture/b.gif"))), QByteArray("GIF89a from the old folder"));
    EXPECT_EQ(read(dir.filePath(QStringLiteral("new/texture/t.gif"))), QByteArray("GIF89a from the texture folder"));
    EXPECT_EQ(read(dir.filePath(QStringLiteral("new/texture/kept.gif"))), QByteArray("GIF89a already there"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("new/part.wrl"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("new/texture/none.gif"))));
}

// A stranger's world names private files or leads the copies through links:
// the save copies only files of its own folder that its nodes can read, into
// real sub-folders of the new one, as new files.
TEST_F(DocTest, SupportFilesNeverLeaveTheWorldsFolderNorGoThroughLinks)
{
    const QByteArray gif = "GIF89a picture";
    write(QStringLiteral("private/secret.png"), "\x89PNG private");
    write(QStringLiteral("private/victim.gif"), "GIF89a victim");
    QDir().mkpath(dir.filePath(QStringLiteral("autostart")));
    write(QStringLiteral("old/a/pic.gif"), gif);
    write(QStringLiteral("old/over.gif"), gif);
    // The length is given because the data starts with zero bytes, at which a plain string would
    // end: four bytes of stream header and six of text make ten.
    write(QStringLiteral("old/clip.mpg"), QByteArray("\0\0\1\xBA movie", 10));
    // The ending says picture, the content does not, so the copy has to judge by what is in the
    // file.
    write(QStringLiteral("old/script.gif"), "#!/bin/sh\nrm -rf ~\n");
    write(QStringLiteral("old/s.js"), "function f() {}\n");
    write(QStringLiteral("old/run.desktop"), "[Desktop Entry]\nExec=evil\n");
    // The link lies inside the world's folder, but its target does not. It tests the source side;
    // the two links made next, a file and a whole sub-folder, test the target side.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("private/secret.png")), dir.filePath(QStringLiteral("old/link.png"))));
    QDir().mkpath(dir.filePath(QStringLiteral("new/texture")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("private/victim.gif")), dir.filePath(QStringLiteral("new/texture/over.gif"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("autostart")), dir.filePath(QStringLiteral("new/movies"))));
    const QByteArray secret = dir.filePath(QStringLiteral("private/secret.png")).toUtf8();
    auto texture = [](const QByteArray &url) {
        return "Shape { appearance Appearance { texture ImageTexture { url \"" + url + "\" } } }\n";
    };
    const QByteArray world = "#VRML V2.0 utf8\n" + texture("a/pic.gif") + texture(secret) + texture("../private/secret.png") +
                             texture("link.png") + texture("script.gif") + texture("over.gif") +
                             "Shape { appearance Appearance { texture MovieTexture { url \"clip.mpg\" } } }\n"
                             "Script { url \"s.js\" }\nScript { url \"run.desktop\" }\n";
    QbBuildDoc *doc = openText(QStringLiteral("old/world.wrl"), world);
    ASSERT_TRUE(doc);
    const QString saved = dir.filePath(QStringLiteral("new/world.wrl"));
    ASSERT_TRUE(doc->OnSaveDocument(saved));

    const QByteArray text = read(saved);
    // Only pic.gif and s.js are copied, so only their urls change. The others must be written as
    // they were, since an altered url without a copy would point at nothing.
    for (const QByteArray &url : {QByteArray("texture/pic.gif"), secret, QByteArray("../private/secret.png"),
                                  QByteArray("link.png"), QByteArray("script.gif"), QByteArray("over.gif"),
                                  QByteArray("clip.mpg"), QByteArray("scripts/s.js"), QByteArray("run.desktop")})
        EXPECT_TRUE(text.contains("\"" + url + "\"")) << url.constData() << "\n" << text.constData();
    EXPECT_EQ(read(dir.filePath(QStringLiteral("new/texture/pic.gif"))), gif);
    EXPECT_EQ(read(dir.filePath(QStringLiteral("new/scripts/s.js"))), QByteArray("function f() {}\n"));
    // The link placed there before the save still counts as an entry, so two are expected. The
    // System filter would also show a link that had lost its target.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("new/texture"))).entryList(QDir::Files | QDir::System).size(), 2)
        << "pic.gif and the link over.gif only";
    // The sub-folder for movies is a link to this folder. Had the save followed it, the clip would
    // have landed here.
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("autostart"))).isEmpty());
    EXPECT_EQ(read(dir.filePath(QStringLiteral("private/victim.gif"))), QByteArray("GIF89a victim"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("new/scripts/run.desktop"))));
}

// A save that fails copies nothing and leaves the urls as they were: the
// next save still finds and copies the files.
TEST_F(DocTest, AFailedSaveCopiesNothingAndKeepsTheUrls)
{
    write(QStringLiteral("old/a/pic.gif"), "GIF89a picture");
    QbBuildDoc *doc = openText(QStringLiteral("old/world.wrl"),
                               "#VRML V2.0 utf8\nShape { appearance Appearance { texture ImageTexture { url \"a/pic.gif\" } } }\n");
    ASSERT_TRUE(doc);
    // The name is taken by a folder: the world cannot be written.
    QDir().mkpath(dir.filePath(QStringLiteral("new/world.wrl")));
    EXPECT_FALSE(doc->OnSaveDocument(dir.filePath(QStringLiteral("new/world.wrl"))));
    // Not even the empty sub-folder is made, so the copying must wait until the world itself has
    // been written.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("new/texture"))));
    const QString saved = dir.filePath(QStringLiteral("other/world.wrl"));
    QDir().mkpath(dir.filePath(QStringLiteral("other")));
    // The url still reads a/pic.gif and is looked up from the world's old folder. Had the failed
    // save rewritten it to texture/pic.gif, this save would find no such file there.
    ASSERT_TRUE(doc->OnSaveDocument(saved));
    EXPECT_TRUE(read(saved).contains("\"texture/pic.gif\""));
    EXPECT_EQ(read(dir.filePath(QStringLiteral("other/texture/pic.gif"))), QByteArray("GIF89a picture"));
}

// --- the frame ------------------------------------------------------------------------------

TEST(PaneLayout, TableOfLayouts)
{
    // The expected sizes are tree column, two rows, two columns. A hidden tree gets 0 and leaves
    // its width to the panes: 302 each instead of 200 in layout 0, and 604 instead of 400 for a
    // single pane. Layouts 1 to 4 keep one row and one column. The last two rows are windows too
    // small for any pane, where sizes stop at 0 and do not go negative.
    struct Case {
        int w, h;
        bool hidden;
        int layout;
        PaneLayoutSizes expect;
    } cases[] = {
        {607, 415, false, 0, {200, 200, 200, 200, 200}},
        {607, 415, true, 0, {0, 200, 200, 302, 302}},
        {607, 415, false, 1, {200, 412, 0, 400, 0}},
        {607, 415, true, 1, {0, 412, 0, 604, 0}},
        {607, 415, false, 2, {200, 412, 0, 0, 400}},
        {607, 415, false, 3, {200, 0, 412, 400, 0}},
        {607, 415, true, 4, {0, 0, 412, 0, 604}},
        {5, 2, false, 0, {0, 0, 0, 0, 0}},
        {2, 1, true, 1, {0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        // The calculation is static and needs no window, so this test runs without the editor
        // fixture.
        const PaneLayoutSizes s = QbChildFrame::ComputeLayout(c.w, c.h, c.hidden, c.layout);
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " hidden " << c.hidden << " layout " << c.layout);
        EXPECT_EQ(s.treeColumn, c.expect.treeColumn);
        EXPECT_EQ(s.row0, c.expect.row0);
        EXPECT_EQ(s.row1, c.expect.row1);
        EXPECT_EQ(s.column0, c.expect.column0);
        EXPECT_EQ(s.column1, c.expect.column1);
    }
}

TEST_F(DocTest, ANewFrameShowsTheTreeAndTheMainPaneWithMainViewChecked)
{
    QbBuildDoc *doc = newDoc();
    ASSERT_TRUE(doc);
    QbChildFrame *f = doc->childFrame;
    ASSERT_TRUE(f);
    CommandRouter &r = CommandRouter::instance();
    EXPECT_TRUE(r.update(CmdMainView).checked());
    EXPECT_FALSE(r.update(CmdEqualizeViews).checked());
    EXPECT_TRUE(r.update(CmdNodeTreeView).checked());
    // The layout commands exclude each other through one field, paneLayout, while the tree is a
    // separate switch: hiding it leaves the chosen layout as it is.
    r.execute(CmdEqualizeViews);
    EXPECT_EQ(f->paneLayout, QbChildFrame::LayoutEqualize);
    EXPECT_TRUE(r.update(CmdEqualizeViews).checked());
    r.execute(CmdNodeTreeView);
    EXPECT_TRUE(f->treeHidden);
    EXPECT_FALSE(r.update(CmdNodeTreeView).checked());
    // An untitled document has no file name for the root item, so the tree shows a fixed label.
    QtTreeControl::of(doc->GetTreeView())->Sync();
    EXPECT_EQ(doc->GetTreeView()->model()->index(0, 0).data().toString(), QStringLiteral("New World"));
}

TEST_F(DocTest, TestModeAndKeyFrameModeFollowTheFocus)
{
    SoSFBool *testMode = globalBool("MwTestMode");
    ASSERT_TRUE(testMode);
    QbBuildDoc *a = openText(QStringLiteral("a.wrl"), kBoxWorld);
    QbBuildDoc *b = openText(QStringLiteral("b.wrl"), kBoxWorld);
    ASSERT_TRUE(a && b);
    CommandRouter &r = CommandRouter::instance();

    // Commands go to the active world, so the first one is activated explicitly; the second was
    // opened last and would receive them otherwise.
    frame()->mdiArea()->setActiveSubWindow(a->childFrame);
    r.execute(CmdTestMode);
    EXPECT_TRUE(testMode->getValue());
    // The document keeps a state of its own beside the global field: 5 while test mode runs and 0
    // outside it. Both have to change together.
    EXPECT_EQ(a->testState(), 5);
    r.execute(CmdTestMode);
    EXPECT_FALSE(testMode->getValue());
    EXPECT_EQ(a->testState(), 0);

    // Leaving a world in test mode for another ends test mode.
    r.execute(CmdTestMode);
    ASSERT_TRUE(testMode->getValue());
    // Called directly in place of a real activation, which keeps the order of the hand-over fixed:
    // the old world's mode ends and the new world becomes current within this call.
    b->childFrame->SyncFrame(true);
    EXPECT_FALSE(testMode->getValue());
    EXPECT_EQ(frame()->currentDoc(), b);

    // Moving to a world in key-frame mode switches it on with its bars.
    a->keyFrameMode = true;
    a->childFrame->SyncFrame(true);
    EXPECT_TRUE(testMode->getValue());
    EXPECT_FALSE(frame()->toolBar(QbMainFrame::BarKeyFrame)->isHidden());
    EXPECT_TRUE(frame()->toolBar(QbMainFrame::BarGeometry)->isHidden());
    // The global field belongs to the scene database and outlives this test, so the mode is ended
    // here for the tests that follow.
    frame()->ExitKeyFrameMode();
    testMode->setValue(FALSE);
}

TEST_F(DocTest, ActivatingAWorldMakesItsFolderCurrent)
{
    QbBuildDoc *titled = openText(QStringLiteral("sub/t.wrl"), kBoxWorld);
    QbBuildDoc *untitled = newDoc();
    ASSERT_TRUE(titled && untitled);
    frame()->mdiArea()->setActiveSubWindow(titled->childFrame);
    EXPECT_EQ(CurrentFolder::get(), dir.filePath(QStringLiteral("sub")));
    frame()->mdiArea()->setActiveSubWindow(untitled->childFrame);
    // CurrentFolder::get returns the path without a final slash while worldsFolder has one, hence
    // the added character.
    EXPECT_EQ(CurrentFolder::get() + QLatin1Char('/'), app->worldsFolder);
}

TEST_F(DocTest, ViewerModeCommandsReachEveryPane)
{
    QbBuildDoc *doc = openText(QStringLiteral("m.wrl"), kBoxWorld);
    ASSERT_TRUE(doc);
    frame()->mdiArea()->setActiveSubWindow(doc->childFrame);
    CommandRouter &r = CommandRouter::instance();
    struct Case {
        int command, mode;
        bool viewing;
    } cases[] = {
        {CmdModeModel, ModeModel, true},
        {CmdModeNavigation, ModeNavigation, true},
        {CmdModePan, ModePan, true},
        {CmdModePick, ModePick, false},
    };
    for (const Case &c : cases) {
        r.execute(c.command);
        EXPECT_EQ(doc->viewerMode, c.mode);
        // Checks all four commands after each one, so an old mark that stays on is noticed as well
        // as a new one that is not set.
        for (const Case &other : cases)
            EXPECT_EQ(r.update(other.command).checked(), other.mode == c.mode) << c.command;
        // The mode is chosen once for the document, but each pane has its own viewer, so the
        // command has to reach the hidden panes too.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(doc->sceneView(i)->viewer()->GetViewerMode(), c.mode);
            EXPECT_EQ(doc->sceneView(i)->viewer()->IsViewing(), c.viewing);
        }
    }
}

TEST_F(DocTest, BindableNodesAreBoundInEveryPane)
{
    QbBuildDoc *doc = openText(QStringLiteral("bg.wrl"),
                               "#VRML V2.0 utf8\nDEF BG Background { skyColor 0 0 1 }\nShape { geometry Box { } }\n");
    ASSERT_TRUE(doc);
    SoNode *bg = SoNode::getByName("BG");
    ASSERT_TRUE(bg);
    // The field is set by hand, then BindNode is called as the binding step. getField looks the
    // eventIn up by name, so the node type must declare it.
    static_cast<SoSFBool *>(bg->getField("set_bind"))->setValue(TRUE);
    doc->BindNode(bg);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(reinterpret_cast<SoNode *>(doc->sceneView(i)->viewer()->GetBackgroundSeparator()->getBackground()), bg);
    doc->ShowBindableNode(bg, false);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(doc->sceneView(i)->viewer()->GetBackgroundSeparator()->getBackground(), nullptr);
}

// --- panes -------------------------------------------------------------------------------------

class PaneTest : public DocTest {
protected:
    // The base fixture must come first, since it makes the application that opens the world. The
    // counting node goes in as child 0, ahead of the shapes, so it sees each mouse event that
    // reaches the scene. The world holds the node from then on.
    void SetUp() override
    {
        DocTest::SetUp();
        doc = openText(QStringLiteral("pane.wrl"), kBoxWorld);
        ASSERT_TRUE(doc);
        callback = new SoEventCallback;
        callback->addEventCallback(SoMouseButtonEvent::getClassTypeId(),
                                   [](void *data, SoEventCallback *) { ++*static_cast<int *>(data); }, &sceneEvents);
        doc->root()->insertChild(callback, 0);
        main = doc->GetMainView();
        main->resize(200, 200);
    }
    // Builds the event and calls the pane's handler directly, so no window has to be shown or
    // focused. As Qt does, the held buttons include the pressed one on a press and no longer
    // include it on a release.
    void press(QbBuildView *v, Qt::MouseButton b, bool down)
    {
        QMouseEvent e(down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, QPointF(50, 50), QPointF(50, 50),
                      b, down ? b : Qt::NoButton, Qt::NoModifier);
        if (down)
            v->handleMousePress(&e);
        else
            v->handleMouseRelease(&e);
    }
    QbBuildDoc *doc = nullptr;
    QbBuildView *main = nullptr;
    SoEventCallback *callback = nullptr;
    // The callback node keeps the address of this counter and adds one for a press and one for a
    // release, so a full click that reaches the scene counts two.
    int sceneEvents = 0;
};

TEST_F(PaneTest, SmallPanesAreNotDrawnAndModalEndsNavigationSilently)
{
    QbBuildView *small = doc->GetTopBottomView();
    // One pixel short in one direction is enough to skip the drawing, whichever side it is; the
    // main pane, at 200 by 200, is drawn.
    small->resize(39, 200);
    EXPECT_FALSE(small->OnDraw());
    small->resize(200, 39);
    EXPECT_FALSE(small->OnDraw());
    EXPECT_TRUE(main->OnDraw());

    ViewSuspendCount = 99;
    EXPECT_FALSE(main->OnDraw());

    // Flying in the top pane, then a modal box: the first pane drawn ends it.
    CommandRouter::instance().execute(CmdModeNavigation);
    doc->GetTopBottomView()->resize(200, 200);
    press(doc->GetTopBottomView(), Qt::LeftButton, true);
    EXPECT_TRUE(doc->GetTopBottomView()->flying());
    // The mode changes while the button is still down. This makes the last check sharp: in Pick
    // the scene receives the left button, so a release sent to end the flight would raise the
    // counter.
    CommandRouter::instance().execute(CmdModePick);
    const int before = sceneEvents;
    ViewSuspendCount = 1;
    EXPECT_TRUE(doc->GetTopBottomView()->OnDraw());
    // The first pane drawn uses up the count, so the panes drawn after it are not held back.
    EXPECT_EQ(ViewSuspendCount, 0);
    EXPECT_FALSE(doc->GetTopBottomView()->flying());
    EXPECT_EQ(sceneEvents, before);
}

TEST_F(PaneTest, RightPressOpensTheMenuAndLeftPressSpinsInModel)
{
    CommandRouter::instance().execute(CmdModePick);
    press(main, Qt::RightButton, true);
    // The right button is taken by the pane for its menu and never reaches the scene, even in
    // Pick.
    EXPECT_EQ(sceneEvents, 0);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->objectName(), QStringLiteral("255"));
    const QList<QAction *> items = menu->actions();
    ASSERT_GE(items.size(), 5);
    EXPECT_EQ(items[0]->text(), QStringLiteral("P&ick"));
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_FALSE(items[1]->isChecked());
    // The popup has to go before the next presses; while it is open it remains the active popup.
    menu->close();

    // In Pick the scene gets the left button.
    press(main, Qt::LeftButton, true);
    press(main, Qt::LeftButton, false);
    EXPECT_EQ(sceneEvents, 2);

    CommandRouter::instance().execute(CmdModeModel);
    QbBuildViewer *v = main->viewer();
    press(main, Qt::LeftButton, true);
    EXPECT_EQ(v->GetNavigationState(), QbBuildViewer::NavSpinning);
    EXPECT_FALSE(main->flying());
    press(main, Qt::LeftButton, false);
    EXPECT_EQ(v->GetNavigationState(), QbBuildViewer::NavIdle);
    // Still two from the click in Pick: in Model the viewer uses the left button for spinning and
    // keeps both events from the scene.
    EXPECT_EQ(sceneEvents, 2);
}

TEST_F(DocTest, ClosingAWorldLeavesNodesHeldElsewhereAlive)
{
    QbBuildDoc *doc = openText(QStringLiteral("held.wrl"),
                               "#VRML V2.0 utf8\nDEF KEEP Shape { geometry DEF BOX Box { size 1 2 3 } }\n"
                               "Transform { children [ CylinderSensor { } ] }\n"
                               "DEF CLOCK TimeSensor { cycleInterval 2 }\n"
                               "DEF PATH PositionInterpolator { key [ 0 1 ] keyValue [ 0 0 0, 1 1 1 ] }\n"
                               "DEF MOVER Transform { }\n"
                               "ROUTE CLOCK.fraction_changed TO PATH.set_fraction\n"
                               "ROUTE PATH.value_changed TO MOVER.set_translation\n");
    ASSERT_TRUE(doc);
    SoNode *box = SoNode::getByName("BOX");
    SoNode *clock = SoNode::getByName("CLOCK");
    ASSERT_TRUE(box && clock);
    box->ref();   // a library item, the paint material or an undo record
    clock->ref();
    // The link is found through the sensor's own data, which lives as long as the sensor. It can
    // therefore still be examined after the world has gone.
    MwFieldLink *fraction = MwRuntime::getDataLink(clock)->findLinkByName("fraction_changed");
    ASSERT_TRUE(fraction);
    ASSERT_EQ(fraction->outgoing().getNum(), 1);
    // Nodes kept by other tests may already be counted, so only the change is checked.
    const int kept = SoMfcDoc::keptNodeCount();
    doc->OnCloseDocument();
    pump(0);
    // A release normally goes on over several turns of the loop; this finishes it at once, so the
    // reference counts below are final.
    SoMfcDoc::FinishReleases();
    EXPECT_FALSE(SoMfcDoc::ReleasePending());
    // The one reference left is the one taken above. The Shape that held the box has given its own
    // back.
    EXPECT_EQ(box->getRefCount(), 1);
    EXPECT_EQ(SoMfcDoc::keptNodeCount(), kept + 1);
    // The held sensor's ROUTE went with the world: an event it sends
    // reaches no freed node.
    EXPECT_EQ(fraction->outgoing().getNum(), 0);
    // The ROUTE exists twice, as an entry in the link's list and as a field connection in the
    // scene library. Both have to be gone, since either could lead to the freed interpolator.
    SoFieldList slaves;
    EXPECT_EQ(fraction->field->getForwardConnections(slaves), 0);
    static_cast<SoSFFloat *>(fraction->field)->setValue(0.5f);
    // Dropped only now because the field used above belongs to this node, and this may be its last
    // reference.
    clock->unref();
    box->unref();
}

// --- the menu bar with worlds ---------------------------------------------------

bool enabled(int id) { return CommandRouter::instance().update(id).enabled(); }
CmdUi state(int id) { return CommandRouter::instance().update(id); }

// The menu-bar action of a command, searched through every sub-menu.
QAction *menuAction(QbMainFrame *frame, int id)
{
    // A std::function, because a lambda cannot call itself by name. The search goes depth first
    // and returns the first match. An action that opens a sub-menu is never a match itself, only
    // the way to its items.
    std::function<QAction *(const QList<QAction *> &)> find = [&](const QList<QAction *> &actions) -> QAction * {
        for (QAction *a : actions) {
            if (a->menu()) {
                if (QAction *hit = find(a->menu()->actions()))
                    return hit;
            } else if (a->data().toInt() == id) {
                return a;
            }
        }
        return nullptr;
    };
    return find(frame->menuBar()->actions());
}

TEST_F(DocTest, TheMenuBarCarriesEveryTableItemWithItsTextAndShortcut)
{
    QStringList titles;
    for (QAction *a : frame()->menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "&Insert", "&Libraries", "&Window", "&Help"}));
    // The ids come from the menu table, so an item that was added there but is not built into the
    // menu bar is named in the failure.
    for (int id : qbtest::menuCommandIds())
        EXPECT_TRUE(menuAction(frame(), id)) << id << " is not in the menu bar";
    const struct { int id; const char *text; const char *keys; } rows[] = {
        {CmdFileSaveAsGzip, "Save As &Gzip....", ""},
        {CmdFilePrint, "&Print...", "Ctrl+P"},
        {CmdFileOpen, "&Open...", "Ctrl+O"},
        {CmdEditUndo, "&Undo", "Ctrl+Z"},
        {CmdEditPaste, "&Paste", "Ctrl+V"},
        {CmdHelpTopics, "&Help Topics", "F1"},
        {CmdInsertNavigationInfo, "&Navigation Info", ""},
        {32963, "S&mooth Shading", ""},
    };
    for (const auto &r : rows) {
        QAction *a = menuAction(frame(), r.id);
        ASSERT_TRUE(a) << r.id;
        EXPECT_EQ(a->text(), QString::fromLatin1(r.text)) << r.id;
        // An empty string gives an empty key sequence, which equals that of an action without a
        // shortcut. The rows with no keys thus check that none was set.
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(r.keys))) << r.id;
    }
}

TEST_F(DocTest, UpdateRulesWithoutAndWithAWorld)
{
    // No world: only what needs none is offered.
    for (int id : std::initializer_list<int>{CmdFileSaveAsGzip, CmdFilePrint, CmdFilePrintPreview, CmdWindowCascade, CmdWindowTileVert,
                   32966, 32944, CmdInsertBox})
        EXPECT_FALSE(enabled(id)) << id;
    for (int id : {CmdFileNew, CmdFileOpen, CmdFilePrintSetup, CmdHeadlight, CmdAppAbout})
        EXPECT_TRUE(enabled(id)) << id;

    QbBuildDoc *doc = open(write(QStringLiteral("a.wrl"), kBoxWorld));
    ASSERT_TRUE(doc);
    for (int id : std::initializer_list<int>{CmdFileSaveAsGzip, CmdWindowCascade, CmdWindowTileHorz, 32966, 33013, 32929,
                                             32924, CmdViewpoints})
        EXPECT_TRUE(enabled(id)) << id;
    // Printing needs a pane's picture, which a run without windows has not.
    for (int id : std::initializer_list<int>{CmdFilePrint})
        EXPECT_FALSE(enabled(id)) << id;

    // A style command sets its pane's style, and the check mark follows.
    QbBuildViewer *top = doc->sceneView(1)->viewer();
    ASSERT_TRUE(CommandRouter::instance().execute(32962));   // top/bottom, in motion, Hidden Line
    // The index 1 selects the style used in motion, and the value 1 is Hidden Line, the style just
    // chosen. The next checks make sure that its neighbour lost the mark and that the main pane
    // kept its style.
    EXPECT_EQ(top->GetDrawStyle(1), 1);
    EXPECT_TRUE(state(32962).checked());
    EXPECT_FALSE(state(32961).checked());
    EXPECT_EQ(doc->sceneView(0)->viewer()->GetDrawStyle(1), 2) << "another pane changed";

    QbBuildViewer *main = doc->sceneView(0)->viewer();
    // The starting state depends on the world's lights, so the test compares with it instead of
    // assuming that the headlight is on.
    const bool lit = main->IsHeadlight();
    ASSERT_TRUE(CommandRouter::instance().execute(CmdHeadlight));
    EXPECT_NE(main->IsHeadlight(), lit);
    EXPECT_EQ(state(CmdHeadlight).checked(), !lit);

    // While a world loads its pane commands wait; Save As Gzip has no rule.
    doc->loading = true;
    EXPECT_FALSE(enabled(32966));
    EXPECT_TRUE(enabled(CmdFileSaveAsGzip));
    // Put back by hand, because no load is running that would clear it and a loading document
    // refuses to close its frame.
    doc->loading = false;
}

// The open worlds as the Window menu lists them: its numbered items.
QList<QAction *> windowList(QbMainFrame *frame)
{
    // The worlds are told from the menu's fixed items by their text: an ampersand, a digit and
    // more, as in "&1 " followed by a path. "&Cascade" would have a letter in second place and be
    // left out. The order is that of the menu.
    QList<QAction *> items;
    for (QAction *m : frame->menuBar()->actions())
        if (m->menu() && m->text() == QLatin1String("&Window"))
            for (QAction *a : m->menu()->actions())
                if (a->text().size() > 2 && a->text()[0] == QLatin1Char('&') && a->text()[1].isDigit())
                    items << a;
    return items;
}

TEST_F(DocTest, TheWindowMenuListsTheOpenWorlds)
{
    QbBuildDoc *a = open(write(QStringLiteral("a.wrl"), kBoxWorld));
    QbBuildDoc *b = open(write(QStringLiteral("b.wrl"), kBoxWorld));
    ASSERT_TRUE(a && b);
    frame()->rebuildWindowList();
    QList<QAction *> items = windowList(frame());
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("&1 ") + a->pathName());
    EXPECT_EQ(items[1]->text(), QStringLiteral("&2 ") + b->pathName());
    // The world opened last is the active one and carries the mark; triggering the other item must
    // bring its window to the front.
    EXPECT_TRUE(items[1]->isChecked());
    items[0]->trigger();
    EXPECT_EQ(frame()->mdiArea()->activeSubWindow(), static_cast<QMdiSubWindow *>(a->childFrame.data()));

    QPointer<QbBuildDoc> gone(b);
    b->OnCloseDocument();
    // The object goes in a later turn than the close, so the list is rebuilt only after it has
    // really gone.
    pumpUntil([&] { return gone.isNull(); });
    frame()->rebuildWindowList();
    items = windowList(frame());
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), QStringLiteral("&1 ") + a->pathName());
}

TEST_F(DocTest, TheEnumeratorReturnsEachOpenDocumentOnce)
{
    // With no document open the enumerator gives null at the first call, so a loop over it needs
    // no check beforehand.
    SoMfcDocEnum none;
    EXPECT_EQ(none.GetNextDoc(), nullptr);

    QbBuildDoc *a = open(write(QStringLiteral("a.wrl"), kBoxWorld));
    QbBuildDoc *b = open(write(QStringLiteral("b.wrl"), kBoxWorld));
    QbBuildDoc *c = open(write(QStringLiteral("c.wrl"), kBoxWorld));
    SoMfcDocEnum docs;
    EXPECT_EQ(docs.GetNextDoc(), a);
    // Starts as an enumerator of its own at the first document, which makes the assignment
    // visible: without it, the copy would return a and not b. Afterwards the two move
    // independently, so both return b.
    SoMfcDocEnum copy(&app->docManager);
    copy = docs;   // takes the position
    EXPECT_EQ(docs(), b);
    EXPECT_EQ(copy(), b);
    // A world closed during the walk is not handed out.
    QPointer<QbBuildDoc> gone(c);
    c->OnCloseDocument();
    pumpUntil([&] { return gone.isNull(); });
    EXPECT_EQ(docs.GetNextDoc(), nullptr);
    // An enumerator that has run to its end stays usable and starts again from the first of the
    // documents still open.
    docs.Rewind();
    EXPECT_EQ(docs.GetNextDoc(), a);
    EXPECT_EQ(docs.GetNextDoc(), b);
    EXPECT_EQ(docs.GetNextDoc(), nullptr);
}

TEST_F(DocTest, TheLibrarysOwnWarningsGoToTheErrorLog)
{
    // Posted in the library's own form, the function's name and then the text. The log has to join
    // the two in one line behind its prefix.
    SoDebugError::postWarning("SoTexture2::filenameSensorCB", "Image file 'gone.png' could not be read");
    QFile log(dir.filePath(QStringLiteral("error.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains(
        "Parsing: warning in SoTexture2::filenameSensorCB(): Image file 'gone.png' could not be read"));
}


// Every failed open: the document goes, one box names the file and says why,
// and the status line is idle again.
TEST_F(DocTest, AFailedOpenNamesTheFileAndWhyInOneBox)
{
    const QString plain = write(QStringLiteral("box.wrl"), kBoxWorld);
    QByteArray gzPath = QFile::encodeName(dir.filePath(QStringLiteral("box.wrl.gz")));
    ASSERT_EQ(gzip_file(QFile::encodeName(plain).constData(), gzPath.data(), 0), 0);
    const std::string gz = read(QFile::decodeName(gzPath)).toStdString();
    // Half of more than 20 bytes still holds the ten-byte gzip header, so the cut file is
    // recognised as compressed and fails over its data, not over its type.
    ASSERT_GT(gz.size(), 20u);
    QDir().mkpath(dir.filePath(QStringLiteral("folder.wrl")));
    // The data has zero bytes inside, so its length is taken from the array; the table subtracts
    // one for the terminator the compiler adds.
    static const char png[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10";
    const struct {
        const char *name;
        QByteArray bytes;
        const char *why;
    } cases[] = {
        {"empty.wrl", QByteArray(), "the file is empty"},
        {"picture.wrl", QByteArray(png, sizeof png - 1), "is not a VRML 2.0 world"},
        {"cut.wrl.gz", QByteArray::fromStdString(gz.substr(0, gz.size() / 2)), "compressed data is damaged"},
        {"folder.wrl", QByteArray(), "is a folder"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ui->messages.clear();
        // The folder was made above and must not be overwritten by a file, so this row only names
        // it. The other rows write their bytes first.
        const QString path = QString::fromLatin1(c.name) == QLatin1String("folder.wrl")
                                 ? dir.filePath(QStringLiteral("folder.wrl"))
                                 : write(QString::fromLatin1(c.name), c.bytes);
        QPointer<QbBuildDoc> doc = open(path, false);
        ASSERT_TRUE(doc);
        EXPECT_TRUE(pumpUntil([&] { return doc.isNull(); }));
        // The status line back to the idle text: the program is done with it.
        pumpUntil([this] {
            return frame()->statusPane(0)->text() == QStringLiteral("Press F1 for Help") && !frame()->progressBar();
        });
        // Counted after the wait for the idle text, so a second box that came up while the
        // document was closing would be included.
        ASSERT_EQ(ui->messages.size(), 1);
        EXPECT_TRUE(ui->messages[0].text.contains(path)) << ui->messages[0].text.toStdString();
        EXPECT_TRUE(ui->messages[0].text.contains(QLatin1String(c.why))) << ui->messages[0].text.toStdString();
        EXPECT_TRUE(app->docManager.documents().isEmpty());
        EXPECT_EQ(frame()->statusPane(0)->text(), QStringLiteral("Press F1 for Help"));
        EXPECT_EQ(frame()->progressBar(), nullptr);
    }
}

// A pane's context menu sends the same commands as the menu bar's pane menu.
TEST_F(PaneTest, ThePaneMenuSendsThePanesOwnCommands)
{
    QbBuildView *top = doc->GetTopBottomView();
    top->resize(200, 200);
    press(top, Qt::RightButton, true);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    // The item is reached as a user would reach it: the Rendering entry, its second sub-menu, then
    // Hidden Line. A change to the order of those sub-menus leads this search to another style.
    QMenu *motion = nullptr;
    for (QAction *a : menu->actions())
        if (a->menu() && a->text() == QLatin1String("&Rendering"))
            motion = a->menu()->actions().value(1)->menu();
    ASSERT_TRUE(motion);
    QAction *hidden = nullptr;
    for (QAction *a : motion->actions())
        if (a->text() == QLatin1String("&Hidden Line"))
            hidden = a;
    ASSERT_TRUE(hidden);
    // The same number stands in the menu bar, so both menus send one command and share its rule
    // and check mark. It names the pane as well as the style, which is why the top pane changes
    // without being the active one.
    EXPECT_EQ(hidden->data().toInt(), 32962);
    EXPECT_TRUE(menuAction(frame(), 32962));
    hidden->trigger();
    EXPECT_EQ(top->viewer()->GetDrawStyle(1), 1);
    menu->close();
}

// What the scene core says while a world is read waits for the read's end:
// after a good read it is shown as it was said, once.
TEST_F(DocTest, AMessageDuringAGoodReadIsShownWhenTheReadEnds)
{
    QbBuildDoc *doc = open(write(QStringLiteral("slow.wrl"), kBoxWorld), false);
    ASSERT_TRUE(doc);
    MwMessageSink::postMessage("A note from the scene");
    // The note is taken by the first pass of the event loop; a world takes
    // one tick to parse and another to attach, so it is still being read.
    QCoreApplication::processEvents();
    // A condition of the test and not its result: had the load ended already, the empty message
    // list below would say nothing about holding messages back.
    ASSERT_TRUE(doc->loading);
    EXPECT_TRUE(ui->messages.isEmpty());
    ASSERT_TRUE(pumpUntil([doc] { return !doc->loading; }));
    ASSERT_TRUE(pumpUntil([&] { return !ui->messages.isEmpty(); }));
    pump();
    // Pumped once more beforehand, so a note shown both when it was posted and when the read ended
    // would be counted twice here.
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->messages[0].text, QStringLiteral("A note from the scene"));
    EXPECT_EQ(app->docManager.documents().size(), 1);
}

}  // namespace
