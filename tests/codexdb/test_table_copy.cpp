#include "codexdb/read_only.h"
#include "codexdb/receipts.h"
#include "codexdb/writable_database.h"
#include "support/temp_home.h"

#include <QtTest>

#if defined(__linux__)
#include <sys/inotify.h>
#include <unistd.h>
#endif

using namespace lanthorn;
using test::kCodexSchema;
using test::TempHome;
using test::WritableDatabase;

namespace {

// The indexes the Codex application's file may or may not have.
const QString kIndexes =
    QStringLiteral("CREATE INDEX runs_by_automation ON %1(automation_id, created_at);"
                   "CREATE INDEX runs_by_thread ON %1(thread_id);");

QString uuid(int n, bool upper = false) {
    const QString id = QStringLiteral("0195a1b2-c3d4-7e5f-8a9b-%1").arg(n, 12, 10, QChar(u'0'));
    return upper ? id.toUpper() : id;
}

// Runs that every row rule reaches: more than five runs, ties at the top and across the
// fifth place, missing and odd conversation ids, a conversation named by two automations,
// automations of another kind or elsewhere, runs of no automation. $T is a fixed time.
QString commonRows() {
    QString rows = QStringLiteral(
        "INSERT INTO automations VALUES('daily','cron',NULL,$T),('ties','cron',NULL,$T+3600000),"
        "('shareA','cron',NULL,$T),('shareB','cron',NULL,$T),('beat','heartbeat',NULL,$T),"
        "('remote','cron','devbox',$T),('idle','cron',NULL,NULL),('textlast','cron',NULL,'x');"
        "INSERT INTO automation_runs VALUES"
        "('daily',$T,'%1'),('daily',$T-3600000,'%2'),('daily',$T-7200000,NULL),"
        "('daily',$T-10800000,'not-a-uuid'),('daily',$T-14400000,'%3'),"
        "('daily',$T-18000000,'%4'),"
        "('ties',$T,'%5'),('ties',$T,'%6'),('ties',$T-3600000,'%7'),('ties',$T-7200000,'%8'),"
        "('ties',$T-10800000,'%9'),");
    rows = rows.arg(uuid(1), uuid(2), uuid(3, true), uuid(4), uuid(5), uuid(6), uuid(7), uuid(8),
                    uuid(9));
    rows += QStringLiteral("('ties',$T-14400000,'%1'),('ties',$T-14400000,'%2'),"
                           "('shareA',$T,'%3'),('shareB',$T-3600000,'%3'),"
                           "('beat',$T,'%4'),('remote',$T,'%5'),('ghost',$T,'%6'),"
                           "('textlast',$T,'%7');")
                .arg(uuid(10), uuid(11), uuid(12), uuid(13), uuid(14), uuid(15), uuid(16));
    return rows;
}

const QStringList kIds{
    QStringLiteral("daily"),  QStringLiteral("ties"),     QStringLiteral("shareA"),
    QStringLiteral("shareB"), QStringLiteral("beat"),     QStringLiteral("remote"),
    QStringLiteral("idle"),   QStringLiteral("textlast"), QStringLiteral("ghost"),
    QStringLiteral("loose"),  QStringLiteral("late"),     QStringLiteral("042"),
    QStringLiteral("cased")};

QString expanded(QString sql) {
    return sql.replace(QStringLiteral("$T"), QStringLiteral("1766000000000"));
}

bool lay(const QString& path, const QString& sql) {
    WritableDatabase db(path);
    if (!db.exec(expanded(sql))) {
        qWarning("%s: %s", qPrintable(path), qPrintable(db.error()));
        return false;
    }
    return true;
}

// One line per run, or one line saying there is no answer.
QStringList described(const std::optional<QList<receipts::Run>>& runs) {
    if (!runs)
        return {QStringLiteral("nothing")};
    QStringList lines;
    for (const receipts::Run& run : *runs)
        lines.append(QStringLiteral("%1 %2 %3")
                         .arg(run.time)
                         .arg(run.last ? QString::number(*run.last) : QStringLiteral("-"),
                              run.thread.value_or(QStringLiteral("-"))));
    return lines;
}

} // namespace

class TestTableCopy : public QObject {
    Q_OBJECT

    // Where SQLite would put its temporary files; it reads the variable once, when it starts.
    QTemporaryDir m_temporary;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_temporary.isValid());
        qputenv("SQLITE_TMPDIR", QFile::encodeName(m_temporary.path()));
    }
    void sameRunsAsAnIndexedFile_data();
    void sameRunsAsAnIndexedFile();
    void fullCopyStaysInMemory();
};

