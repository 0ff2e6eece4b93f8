// Our reader and writer against the scene library's own VRML 2.0 reader
// (SoDB::readAll, building the library's VRML classes) and writer
// (SoWriteAction) on the same files, in the same process. The two run
// alternately, QB_BENCH_REPS times each (at least 5); the table gives the
// minimum and median time of each and the ratio of the medians, then the
// peak memory of each, measured in a child process per run (fork) so that
// neither inherits the other's heap. The editor's File Open (read, attach
// and object tree) is set against the library's read the same way. Last,
// the longest gap between two ticks of the event loop while the editor
// opens the 120 000-node world.
//
// Then the whole-process figures: each side reads in a program of its own
// (bench_read_ours links only the engine, bench_read_peer only the library),
// alternately: its peak resident memory, the release of what it read, the
// memory left after that, and twelve reads of one world in one process
// (the last read's time against the first, and how much the memory after
// a release grows from the first to the twelfth). The editor's release of
// a closed world is timed against the library's unref.
//
// QB_BENCH_SMALL=1 makes every world small (a quick run for CI);
// QB_BENCH_BUSY=1 keeps every other core busy while it runs (a loaded
// machine, where each fresh page a read touches costs more). Arguments are
// ignored (make bench passes Google Benchmark's).
//
// Each side runs with the memory pages it has as it is: ours as the program
// (core/MwLargePages.h: large ones, where the system offers them, once the
// heap has grown); the library's reader with the ordinary ones.
// QB_BENCH_PAGES=large gives both sides the large ones from the start,
// QB_BENCH_PAGES=small both the ordinary ones.
#include "app/QbBuildApp.h"
#include "app/QbBuildDoc.h"
#include "app/QbBuildView.h"
#include "app/SoMfcDoc.h"
#include "bench/BenchChild.h"
#include "bench/BenchEditor.h"
#include "bench/BenchWorlds.h"
#include "core/MwGzip.h"
#include "core/MwLargePages.h"
#include "core/MwRuntime.h"
#include "nodes/MwRegistration.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "tests/support/ui/RecordingUi.h"
#include "tree/TreeView.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoOutput.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/nodes/SoSeparator.h>

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <csignal>
#include <malloc.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using benchworlds::small;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

int repetitions()
{
    const char *r = std::getenv("QB_BENCH_REPS");
    return std::max(5, r ? std::atoi(r) : 5);
}

std::string g_folder;

std::string writeWorld(const std::string &name, const std::string &text)
{
    const std::string path = g_folder + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string gzipped(const std::string &path)
{
    std::string out = path + ".gz";
    std::vector<char> name(out.begin(), out.end());
    name.push_back('\0');
    gzip_file(path.c_str(), name.data(), 0);
    return name.data();
}

// --- the operations --------------------------------------------------------------------

SoNode *readOurs(const std::string &path)
{
    SoNode *n = MwRuntime::readFile(path.c_str(), TRUE);
    if (n)
        n->ref();
    return n;
}

SoNode *readPeer(const std::string &path)
{
    SoInput in;
    if (!in.openFile(path.c_str()))
        return nullptr;
    SoSeparator *root = SoDB::readAll(&in);
    if (root)
        root->ref();
    return root;
}

bool saveOurs(SoNode *scene, const std::string &path)
{
    SoMfcDoc doc;
    doc.SetRoot(scene);
    return doc.OnSaveDocument(QString::fromStdString(path));
}

bool savePeer(SoNode *scene, const std::string &path)
{
    SoOutput out;
    if (!out.openFile(path.c_str()))
        return false;
    out.setHeaderString("#VRML V2.0 utf8");
    SoWriteAction write(&out);
    write.apply(scene);
    out.closeFile();
    return true;
}

// --- measuring -------------------------------------------------------------------------

// One side of a case: `prepare` runs untimed (nullptr: nothing), `run` is
// timed; both return false on failure. Both run in a child process, which
// ends with the run: what they make goes with it.
struct Side {
    std::function<bool()> prepare;
    std::function<bool()> run;
};

enum class Pages { AsEachRuns, BothLarge, BothOrdinary };
Pages g_pages = Pages::AsEachRuns;

// What the environment gives a reader program of the side: our program
// as it runs chooses its pages itself.
std::string environmentFor(bool library)
{
    if (g_pages == Pages::AsEachRuns && !library)
        return "env -u GLIBC_TUNABLES";
    return g_pages == Pages::BothLarge ? "GLIBC_TUNABLES=glibc.malloc.hugetlb=1"
                                       : "GLIBC_TUNABLES=glibc.malloc.hugetlb=0";
}

// A forked side's large pages: held back (the library's as it runs) or
// given from the start (both, QB_BENCH_PAGES=large); ours as it runs keeps
// this process's, as the program would.
void setLargePages(bool library)
{
    if (g_pages == Pages::BothLarge)
        prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
    else if (library && g_pages == Pages::AsEachRuns)
        prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
}

struct Figures {
    std::vector<double> seconds;
    std::vector<double> peakMb;
    bool failed = false;
};

long statusKb(const char *key)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(f, line))
        if (line.compare(0, n, key) == 0)
            return std::atol(line.c_str() + n + 1);
    return -1;
}

