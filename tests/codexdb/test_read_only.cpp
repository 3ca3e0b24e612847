#include "codexdb/read_only.h"
#include "codexdb/still_clock.h"
#include "codexdb/writable_database.h"
#include "platform/file_paths.h"
#include "support/temp_home.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <sqlite3.h>
#include <thread>

#if defined(__linux__)
#include <sys/inotify.h>
#include <unistd.h>
#endif

using namespace lanthorn;
using test::TempHome;
using test::WritableDatabase;

namespace {

// Far more than 1000 instructions, yet done in milliseconds when nothing interrupts it.
constexpr char kShortCount[] =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<20000) "
    "SELECT count(*) FROM c WHERE ?1 IS NOT NULL";
// Would run for hours.
constexpr char kEndlessCount[] =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<100000000000) "
    "SELECT count(*) FROM c WHERE ?1 IS NOT NULL";

const ReadOnly::Row<qint64> firstInteger = [](const Statement& row) { return row.integer(0); };

QString makeDatabase(const TempHome& home, const QString& relative) {
    const QString path = home.file(relative);
    QDir().mkpath(QFileInfo(path).path());
    WritableDatabase db(path);
    const bool made = db.exec(
        QStringLiteral("CREATE TABLE t(k TEXT, v INTEGER);"
                       "INSERT INTO t VALUES('名字',1),('名字',2),('名字',3),('other',4);"));
    return made ? path : QString();
}

} // namespace

class TestReadOnly : public QObject {
    Q_OBJECT

    // Where SQLite would put its temporary files; it reads the variable once, when it starts.
    QTemporaryDir m_temporary;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_temporary.isValid());
        qputenv("SQLITE_TMPDIR", QFile::encodeName(m_temporary.path()));
    }
    void refusesWhatIsNotAPlainFile_data();
    void refusesWhatIsNotAPlainFile();
    void readsRowsInOrder();
    void failingStatementsGiveNothing_data();
    void failingStatementsGiveNothing();
    void rejectedRowSpoilsTheAnswer();
    void longStatementIsInterrupted();
    void deadlineIsFixedAtOpening();
    void lockedDatabaseGivesNothingAtOnce();
    void oneSnapshotUnderWal();
    void brokenLogReadsTheFileAlone_data();
    void brokenLogReadsTheFileAlone();
    void rollbackJournalLetsTheWriterIn();
    void releaseLetsTheWriterIn();
    void sortsWithoutTemporaryFiles();
    void schemaParsingIsBounded_data();
    void schemaParsingIsBounded();
};

void TestReadOnly::refusesWhatIsNotAPlainFile_data() {
    QTest::addColumn<QString>("relative");
    QTest::newRow("folder reached through a link") << QStringLiteral("linked/data.db");
    QTest::newRow("link to the database") << QStringLiteral("link.db");
    QTest::newRow("folder") << QStringLiteral("real");
    QTest::newRow("missing file") << QStringLiteral("real/none.db");
    QTest::newRow("named pipe") << QStringLiteral("pipe.db");
    QTest::newRow("relative path") << QStringLiteral("@real/data.db");
}

void TestReadOnly::refusesWhatIsNotAPlainFile() {
    QFETCH(QString, relative);
    TempHome home;
    const QString db = makeDatabase(home, QStringLiteral("real/data.db"));
    QVERIFY(!db.isEmpty());
    home.symlink(home.file(QStringLiteral("real")), QStringLiteral("linked"));
    home.symlink(db, QStringLiteral("link.db"));
    home.fifo(QStringLiteral("pipe.db"));
    QVERIFY(ReadOnly::open(db)); // the same file is fine when reached directly

    const QString path = relative.startsWith(u'@') ? relative.mid(1) : home.file(relative);
    QVERIFY(!ReadOnly::open(path));
}

void TestReadOnly::readsRowsInOrder() {
    TempHome home;
    const QString path = makeDatabase(home, QStringLiteral("data.db"));
    const auto db = ReadOnly::open(path);
    QVERIFY(db);

    const char* select = "SELECT v FROM t WHERE k=?1 ORDER BY v DESC";
    // The parameter reaches SQLite as UTF-8.
    QCOMPARE(db->read(select, QStringLiteral("名字"), firstInteger), QList<qint64>({3, 2, 1}));
    // No rows is an answer of its own, not a failure.
    const auto none = db->read(select, QStringLiteral("nobody"), firstInteger);
    QVERIFY(none.has_value());
    QVERIFY(none->isEmpty());
    // A value of exactly 8 MiB is still allowed.
    QCOMPARE(
        db->read("SELECT length(zeroblob(8388608)) WHERE ?1 IS NOT NULL", QString(), firstInteger),
        QList<qint64>({8388608}));
}

