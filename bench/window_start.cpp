// Window start: from process start to the first frame on screen, and resident memory then,
// for the application's window over 2,048 entries against three floors: a bare Qt Quick
// window, a bare Controls window (same style and font, one Chinese label: the toolkit's own
// floor), and the fair floor, a plain Qt Quick window showing what the application's full
// frame shows (every text in its font, size and weight, every symbol) as plain items, written
// from that frame at the start of the run (floor_window.h), so it follows the views. Each
// iteration starts this program afresh as a child (--child=lanthorn, --child=bare,
// --child=bare-controls or --child=floor) and reads the lines it prints as its frames are
// swapped:
//   first <ms> <KiB>   the first frame (the window as it opens, before the first reading)
//   full <ms> <KiB>    the first frame showing the 2,048 entries of the first reading
// The list is grouped by project (the window's default), or ordered by CPU with
// --child=lanthorn-by-cpu.
// Needs a display: QT_QPA_PLATFORM=offscreen, or an X server (xvfb-run).
// Every child's cache folder ($XDG_CACHE_HOME) is one of the run's own, emptied before each
// start but for the floor's compiled QML (the application's views are compiled into it).
// With LANTHORN_BENCH_FLOOR=FILE the fair floor's QML is written to FILE and kept.
#include "cache_folder.h"
#include "floor_window.h"
#include "glyphs.h"
#include "library_singleton.h"
#include "model/library.h"
#include "shell.h"
#include "symbol_provider.h"
#include "window_setup.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace lanthorn;

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point g_start;
const char* g_self = nullptr;

double sinceStart() {
    return std::chrono::duration<double, std::milli>(Clock::now() - g_start).count();
}

long residentKiB() {
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

const char* g_kind = "";

// With LANTHORN_BENCH_SMAPS=DIR the full frame also leaves DIR/<kind>.smaps, to attribute the
// resident memory mapping by mapping.
void keepMappings() {
    const char* dir = std::getenv("LANTHORN_BENCH_SMAPS");
    if (!dir || !*dir)
        return;
    const std::string path = std::string(dir) + "/" + g_kind + ".smaps";
    FILE* in = std::fopen("/proc/self/smaps", "r");
    FILE* out = in ? std::fopen(path.c_str(), "w") : nullptr;
    char buf[65536];
    size_t n = 0;
    while (out && (n = std::fread(buf, 1, sizeof buf, in)) > 0)
        std::fwrite(buf, 1, n, out);
    if (out)
        std::fclose(out);
    if (in)
        std::fclose(in);
}

void report(const char* what) {
    std::printf("%s %.3f %ld\n", what, sinceStart(), residentKiB());
    std::fflush(stdout);
    if (std::strcmp(what, "full") == 0)
        keepMappings();
}

// The reading the window gets: 2,048 tasks of both kinds, with projects, costs and runs.
Snapshot largeReading() {
    Snapshot s;
    s.sampled = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 2048; ++i) {
        Entry e;
        const bool codex = i % 3 == 0;
        e.job.title = codex ? QStringLiteral("每日巡检 %1").arg(i)
                            : QStringLiteral("com.example.agent%1").arg(i);
        e.job.id = (codex ? QStringLiteral("codex:") : QStringLiteral("launch:")) + e.job.title;
        e.job.source = codex ? Source::codex : Source::launchAgent;
        e.job.active = i % 7 != 0;
        if (!codex && i % 2 == 0) {
            e.job.pid = 1000 + i;
            e.job.cpu = (i % 100) / 10.0;
            e.job.rssBytes = qint64(i) * 4096 * 1024;
        }
        e.job.schedule = QStringLiteral("每 %1 分钟").arg(i % 60 + 1);
        e.job.note = Note::measured;
        e.registration.project = i % 5 == 0 ? QString() : QStringLiteral("项目 %1").arg(i % 40);
        e.registration.purpose = QStringLiteral("整理第 %1 批数据").arg(i);
        if (codex)
            e.receipts = {Receipt{s.sampled, s.sampled, qint64(i) * 100}};
        e.check = Check::of(i % 11 == 0 ? Check::Case::overdue : Check::Case::none);
        s.entries.append(e);
    }
    return s;
}