// Runs fn in a child process (fork) and hands back the figure it gives,
// negative on failure. Every run starts from the parent, which reads
// nothing itself: no run finds the library's tables filled by an earlier
// one, ours or the peer's.
double inChild(const std::function<double()> &fn)
{
    malloc_trim(0);
    return benchchild::inChild(fn);
}

// The peak resident memory that one run of the side adds to what its
// preparation left, in MB.
double peakInChild(const Side &side)
{
    return inChild([&side] {
        if (side.prepare && !side.prepare())
            return -1.0;
        std::ofstream("/proc/self/clear_refs") << "5";   // the peak starts again from here
        const long before = statusKb("VmRSS:");
        if (side.run())
            return (statusKb("VmHWM:") - before) / 1024.0;
        return -1.0;
    });
}

// The time of one run of the side, in seconds.
double timeOnce(const Side &side)
{
    return inChild([&side] {
        if (side.prepare && !side.prepare())
            return -1.0;
        const Clock::time_point t0 = Clock::now();
        const bool ok = side.run();
        return ok ? secondsSince(t0) : -1.0;
    });
}

double minimum(std::vector<double> v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void printHeader()
{
    std::printf("%-30s %10s %10s %10s %10s %7s | %9s %9s %7s\n", "case", "ours min", "ours med", "peer min",
                "peer med", "ratio", "ours MB", "peer MB", "ratio");
}

void printRow(const char *name, const Figures &ours, const Figures &peer)
{
    if (ours.failed || peer.failed) {
        std::printf("%-30s %s\n", name, ours.failed ? "ours failed" : "peer failed");
        return;
    }
    const double om = median(ours.seconds), pm = median(peer.seconds);
    const double oMb = median(ours.peakMb), pMb = median(peer.peakMb);
    std::printf("%-30s %9.3fs %9.3fs %9.3fs %9.3fs %7.2f | %9.1f %9.1f %7.2f\n", name, minimum(ours.seconds), om,
                minimum(peer.seconds), pm, pm > 0 ? om / pm : 0.0, oMb, pMb, pMb > 0 ? oMb / pMb : 0.0);
    std::fflush(stdout);
}

// Runs the two sides alternately, first the memory runs (children of a
// small parent), then the timed runs. With `nodes`, the memory a node
// takes follows the row.
void compare(const char *name, const Side &ours, const Side &peer, int nodes = 0)
{
    // QB_PEER_ONLY=text runs only the cases whose names hold the text.
    const char *only = std::getenv("QB_PEER_ONLY");
    if (only && !std::strstr(name, only))
        return;
    auto withPages = [](const Side &side, bool library) {
        return Side{[prepare = side.prepare, library] {
                        setLargePages(library);
                        return !prepare || prepare();
                    },
                    side.run};
    };
    const Side ourSide = withPages(ours, false), library = withPages(peer, true);
    Figures o, p;
    auto alternate = [&](double (*measure)(const Side &), std::vector<double> Figures::*into) {
        for (int i = 0; i < repetitions() && !o.failed && !p.failed; i++)
            for (auto side : {std::make_pair(&ourSide, &o), std::make_pair(&library, &p)}) {
                const double v = measure(*side.first);
                side.second->failed = side.second->failed || v < 0;
                (side.second->*into).push_back(v);
            }
    };
    alternate(&peakInChild, &Figures::peakMb);
    alternate(&timeOnce, &Figures::seconds);
    printRow(name, o, p);
    if (nodes > 0 && !o.failed && !p.failed)
        std::printf("%-30s ours %.2f KB, peer %.2f KB a node (median)\n", "", median(o.peakMb) * 1024 / nodes,
                    median(p.peakMb) * 1024 / nodes);
}

void compareReads(const char *name, const std::string &path, int nodes = 0)
{
    SoNode *held = nullptr;
    Side ours{nullptr, [&] { return (held = readOurs(path)) != nullptr; }};
    Side peer{nullptr, [&] { return (held = readPeer(path)) != nullptr; }};
    compare(name, ours, peer, nodes);
}

// The save is timed with the world already read (each side its own).
void compareSaves(const char *name, const std::string &path)
{
    const std::string outOurs = g_folder + "/saved-ours.wrl", outPeer = g_folder + "/saved-peer.wrl";
    SoNode *held = nullptr;
    Side ours{[&] { return (held = readOurs(path)) != nullptr; }, [&] { return saveOurs(held, outOurs); }};
    Side peer{[&] { return (held = readPeer(path)) != nullptr; }, [&] { return savePeer(held, outPeer); }};
    compare(name, ours, peer);
}

// The editor's release of a closed world (in slices, here run to the end at
// once) against the library's unref, each with the world already read.
void compareReleases(const char *name, const std::string &path)
{
    SoNode *held = nullptr;
    Side ours{[&] { return (held = readOurs(path)) != nullptr; },
              [&] {
                  SoMfcDoc::ReleaseScene(held);
                  held->unref();
                  SoMfcDoc::FinishReleases();
                  return true;
              }};
    Side peer{[&] { return (held = readPeer(path)) != nullptr; }, [&] {
                  held->unref();
                  return true;
              }};
    compare(name, ours, peer);
}

// The editor's File Open (read, attach and the object tree's whole build)
// against the library's read. The editor starts, without a window, before
// the timing, in the child process the run ends with.
void compareOpens(const char *name, const std::string &path)
{
    static int argc = 1;
    static char arg0[] = "bench_peer";
    static char *argv[] = {arg0, nullptr};
    QbBuildApp *app = nullptr;
    SoNode *held = nullptr;
    Side ours{[&] {
                  new QApplication(argc, argv);
                  new RecordingUi;
                  Profile::app().setPath(QString::fromStdString(g_folder + "/QBBUILD2-open.INI"));
                  app = new QbBuildApp;
                  benchloop::startEditor(*app);
                  return true;
              },
              [&] { return benchloop::openWorld(*app, QString::fromStdString(path)) != nullptr; }};
    Side peer{nullptr, [&] { return (held = readPeer(path)) != nullptr; }};
    compare(name, ours, peer);
}

// --- whole processes -------------------------------------------------------------------

std::string g_programs;   // the folder of this program and the readers

// What one run of a reader program printed (see bench_read_process.cpp).
struct ReaderRun {
    double start = -1, peak = -1;
    std::vector<double> read, release, after, faults;
    bool ok() const { return start >= 0 && peak >= 0 && !read.empty(); }
};

ReaderRun runReader(const char *side, const std::string &path, int reads)
{
    ReaderRun run;
    const std::string command = environmentFor(std::strcmp(side, "peer") == 0) + " '" + g_programs + "/bench_read_" +
                                side + "' '" + path + "' " + std::to_string(reads);
    // This process's hold on large pages would pass on to the program.
    const int held = prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0);
    prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
    FILE *p = popen(command.c_str(), "r");
    prctl(PR_SET_THP_DISABLE, held > 0 ? 1 : 0, 0, 0, 0);
    if (!p)
        return run;
    char line[256];
    while (std::fgets(line, sizeof line, p)) {
        double a, b, c, d;
        if (std::sscanf(line, "start %lf", &a) == 1)
            run.start = a;
        else if (std::sscanf(line, "peak %lf", &a) == 1)
            run.peak = a;
        else if (std::sscanf(line, "read %lf release %lf after %lf faults %lf", &a, &b, &c, &d) == 4) {
            run.read.push_back(a);
            run.release.push_back(b);
            run.after.push_back(c);
            run.faults.push_back(d);
        }
    }
    if (pclose(p) != 0 || int(run.read.size()) != reads)
        run.start = -1;
    return run;
}