void TestReadOnly::failingStatementsGiveNothing_data() {
    QTest::addColumn<QByteArray>("sql");
    QTest::newRow("update") << QByteArray("UPDATE t SET v=v+1 WHERE k=?1");
    QTest::newRow("insert") << QByteArray("INSERT INTO t VALUES(?1, 9)");
    QTest::newRow("delete hidden in a common table expression")
        << QByteArray("WITH x AS (SELECT 1) DELETE FROM t WHERE k=?1");
    QTest::newRow("syntax error") << QByteArray("SELEC v FROM t WHERE k=?1");
    QTest::newRow("missing table") << QByteArray("SELECT v FROM nothing WHERE k=?1");
    QTest::newRow("missing column") << QByteArray("SELECT remote_host FROM t WHERE k=?1");
    QTest::newRow("no parameter to bind") << QByteArray("SELECT v FROM t");
    QTest::newRow("empty text") << QByteArray("");
    QTest::newRow("value over 8 MiB")
        << QByteArray("SELECT length(zeroblob(8388609)) WHERE ?1 IS NOT NULL");
    QTest::newRow("text over 8 MiB")
        << QByteArray("SELECT length(printf('%.*c', 8388609, 'x')) WHERE ?1 IS NOT NULL");
}

void TestReadOnly::failingStatementsGiveNothing() {
    QFETCH(QByteArray, sql);
    TempHome home;
    const QString path = makeDatabase(home, QStringLiteral("data.db"));
    const auto db = ReadOnly::open(path);
    QVERIFY(db);
    QVERIFY(!db->read(sql.constData(), QStringLiteral("名字"), firstInteger));

    // Nothing was changed: the file still holds what it held.
    const char* all = "SELECT sum(v) + count(*) * 100 FROM t WHERE ?1 IS NOT NULL";
    QCOMPARE(db->read(all, QString(), firstInteger), QList<qint64>({410}));
    QCOMPARE(db->read("SELECT user_version FROM pragma_user_version WHERE ?1 IS NOT NULL",
                      QString(), firstInteger),
             QList<qint64>({0}));
}

void TestReadOnly::rejectedRowSpoilsTheAnswer() {
    TempHome home;
    const auto db = ReadOnly::open(makeDatabase(home, QStringLiteral("data.db")));
    QVERIFY(db);
    int calls = 0;
    const ReadOnly::Row<qint64> rejectSecond = [&calls](const Statement& row) {
        ++calls;
        return calls == 2 ? std::nullopt : row.integer(0);
    };
    QVERIFY(
        !db->read("SELECT v FROM t WHERE k=?1 ORDER BY v", QStringLiteral("名字"), rejectSecond));
    QCOMPARE(calls, 2); // stops at the rejected row
}

void TestReadOnly::longStatementIsInterrupted() {
    TempHome home;
    const auto db = ReadOnly::open(makeDatabase(home, QStringLiteral("data.db")));
    QVERIFY(db);
    // Returning at all means the statement was stopped: it would otherwise count for hours.
    QVERIFY(!db->read(kEndlessCount, QString(), firstInteger));
    QVERIFY(database_clock::now() > db->deadline());
}

// A connection's statements run until 0.6 s after it was opened, and from then on every one
// that reaches the check is stopped, however many came before.
void TestReadOnly::deadlineIsFixedAtOpening() {
    TempHome home;
    const QString path = makeDatabase(home, QStringLiteral("data.db"));
    test::StillClock clock;
    const auto db = ReadOnly::open(path);
    QVERIFY(db);
    clock.advance(599'000'000);
    QCOMPARE(db->read(kShortCount, QString(), firstInteger), QList<qint64>({20000}));
    QVERIFY(!db->stalled());
    clock.advance(2'000'000);

    // Every later statement that reaches the check is stopped, however short...
    QVERIFY(!db->read(kShortCount, QString(), firstInteger));
    QVERIFY(db->stalled());
    // ...while one too small to reach it still answers.
    QCOMPARE(db->read("SELECT 5 WHERE ?1 IS NOT NULL", QString(), firstInteger),
             QList<qint64>({5}));
    // A new connection has its own time.
    const auto fresh = ReadOnly::open(path);
    QVERIFY(fresh);
    QCOMPARE(fresh->read(kShortCount, QString(), firstInteger), QList<qint64>({20000}));
}

