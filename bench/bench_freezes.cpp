// How live the editor's window stays on a big world: the 45 MB face-set
// world (200 Transforms of 3 600-point grids, 20 of them moved by
// interpolators) opened with its four GL panes shown. Measured, each as the
// longest gap between two 10 ms ticks of the event loop (min and median
// over QB_BENCH_REPS rounds, at least 5, and the same of the main thread's
// CPU time in its busiest gap): switching test mode on (and the second that
// follows), switching it off, and Equalize Views after Main View (the three
// other panes draw the world again). A second case edits one number of one
// node in its dialog (the Material's shininess, typed and OK'd) and notes
// the longest gap from the edit on. Needs a display with GL (make bench
// runs it under Xvfb).
//
// Start-up to an empty window: the real qbbuild, started with no world,
// against view3dscene (another VRML viewer; without it the case times ours
// alone and says so), each in a process of its own, in turns: the time from
// the start of the process until its main window (not the splash) is shown
// and painted, min and median of each side over QB_BENCH_REPS rounds (at
// least 5). Argument busy:1 keeps every other core busy meanwhile.
//
// QB_BENCH_SMALL=1 makes the world 4 Transforms (a quick run for CI).
#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "app/QbBuildView.h"
#include "bench/BenchRun.h"
#include "bench/BenchStats.h"
#include "bench/BenchWorlds.h"
#include "core/MwRuntime.h"
#include "nodes/MwRegistration.h"
#include "platform/Commands.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "res/CommandIds.h"
#include "tests/support/ui/RecordingUi.h"
#include "tree/TreeItem.h"
#include "tree/TreeView.h"

#include <Inventor/fields/SoSFNode.h>
#include <Inventor/fields/SoMFNode.h>
#include <Inventor/nodes/SoNode.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Last: it brings in the X server's headers.
#include "tests/support/ProgramDriver.h"

namespace {

using namespace benchstats;

// The longest gap between two 10 ms ticks while `act` runs and the event
// loop goes on for `afterMs`.
benchloop::GapTick::Gap longestGap(const std::function<void()> &act, int afterMs)
{
    benchloop::GapTick tick;
    act();
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(afterMs);
    benchloop::runUntil([&] { return tick.last() > end; });
    return tick.longest;
}

// The editor's window with the face-set world written beside it.
struct BigWorldEditor {
    QTemporaryDir dir;
    RecordingUi ui;
    QString path = dir.filePath(QStringLiteral("facesets.wrl"));
    QbBuildApp app;