bool selected(const char *name)
{
    const char *only = std::getenv("QB_PEER_ONLY");
    return !only || std::strstr(name, only);
}

// Reader programs of both sides run alternately, `reads` reads each.
bool alternateReaders(const std::string &path, int reads, std::vector<ReaderRun> &ours, std::vector<ReaderRun> &peer)
{
    for (int i = 0; i < repetitions(); i++) {
        ours.push_back(runReader("ours", path, reads));
        peer.push_back(runReader("peer", path, reads));
        if (!ours.back().ok() || !peer.back().ok())
            return false;
    }
    return true;
}

template <class F>
std::vector<double> each(const std::vector<ReaderRun> &runs, F f)
{
    std::vector<double> v;
    for (const ReaderRun &r : runs)
        v.push_back(f(r));
    return v;
}

void printProcessHeader()
{
    std::printf("%-30s %9s %9s %7s | %9s %9s %9s %9s | %7s %7s\n", "reader process", "ours MB", "peer MB", "ratio",
                "ours rel", "peer rel", "ours min", "peer min", "ours+MB", "peer+MB");
    std::printf("%-30s %9s %9s %9s %9s %7s | %9s %9s\n", "  its read", "ours min", "ours med", "peer min",
                "peer med", "ratio", "ours flt", "peer flt");
}

