// Cost of one command run and of reading the two tools' outputs at scale.
#include "sampling/command_runner.h"
#include "sampling/process_snapshot.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <unistd.h>

using namespace lanthorn;
using namespace Qt::StringLiterals;

namespace {

QString tool(const QTemporaryDir& dir, const QString& name, const QByteArray& body) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    f.write("#!/bin/sh\n" + body + '\n');
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

void runTrivialChild(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(readSnapshot(u"/bin/true"_s, {}));
}
BENCHMARK(runTrivialChild)->Unit(benchmark::kMillisecond);

void runChildWritingNearly4MiB(benchmark::State& state) {
    QTemporaryDir dir;
    // Just under the cap, printable so the UTF-8 check sees real text.
    const QString path = tool(dir, u"big"_s, "exec head -c 4194000 /dev/zero | tr '\\0' 'x'");
    for (auto _ : state) {
        const auto out = readSnapshot(path, {});
        if (!out || out->size() != 4194000)
            state.SkipWithError("unexpected output");
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * 4194000);
}
BENCHMARK(runChildWritingNearly4MiB)->Unit(benchmark::kMillisecond);

QString listingOf(int labels) {
    QString out = u"PID\tStatus\tLabel\n"_s;
    for (int i = 0; i < labels; ++i) {
        const QString pid = i % 3 == 0 ? u"-"_s : QString::number(1000 + i);
        out += pid + u"\t0\tcom.example.agent."_s + QString::number(i) + u'\n';
    }
    return out;
}

void parseListingOf1000Labels(benchmark::State& state) {
    const QString listing = listingOf(1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(ProcessSnapshot::parseListing(listing));
}
BENCHMARK(parseListingOf1000Labels)->Unit(benchmark::kMicrosecond);

QString psOf(int lines, qint64 uid) {
    QString out;
    for (int i = 0; i < lines; ++i)
        out += u"  "_s + QString::number(1000 + i) + u' ' + QString::number(uid) + u"   "_s +
               QString::number(i % 100) + u".3  "_s + QString::number(20000 + i) + u'\n';
    return out;
}

void parsePsOf2000Lines(benchmark::State& state) {
    const qint64 uid = ::getuid();
    const QString ps = psOf(2000, uid);
    QSet<qint64> candidates;
    for (int i = 0; i < 1000; ++i)
        if (i % 3 != 0)
            candidates.insert(1000 + i);
    for (auto _ : state)
        benchmark::DoNotOptimize(ProcessSnapshot::parseUsage(ps, candidates, uid));
}
BENCHMARK(parsePsOf2000Lines)->Unit(benchmark::kMicrosecond);

// The whole construction on scripted outputs: two 1,000-label listings around a 2,000-line ps.
void snapshotOf1000Labels(benchmark::State& state) {
    const QString listing = listingOf(1000);
    const QString ps = psOf(2000, ::getuid());
    QSet<QString> labels;
    for (int i = 0; i < 1000; ++i)
        labels.insert(u"com.example.agent."_s + QString::number(i));
    const CommandRunner command = [&](const QString& executable,
                                      const QStringList&) -> std::optional<QString> {
        return executable.endsWith(u"/ps"_s) ? ps : listing;
    };
    for (auto _ : state) {
        Warnings warnings;
        const ProcessSnapshot snapshot(labels, command, warnings);
        benchmark::DoNotOptimize(snapshot.entries.size());
    }
}
BENCHMARK(snapshotOf1000Labels)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
