// Opening a large world in the editor: a generated world of about 20 MB
// (120 000 nodes), plain and gzip-compressed. Measured: the time until the
// scene is attached, against one MwRuntime::readFile of the same file; the
// longest gap between two 10 ms ticks of the event loop while the world
// loads (how live the window stays); and the time to release it on close.
#include "app/QbBuildApp.h"
#include "bench/BenchEditor.h"
#include "bench/BenchWorlds.h"
#include "app/QbBuildDoc.h"
#include "app/QbBuildView.h"
#include "core/MwGzip.h"
#include "core/MwRuntime.h"
#include "nodes/MwRegistration.h"
#include "platform/DirectoryStack.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"

#include <Inventor/nodes/SoNode.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

QTemporaryDir *g_dir = nullptr;
QString g_plain, g_gzip;

// 20 000 transforms, each with a shape, appearance, material, face set and
// coordinates of 32 points: 120 000 nodes, about 20 MB of text.
void makeWorlds()
{
    g_dir = new QTemporaryDir;
    g_plain = g_dir->filePath(QStringLiteral("big.wrl"));
    const std::string text = benchworlds::documentWorld(20000);
    QFile f(g_plain);
    f.open(QIODevice::WriteOnly);
    f.write(text.data(), qint64(text.size()));
    f.close();
    g_gzip = g_dir->filePath(QStringLiteral("big.wrz"));
    QByteArray out = QFile::encodeName(g_gzip);
    gzip_file(QFile::encodeName(g_plain).constData(), out.data(), 0);
}

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

using benchloop::runUntil;

void BM_ReadFileAlone(benchmark::State &state)
{
    const QString path = state.range(0) ? g_gzip : g_plain;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        SoNode *n = MwRuntime::readFile(path.toLocal8Bit().constData(), TRUE);
        const auto t1 = Clock::now();
        state.SetIterationTime(seconds(t0, t1));
        if (n) {
            n->ref();
            n->unref();
        }
    }
}

void BM_OpenAttachRelease(benchmark::State &state)
{
    const QString path = state.range(0) ? g_gzip : g_plain;
    RecordingUi ui;
    Profile::app().setPath(g_dir->filePath(QStringLiteral("QBBUILD2.INI")));
    QbBuildApp app;
    benchloop::startEditor(app);
    double readGap = 0, attachGap = 0, release = 0;
    for (auto _ : state) {
        // A 10 ms tick of our own notes how long the event loop went without
        // one: while the world is read, and across the attach at its end.
        QPointer<QbBuildDoc> doc;
        Clock::time_point last = Clock::now();
        QTimer tick;
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const auto now = Clock::now();
            double &gap = doc && doc->loading && !doc->attaching() ? readGap : attachGap;
            gap = std::max(gap, seconds(last, now));
            last = now;
        });
        tick.start();
        const auto t0 = Clock::now();
        doc = static_cast<QbBuildDoc *>(app.OpenDocumentFile(path));
        runUntil([&] { return !doc || (!doc->loading && !doc->attaching()); });
        const auto t1 = Clock::now();
        state.SetIterationTime(seconds(t0, t1));
        runUntil([&] { return attachGap > 0; });
        tick.stop();
        if (doc) {
            const auto r0 = Clock::now();
            doc->OnCloseDocument();
            runUntil([&] { return !doc && !SoMfcDoc::ReleasePending(); });
            release = std::max(release, seconds(r0, Clock::now()));
        }
    }
    state.counters["read_tick_gap_ms"] = readGap * 1000;
    state.counters["attach_tick_gap_ms"] = attachGap * 1000;
    state.counters["release_s"] = release;
}

}  // namespace

BENCHMARK(BM_ReadFileAlone)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAttachRelease)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MwRegistration::init();
    makeWorlds();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    delete g_dir;
    return 0;
}