// Whole-process peak (median), release time (median, minimum) and the
// memory left after the release above the process's start (median).
void compareProcesses(const char *name, const std::string &path)
{
    if (!selected(name))
        return;
    std::vector<ReaderRun> o, p;
    if (!alternateReaders(path, 1, o, p)) {
        std::printf("%-30s failed\n", name);
        return;
    }
    auto peak = [](const ReaderRun &r) { return r.peak; };
    auto release = [](const ReaderRun &r) { return r.release[0]; };
    auto left = [](const ReaderRun &r) { return r.after[0] - r.start; };
    const double om = median(each(o, peak)), pm = median(each(p, peak));
    std::printf("%-30s %9.1f %9.1f %7.2f | %8.3fs %8.3fs %8.3fs %8.3fs | %7.1f %7.1f\n", name, om, pm,
                pm > 0 ? om / pm : 0.0, median(each(o, release)), median(each(p, release)), minimum(each(o, release)),
                minimum(each(p, release)), median(each(o, left)), median(each(p, left)));
    // The read itself: its time and the page faults it takes (each a fresh
    // page it touches), median.
    auto read = [](const ReaderRun &r) { return r.read[0]; };
    auto faults = [](const ReaderRun &r) { return r.faults.empty() ? 0.0 : r.faults[0]; };
    const double orm = median(each(o, read)), prm = median(each(p, read));
    std::printf("%-30s %8.3fs %8.3fs %8.3fs %8.3fs %7.2f | %9.0f %9.0f\n", "", minimum(each(o, read)), orm,
                minimum(each(p, read)), prm, prm > 0 ? orm / prm : 0.0, median(each(o, faults)),
                median(each(p, faults)));
    std::fflush(stdout);
}

// Twelve reads in one process: the last read's time over the first's, and
// the growth of the memory after a release from the first to the last.
void compareRepeatedReads(const char *name, const std::string &path)
{
    if (!selected(name))
        return;
    constexpr int kReads = 12;
    std::vector<ReaderRun> o, p;
    if (!alternateReaders(path, kReads, o, p)) {
        std::printf("%-30s failed\n", name);
        return;
    }
    auto slowdown = [](const ReaderRun &r) { return r.read.back() / std::max(1e-6, r.read.front()); };
    auto growth = [](const ReaderRun &r) { return r.after.back() - r.after.front(); };
    std::printf("%-30s last/first read: ours %.2f (min %.2f), peer %.2f (min %.2f); "
                "memory after release, 12th - 1st: ours %.1f MB, peer %.1f MB (median)\n",
                name, median(each(o, slowdown)), minimum(each(o, slowdown)), median(each(p, slowdown)),
                minimum(each(p, slowdown)), median(each(o, growth)), median(each(p, growth)));
    std::fflush(stdout);
}

// --- the editor's attach -----------------------------------------------------------------

using benchloop::runUntil;

struct Gaps {
    std::vector<double> read, attach, tree, release;
};

// The object tree is still being built in slices.
bool buildingTree(QbBuildDoc *doc)
{
    return doc && doc->objectTree() && doc->objectTree()->attachPending();
}

