// Per-scan costs of the registrations: reading the stored map of a busy user (200 tasks),
// the fingerprint and the daily verdict of one registered task.
#include "registrations/file_check.h"
#include "registrations/registration_paste.h"
#include "registrations/registration_store.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace lanthorn;

namespace {

constexpr int kTasks = 200;

Registrations busyMap() {
    Registrations rules;
    for (int i = 0; i < kTasks; ++i) {
        Registration r;
        r.project = QStringLiteral("项目 %1").arg(i % 12);
        r.purpose = QString(60, QChar(u'用'));
        r.effect = QStringLiteral("同步或写入");
        r.path = QStringLiteral("/Users/someone/Reports/daily-%1.md").arg(i);
        r.minute = 540 + i;
        r.revision = QStringLiteral("local.task.%1.plist|1766390400.123456|1824").arg(i);
        if (i % 3 == 0)
            r.threshold = 250000;
        rules.insert(QStringLiteral("launch:local.task.%1").arg(i), r);
    }
    return rules;
}

void BM_EncodeMap(benchmark::State& state) {
    const Registrations rules = busyMap();
    for (auto _ : state)
        benchmark::DoNotOptimize(registrations::encode(rules));
}
BENCHMARK(BM_EncodeMap);

void BM_DecodeMap(benchmark::State& state) {
    const QByteArray data = registrations::encode(busyMap());
    for (auto _ : state)
        benchmark::DoNotOptimize(registrations::decode(data));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * data.size());
}
BENCHMARK(BM_DecodeMap);

struct DailyFile {
    QTemporaryDir dir;
    QString path;
    DailyFile() {
        // The canonical folder: a linked temporary folder would make every verdict unavailable.
        path = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/d.md");
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray(4096, 'x'));
    }
};

void BM_Revision(benchmark::State& state) {
    const DailyFile file;
    for (auto _ : state)
        benchmark::DoNotOptimize(registrations::revision(file.path));
}
BENCHMARK(BM_Revision);

void BM_Evaluate(benchmark::State& state) {
    const DailyFile file;
    Registration r;
    r.path = file.path;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const text::Calendar cal{"Asia/Shanghai"};
    if (registrations::evaluate(r, now, cal).is(Check::Case::unavailable))
        state.SkipWithError("daily file not judged");
    for (auto _ : state)
        benchmark::DoNotOptimize(registrations::evaluate(r, now, cal));
}
BENCHMARK(BM_Evaluate);

void BM_Paste(benchmark::State& state) {
    const QString text = QStringLiteral(
        "{\"project\":\"晓灯簿\",\"purpose\":\"每天早上汇总昨天的订单并写入共享表格\","
        "\"effect\":\"同步或写入\"}");
    for (auto _ : state) {
        Registration r;
        benchmark::DoNotOptimize(registrations::apply(r, text));
    }
}
BENCHMARK(BM_Paste);

} // namespace

BENCHMARK_MAIN();
