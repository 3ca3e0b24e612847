// What the user's systemd units and crontab add to a scan: the same home read with and
// without them, against a real `systemd --user` (of the benchmark's own, in a private mount
// namespace, as the tests start it) holding 100 timers and their 100 services, and a crontab
// of 100 entries listed by a real child.
#include "discovery/inventory.h"
#include "platform/user_manager_bus.h"
#include "sampling/command_runner.h"
#include "support/user_manager.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>

using namespace lanthorn;
using namespace Qt::StringLiterals;

namespace {

constexpr int kTimers = 100;
constexpr int kCronLines = 100;

struct Machine {
    test::UserManager manager;
    QTemporaryDir spool;
    QString table;
    bool ready = false;

    Machine() {
        for (int i = 0; i < kTimers; ++i) {
            const QByteArray n = QByteArray::number(i);
            // Calendars of several shapes, so that the sentences are not one cached answer.
            static const char* const calendars[] = {"*-*-* 08:30:00", "Mon *-*-* 09:00:00",
                                                    "Mon..Fri *-*-* 07:15:00", "*:0/15",
                                                    "*-*-01 03:00:00"};
            manager.writeUnit(u"job"_s + QString::number(i) + u".timer"_s,
                              "[Unit]\nDescription=Timer " + n +
                                  "\n[Timer]\nOnCalendar=" + calendars[i % 5] +
                                  "\nPersistent=true\n[Install]\n"
                                  "WantedBy=timers.target\n");
            manager.writeUnit(u"job"_s + QString::number(i) + u".service"_s,
                              "[Unit]\nDescription=Job number " + n +
                                  "\n[Service]\nType=oneshot\nExecStart=/bin/true " + n + "\n");
        }
        QByteArray cron = "MAILTO=me@example.org\nCRON_TZ=Europe/Berlin\n";
        for (int i = 0; i < kCronLines; ++i) {
            cron += "# Entry " + QByteArray::number(i) + "\n";
            cron += QByteArray::number(i % 60) + ' ' + QByteArray::number(i % 24) + " * * " +
                    (i % 2 ? "1-5" : "*") + " /usr/local/bin/task --number " +
                    QByteArray::number(i) + '\n';
        }
        table = spool.filePath(u"crontab"_s);
        QFile f(table);
        if (!f.open(QIODevice::WriteOnly) || f.write(cron) != cron.size())
            return;
        f.close();
        if (!manager.start()) {
            std::fprintf(stderr, "no user manager: %s\n", qPrintable(manager.why()));
            return;
        }
        QStringList timers;
        for (int i = 0; i < kTimers; ++i)
            timers.append(u"job"_s + QString::number(i) + u".timer"_s);
        ready = manager.systemctl(QStringList{u"start"_s} + timers) == 0;
    }

    // crontab -l is played by a real child that prints the table; nothing else answers.
    [[nodiscard]] CommandRunner runner() const {
        return [table = table](const QString& executable,
                               const QStringList& arguments) -> std::optional<QString> {
            if (executable.endsWith(u"/crontab") && arguments == QStringList{u"-l"_s})
                return readSnapshot(u"/bin/cat"_s, {table});
            return std::nullopt;
        };
    }

    [[nodiscard]] inventory::Machine sources(bool units, bool cron) const {
        inventory::Machine m;
        m.launchd = false;
        if (units) {
            const QString socket = u"unix:path="_s + manager.privateSocket();
            m.userManager = [socket] { return platform::UserManagerBus::connect(socket, true); };
        }
        if (cron)
            m.crontab = u"/usr/bin/crontab"_s;
        return m;
    }
};

// Made in main, and ended before the application object.
Machine* g_machine = nullptr;

void scan(benchmark::State& state, bool units, bool cron) {
    Machine& m = *g_machine;
    if (!m.ready) {
        state.SkipWithError("no user manager of the benchmark's own could start");
        return;
    }
    const inventory::Machine sources = m.sources(units, cron);
    const CommandRunner command = m.runner();
    qsizetype jobs = 0;
    for (auto _ : state) {
        const inventory::Result r =
            inventory::scan(m.manager.home(), command, inventory::kWorkers, {}, sources);
        jobs = r.jobs.size();
        benchmark::DoNotOptimize(jobs);
    }
    state.counters["tasks"] = static_cast<double>(jobs);
}

// The home alone: its own files, no unit and no crontab.
void BM_ScanWithoutLinuxSources(benchmark::State& state) {
    scan(state, false, false);
}
BENCHMARK(BM_ScanWithoutLinuxSources)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same home with the 200 units asked of the manager and the 100 crontab entries.
void BM_ScanWithLinuxSources(benchmark::State& state) {
    scan(state, true, true);
}
BENCHMARK(BM_ScanWithLinuxSources)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each of the two on its own.
void BM_ScanWithUnitsOnly(benchmark::State& state) {
    scan(state, true, false);
}
BENCHMARK(BM_ScanWithUnitsOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_ScanWithCrontabOnly(benchmark::State& state) {
    scan(state, false, true);
}
BENCHMARK(BM_ScanWithCrontabOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The manager's calls the reading makes, one at a time.
void managerCall(benchmark::State& state, int which) {
    Machine& m = *g_machine;
    if (!m.ready) {
        state.SkipWithError("no user manager of the benchmark's own could start");
        return;
    }
    const auto bus =
        platform::UserManagerBus::connect(u"unix:path="_s + m.manager.privateSocket(), true);
    if (!bus) {
        state.SkipWithError("no connection");
        return;
    }
    const auto units = bus->listUnits().value_or(QList<platform::ManagerUnit>{});
    QList<platform::UserManagerBus::PropertiesOf> all;
    for (const platform::ManagerUnit& u : units) {
        if (u.name.startsWith(u"job"))
            all.append({u.path, u.name.endsWith(u".timer")
                                    ? u"org.freedesktop.systemd1.Timer"_s
                                    : u"org.freedesktop.systemd1.Service"_s});
    }
    for (auto _ : state) {
        switch (which) {
        case 0:
            benchmark::DoNotOptimize(bus->listUnits());
            break;
        case 1:
            benchmark::DoNotOptimize(bus->listUnitFiles());
            break;
        default:
            benchmark::DoNotOptimize(bus->properties(all));
            break;
        }
    }
    state.counters["objects"] = static_cast<double>(all.size());
}
void BM_ListUnits(benchmark::State& state) {
    managerCall(state, 0);
}
BENCHMARK(BM_ListUnits)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_ListUnitFiles(benchmark::State& state) {
    managerCall(state, 1);
}
BENCHMARK(BM_ListUnitFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_TypedProperties(benchmark::State& state) {
    managerCall(state, 2);
}
BENCHMARK(BM_TypedProperties)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        Machine m;
        g_machine = &m;
        benchmark::RunSpecifiedBenchmarks();
        g_machine = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