// The longest gap between two 10 ms ticks of each run, in seconds: while
// the world is read and parsed, while it is attached, while its object
// tree is built and, once closed, while it is released (a gap counts for
// what the document was doing when it began).
Gaps openGaps(QbBuildApp &app, const QString &path)
{
    Gaps gaps;
    for (int i = 0; i < repetitions(); i++) {
        QPointer<QbBuildDoc> doc;
        double readGap = 0, attachGap = 0, treeGap = 0, releaseGap = 0;
        bool attaching = false, building = false, releasing = false;
        Clock::time_point last = Clock::now();
        QTimer tick;
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const Clock::time_point now = Clock::now();
            double &gap = releasing ? releaseGap : building ? treeGap : attaching ? attachGap : readGap;
            gap = std::max(gap, std::chrono::duration<double>(now - last).count());
            attaching = doc && (doc->loadReady() || doc->attaching());
            building = doc && !doc->loading && !doc->attaching() && buildingTree(doc);
            last = now;
        });
        tick.start();
        doc = static_cast<QbBuildDoc *>(app.OpenDocumentFile(path));
        runUntil([&] { return !doc || (!doc->loading && !doc->attaching() && !buildingTree(doc)); });
        // One more tick after the last stage.
        Clock::time_point end = Clock::now();
        runUntil([&] { return last > end; });
        if (!doc)
            return {};
        gaps.read.push_back(readGap);
        gaps.attach.push_back(attachGap);
        gaps.tree.push_back(treeGap);
        releasing = true;
        doc->OnCloseDocument();
        runUntil([&] { return !doc && !SoMfcDoc::ReleasePending(); });
        end = Clock::now();
        runUntil([&] { return last > end; });
        tick.stop();
        gaps.release.push_back(releaseGap);
    }
    return gaps;
}

}  // namespace

// Busy processes on every core but one, ended with the program.
struct BusyCores {
    std::vector<pid_t> pids;
    BusyCores()
    {
        if (!std::getenv("QB_BENCH_BUSY"))
            return;
        const long cores = sysconf(_SC_NPROCESSORS_ONLN);
        for (long i = 1; i < cores; i++) {
            const pid_t pid = fork();
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);   // never outlives the benchmark
                for (volatile unsigned long n = 0;; n++) {
                }
            }
            if (pid > 0)
                pids.push_back(pid);
        }
    }
    ~BusyCores()
    {
        for (pid_t pid : pids)
            kill(pid, SIGKILL);
        for (pid_t pid : pids)
            waitpid(pid, nullptr, 0);
    }
};