void TestTableCopy::sameRunsAsAnIndexedFile_data() {
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("indexed"); ///< the table the indexes go on
    QTest::addColumn<qint64>("maxRows");
    QTest::addColumn<bool>("copied");

    const qint64 most = receipts::kRunCopy.maxRows;
    const QString runs = QStringLiteral("automation_runs");
    QTest::newRow("the published columns") << kCodexSchema << commonRows() << runs << most << true;
    // Without declared types nothing is converted on the way in: times as text, real
    // numbers, blobs and nulls, in the newest place and past the fifth.
    QTest::newRow("run columns without types or constraints")
        << QStringLiteral(
               "CREATE TABLE automations(id PRIMARY KEY, kind, remote_host, last_run_at);"
               "CREATE TABLE automation_runs(automation_id, created_at, thread_id);")
        << commonRows() +
               QStringLiteral(
                   "INSERT INTO automations VALUES('loose','cron',NULL,$T),('late','cron',NULL,$T);"
                   "INSERT INTO automation_runs VALUES('loose',$T+0.5,'%1'),('loose','$T','%2'),"
                   "('late',$T,x'00'),('late',$T-1,5),('late',$T-2,'%3'),('late',$T-3,'%4'),"
                   "('late',$T-4,'%5'),('late',$T-5.5,'%6'),('late',NULL,'%7'),"
                   "('late',x'01','%8');")
                   .arg(uuid(20), uuid(21), uuid(22), uuid(23), uuid(24), uuid(25), uuid(26),
                        uuid(27))
        << runs << most << true;
    // The runs' automation ids are numbers, so the key '042' of the automation finds them:
    // the copy must compare them as numbers too.
    QTest::newRow("automation ids stored as numbers")
        << QStringLiteral("CREATE TABLE automations(id TEXT PRIMARY KEY, kind TEXT,"
                          " remote_host TEXT, last_run_at INTEGER);"
                          "CREATE TABLE automation_runs(automation_id INT, created_at BIGINT,"
                          " thread_id VARCHAR(36));")
        << commonRows() +
               QStringLiteral("INSERT INTO automations VALUES('042','cron',NULL,$T);"
                              "INSERT INTO automation_runs VALUES(42,$T,'%1'),('042',$T-1,'%2');")
                   .arg(uuid(30), uuid(31))
        << runs << most << true;
    // Conversation ids that differ only in case are one conversation here; the copy would
    // compare them bytewise, so the file is read as it is.
    QTest::newRow("conversation ids compared without case")
        << QString(kCodexSchema).replace(u"thread_id TEXT"_qs, u"thread_id TEXT COLLATE NOCASE"_qs)
        << commonRows() + QStringLiteral("INSERT INTO automations VALUES('cased','cron',NULL,$T);"
                                         "INSERT INTO automation_runs VALUES('cased',$T-1,'%1');")
                              .arg(uuid(1, true))
        << runs << most << false;
    QTest::newRow("runs behind a view")
        << QStringLiteral("CREATE TABLE automations(id TEXT PRIMARY KEY, kind TEXT,"
                          " remote_host TEXT, last_run_at INTEGER);"
                          "CREATE TABLE stored(automation_id TEXT, created_at INTEGER,"
                          " thread_id TEXT);"
                          "CREATE VIEW automation_runs AS SELECT * FROM stored;")
        << QString(commonRows()).replace(u"INTO automation_runs"_qs, u"INTO stored"_qs)
        << QStringLiteral("stored") << most << false;
    QTest::newRow("more runs than the copy may hold")
        << kCodexSchema << commonRows() << runs << qint64(10) << false;
}

void TestTableCopy::sameRunsAsAnIndexedFile() {
    QFETCH(QString, schema);
    QFETCH(QString, rows);
    QFETCH(QString, indexed);
    QFETCH(qint64, maxRows);
    QFETCH(bool, copied);

    TempHome home;
    const QString plainPath = home.file(QStringLiteral("plain.db"));
    const QString indexedPath = home.file(QStringLiteral("indexed.db"));
    QVERIFY(lay(plainPath, schema + rows));
    QVERIFY(lay(indexedPath, schema + kIndexes.arg(indexed) + rows));
    const auto withIndexes = ReadOnly::open(indexedPath);
    const auto file = ReadOnly::open(plainPath);
    const auto copy = ReadOnly::open(plainPath);
    QVERIFY(withIndexes && file && copy);

    TableCopy bounded = receipts::kRunCopy;
    bounded.maxRows = maxRows;
    QCOMPARE(copy->copyToMemory(bounded), copied);
    // The plain file scans the runs for every count; the indexed file and the copy never do.
    QVERIFY(!withIndexes->scans(receipts::kRunStatement));
    QVERIFY(file->scans(receipts::kRunStatement));
    QCOMPARE(copy->scans(receipts::kRunStatement), !copied);

    for (const QString& id : kIds) {
        const QStringList expected = described(receipts::runsOf(*withIndexes, id));
        QCOMPARE(described(receipts::runsOf(*file, id)), expected);
        QCOMPARE(described(receipts::runsOf(*copy, id)), expected);
    }
}

void TestTableCopy::fullCopyStaysInMemory() {
#if !defined(__linux__)
    QSKIP("watching the folders needs inotify");
#else
    TempHome home;
    const QString path = home.file(QStringLiteral("codex.db"));
    const qint64 most = receipts::kRunCopy.maxRows;
    QVERIFY(lay(path, kCodexSchema +
                          QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1"
                                         " FROM n WHERE i<") +
                          QString::number(most) +
                          QStringLiteral(") INSERT INTO automation_runs SELECT"
                                         " printf('daily-report-%03d',i%200),$T-i*60000,"
                                         " printf('0195a1b2-c3d4-7e5f-8a9b-%012d',i) FROM n;")));
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
    for (const QString& folder : {m_temporary.path(), home.path()})
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(folder).constData(),
                                    IN_CREATE | IN_MODIFY) >= 0);

    const auto db = ReadOnly::open(path);
    QVERIFY(db);
    QVERIFY(db->copyToMemory(receipts::kRunCopy));
    char buffer[4096];
    QVERIFY2(::read(watch, buffer, sizeof buffer) <= 0, "a file was created or written");
    // The connection is back to refusing every change, the copy included.
    const ReadOnly::Row<qint64> first = [](const Statement& row) { return row.integer(0); };
    QCOMPARE(
        db->read("SELECT count(*) FROM automation_runs WHERE ?1 IS NOT NULL", QString(), first),
        QList<qint64>({most}));
    QCOMPARE(db->read("SELECT * FROM pragma_query_only WHERE ?1 IS NOT NULL", QString(), first),
             QList<qint64>({1}));
#endif
}

QTEST_GUILESS_MAIN(TestTableCopy)
#include "test_table_copy.moc"