int runWindow(int argc, char** argv, Library::Ordering ordering) {
    // As main() does, so the process measured loads its views as the application does.
    ui::keepCachesInCacheFolder();
    QApplication app(argc, argv);
    bench::setUpLikeTheApplication();

    // Reading is switched on, so the window's start asks for the first reading at once.
    QTemporaryDir dir;
    QSettings defaults(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
    defaults.setValue(Library::scanKey(), true);
    Library library(&defaults, nullptr, [](const Registrations&, bool) { return largeReading(); });
    Shell shell(&library);
    LibrarySingleton::setInstance(&library);
    Shell::setInstance(&shell);
    bool first = true;
    bool read = false;
    QObject::connect(&library, &Library::snapshotChanged,
                     [&] { read = library.snapshot().entries.size() == 2048; });
    // As main() does, before the views exist. Leaving the demonstration orders by project,
    // so the ordering asked for comes after.
    library.start();
    library.setSort(ordering);

    QQmlApplicationEngine engine;
    QQuickWindow* window = bench::loadMainWindow(engine);
    if (!window)
        return 1;
    QObject::connect(window, &QQuickWindow::frameSwapped, [&] {
        if (first) {
            first = false;
            report("first");
        }
        if (read) {
            report("full");
            // Asked for by the parent: what this frame shows, as the fair floor's window.
            if (const char* to = std::getenv("LANTHORN_BENCH_WRITE_FLOOR"); to && *to) {
                const bench::FloorWindow floor = bench::floorWindow(window);
                QFile out(QFile::decodeName(to));
                if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                    out.write(floor.qml) != floor.qml.size() || !out.flush())
                    std::_Exit(1);
                std::printf("floor %d %d %d\n", floor.texts, floor.images, floor.glyphs);
                std::fflush(stdout);
            }
            std::_Exit(0);
        }
    });
    return QApplication::exec();
}

// Loads a one-window QML text and reports its first frame, which is also its full one.
bool reportFirstFrame(QQmlApplicationEngine& engine, const QByteArray& qml) {
    engine.loadData(qml);
    auto* window = engine.rootObjects().isEmpty()
                       ? nullptr
                       : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return false;
    QObject::connect(window, &QQuickWindow::frameSwapped, [] {
        report("first");
        report("full");
        std::_Exit(0);
    });
    return true;
}

int runBare(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    if (!reportFirstFrame(engine,
                          "import QtQuick\nWindow { width: 1110; height: 764; visible: true }"))
        return 1;
    return QGuiApplication::exec();
}

struct Start {
    double firstMs = 0;
    double fullMs = 0;
    double firstKiB = 0;
    double fullKiB = 0;
    int floorTexts = 0;
    int floorImages = 0;
    int floorGlyphs = 0;
};

// The fair floor: what the application's full frame showed, as plain items in a plain window,
// started as the application is (same application class, style, font, icon theme and symbols).
int runFloor(int argc, char** argv) {
    ui::keepCachesInCacheFolder();
    QApplication app(argc, argv);
    bench::setUpLikeTheApplication();
    QQmlApplicationEngine engine;
    engine.addImageProvider(QString::fromLatin1(Glyphs::kProvider), new SymbolProvider);
    const char* file = std::getenv("LANTHORN_BENCH_FLOOR");
    if (!file || !*file)
        return 1;
    engine.load(QUrl::fromLocalFile(QFile::decodeName(file)));
    auto* window = engine.rootObjects().isEmpty()
                       ? nullptr
                       : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return 1;
    QObject::connect(window, &QQuickWindow::frameSwapped, [] {
        report("first");
        report("full");
        std::_Exit(0);
    });
    return QApplication::exec();
}

// The toolkit's own floor for this window: the same application class, style and font, one
// Controls window with one Chinese label.
int runBareControls(int argc, char** argv) {
    ui::keepCachesInCacheFolder();
    QApplication app(argc, argv);
    bench::setUpLikeTheApplication();
    QQmlApplicationEngine engine;
    if (!reportFirstFrame(engine, "import QtQuick\nimport QtQuick.Controls\n"
                                  "ApplicationWindow { width: 1110; height: 764; visible: true\n"
                                  "    Label { anchors.centerIn: parent; text: \"晓灯簿\" } }"))
        return 1;
    return QApplication::exec();
}

