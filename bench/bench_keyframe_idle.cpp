// What key-frame mode costs while nothing happens: the editor, its window
// and GL panes on the display, a world whose box a looping TimeSensor turns.
// Measured: the process's CPU time over two seconds of its event loop, as a
// percentage of one core, in key-frame mode, after leaving it (with test
// mode off, the idle floor) and in test mode (the world running), and the
// GL panes' paints per second in each. Needs an X display (make bench gives Xvfb).
#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "app/QbMainFrame.h"
#include "bench/BenchRun.h"
#include "nodes/MwRegistration.h"
#include "platform/DirectoryStack.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include "kit/SoMfcGLBase.h"
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>

namespace {

// Arg 1 puts a time sensor of its own before the clock: the key framer
// takes that one, and the looping clock goes on turning the box.
const char kOtherClock[] = "DEF Door TimeSensor { }\n";
const char kWorld[] = "DEF Spin Transform { children Shape {\n"
                      "  appearance Appearance { material Material { diffuseColor 1 0 0 } }\n"
                      "  geometry Box { } } }\n"
                      "DEF Clock TimeSensor { loop TRUE cycleInterval 4 }\n"
                      "DEF Turn OrientationInterpolator { key [0 0.5 1]\n"
                      "  keyValue [0 1 0 0, 0 1 0 3.14, 0 1 0 6.28] }\n"
                      "ROUTE Clock.fraction_changed TO Turn.set_fraction\n"
                      "ROUTE Turn.value_changed TO Spin.set_rotation\n";

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Counts the paints of every GL pane.
struct PaintCounter : QObject {
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && qobject_cast<SoMfcGLWidget *>(o))
            paints++;
        return false;
    }
    long paints = 0;
};
PaintCounter *paintCounter = nullptr;

struct Usage {
    double cpuPercent = 0;
    double paintsPerSecond = 0;
};

// Percent of one core the process used, and the panes' paints per second,
// while its event loop ran for `ms`.
Usage usage(int ms)
{
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = cpuSeconds();
    const long paints0 = paintCounter ? paintCounter->paints : 0;
    benchloop::runUntil([&] { return wall.elapsed() >= ms; });
    const double seconds = static_cast<double>(wall.elapsed()) * 1e-3;
    Usage u;
    u.cpuPercent = 100.0 * (cpuSeconds() - cpu0) / seconds;
    u.paintsPerSecond = static_cast<double>((paintCounter ? paintCounter->paints : 0) - paints0) / seconds;
    return u;
}

double idlePercent(int ms) { return usage(ms).cpuPercent; }

void BM_KeyFrameModeIdle(benchmark::State &state)
{
    QTemporaryDir dir;
    Profile::app().setPath(dir.filePath(QStringLiteral("QBBUILD2.INI")));
    CurrentFolder::set(dir.path());
    RecordingUi ui;
    const QString path = dir.filePath(QStringLiteral("spin.wrl"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#VRML V2.0 utf8\n");
    if (state.range(0))
        f.write(kOtherClock);
    f.write(kWorld, sizeof kWorld - 1);
    f.close();

    QbBuildApp app;
    benchloop::startEditorWindow(app);
    app.mainFrame()->resize(900, 700);
    auto *doc = static_cast<QbBuildDoc *>(app.OpenDocumentFile(path));
    benchloop::runUntil([&] { return !doc || !doc->loading; });
    if (!doc) {
        state.SkipWithError("the world did not open");
        return;
    }
    // QB_BENCH_SMALL=1 (the quick run of CI) measures half a second each.
    const int ms = qEnvironmentVariableIsSet("QB_BENCH_SMALL") ? 500 : 2000;
    PaintCounter counter;
    paintCounter = &counter;
    qApp->installEventFilter(&counter);
    Usage inMode, after, testMode;
    for (auto _ : state) {
        app.mainFrame()->OnKeyFrameMode();
        idlePercent(500);   // settles
        inMode = usage(ms);
        app.mainFrame()->OnKeyFrameMode();
        idlePercent(500);
        after = usage(ms);
        // Test mode runs the clock: what the running world costs.
        doc->OnTestMode();
        idlePercent(500);
        testMode = usage(ms);
        doc->OnTestMode();
    }
    qApp->removeEventFilter(&counter);
    paintCounter = nullptr;
    state.counters["keyframe_cpu_percent"] = inMode.cpuPercent;
    state.counters["after_cpu_percent"] = after.cpuPercent;
    state.counters["testmode_cpu_percent"] = testMode.cpuPercent;
    state.counters["keyframe_paints_per_s"] = inMode.paintsPerSecond;
    state.counters["after_paints_per_s"] = after.paintsPerSecond;
    state.counters["testmode_paints_per_s"] = testMode.paintsPerSecond;
    app.mainFrame()->close();
}

}  // namespace

BENCHMARK(BM_KeyFrameModeIdle)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::puts("bench_keyframe_idle: no X display, skipped");
        return 0;
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return benchloop::runBenchmarks(argc, argv, false);
}
