// How live the editor's window stays on a big world: the 45 MB face-set
// world (200 Transforms of 3 600-point grids, 20 of them moved by
// interpolators) opened with its four GL panes shown. Measured, each as the
// longest gap between two 10 ms ticks of the event loop (min and median
// over QB_BENCH_REPS rounds, at least 5): switching test mode on (and the
// second that follows), switching it off, and Equalize Views after Main
// View (the three other panes draw the world again). A second case edits
// one number of one node in its dialog (the Material's shininess, typed and
// OK'd) and notes the longest gap from the edit on. Needs a display with
// GL (make bench runs it under Xvfb).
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
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace benchstats;

// The longest gap between two 10 ms ticks while `act` runs and the event
// loop goes on for `afterMs`, in seconds.
double longestGap(const std::function<void()> &act, int afterMs)
{
    double gap = 0;
    Clock::time_point last = Clock::now();
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        gap = std::max(gap, seconds(last, now));
        last = now;
    });
    tick.start();
    act();
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(afterMs);
    benchloop::runUntil([&] { return last > end; });
    tick.stop();
    return gap;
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
    std::vector<double> on, off, equalize;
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
            on.push_back(longestGap([&] { commands.execute(CmdTestMode); }, running));
            off.push_back(longestGap([&] { commands.execute(CmdTestMode); }, settle));
            longestGap([&] { commands.execute(CmdMainView); }, settle);
            equalize.push_back(longestGap([&] { commands.execute(CmdEqualizeViews); }, settle));
        }
        state.SetIterationTime(medianOf(on) + medianOf(off) + medianOf(equalize));
        benchloop::closeWorld(doc);
    }
    state.counters["test_on_min_ms"] = minOf(on) * 1000;
    state.counters["test_on_median_ms"] = medianOf(on) * 1000;
    state.counters["test_off_min_ms"] = minOf(off) * 1000;
    state.counters["test_off_median_ms"] = medianOf(off) * 1000;
    state.counters["equalize_min_ms"] = minOf(equalize) * 1000;
    state.counters["equalize_median_ms"] = medianOf(equalize) * 1000;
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
    std::vector<double> ok;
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
            ok.push_back(longestGap([&] { QTimer::singleShot(0, [&] { doc->objectTree()->OnDoubleClick(item); }); },
                                    benchworlds::small() ? 50 : 300));
        }
        editor.ui.modalHandler = nullptr;
        state.SetIterationTime(medianOf(ok));
        benchloop::closeWorld(doc);
    }
    state.counters["ok_min_ms"] = minOf(ok) * 1000;
    state.counters["ok_median_ms"] = medianOf(ok) * 1000;
}

}  // namespace

BENCHMARK(BM_FreezesOnABigWorld)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldDialogOkOnABigWorld)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return benchloop::runBenchmarks(argc, argv, false); }