// Starts one child and reads its two lines; the parent's clock starts just before the spawn.
bool startOnce(const char* kind, Start& out) {
    int fds[2];
    // No pipe2 on macOS; nothing else spawns meanwhile, so setting the flag after is safe.
    if (::pipe(fds) != 0)
        return false;
    if (::fcntl(fds[0], F_SETFD, FD_CLOEXEC) != 0 || ::fcntl(fds[1], F_SETFD, FD_CLOEXEC) != 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::string mode = std::string("--child=") + kind;
    char* argv[] = {const_cast<char*>(g_self), mode.data(), nullptr};
    pid_t pid = -1;
    const Clock::time_point t0 = Clock::now();
    const int spawned = ::posix_spawn(&pid, g_self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return false;
    }
    FILE* in = ::fdopen(fds[0], "r");
    char line[128];
    int lines = 0;
    while (in && std::fgets(line, sizeof line, in)) {
        const double at = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        double childMs = 0;
        long kib = 0;
        if (std::strncmp(line, "first ", 6) == 0 &&
            std::sscanf(line + 6, "%lf %ld", &childMs, &kib) == 2) {
            out.firstMs = at;
            out.firstKiB = static_cast<double>(kib);
            ++lines;
        } else if (std::strncmp(line, "full ", 5) == 0 &&
                   std::sscanf(line + 5, "%lf %ld", &childMs, &kib) == 2) {
            out.fullMs = at;
            out.fullKiB = static_cast<double>(kib);
            ++lines;
        } else if (std::strncmp(line, "floor ", 6) == 0) {
            if (std::sscanf(line + 6, "%d %d %d", &out.floorTexts, &out.floorImages,
                            &out.floorGlyphs) != 3)
                out.floorTexts = 0;
        }
    }
    if (in)
        std::fclose(in);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return lines == 2 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The run's own cache folder, which every child is given.
const QTemporaryDir& cacheHome() {
    static const QTemporaryDir dir;
    return dir;
}

// Empties the cache folder but for compiled QML, which only the fair floor's window has.
void emptyCaches() {
    for (QDirIterator it(cacheHome().path(), QDir::Files | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString file = it.next();
        if (!file.contains(QLatin1String("/qmlcache/")))
            QFile::remove(file);
    }
}

// Writes the fair floor's window from one start of the application's.
bool writeFloor(benchmark::State& state) {
    static QTemporaryDir own;
    const char* kept = std::getenv("LANTHORN_BENCH_FLOOR");
    const QString file =
        kept && *kept ? QFile::decodeName(kept) : own.filePath(QStringLiteral("floor.qml"));
    ::setenv("LANTHORN_BENCH_WRITE_FLOOR", QFile::encodeName(file).constData(), 1);
    Start s;
    const bool written = startOnce("lanthorn", s) && s.floorTexts > 0;
    ::unsetenv("LANTHORN_BENCH_WRITE_FLOOR");
    if (!written)
        return false;
    ::setenv("LANTHORN_BENCH_FLOOR", QFile::encodeName(file).constData(), 1);
    state.counters["texts"] = s.floorTexts;
    state.counters["symbols"] = s.floorImages;
    state.counters["glyphs"] = s.floorGlyphs;
    // Once, so that its QML is compiled before the starts are timed.
    return startOnce("floor", s);
}

// Every start from an empty cache folder, or (second) each after a start that filled it: the
// shaders the toolkit and the driver compiled are then read back.
void BM_WindowStart(benchmark::State& state, const char* kind, bool second) {
    std::vector<double> firstMs, fullMs, firstKiB, fullKiB;
    if (std::strcmp(kind, "floor") == 0 && !writeFloor(state)) {
        state.SkipWithError("the fair floor's window could not be written or shown");
        return;
    }
    emptyCaches();
    if (Start s; second && !startOnce(kind, s)) {
        state.SkipWithError("the child did not show its window (is a display set?)");
        return;
    }
    for (auto _ : state) {
        if (!second)
            emptyCaches();
        Start s;
        if (!startOnce(kind, s)) {
            state.SkipWithError("the child did not show its window (is a display set?)");
            return;
        }
        state.SetIterationTime(s.fullMs / 1000.0);
        firstMs.push_back(s.firstMs);
        fullMs.push_back(s.fullMs);
        firstKiB.push_back(s.firstKiB);
        fullKiB.push_back(s.fullKiB);
    }
    // Medians: a start now and then waits on the machine, and a mean would carry that.
    state.counters["first_ms"] = median(firstMs);
    state.counters["full_ms"] = median(fullMs);
    state.counters["fastest_ms"] =
        fullMs.empty() ? 0 : *std::min_element(fullMs.begin(), fullMs.end());
    state.counters["first_MiB"] = median(firstKiB) / 1024;
    state.counters["full_MiB"] = median(fullKiB) / 1024;
}

} // namespace

// Iteration time: process start to the first frame with the entries (the bare window's first).
#define LANTHORN_WINDOW_START(name, kind, iterations)                                              \
    BENCHMARK_CAPTURE(BM_WindowStart, name, kind, false)                                           \
        ->UseManualTime()                                                                          \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->Iterations(iterations);                                                                  \
    BENCHMARK_CAPTURE(BM_WindowStart, name##_second, kind, true)                                   \
        ->UseManualTime()                                                                          \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->Iterations(iterations)

LANTHORN_WINDOW_START(lanthorn, "lanthorn", 15);
// The same list ordered by CPU: one section holding every row.
LANTHORN_WINDOW_START(lanthorn_by_cpu, "lanthorn-by-cpu", 5);
LANTHORN_WINDOW_START(bare, "bare", 15);
LANTHORN_WINDOW_START(bare_controls, "bare-controls", 15);
LANTHORN_WINDOW_START(floor, "floor", 15);

int main(int argc, char** argv) {
    g_start = Clock::now();
    g_self = argv[0];
    if (argc < 2 || std::strncmp(argv[1], "--child=", 8) != 0)
        ::setenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome().path()).constData(), 1);
    if (argc == 2 && std::strncmp(argv[1], "--child=", 8) == 0)
        g_kind = argv[1] + 8;
    if (argc == 2 && std::strcmp(argv[1], "--child=lanthorn") == 0)
        return runWindow(argc, argv, Library::Ordering::grouped);
    if (argc == 2 && std::strcmp(argv[1], "--child=lanthorn-by-cpu") == 0)
        return runWindow(argc, argv, Library::Ordering::cpu);
    if (argc == 2 && std::strcmp(argv[1], "--child=bare") == 0)
        return runBare(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--child=bare-controls") == 0)
        return runBareControls(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--child=floor") == 0)
        return runFloor(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