void TestReadOnly::lockedDatabaseGivesNothingAtOnce() {
    TempHome home;
    const QString path = makeDatabase(home, QStringLiteral("data.db"));
    const auto db = ReadOnly::open(path);
    QVERIFY(db);
    QVERIFY(!db->stalled());
    WritableDatabase writer(path);
    QVERIFY(writer.exec(QStringLiteral("BEGIN EXCLUSIVE")));

    // The lock outlives the reads, so a read that waited for it would never have come back;
    // the bound only tells the short busy wait apart from a long one.
    QElapsedTimer waited;
    waited.start();
    QVERIFY(!db->read("SELECT v FROM t WHERE k=?1", QStringLiteral("名字"), firstInteger));
    QVERIFY(db->stalled());
    // Opening reads the schema, so it meets the lock too.
    QVERIFY(!ReadOnly::open(path));
    QVERIFY2(waited.elapsed() < 500, qPrintable(QString::number(waited.elapsed())));

    QVERIFY(writer.exec(QStringLiteral("COMMIT")));
    QCOMPARE(
        db->read("SELECT v FROM t WHERE k=?1 ORDER BY v", QStringLiteral("名字"), firstInteger),
        QList<qint64>({1, 2, 3}));
}

// Under WAL the connection reads one snapshot from its first statement on, while the
// writer goes on at once.
void TestReadOnly::oneSnapshotUnderWal() {
    TempHome home;
    const QString path = makeDatabase(home, QStringLiteral("data.db"));
    // Held open, so the log and the shared memory stay beside the file; a first write makes
    // them, so the file is read live.
    WritableDatabase writer(path);
    QVERIFY(writer.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
    QVERIFY(writer.exec(QStringLiteral("INSERT INTO t VALUES('other',5)")));
    QVERIFY(QFileInfo::exists(path + QStringLiteral("-shm")));
    const auto db = ReadOnly::open(path);
    QVERIFY(db);
    const char* count = "SELECT count(*) FROM t WHERE k=?1";
    QCOMPARE(db->read(count, QStringLiteral("名字"), firstInteger), QList<qint64>({3}));
    QVERIFY2(writer.exec(QStringLiteral("INSERT INTO t VALUES('名字',9)")),
             qPrintable(writer.error()));
    QCOMPARE(db->read(count, QStringLiteral("名字"), firstInteger), QList<qint64>({3}));
}

void TestReadOnly::brokenLogReadsTheFileAlone_data() {
    QTest::addColumn<QByteArray>("log"); // what stands in the write-ahead log
    QByteArray noise(8192, '\0');
    quint32 x = 2463534242u;
    for (char& c : noise) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x & 0xff);
    }
    QTest::newRow("random bytes") << noise;
    QTest::newRow("a header cut short") << QByteArray("\x37\x7f\x06\x82", 4);
}

