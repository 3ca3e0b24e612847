// receipts::fetch over a full Codex home: 200 automations with 5 runs each, every run tied to
// its own conversation, so each automation costs one run query and five conversation queries.
#include "codexdb/receipts.h"
#include "codexdb/read_only.h"
#include "codexdb/writable_database.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>

namespace {

using lanthorn::test::WritableDatabase;

constexpr int kAutomations = 200;
constexpr int kRuns = 5;

struct CodexHome {
    QTemporaryDir dir;
    QStringList ids;
    bool ok = false;

    explicit CodexHome(bool indexed) {
        QDir().mkpath(dir.filePath(QStringLiteral(".codex/sqlite")));
        WritableDatabase runs(dir.filePath(QStringLiteral(".codex/sqlite/codex.db")));
        WritableDatabase threads(dir.filePath(QStringLiteral(".codex/state_5.sqlite")));
        QString runSql = QStringLiteral(
            "CREATE TABLE automations(id TEXT PRIMARY KEY, kind TEXT NOT NULL, remote_host TEXT,"
            " last_run_at INTEGER);"
            "CREATE TABLE automation_runs(automation_id TEXT NOT NULL, created_at INTEGER NOT "
            "NULL, thread_id TEXT);");
        if (indexed)
            runSql += QStringLiteral(
                "CREATE INDEX runs_by_automation ON automation_runs(automation_id, created_at);"
                "CREATE INDEX runs_by_thread ON automation_runs(thread_id);");
        QString threadSql = QStringLiteral(
            "CREATE TABLE threads(id TEXT PRIMARY KEY, title TEXT NOT NULL DEFAULT '',"
            " tokens_used INTEGER NOT NULL DEFAULT 0, has_user_event INTEGER NOT NULL DEFAULT 0,"
            " created_at_ms INTEGER, updated_at_ms INTEGER, attached_thread_parent_id TEXT);");
        const qint64 now = QDateTime::currentMSecsSinceEpoch() - 3600000;
        runSql += QStringLiteral("BEGIN;");
        threadSql += QStringLiteral("BEGIN;");
        for (int a = 0; a < kAutomations; ++a) {
            const QString id = QStringLiteral("daily-report-%1").arg(a, 3, 10, QChar(u'0'));
            ids.append(QStringLiteral("codex:") + id);
            runSql += QStringLiteral("INSERT INTO automations VALUES('%1','cron',NULL,%2);")
                          .arg(id)
                          .arg(now);
            for (int r = 0; r < kRuns; ++r) {
                const qint64 at = now - static_cast<qint64>(r) * 86400000;
                const QString thread = QUuid::createUuid().toString(QUuid::WithoutBraces);
                runSql += QStringLiteral("INSERT INTO automation_runs VALUES('%1',%2,'%3');")
                              .arg(id)
                              .arg(at)
                              .arg(thread);
                threadSql += QStringLiteral("INSERT INTO threads(id,tokens_used,created_at_ms,"
                                            "updated_at_ms) VALUES('%1',%2,%3,%4);")
                                 .arg(thread)
                                 .arg(1000 + r)
                                 .arg(at + 1500)
                                 .arg(at + 120000);
            }
        }
        ok = dir.isValid() && runs.exec(runSql + QStringLiteral("COMMIT;")) &&
             threads.exec(threadSql + QStringLiteral("COMMIT;"));
    }
    [[nodiscard]] QString root() const { return dir.filePath(QStringLiteral(".codex")); }
};

void fetchAll(benchmark::State& state) {
    const CodexHome home(state.range(0) != 0);
    if (!home.ok) {
        state.SkipWithError("could not lay out the databases");
        return;
    }
    for (auto _ : state) {
        const auto answer = lanthorn::receipts::fetch(home.ids, home.root());
        if (answer.size() != kAutomations || !answer.begin()->first().tokens) {
            state.SkipWithError("incomplete answer");
            return;
        }
        benchmark::DoNotOptimize(answer);
    }
}

// Opening the run database and copying its runs into memory, against opening it alone.
void copyRuns(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("codex.db"));
    {
        WritableDatabase db(path);
        const QString rows =
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<") +
            QString::number(state.range(0)) +
            QStringLiteral(") INSERT INTO automation_runs SELECT printf('daily-report-%03d',i%200),"
                           " 1766000000000-i*60000, printf('0195a1b2-c3d4-7e5f-8a9b-%012d',i)"
                           " FROM n;");
        if (!db.exec(lanthorn::test::kCodexSchema + rows)) {
            state.SkipWithError("could not lay out the database");
            return;
        }
    }
    const bool copy = state.range(1) != 0;
    for (auto _ : state) {
        const auto db = lanthorn::ReadOnly::open(path);
        if (!db || (copy && !db->copyToMemory(lanthorn::receipts::kRunCopy))) {
            state.SkipWithError("could not open or copy");
            return;
        }
    }
}

} // namespace

// Arguments: runs in the table; 1 to copy them.
BENCHMARK(copyRuns)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->Unit(benchmark::kMillisecond);
// Argument 1: indexes on automation_runs; 0: plain tables (every count scans all 1000 runs).
BENCHMARK(fetchAll)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