    BigWorldEditor()
    {
        Profile::app().setPath(dir.filePath(QStringLiteral("QBBUILD2.INI")));
        benchloop::writeFile(path, benchworlds::faceSetWorld(benchworlds::small() ? 4 : 200));
        benchloop::startEditorWindow(app);
    }
    // The world opened, attached and its tree built; nullptr when it did not open.
    QbBuildDoc *open()
    {
        QPointer<QbBuildDoc> doc = static_cast<QbBuildDoc *>(app.OpenDocumentFile(path));
        benchloop::runUntil([&] { return !doc || (!doc->loading && !doc->objectTree()->attachPending()); });
        return doc;
    }
};

void BM_FreezesOnABigWorld(benchmark::State &state)
{
    BigWorldEditor editor;
    benchloop::GapRounds on, off, equalize;
    CommandRouter &commands = CommandRouter::instance();
    for (auto _ : state) {
        QbBuildDoc *doc = editor.open();
        if (!doc) {
            state.SkipWithError("the world did not open");
            return;
        }
        // How long the loop runs on after each command (test mode: for the
        // running animation as well).
        const int running = benchworlds::small() ? 100 : 1000, settle = benchworlds::small() ? 50 : 300;
        for (int r = 0; r < rounds(); r++) {
            on.add(longestGap([&] { commands.execute(CmdTestMode); }, running));
            off.add(longestGap([&] { commands.execute(CmdTestMode); }, settle));
            longestGap([&] { commands.execute(CmdMainView); }, settle);
            equalize.add(longestGap([&] { commands.execute(CmdEqualizeViews); }, settle));
        }
        state.SetIterationTime(medianOf(on.wall) + medianOf(off.wall) + medianOf(equalize.wall));
        benchloop::closeWorld(doc);
    }
    on.report(state, "test_on");
    off.report(state, "test_off");
    equalize.report(state, "equalize");
}

// The field item named `field` under the item of the node `node`.
TreeItem *fieldItem(TreeItem *root, SoNode *node, const char *field)
{
    TreeItem *item = static_cast<NodeItem *>(root)->FindItemByNode(node);
    if (!item)
        return nullptr;
    for (int i = 0; i < item->ChildCount(); i++)
        if (item->GetChild(i)->fieldName == QLatin1String(field))
            return item->GetChild(i);
    return nullptr;
}

// The node the node-valued field `field` of `node` holds (the first of a list).
SoNode *nodeIn(SoNode *node, const char *field)
{
    SoField *f = node ? node->getField(field) : nullptr;
    if (!f)
        return nullptr;
    if (f->isOfType(SoMFNode::getClassTypeId()))
        return static_cast<SoMFNode *>(f)->getNum() ? static_cast<SoMFNode *>(f)->getNode(0) : nullptr;
    return static_cast<SoSFNode *>(f)->getValue();
}

void BM_FieldDialogOkOnABigWorld(benchmark::State &state)
{
    BigWorldEditor editor;
    benchloop::GapRounds ok;
    for (auto _ : state) {
        QbBuildDoc *doc = editor.open();
        // The Material every Shape shares: its shininess.
        SoNode *material = nodeIn(nodeIn(nodeIn(doc ? SoNode::getByName("T0") : nullptr, "children"), "appearance"),
                                  "material");
        TreeItem *item = material ? fieldItem(doc->objectTree()->root(), material, "shininess") : nullptr;
        if (!item) {
            state.SkipWithError("no shininess item");
            return;
        }
        longestGap([] {}, benchworlds::small() ? 50 : 300);
        for (int r = 0; r < rounds(); r++) {
            // The dialog runs modally, as the user's does, and is OK'd a
            // moment after it shows.
            editor.ui.modalHandler = [r](QDialog *dialog) {
                QTimer::singleShot(100, dialog, [dialog, r] {
                    if (QLineEdit *edit = dialog->findChild<QLineEdit *>())
                        edit->setText(QString::number(0.5 + 0.1 * (r % 5)));
                    dialog->accept();
                });
                dialog->exec();
            };
            ok.add(longestGap([&] { QTimer::singleShot(0, [&] { doc->objectTree()->OnDoubleClick(item); }); },
                              benchworlds::small() ? 50 : 300));
        }
        editor.ui.modalHandler = nullptr;
        state.SetIterationTime(medianOf(ok.wall));
        benchloop::closeWorld(doc);
    }
    ok.report(state, "ok");
}

// Every core but one kept busy by a spinning child process of its own, for
// as long as the object lives.
struct BusyCores {
    std::vector<pid_t> children;
    explicit BusyCores(bool on)
    {
        const unsigned n = on ? std::max(1u, std::thread::hardware_concurrency()) - 1 : 0;
        for (unsigned i = 0; i < n; i++) {
            const pid_t pid = fork();
            if (pid == 0)
                for (volatile unsigned long spin = 0;; spin = spin + 1) {
                }
            if (pid > 0)
                children.push_back(pid);
        }
    }
    ~BusyCores()
    {
        for (pid_t pid : children) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// TRUE for a window of the program's own: not a pop-up, nor a window kept
// above another (a splash screen, a dialog).
bool isMainWindow(unsigned long window)
{
    return qbprogram::askAbout(window, false, [window](Display *d) {
        XWindowAttributes a;
        Window over = 0;
        return XGetWindowAttributes(d, window, &a) && !a.override_redirect && !XGetTransientForHint(d, window, &over);
    });
}

// Seconds from starting `program` until a main window of it is shown and
// painted; negative when none came.
double untilWindowDrawn(QProcess &program, const std::function<bool()> &start)
{
    const Clock::time_point t0 = Clock::now();
    if (!start())
        return -1;
    const qint64 pid = program.processId();
    const bool shown = qbprogram::waitWhileRunning(
        program,
        [pid] {
            for (unsigned long w : qbprogram::windowsOfProcess(pid))
                if (isMainWindow(w) && !qbprogram::drawnPicture(w).isNull())
                    return true;
            return false;
        },
        qbtest::kHangGuardMs, 5);
    const double s = seconds(t0, Clock::now());
    // Ended as a user would end it, so that it leaves nothing behind.
    program.terminate();
    if (!program.waitForFinished(qbtest::kHangGuardMs))
        qbprogram::killIfRunning(program);
    return shown ? s : -1;
}

void BM_StartupToEmptyWindow(benchmark::State &state)
{
    const QString peer = QStandardPaths::findExecutable(QStringLiteral("view3dscene"));
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        BusyCores busy(state.range(0) != 0);
        for (int r = 0; r < rounds(); r++) {
            // A folder of its own each run: no settings an earlier run wrote.
            QTemporaryDir dir;
            QProcess program;
            const double s = untilWindowDrawn(program, [&] {
                return qbprogram::startProgram(program, dir.path(), {});
            });
            if (s < 0) {
                state.SkipWithError("qbbuild showed no window");
                return;
            }
            ours.push_back(s);
            if (peer.isEmpty())
                continue;
            QProcess viewer;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
            viewer.setProcessEnvironment(env);
            viewer.setWorkingDirectory(dir.path());
            viewer.setStandardOutputFile(QProcess::nullDevice());
            viewer.setStandardErrorFile(QProcess::nullDevice());
            // This process's hold on large pages would pass on to the viewer.
            viewer.setChildProcessModifier([] { prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0); });
            const double v = untilWindowDrawn(viewer, [&] {
                viewer.start(peer, {});
                return viewer.waitForStarted(qbtest::kHangGuardMs);
            });
            if (v >= 0)
                theirs.push_back(v);
        }
        state.SetIterationTime(medianOf(ours));
    }
    state.counters["ours_min_s"] = minOf(ours);
    state.counters["ours_median_s"] = medianOf(ours);
    if (peer.isEmpty() || theirs.empty()) {
        state.SetLabel(peer.isEmpty() ? "view3dscene is not installed: ours alone"
                                      : "view3dscene showed no window: ours alone");
        return;
    }
    state.counters["view3dscene_min_s"] = minOf(theirs);
    state.counters["view3dscene_median_s"] = medianOf(theirs);
    state.counters["median_ratio"] = medianOf(theirs) > 0 ? medianOf(ours) / medianOf(theirs) : 0;
}

}  // namespace

BENCHMARK(BM_StartupToEmptyWindow)->ArgName("busy")->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_FreezesOnABigWorld)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldDialogOkOnABigWorld)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return benchloop::runBenchmarks(argc, argv, false); }