int main(int argc, char **argv)
{
    if (const char *pages = std::getenv("QB_BENCH_PAGES"))
        g_pages = std::strcmp(pages, "large") == 0 ? Pages::BothLarge
                  : std::strcmp(pages, "small") == 0 ? Pages::BothOrdinary
                                                     : Pages::AsEachRuns;
    // The children this process forks for either side start with its pages.
    if (g_pages != Pages::BothOrdinary)
        mwUseLargePages(argv);
    {
        char self[4096];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        g_programs = n > 0 ? std::string(self, size_t(n)) : std::string("./bench_peer");
        g_programs = g_programs.substr(0, g_programs.rfind('/'));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    MwRegistration::init();
    char tmpl[] = "/tmp/qbpeer-XXXXXX";
    g_folder = mkdtemp(tmpl);

    const bool tiny = small();
    const BusyCores busy;
    if (!busy.pids.empty())
        std::printf("%zu other cores kept busy.\n", busy.pids.size());
    std::printf("Ours against the scene library's own VRML 2.0 reader and writer; %d runs each, alternating%s.\n",
                repetitions(), tiny ? " (small worlds)" : "");
    std::printf("Times in seconds; memory is the peak resident memory a run adds, in MB (median).\n");
    std::printf("%s\n", g_pages == Pages::AsEachRuns ? "Memory pages as each runs: ours as the program's, the library's ordinary."
                         : g_pages == Pages::BothLarge ? "Both sides with large memory pages (where the system offers them)."
                                                       : "Both sides with ordinary memory pages.");
    printHeader();

    const std::string big = writeWorld("facesets.wrl", benchworlds::faceSetWorld(tiny ? 4 : 200));
    const std::string bigGz = gzipped(big);
    compareReads(tiny ? "read face sets" : "read 45 MB face sets", big);
    compareReads(tiny ? "read face sets gzip" : "read 45 MB face sets gzip", bigGz);
    compareSaves(tiny ? "save face sets" : "save 45 MB face sets", big);
    const std::string lights = writeWorld("pointlights.wrl", benchworlds::lightsWorld(tiny ? 100 : 5000, false));
    compareReads(tiny ? "read PointLights" : "read 5,000 PointLights", lights, tiny ? 100 : 5000);
    compareOpens(tiny ? "open PointLights" : "open 5,000 PointLights", lights);
    const std::string instances = writeWorld("instances.wrl", benchworlds::protoInstancesWorld(tiny ? 200 : 2000));
    compareReads(tiny ? "read PROTO instances" : "read 2,000 PROTO instances", instances);
    compareOpens(tiny ? "open PROTO instances" : "open 2,000 PROTO instances", instances);
    compareReads(tiny ? "read DirectionalLights" : "read 5,000 DirectionalLights",
                 writeWorld("directional.wrl", benchworlds::lightsWorld(tiny ? 100 : 5000, true)), tiny ? 100 : 5000);
    compareReads(tiny ? "read PointLights in a Group" : "read 20,000 PointLights, 1 Group",
                 writeWorld("grouplights.wrl", benchworlds::lightsInGroupWorld(tiny ? 100 : 20000)));
    compareReads(tiny ? "read Transforms" : "read 20,000 Transforms",
                 writeWorld("transforms.wrl", benchworlds::transformsWorld(tiny ? 200 : 20000)));
    const std::string chains = writeWorld("animation.wrl", benchworlds::animationWorld(tiny ? 100 : 10000));
    compareReads(tiny ? "read animation chains" : "read 10,000 anim. chains", chains);
    const std::string document = writeWorld("document.wrl", benchworlds::documentWorld(tiny ? 500 : 20000));
    const std::string half = writeWorld("facesets-half.wrl", benchworlds::faceSetWorld(tiny ? 2 : 100));
    compareReads(tiny ? "read 3,000 nodes" : "read 120,000 nodes", document);
    compareReleases(tiny ? "editor's release, 3,000 nodes" : "editor's release, 120,000 n.", document);
    compareReleases(tiny ? "editor's release, chains" : "editor's release, 10,000 ch.", chains);

    std::printf("Each side in a program of its own: whole-process peak (MB), release (s, median and minimum), "
                "memory left after the release above the start (MB).\n");
    printProcessHeader();
    compareProcesses(tiny ? "face sets" : "45 MB face sets", big);
    compareProcesses(tiny ? "face sets gzip" : "45 MB face sets gzip", bigGz);
    compareProcesses(tiny ? "half the face sets" : "22 MB face sets", half);
    compareProcesses(tiny ? "3,000 nodes" : "120,000 nodes", document);
    compareProcesses(tiny ? "animation chains" : "10,000 anim. chains", chains);
    compareRepeatedReads(tiny ? "12 reads, chains" : "12 reads, 10,000 chains", chains);

    // The editor: opening the 120 000-node world.
    QApplication qapp(argc, argv);
    RecordingUi ui;
    Profile::app().setPath(QString::fromStdString(g_folder + "/QBBUILD2.INI"));
    {
        QbBuildApp app;
        benchloop::startEditor(app);
        const Gaps gaps = openGaps(app, QString::fromStdString(document));
        std::printf("Opening and closing the %s-node world in the editor: the longest gap between two 10 ms ticks "
                    "(min, median).\n",
                    tiny ? "3,000" : "120,000");
        if (gaps.read.empty()) {
            std::printf("%-30s did not open\n", "open");
        } else {
            std::printf("%-30s %8.1fms %8.1fms\n", "while reading", 1000 * minimum(gaps.read), 1000 * median(gaps.read));
            std::printf("%-30s %8.1fms %8.1fms   (target under 100 ms)\n", "while attaching",
                        1000 * minimum(gaps.attach), 1000 * median(gaps.attach));
            std::printf("%-30s %8.1fms %8.1fms   (target under 100 ms)\n", "while building the tree",
                        1000 * minimum(gaps.tree), 1000 * median(gaps.tree));
            std::printf("%-30s %8.1fms %8.1fms\n", "closed, while releasing", 1000 * minimum(gaps.release),
                        1000 * median(gaps.release));
        }
    }
    std::string clean = "rm -rf '" + g_folder + "'";
    if (std::system(clean.c_str()) != 0)
        return 1;
    return 0;
}
