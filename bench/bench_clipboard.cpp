// Copy, Paste and Undo of a large subtree in the editor: a Group of 10 000
// nodes (2 000 Transforms each holding a Shape, an Appearance, a Material and
// a Box) copied to the clipboard, pasted at the top of the world and the
// paste undone. The scene library's own writer (SoWriteAction of the same
// subtree) and reader (SoDB::readAll of its text, building the library's
// VRML classes) run alternately with copy and paste as the peer. What the
// event loop does right after Paste and Undo (the tree pane's relayout) is
// timed apart as paste_events and undo_events. Reported as min and median
// over the rounds (QB_BENCH_REPS, at least 5), and the first round's Paste
// and library read apart (paste_first, peer_read_first), with the page
// faults of the process in them (fresh memory touched: *_faults).
//
// QB_BENCH_SMALL=1 makes the subtree 1 000 nodes (a quick run for CI).
#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "app/SceneClipboard.h"
#include "bench/BenchRun.h"
#include "core/MwRuntime.h"
#include "nodes/MwRegistration.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"
#include "tree/TreeItem.h"
#include "tree/TreeView.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoOutput.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/nodes/SoSeparator.h>

#include <QApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

#include "bench/BenchStats.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace benchstats;

// The page faults of the process so far (fresh memory touched for the first time).
long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

QString writeWorld(const QTemporaryDir &dir, int blocks)
{
    std::string text = "#VRML V2.0 utf8\nDEF BIG Group { children [\n";
    for (int i = 0; i < blocks; i++)
        text += "Transform { translation " + std::to_string(i % 50) + " 0 " + std::to_string(i / 50) +
                " children [ Shape { appearance Appearance { material Material { diffuseColor 0.8 0.2 0.1 } }"
                " geometry Box { } } ] }\n";
    text += "] }\n";
    const QString path = dir.filePath(QStringLiteral("big.wrl"));
    benchloop::writeFile(path, text);
    return path;
}

void *grow(void *ptr, size_t size) { return std::realloc(ptr, size); }

// The library's own text of the node.
std::string peerWrite(SoNode *node)
{
    SoOutput out;
    out.setBuffer(std::malloc(1024), 1024, grow);
    out.setHeaderString("#VRML V2.0 utf8");
    SoWriteAction write(&out);
    write.apply(node);
    void *buf = nullptr;
    size_t size = 0;
    out.getBuffer(buf, size);
    std::string text(static_cast<const char *>(buf), size);
    out.resetBuffer();
    std::free(buf);
    return text;
}

void BM_CopyPasteUndoOfALargeSubtree(benchmark::State &state)
{
    QTemporaryDir dir;
    RecordingUi ui;
    Profile::app().setPath(dir.filePath(QStringLiteral("QBBUILD2.INI")));
    const int blocks = qEnvironmentVariableIsSet("QB_BENCH_SMALL") ? 200 : 2000;
    const QString path = writeWorld(dir, blocks);
    QbBuildApp app;
    benchloop::startEditor(app);
    std::vector<double> copy, paste, undo, peerCopy, peerPaste, pasteAfter, undoAfter;
    std::vector<long> pasteFaults, peerFaults;
    for (auto _ : state) {
        QbBuildDoc *doc = benchloop::openWorldOrSkip(state, app, path);
        if (!doc)
            return;
        TreeView *tree = doc->objectTree();
        TreeItem *big = tree->root()->GetChild(0);
        SoNode *bigNode = big->GetNode();
        for (int r = 0; r < rounds(); r++) {
            big->Select();
            auto t0 = Clock::now();
            doc->OnEditCopy();
            auto t1 = Clock::now();
            copy.push_back(seconds(t0, t1));

            t0 = Clock::now();
            const std::string text = peerWrite(bigNode);
            t1 = Clock::now();
            peerCopy.push_back(seconds(t0, t1));

            tree->root()->Select();
            long f0 = minorFaults();
            t0 = Clock::now();
            doc->OnEditPaste();
            t1 = Clock::now();
            pasteFaults.push_back(minorFaults() - f0);
            paste.push_back(seconds(t0, t1));
            t0 = Clock::now();
            QCoreApplication::processEvents();
            t1 = Clock::now();
            pasteAfter.push_back(seconds(t0, t1));

            SoInput in;
            in.setBuffer(text.data(), text.size());
            f0 = minorFaults();
            t0 = Clock::now();
            SoSeparator *read = SoDB::readAll(&in);
            t1 = Clock::now();
            peerFaults.push_back(minorFaults() - f0);
            peerPaste.push_back(seconds(t0, t1));
            if (read) {
                read->ref();
                read->unref();
            }

            t0 = Clock::now();
            doc->OnEditUndo();
            t1 = Clock::now();
            undo.push_back(seconds(t0, t1));
            t0 = Clock::now();
            QCoreApplication::processEvents();
            t1 = Clock::now();
            undoAfter.push_back(seconds(t0, t1));
            big = tree->root()->GetChild(0);
        }
        state.SetIterationTime(minOf(copy) + minOf(paste) + minOf(undo));
        benchloop::closeWorld(doc);
    }
    state.counters["nodes"] = blocks * 5;
    state.counters["copy_min_ms"] = minOf(copy) * 1000;
    state.counters["copy_median_ms"] = medianOf(copy) * 1000;
    state.counters["peer_write_min_ms"] = minOf(peerCopy) * 1000;
    state.counters["peer_write_median_ms"] = medianOf(peerCopy) * 1000;
    state.counters["paste_min_ms"] = minOf(paste) * 1000;
    state.counters["paste_median_ms"] = medianOf(paste) * 1000;
    state.counters["peer_read_min_ms"] = minOf(peerPaste) * 1000;
    state.counters["peer_read_median_ms"] = medianOf(peerPaste) * 1000;
    // The first round apart: the first Paste of a session meets every
    // table and pool cold.
    if (!paste.empty() && !peerPaste.empty()) {
        state.counters["paste_first_ms"] = paste.front() * 1000;
        state.counters["peer_read_first_ms"] = peerPaste.front() * 1000;
        state.counters["paste_first_faults"] = double(pasteFaults.front());
        state.counters["peer_read_first_faults"] = double(peerFaults.front());
        state.counters["paste_last_faults"] = double(pasteFaults.back());
    }
    state.counters["paste_events_min_ms"] = minOf(pasteAfter) * 1000;
    state.counters["paste_events_median_ms"] = medianOf(pasteAfter) * 1000;
    state.counters["undo_events_min_ms"] = minOf(undoAfter) * 1000;
    state.counters["undo_events_median_ms"] = medianOf(undoAfter) * 1000;
    state.counters["undo_min_ms"] = minOf(undo) * 1000;
    state.counters["undo_median_ms"] = medianOf(undo) * 1000;
}

}  // namespace

BENCHMARK(BM_CopyPasteUndoOfALargeSubtree)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return benchloop::runBenchmarks(argc, argv, true); }
