#include "codexdb/guarded_files.h"

#include <QtTest>

#include <sqlite3.h>

using namespace lanthorn;

namespace {

constexpr qint64 kCeiling = 48 * 1024 * 1024;

// The result of one statement on a private in-memory database: its one value, or the error.
struct Outcome {
    int code = SQLITE_OK;
    qint64 value = -1;
};

Outcome evaluate(const char* sql) {
    sqlite3* db = nullptr;
    Outcome out;
    out.code =
        sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr);
    if (out.code == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        out.code = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        if (out.code == SQLITE_OK) {
            out.code = sqlite3_step(st);
            if (out.code == SQLITE_ROW) {
                out.value = sqlite3_column_int64(st, 0);
                out.code = SQLITE_OK;
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

} // namespace

/// The ceiling on SQLite's heap holds in whichever form this SQLite allows: the library's hard
/// limit, or the count kept by the allocator (the form Apple's own SQLite gets).
class TestGuardedHeap : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ceilingIsInForce() {
        QVERIFY(guarded::install());
        QCOMPARE(guarded::heapCeiling(), kCeiling);
    }

    void blocksPastTheCeilingAreRefused_data() {
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<int>("code");
        QTest::addColumn<qint64>("value");
        QTest::newRow("well below")
            << QByteArray("SELECT length(randomblob(4194304))") << SQLITE_OK << qint64(4194304);
        QTest::newRow("one block past")
            << QByteArray("SELECT length(randomblob(52428800))") << SQLITE_NOMEM << qint64(-1);
        // Many small blocks add up to the same refusal as one large one.
        QTest::newRow("grown past")
            << QByteArray("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                          "WHERE i < 100) SELECT length(group_concat(randomblob(1048576))) FROM n")
            << SQLITE_NOMEM << qint64(-1);
        QTest::newRow("after a refusal")
            << QByteArray("SELECT length(randomblob(8388608))") << SQLITE_OK << qint64(8388608);
    }
    void blocksPastTheCeilingAreRefused() {
        QFETCH(QByteArray, sql);
        QFETCH(int, code);
        QFETCH(qint64, value);
        QVERIFY(guarded::install());
        const Outcome out = evaluate(sql.constData());
        QCOMPARE(out.code, code);
        QCOMPARE(out.value, value);
    }
};

QTEST_GUILESS_MAIN(TestGuardedHeap)
#include "test_guarded_heap.moc"
