// CPU of the idle window: the application's window on a typical home (40 agents, 10
// automations, a small Codex database, 10 registrations with daily files), reading and usage
// switched on, left alone while its 30-second timer refreshes. Measures the process's own CPU
// time and that of its children (the launchctl and ps stand-ins) over the window, after the
// first reading has settled.
//   --idle_seconds=N   how long to watch (default 300: ten refreshes)
// Needs a display: QT_QPA_PLATFORM=offscreen, or an X server (xvfb-run).
#include "home_generator.h"
#include "library_singleton.h"
#include "model/library.h"
#include "model/scan.h"
#include "registrations/registration_store.h"
#include "shell.h"
#include "window_setup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <cstring>
#include <sys/resource.h>

using namespace lanthorn;

namespace {

int g_idleSeconds = 300;

double cpuSeconds() {
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage u{};
        if (::getrusage(who, &u) == 0)
            total += static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                     static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

// Runs the event loop (blocking in it, as the application does) until done or ms have passed.
void waitFor(const std::function<bool()>& done, int ms) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(100);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
}

// Leaves the window alone for ms: nothing of the benchmark's own wakes the loop meanwhile.
void idleFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_IdleWindow(benchmark::State& state) {
    QTemporaryDir dir;
    const bench::GeneratedHome home(
        dir.path(), bench::HomeShape{.agents = 40, .automations = 10, .recorded = 10, .runs = 5});
    if (!home.isValid()) {
        state.SkipWithError("could not lay out the home");
        return;
    }
    QSettings defaults(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
    defaults.setValue(Library::scanKey(), true);
    defaults.setValue(Library::usageKey(), true);
    defaults.setValue(Library::registrationsKey(), registrations::encode(home.registrations(10)));
    const CommandRunner runner = home.spawning();
    Library library(&defaults, nullptr, [&](const Registrations& rules, bool usage) {
        return snapshot::scan(rules, usage, home.home(), runner);
    });
    Shell shell(&library);
    LibrarySingleton::setInstance(&library);
    Shell::setInstance(&shell);
    QQmlApplicationEngine engine;
    if (!bench::loadMainWindow(engine)) {
        state.SkipWithError("the window did not load");
        return;
    }
    int readings = 0;
    QObject::connect(&library, &Library::snapshotChanged, [&] { ++readings; });
    waitFor([&] { return readings > 0 && !library.working(); }, 10'000);
    if (readings == 0) {
        state.SkipWithError("the first reading did not arrive");
        return;
    }
    // The application in front: the timer refreshes only then.
    shell.setActive(true);
    idleFor(2'000);

    for (auto _ : state) {
        const int before = readings;
        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        idleFor(g_idleSeconds * 1000);
        const double seconds = static_cast<double>(wall.elapsed()) / 1000.0;
        const double cpu = cpuSeconds() - cpu0;
        state.SetIterationTime(seconds);
        state.counters["cpu_pct"] = 100.0 * cpu / seconds;
        state.counters["cpu_ms"] = cpu * 1000.0;
        state.counters["refreshes"] = readings - before;
    }
    if (library.snapshot().entries.size() < 50)
        state.SkipWithError("the reading did not hold the whole home");
}

} // namespace

BENCHMARK(BM_IdleWindow)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--idle_seconds=", 15) == 0)
            g_idleSeconds = std::max(1, std::atoi(argv[i] + 15));
    }
    QApplication app(argc, argv);
    bench::setUpLikeTheApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
