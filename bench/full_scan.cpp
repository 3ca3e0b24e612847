// One whole snapshot::scan of the largest home it reads in full, against the floor: the
// system calls alone that any reading of the same files and commands must make.
#include "codexdb/receipts.h"
#include "discovery/crontab.h"
#include "discovery/inventory.h"
#include "floor.h"
#include "home_generator.h"
#include "model/scan.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace lanthorn;

namespace {

struct Fixture {
    explicit Fixture(bool indexed)
        : home(dir.path(), bench::HomeShape{.indexed = indexed}) {}
    QTemporaryDir dir;
    bench::GeneratedHome home;
};

// The Codex databases belong to another program: with and without indexes on the runs.
Fixture& fixture(bool indexed = false) {
    static Fixture plain(false);
    static Fixture withIndexes(true);
    return indexed ? withIndexes : plain;
}

// Every definition the listing reaches becomes a job (the two dot entries use up two of the
// 1,024), and every recorded automation has its runs.
bool complete(const Snapshot& s) {
    int withRuns = 0;
    int withUsage = 0;
    for (const Entry& e : s.entries) {
        withRuns += e.receipts.isEmpty() ? 0 : 1;
        withUsage += e.job.rssBytes ? 1 : 0;
    }
    return s.entries.size() >= 2 * 1022 && withRuns >= 199 && withUsage >= 500;
}

void scan(benchmark::State& state, bool spawning) {
    Fixture& f = fixture(state.range(1) != 0);
    if (!f.home.isValid()) {
        state.SkipWithError("could not lay out the home");
        return;
    }
    const Registrations rules = f.home.registrations(static_cast<int>(state.range(0)));
    const CommandRunner runner = spawning ? f.home.spawning() : f.home.scripted();
    Snapshot s;
    for (auto _ : state) {
        s = snapshot::scan(rules, true, f.home.home(), runner);
        benchmark::DoNotOptimize(s.entries.data());
    }
    if (!complete(s))
        state.SkipWithError("the scan did not read the whole home");
    state.counters["entries"] = static_cast<double>(s.entries.size());
}

// The scan with real children: the runner hands the fixed outputs back through /bin/cat.
void BM_Scan(benchmark::State& state) {
    scan(state, true);
}

// The same with the outputs answered from memory: what the scan itself costs.
void BM_ScanScripted(benchmark::State& state) {
    scan(state, false);
}

// The two halves of a scan, to show where its time goes.
void BM_Discovery(benchmark::State& state) {
    Fixture& f = fixture();
    const CommandRunner runner = f.home.spawning();
    for (auto _ : state)
        benchmark::DoNotOptimize(inventory::scan(f.home.home(), runner));
}

void BM_RunRecords(benchmark::State& state) {
    Fixture& f = fixture(state.range(0) != 0);
    QStringList ids;
    for (const Job& j : inventory::scan(f.home.home(), f.home.scripted()).jobs)
        ids.append(j.id);
    for (auto _ : state)
        benchmark::DoNotOptimize(receipts::fetch(ids, f.home.home() + QStringLiteral("/.codex")));
}

void BM_Floor(benchmark::State& state) {
    Fixture& f = fixture();
    const std::string listing = QFile::encodeName(f.home.listingFile()).toStdString();
    std::vector<std::vector<std::string>> commands{
        {"/bin/cat", listing},
        {"/bin/cat", QFile::encodeName(f.home.psFile()).toStdString()},
        {"/bin/cat", listing}};
    // A scan asks for the crontab where the system has the program.
    if (crontab::program())
        commands.push_back({"/bin/cat", QFile::encodeName(f.home.crontabFile()).toStdString()});
    bench::FloorCount c;
    for (auto _ : state)
        c = bench::floorRead(QFile::encodeName(f.home.home()).toStdString(), commands);
    if (c.children != int(commands.size()) || c.files < 2 * 1022 + 2)
        state.SkipWithError("the floor did not read the whole home");
    state.counters["files"] = c.files;
}

} // namespace

// Arguments: registrations (each costs a fingerprint and a daily-file check); indexed runs.
BENCHMARK(BM_Scan)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({256, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ScanScripted)->Args({0, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Discovery)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RunRecords)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