// A log whose header does not hold together beside shared memory that a writer left: SQLite
// would retry its reading for seconds, beyond the reach of the deadline. The file is read as it
// lies on disk instead: the rows its last checkpoint holds.
void TestReadOnly::brokenLogReadsTheFileAlone() {
    QFETCH(QByteArray, log);
    TempHome home;
    const QString live = makeDatabase(home, QStringLiteral("live/data.db"));
    const QString path = home.file(QStringLiteral("copy/data.db"));
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    {
        WritableDatabase writer(live);
        QVERIFY(writer.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
        QVERIFY(writer.exec(QStringLiteral("INSERT INTO t VALUES('名字',5)")));
        for (const char* suffix : {"", "-shm"})
            QVERIFY(QFile::copy(live + QLatin1String(suffix), path + QLatin1String(suffix)));
        // A log that holds together is read: the row only it holds is there.
        const auto db = ReadOnly::open(live);
        QVERIFY(db);
        QCOMPARE(
            db->read("SELECT count(*) FROM t WHERE k=?1", QStringLiteral("名字"), firstInteger),
            QList<qint64>({4}));
    }
    QFile wal(path + QStringLiteral("-wal"));
    QVERIFY(wal.open(QIODevice::WriteOnly) && wal.write(log) == log.size());
    wal.close();
    const auto db = ReadOnly::open(path);
    QVERIFY(db);
    QCOMPARE(db->read("SELECT count(*) FROM t WHERE k=?1", QStringLiteral("名字"), firstInteger),
             QList<qint64>({3}));
}

// Under a rollback journal the shared lock is kept only for moments between statements: a
// writer waiting meanwhile gets in while the reads go on, and later reads see its rows.
void TestReadOnly::rollbackJournalLetsTheWriterIn() {
    TempHome home;
    const QString path = makeDatabase(home, QStringLiteral("data.db"));
    const auto db = ReadOnly::open(path);
    QVERIFY(db);
    const char* count = "SELECT count(*) FROM t WHERE k=?1";
    QCOMPARE(db->read(count, QStringLiteral("名字"), firstInteger), QList<qint64>({3}));

    std::atomic<qint64> took{-1};
    std::thread writing([&] {
        WritableDatabase writer(path);
        QElapsedTimer clock;
        clock.start();
        if (writer.exec(QStringLiteral("PRAGMA busy_timeout=3000;"
                                       "INSERT INTO t VALUES('名字',9)")))
            took = clock.elapsed();
    });
    QElapsedTimer clock;
    clock.start();
    while (took.load() < 0 && clock.elapsed() < 3000) {
        (void)db->read(count, QStringLiteral("名字"), firstInteger);
        QThread::msleep(2);
    }
    writing.join();
    QVERIFY(took.load() >= 0);
    QVERIFY2(took.load() < 1000, qPrintable(QString::number(took.load())));
    QThread::msleep(20);
    QCOMPARE(db->read(count, QStringLiteral("名字"), firstInteger), QList<qint64>({4}));
}

// A connection left waiting between reads lets its shared lock go when told to: a writer that
// waits for no lock gets in at once. Under WAL nothing is given up, and no writer waits.
void TestReadOnly::releaseLetsTheWriterIn() {
    TempHome home;
    const QString path = makeDatabase(home, QStringLiteral("data.db"));
    const auto db = ReadOnly::open(path);
    QVERIFY(db);
    const char* count = "SELECT count(*) FROM t WHERE k=?1";
    QCOMPARE(db->read(count, QStringLiteral("名字"), firstInteger), QList<qint64>({3}));
    WritableDatabase writer(path);
    QVERIFY(!writer.exec(QStringLiteral("INSERT INTO t VALUES('名字',9)")));
    db->release();
    QVERIFY2(writer.exec(QStringLiteral("INSERT INTO t VALUES('名字',9)")),
             qPrintable(writer.error()));
    // The next read takes the lock again and sees the row.
    QCOMPARE(db->read(count, QStringLiteral("名字"), firstInteger), QList<qint64>({4}));
}

void TestReadOnly::sortsWithoutTemporaryFiles() {
#if !defined(__linux__)
    QSKIP("watching the temporary folder needs inotify");
#else
    TempHome home;
    const QString path = home.file(QStringLiteral("big.db"));
    {
        WritableDatabase db(path);
        // About 3 MB of rows: more than a sort keeps in memory before it spills to a file.
        QVERIFY(db.exec(QStringLiteral(
            "CREATE TABLE t(k TEXT, v INTEGER);"
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<30000)"
            " INSERT INTO t SELECT printf('%.80c%d','x',x), x FROM c;")));
    }
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
    QVERIFY(::inotify_add_watch(watch, QFile::encodeName(m_temporary.path()).constData(),
                                IN_CREATE) >= 0);

    // The sort is what is watched, not its time: on a loaded machine under a sanitizer it can
    // take longer than a connection lives.
    const test::StillClock clock;
    const auto db = ReadOnly::open(path);
    QVERIFY(db);
    const ReadOnly::Row<QByteArray> text = [](const Statement& row) { return row.text(0); };
    QCOMPARE(db->read("SELECT k FROM t WHERE ?1 IS NOT NULL ORDER BY v DESC LIMIT 1 OFFSET 29999",
                      QString(), text),
             QList<QByteArray>({QByteArray(80, 'x') + '1'}));
    char buffer[4096];
    QVERIFY2(::read(watch, buffer, sizeof buffer) <= 0, "a temporary file was created");
#endif
}

void TestReadOnly::schemaParsingIsBounded_data() {
    QTest::addColumn<int>("views");
    QTest::addColumn<int>("elements");
    // Each element of an IN list costs the parser about ninety bytes of memory.
    QTest::newRow("two views of 8 MB") << 2 << 4000000;
    QTest::newRow("three hundred views of 60 KB") << 300 << 30000;
}

void TestReadOnly::schemaParsingIsBounded() {
    QFETCH(int, views);
    QFETCH(int, elements);
    TempHome home;
    const QString path = makeDatabase(home, QStringLiteral("views.db"));
    {
        // Written straight into the schema table, so laying it out parses nothing.
        WritableDatabase db(path);
        QVERIFY2(db.exec(QStringLiteral(
                             "PRAGMA writable_schema=ON;"
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
                             "WHERE i<%1) INSERT INTO sqlite_schema SELECT 'view','v'||i,'v'||i,0,"
                             "'CREATE VIEW v'||i||' AS SELECT 1 WHERE 1 IN ('||"
                             "replace(printf('%.*c',%2,'x'),'x','1,')||'1)' FROM n;")
                             .arg(views)
                             .arg(elements)),
                 qPrintable(db.error()));
    }

    sqlite3_memory_highwater(1);
    QElapsedTimer clock;
    clock.start();
    if (const auto db = ReadOnly::open(path))
        (void)db->read("SELECT v FROM t WHERE k=?1", QStringLiteral("名字"), firstInteger);
    const qint64 spent = clock.elapsed();
    const sqlite3_int64 peak = sqlite3_memory_highwater(0);
    QVERIFY2(spent < 900, qPrintable(QString::number(spent)));
    QVERIFY2(peak < 100 * 1024 * 1024, qPrintable(QString::number(peak)));
}

QTEST_GUILESS_MAIN(TestReadOnly)
#include "test_read_only.moc"
