/*
 * Checks the receipts built from two SQLite databases: runs in .codex/sqlite/codex.db and
 * conversations in .codex/state_5.sqlite. Rows are written as templates; expand() fills in times
 * and ids from one base time, layRoot() lays the files in a temporary home, and lines() turns an
 * answer back into text relative to that base. Receipts come from fetch() directly or from a
 * Prefetch, driven in the order expect(), ask(), answer(). The timing tests hold the clock still,
 * wait through inotify until the databases are open, and then take a lock or move the time on.
 */
#include "codexdb/receipts.h"
#include "codexdb/still_clock.h"
#include "codexdb/writable_database.h"
#include "support/temp_home.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <thread>

#if defined(__linux__)
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>
#endif

using namespace lanthorn;
using test::kCodexSchema;
using test::StillClock;
using test::TempHome;
using test::WritableDatabase;

namespace {

// Which of the two databases is out of place. Each value other than normal disturbs one of them
// and leaves the other as usual, so a changed answer has a single cause.
enum class Layout { normal, noCodex, linkedCodex, linkedFolder, noState, linkedState };

// In milliseconds, the unit of the times in both databases.
constexpr qint64 kHour = 3600000;

// The TEXT column keeps digits as text. In an INTEGER column SQLite would turn a quoted number
// into an integer on insertion, and the case would no longer hold a text time.
const QString kTextTimeSchema = QStringLiteral(
    "CREATE TABLE automations(id TEXT PRIMARY KEY, kind TEXT, remote_host TEXT,"
    " last_run_at INTEGER);"
    "CREATE TABLE automation_runs(automation_id TEXT, created_at TEXT, thread_id TEXT);");
// The run statement names a.remote_host, so against these tables it cannot even be prepared.
const QString kNoRemoteSchema = QStringLiteral(
    "CREATE TABLE automations(id TEXT PRIMARY KEY, kind TEXT NOT NULL, last_run_at INTEGER);"
    "CREATE TABLE automation_runs(automation_id TEXT NOT NULL, created_at INTEGER NOT NULL,"
    " thread_id TEXT);");

// The published shape, with a column that is never read.
const QString kStateSchema = QStringLiteral(
    "CREATE TABLE threads(id TEXT PRIMARY KEY, title TEXT NOT NULL DEFAULT '',"
    " tokens_used INTEGER NOT NULL DEFAULT 0, has_user_event INTEGER NOT NULL DEFAULT 0,"
    " created_at_ms INTEGER, updated_at_ms INTEGER, attached_thread_parent_id TEXT);");
// Without the key and the NOT NULL constraints: duplicates and nulls become possible.
const QString kLooseStateSchema = QStringLiteral(
    "CREATE TABLE threads(id TEXT, title TEXT, tokens_used INTEGER, has_user_event INTEGER,"
    " created_at_ms INTEGER, updated_at_ms INTEGER, attached_thread_parent_id TEXT);");

// The recorded last run equals the time of the newest run in kDailyRuns, so by default the two
// agree.
const QString kDaily = QStringLiteral("INSERT INTO automations VALUES('daily','cron',NULL,$T);");
// Two runs an hour apart, each naming its own conversation. SQLite does the subtraction, as $T
// becomes a bare number outside quotes.
const QString kDailyRuns = QStringLiteral(
    "INSERT INTO automation_runs VALUES('daily',$T,'$U1'),('daily',$T-3600000,'$U2');");
// Stops at VALUES: the user appends one or more tuples and the closing semicolon. The title is not
// listed, so it takes the column's default.
const QString kThreads =
    QStringLiteral("INSERT INTO threads(id,tokens_used,has_user_event,created_at_ms,"
                   "updated_at_ms,attached_thread_parent_id) VALUES");
// Created 2 s after the run at $T and last updated 90 s after it.
const QString kU1 = QStringLiteral("('$U1',1200,0,$T+2000,$T+90000,NULL)");
// Belongs to the run at $T-3600000: created 1 s after it, updated 50 s after it.
const QString kU2 = QStringLiteral("('$U2',800,0,$T-3599000,$T-3550000,NULL)");

// Receipts of the default runs, dates as milliseconds from the base time.
const QString kLinked0 = QStringLiteral("codex:daily 0 90000 1200");
// The update is 50 s after the run: -3600000 + 50000 = -3550000.
const QString kLinked1 = QStringLiteral("codex:daily -3600000 -3550000 800");
// The run is known but no conversation could be tied to it: a dash stands for a missing update
// time and a missing token count.
const QString kBare0 = QStringLiteral("codex:daily 0 - -");
const QString kBare1 = QStringLiteral("codex:daily -3600000 - -");

// n must be a single digit: the last group has eleven zeros before it and a UUID needs twelve
// digits there. The pattern in expand() takes one digit too.
QString uuid(int n) {
    return QStringLiteral("0195a1b2-c3d4-7e5f-8a9b-00000000000%1").arg(n);
}

// $T is the base time (three hours ago), $NOW the base time plus three hours (not after the
// real now), $U<n> a conversation id and $V<n> the same id in upper case.
QString expand(QString sql, qint64 base) {
    sql.replace(QStringLiteral("$NOW"), QString::number(base + 3 * kHour));
    // A plain text replacement, so "$T-3600000" reaches SQLite as a subtraction, while the same
    // inside quotes stays a string.
    sql.replace(QStringLiteral("$T"), QString::number(base));
    static const QRegularExpression ids(QStringLiteral("\\$([UV])(\\d)"));
    // The result is built apart from sql, because the match positions refer to sql as it was when
    // the search began; replacing in place with the longer ids would shift them.
    QString out;
    qsizetype at = 0;
    for (const auto& m : ids.globalMatch(sql)) {
        const QString id = uuid(m.captured(2).toInt());
        // Copies the stretch between the previous match and this one. For "('$U1',5" that is "('",
        // then the id follows, and the rest is added after the loop.
        out += sql.mid(at, m.capturedStart() - at);
        out += m.captured(1) == u'V' ? id.toUpper() : id;
        at = m.capturedEnd();
    }
    return out + sql.mid(at);
}

// Creates the database with its tables and rows in one go. The base must be the one later given to
// lines(), or the offsets in the expected text will not match.
bool layDatabase(const QString& path, const QString& schema, const QString& rows, qint64 base) {
    // SQLite creates a missing file but not a missing folder.
    QDir().mkpath(QFileInfo(path).path());
    WritableDatabase db(path);
    if (!db.exec(expand(schema + rows, base))) {
        // The caller learns only that the layout failed, so the path and SQLite's message are
        // logged here.
        qWarning("%s: %s", qPrintable(path), qPrintable(db.error()));
        return false;
    }
    return true;
}

// Lays out ".codex" in the home folder; returns its path, empty on failure.
QString layRoot(const TempHome& home, Layout layout, const QString& codexSchema,
                const QString& codex, const QString& stateSchema, const QString& state,
                qint64 base) {
    const QString root = home.mkdir(QStringLiteral(".codex"));
    // Made for every layout, so noCodex means a missing file in an existing folder, not a missing
    // folder.
    home.mkdir(QStringLiteral(".codex/sqlite"));
    const QString runs = QStringLiteral(".codex/sqlite/codex.db");
    const QString threads = QStringLiteral(".codex/state_5.sqlite");
    bool ok = true;
    // Two switches, one for each database: the runs here, the conversations below. A layout that
    // concerns the other database falls to the default and is laid normally.
    switch (layout) {
    case Layout::noCodex:
        break;
    case Layout::linkedCodex:
        // The target holds the same good rows as the normal layout, so an empty answer can only
        // come from the link.
        ok = layDatabase(home.file(QStringLiteral("elsewhere/codex.db")), codexSchema, codex, base);
        home.symlink(home.file(QStringLiteral("elsewhere/codex.db")), runs);
        break;
    case Layout::linkedFolder:
        // The folder made above has to go first, since a link cannot be created under a name that
        // is taken.
        QDir(home.file(QStringLiteral(".codex/sqlite"))).removeRecursively();
        ok = layDatabase(home.file(QStringLiteral("elsewhere/sqlite/codex.db")), codexSchema, codex,
                         base);
        home.symlink(home.file(QStringLiteral("elsewhere/sqlite")),
                     QStringLiteral(".codex/sqlite"));
        break;
    default:
        ok = layDatabase(home.file(runs), codexSchema, codex, base);
    }
    switch (layout) {
    case Layout::noState:
        break;
    case Layout::linkedState:
        // A failure with the runs is kept: once ok is false the second database is not laid, and
        // the empty path returned below fails the test.
        ok = ok &&
             layDatabase(home.file(QStringLiteral("elsewhere/state.db")), stateSchema, state, base);
        home.symlink(home.file(QStringLiteral("elsewhere/state.db")), threads);
        break;
    default:
        ok = ok && layDatabase(home.file(threads), stateSchema, state, base);
    }
    return ok ? root : QString();
}

// Offsets rather than dates make the expected text independent of when the test runs: a date 90 s
// after the base prints as "90000".
QString offset(const Date& date, qint64 base) {
    return QString::number(date.toMSecsSinceEpoch() - base);
}

// One line per receipt ("id date updated tokens"), ids in order, receipts as returned.
QStringList lines(const QHash<QString, QList<Receipt>>& answer, qint64 base) {
    // A QHash has no fixed order, so the ids are sorted. The receipts under one id are not, so
    // their order is part of what is compared.
    QStringList ids = answer.keys();
    ids.sort();
    QStringList out;
    for (const QString& id : ids) {
        for (const Receipt& r : answer.value(id)) {
            out.append(QStringList{id, offset(r.date, base),
                                   r.updated ? offset(*r.updated, base) : QStringLiteral("-"),
                                   r.tokens ? QString::number(*r.tokens) : QStringLiteral("-")}
                           .join(u' '));
        }
    }
    return out;
}

// Three hours back leaves room for rows after $T that still lie in the past, such as a last run at
// $T+3600000. Rounding down to a whole second means that dividing a time by 1000 loses nothing:
// 1700000123456 becomes 1700000123000, less 10800000 is 1699989323000.
qint64 baseTime() {
    return QDateTime::currentMSecsSinceEpoch() / 1000 * 1000 - 3 * kHour;
}

const QStringList kDailyId{QStringLiteral("codex:daily")};

// Automation ids of the candidate tests: n0, N1, n2, N3, ...
QString automation(int i) {
    // Mixed case on purpose: odd numbers get "N", even ones "n", so an order that ignores case
    // gives a different first 200 than one by scalar value.
    return (i % 2 ? u"N"_qs : u"n"_qs) + QString::number(i);
}

} // namespace

// The layout travels through a test data column and QFETCH, which carry values by their meta type.
Q_DECLARE_METATYPE(Layout)

class TestReceipts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs these slots in the order declared, and calls the one ending in _data first to
    // fill the rows of its partner.
    void statementTexts();
    void fetch_data();
    void fetch();
    void choosesCandidates_data();
    void choosesCandidates();
    void touchesNoFileWithoutCodexIds();
    void prefetch_data();
    void prefetch();
    void openedAheadIsNotUsedPastItsLifetime();
    void lockedConversationsCostOnlyTokens_data();
    void lockedConversationsCostOnlyTokens();
    void budgetEndsTheLookups_data();
    void budgetEndsTheLookups();
};

// The statements as the Codex application's tables are read: any change to a condition, a
// column or the order shows here, not only one that changes the length.
void TestReceipts::statementTexts() {
    // Each element is one line of the statement, as they are joined with line breaks. The two
    // counts tell whether a conversation is named by more than one run and whether two runs of an
    // automation share a time; both make the link ambiguous.
    const QStringList runs{
        u"SELECT r.created_at, r.thread_id, a.last_run_at,"_qs,
        u"(SELECT count(*) FROM automation_runs s WHERE s.thread_id=r.thread_id),"_qs,
        u"(SELECT count(*) FROM automation_runs s WHERE s.automation_id=r.automation_id AND "
        "s.created_at=r.created_at)"_qs,
        u"FROM automation_runs r JOIN automations a ON a.id=r.automation_id"_qs,
        u"WHERE a.id=?1 AND a.kind='cron' AND a.remote_host IS NULL"_qs,
        u"ORDER BY r.created_at DESC LIMIT 5"_qs,
    };
    // LIMIT 2 rather than 1 lets a second row with the same id show itself; with one row a
    // duplicate would look like a clear match.
    const QStringList threads{
        u"SELECT created_at_ms,updated_at_ms,tokens_used"_qs,
        u"FROM threads WHERE id=?1 AND has_user_event=0 AND attached_thread_parent_id IS NULL"_qs,
        u"LIMIT 2"_qs,
    };
    QCOMPARE(QString::fromLatin1(receipts::kRunStatement), runs.join(u'\n'));
    QCOMPARE(QString::fromLatin1(receipts::kThreadStatement), threads.join(u'\n'));
    QCOMPARE(qstrlen(receipts::kRunStatement), 388u);
    QCOMPARE(qstrlen(receipts::kThreadStatement), 138u);
}

void TestReceipts::fetch_data() {
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<QString>("codexSchema");
    QTest::addColumn<QString>("codex");
    QTest::addColumn<QString>("stateSchema");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("expected");

    // The SQL for the run database: the automation and its runs. The conversations are in the next
    // string.
    const QString runsAndThreads = kDaily + kDailyRuns;
    const QString threads = kThreads + kU1 + u',' + kU2 + u';';
    const auto row =
        [&](const char* name, Layout layout, const QString& codex, const QString& state,
            const QStringList& expected, const QString& codexSchema = kCodexSchema,
            const QString& stateSchema = kStateSchema, const QStringList& ids = kDailyId) {
            // The values must follow the order of the columns above. Four of them are strings, so
            // swapping two of these would pass Qt's type check and lay the wrong rows.
            QTest::newRow(name) << layout << codexSchema << codex << stateSchema << state << ids
                                << expected;
        };
    // Only the first conversation row differs from the default.
    const auto first = [&](const char* name, const QString& u1, const QStringList& expected,
                           const QString& stateSchema = kStateSchema) {
        // Keeps the second conversation good, so a refused first one shows as kBare0 beside an
        // intact kLinked1: a bad conversation costs its own run's details and nothing more.
        row(name, Layout::normal, runsAndThreads, kThreads + u1 + u',' + kU2 + u';', expected,
            kCodexSchema, stateSchema);
    };

    row("linked conversations give update time and tokens", Layout::normal, runsAndThreads, threads,
        {kLinked0, kLinked1});
    // Without a plain codex.db there are no runs and so no receipts. The conversations are in
    // place in these three cases and do not make up for it.
    row("codex.db missing", Layout::noCodex, runsAndThreads, threads, {});
    row("codex.db is a link", Layout::linkedCodex, runsAndThreads, threads, {});
    row("sqlite folder is a link", Layout::linkedFolder, runsAndThreads, threads, {});
    // Without the conversations the runs still give receipts, only bare ones.
    row("state_5.sqlite missing", Layout::noState, runsAndThreads, threads, {kBare0, kBare1});
    row("state_5.sqlite is a link", Layout::linkedState, runsAndThreads, threads, {kBare0, kBare1});

    // SQLite sorts text after integers, so with the descending order the unreadable time comes
    // first. It costs "daily" all its receipts, the two good runs included, while "other", asked
    // in the same call, keeps its own.
    row("newest run stores created_at as text", Layout::normal,
        kDaily +
            QStringLiteral("INSERT INTO automations VALUES('other','cron',NULL,$T);"
                           "INSERT INTO automation_runs VALUES('other',$T,NULL),"
                           "('daily','2026-12-22 10:00:00','$U3');") +
            kDailyRuns,
        threads, {QStringLiteral("codex:other 0 - -")}, kCodexSchema, kStateSchema,
        {QStringLiteral("codex:daily"), QStringLiteral("codex:other")});
    // The newest run is good, yet one implausible time among the rows read empties the
    // automation's answer instead of being skipped.
    row("older run created in seconds, not milliseconds", Layout::normal,
        kDaily + QStringLiteral("INSERT INTO automation_runs VALUES('daily',$T,'$U1'),"
                                "('daily',($T-3600000)/1000,'$U2');"),
        threads, {});
    row("created_at digits kept as text", Layout::normal,
        kDaily + QStringLiteral("INSERT INTO automation_runs VALUES('daily','$T','$U1'),"
                                "('daily','$T-3600000','$U2');"),
        threads, {}, kTextTimeSchema);
    // A statement that cannot be prepared gives no receipts at all, rather than runs whose remote
    // host is unknown.
    row("automations without a remote_host column", Layout::normal,
        QStringLiteral("INSERT INTO automations VALUES('daily','cron',$T);") + kDailyRuns, threads,
        {}, kNoRemoteSchema);
    // This case and the next are left out by the statement's WHERE clause, on the kind and on the
    // remote host; the runs themselves are the default ones.
    row("heartbeat automation", Layout::normal,
        QStringLiteral("INSERT INTO automations VALUES('daily','heartbeat',NULL,$T);") + kDailyRuns,
        threads, {});
    row("remote automation", Layout::normal,
        QStringLiteral("INSERT INTO automations VALUES('daily','cron','devbox',$T);") + kDailyRuns,
        threads, {});

    // Two runs now name $U1, so its tokens cannot be credited to either. "other" is not among the
    // ids asked for and appears only through that count.
    row("conversation also named by another automation's run", Layout::normal,
        runsAndThreads +
            QStringLiteral("INSERT INTO automations VALUES('other','cron',NULL,$T);"
                           "INSERT INTO automation_runs VALUES('other',$T-7200000,'$U1');"),
        threads, {kBare0, kLinked1});
    // Both runs at $T lose their details, although $U3 has a conversation that would pass by
    // itself: the shared time makes the pairing uncertain. The run an hour earlier is untouched.
    row("two runs created at the same time", Layout::normal,
        runsAndThreads + QStringLiteral("INSERT INTO automation_runs VALUES('daily',$T,'$U3');"),
        threads + kThreads + QStringLiteral("('$U3',500,0,$T+3000,$T+60000,NULL);"),
        {kBare0, kBare0, kLinked1});
    // The first letter is no hexadecimal digit. A conversation with exactly this id exists, so the
    // run is bare because of the id's form and not for want of a row.
    row("conversation id that is not a UUID", Layout::normal,
        kDaily + QStringLiteral("INSERT INTO automation_runs VALUES"
                                "('daily',$T,'g195a1b2-c3d4-7e5f-8a9b-000000000001'),"
                                "('daily',$T-3600000,'$U2');"),
        threads + kThreads +
            QStringLiteral("('g195a1b2-c3d4-7e5f-8a9b-000000000001',1200,0,$T+2000,"
                           "$T+90000,NULL);"),
        {kBare0, kLinked1});
    // Both databases hold the upper-case form. SQLite compares text by case unless told otherwise,
    // so a lookup with the id made lower case would miss the row.
    row("upper-case conversation id is used as stored", Layout::normal,
        kDaily + QStringLiteral("INSERT INTO automation_runs VALUES('daily',$T,'$V1'),"
                                "('daily',$T-3600000,'$U2');"),
        kThreads + QStringLiteral("('$V1',1200,0,$T+2000,$T+90000,NULL),") + kU2 + u';',
        {kLinked0, kLinked1});

    first("tokens 0", QStringLiteral("('$U1',0,0,$T+2000,$T+90000,NULL)"), {kBare0, kLinked1});
    // Needs the loose tables, as the usual ones refuse a null token count.
    first("tokens null", QStringLiteral("('$U1',NULL,0,$T+2000,$T+90000,NULL)"), {kBare0, kLinked1},
          kLooseStateSchema);
    // An INTEGER column keeps 1200.5 as a real number, since turning it into an integer would lose
    // the fraction.
    first("tokens as a real number", QStringLiteral("('$U1',1200.5,0,$T+2000,$T+90000,NULL)"),
          {kBare0, kLinked1});
    // With the next case this brackets the allowance for clocks that disagree: ten minutes ahead
    // is refused, four minutes is accepted.
    first("update ten minutes in the future",
          QStringLiteral("('$U1',1200,0,$T+2000,$NOW+600000,NULL)"), {kBare0, kLinked1});
    // The offset is counted from $T: three hours to $NOW and four minutes more, 10800000 + 240000
    // = 11040000.
    first("update four minutes in the future is believed",
          QStringLiteral("('$U1',1200,0,$T+2000,$NOW+240000,NULL)"),
          {QStringLiteral("codex:daily 0 11040000 1200"), kLinked1});
    // Each row would be accepted alone; the second makes the id ambiguous. The usual tables have a
    // primary key on the id and could not hold both.
    first(
        "two conversation rows with one id",
        QStringLiteral("('$U1',1200,0,$T+2000,$T+90000,NULL),('$U1',1300,0,$T+2000,$T+90000,NULL)"),
        {kBare0, kLinked1}, kLooseStateSchema);
    first("conversation with a user event", QStringLiteral("('$U1',1200,1,$T+2000,$T+90000,NULL)"),
          {kBare0, kLinked1});
    first("attached conversation", QStringLiteral("('$U1',1200,0,$T+2000,$T+90000,'$U9')"),
          {kBare0, kLinked1});
    // The update comes after the creation here, so the distance between the run and the
    // conversation is what refuses it. Two minutes is too far on either side; one minute before,
    // two cases down, is near enough.
    first("conversation created two minutes after its run",
          QStringLiteral("('$U1',1200,0,$T+120000,$T+150000,NULL)"), {kBare0, kLinked1});
    first("conversation created two minutes before its run",
          QStringLiteral("('$U1',1200,0,$T-120000,$T+90000,NULL)"), {kBare0, kLinked1});
    // The receipt still carries the run's own time, offset 0, not the conversation's -60000.
    first("conversation created a minute before its run is believed",
          QStringLiteral("('$U1',1200,0,$T-60000,$T+90000,NULL)"), {kLinked0, kLinked1});
    first("updated before created", QStringLiteral("('$U1',1200,0,$T+2000,$T+1000,NULL)"),
          {kBare0, kLinked1});
    first("conversation from before the time columns",
          QStringLiteral("('$U1',1200,0,NULL,NULL,NULL)"), {kBare0, kLinked1});

    // The recorded last run matches none of the rows, so it gets a bare receipt of its own at the
    // top. There are five receipts at most, and it takes one place: of the five stored runs the
    // oldest, at -14400000, drops out.
    row("recorded last run an hour after the newest run", Layout::normal,
        QStringLiteral("INSERT INTO automations VALUES('daily','cron',NULL,$T+3600000);") +
            kDailyRuns +
            QStringLiteral("INSERT INTO automation_runs VALUES('daily',$T-7200000,NULL),"
                           "('daily',$T-10800000,NULL),('daily',$T-14400000,NULL);"),
        threads,
        {QStringLiteral("codex:daily 3600000 - -"), kLinked0, kLinked1,
         QStringLiteral("codex:daily -7200000 - -"), QStringLiteral("codex:daily -10800000 - -")});
    // The newest run is later than the last run on record, so its conversation is not believed;
    // the run an hour earlier still is.
    row("recorded last run two minutes before the newest run", Layout::normal,
        QStringLiteral("INSERT INTO automations VALUES('daily','cron',NULL,$T-120000);") +
            kDailyRuns,
        threads, {kBare0, kLinked1});
    // The record says $T-300000, so the runs at $T and $T-60000 are both newer and both bare. $U3
    // has a conversation that fits its run, which shows that the record decides.
    row("runs newer than the recorded last run", Layout::normal,
        QStringLiteral("INSERT INTO automations VALUES('daily','cron',NULL,$T-300000);") +
            kDailyRuns +
            QStringLiteral("INSERT INTO automation_runs VALUES('daily',$T-60000,'$U3');"),
        threads + kThreads + QStringLiteral("('$U3',500,0,$T-59000,$T-30000,NULL);"),
        {kBare0, QStringLiteral("codex:daily -60000 - -"), kLinked1});
    // With no usable last run to compare against, here and in the next case, no conversation is
    // believed; the dates of the runs remain.
    row("no recorded last run", Layout::normal,
        QStringLiteral("INSERT INTO automations VALUES('daily','cron',NULL,NULL);") + kDailyRuns,
        threads, {kBare0, kBare1});
    row("recorded last run stored as text", Layout::normal,
        QStringLiteral("INSERT INTO automations VALUES('daily','cron',NULL,'yesterday');") +
            kDailyRuns,
        threads, {kBare0, kBare1});
}

void TestReceipts::fetch() {
    QFETCH(Layout, layout);
    QFETCH(QString, codexSchema);
    QFETCH(QString, codex);
    QFETCH(QString, stateSchema);
    QFETCH(QString, state);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, expected);

    TempHome home;
    // Taken once and used for laying the rows as well as for reading the answer, so the offsets
    // come out exact however long the test takes.
    const qint64 base = baseTime();
    const QString root = layRoot(home, layout, codexSchema, codex, stateSchema, state, base);
    QVERIFY(!root.isEmpty());
    QCOMPARE(lines(receipts::fetch(ids, root), base), expected);
}

void TestReceipts::choosesCandidates_data() {
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("expected");

    // 293 bytes of automation id: 299 with the prefix.
    const QString longId = QString(97, QChar(u'名')) + QStringLiteral("xx");
    // Scalar order puts every upper-case letter first and "n10" before "n9"; a localized
    // order would do neither.
    QStringList all;
    // 125 ids with "N" and 125 with "n": the first 200 are all of the former and 75 of the latter.
    for (int i = 0; i < 250; ++i)
        all.append(u"codex:"_qs + automation(i));
    QStringList first = all;
    std::sort(first.begin(), first.end());
    first.resize(200);
    // Checks the expectation itself: under a localized order "n98" could come before "N99" and the
    // row would test something else.
    QVERIFY(first.contains(QStringLiteral("codex:N99")) &&
            !first.contains(QStringLiteral("codex:n98")));
    // Reversed, so taking the first 200 as they are given would pick the wrong ones.
    std::reverse(all.begin(), all.end());

    QTest::newRow("only the first 200 in text order") << all << first;
    // The character takes three bytes in UTF-8: 97 * 3 + 2 = 293, and six for "codex:" make 299.
    // One more "x" reaches 300. Both automations exist, so the length alone decides.
    QTest::newRow("299 bytes are looked up, 300 are not")
        << QStringList{u"codex:"_qs + longId, u"codex:"_qs + longId + u'x'}
        << QStringList{u"codex:"_qs + longId};
    // 201 entries but two ids. If the copies used up places, "n4" would be the 201st and be cut.
    QStringList repeated(200, QStringLiteral("codex:n2"));
    repeated.append(QStringLiteral("codex:n4"));
    QTest::newRow("a repeated id counts once")
        << repeated << QStringList{QStringLiteral("codex:n2"), QStringLiteral("codex:n4")};
    // The cut follows the composed forms by scalar value: a decomposed "é" and a surrogate
    // pair sort after every "f" and U+FF01 id, and are cut, though their first units do not.
    QStringList fs;
    QStringList wide;
    // Exactly 200 each, so the one id put in front of either list makes 201 and one has to be cut.
    for (int i = 0; i < 200; ++i) {
        fs.append(u"codex:f"_qs + QString::number(i));
        wide.append(u"codex:\uFF01"_qs + QString::number(i));
    }
    // The plain "e" is 0x65, before "f" at 0x66; composed, the letter is U+00E9, after it.
    // Comparing the stored units would keep this id and drop an "f" one.
    QTest::newRow("decomposed text sorts composed")
        << (QStringList{u"codex:e\u0301"_qs} + fs) << fs;
    // The pair begins with the unit 0xD83D, below 0xFF01, but stands for U+1F600, above it. A
    // comparison by UTF-16 units would put it first.
    QTest::newRow("pairs sort by scalar value")
        << (QStringList{QString::fromUcs4(U"codex:\U0001F600")} + wide) << wide;
    // Both spellings have an automation with a run in the database, so the missing second one was
    // dropped by the choice and not by the lookup.
    QTest::newRow("canonically equal ids count once, the first kept")
        << QStringList{u"codex:e\u0301"_qs, u"codex:\u00e9"_qs, u"codex:\u00e9"_qs}
        << QStringList{u"codex:e\u0301"_qs};
    // The prefix is matched by case, and an id without it is no candidate even though an
    // automation "n2" exists.
    QTest::newRow("only codex ids, without NUL")
        << QStringList{QStringLiteral("launch:n2"), QStringLiteral("Codex:n2"),
                       QStringLiteral("n2"), QStringLiteral("codex:n2") + QChar(0) + u"x"_qs}
        << QStringList{};
}

// Gives every id that could be asked for an automation with a run, so that an id absent from the
// answer was passed over and not merely unknown.
void TestReceipts::choosesCandidates() {
    QFETCH(QStringList, ids);
    QFETCH(QStringList, expected);

    TempHome home;
    const qint64 base = baseTime();
    QString rows;
    // An id with a NUL would be cut to "n2" if it were bound.
    QStringList automations{QString(97, QChar(u'名')) + QStringLiteral("xx"),
                            QString(97, QChar(u'名')) + QStringLiteral("xxx")};
    for (int i = 0; i < 250; ++i)
        automations.append(automation(i));
    // Adds what the fixed names do not cover, such as the "f" ids; 6 is the length of "codex:". A
    // name already listed is skipped, so each automation is inserted once even when its id is
    // repeated.
    for (const QString& id : ids) {
        if (id.startsWith(u"codex:"_qs) && !id.contains(QChar(0)) &&
            !automations.contains(id.mid(6)))
            automations.append(id.mid(6));
    }
    for (const QString& a : automations) {
        rows += QStringLiteral("INSERT INTO automations VALUES('%1','cron',NULL,$T);"
                               "INSERT INTO automation_runs VALUES('%1',$T,NULL);")
                    .arg(a);
    }
    // One transaction for all rows, since otherwise each of the hundreds of inserts would be
    // committed to disk by itself. The runs name no conversation, so that database is left out.
    const QString root =
        layRoot(home, Layout::noState, kCodexSchema, u"BEGIN;"_qs + rows + u"COMMIT;"_qs,
                kStateSchema, QString(), base);
    QVERIFY(!root.isEmpty());

    QStringList found = receipts::fetch(ids, root).keys();
    found.sort();
    // Both sides are sorted the same way because the hash has no order: which ids were chosen is
    // compared, not their sequence.
    expected.sort();
    QCOMPARE(found, expected);
}

void TestReceipts::touchesNoFileWithoutCodexIds() {
#if !defined(__linux__)
    QSKIP("watching file opens needs inotify");
#else
    TempHome home;
    const qint64 base = baseTime();
    // Laid out before the watch begins, so the test's own writing is not counted.
    const QString root = layRoot(home, Layout::normal, kCodexSchema, kDaily + kDailyRuns,
                                 kStateSchema, kThreads + kU1 + u';', base);
    QVERIFY(!root.isEmpty());

    struct Watch {
        // Non-blocking, so that reading with no events waiting returns an error at once instead of
        // hanging the test.
        int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ~Watch() { ::close(fd); }
        bool add(const QString& folder) const {
            // A watch on a folder reports the files directly in it but not those in subfolders, so
            // the root and "sqlite" are each added.
            return ::inotify_add_watch(fd, QFile::encodeName(folder).constData(),
                                       IN_OPEN | IN_ACCESS) >= 0;
        }
        bool anything() const {
            char buffer[4096];
            // Reading also takes the events out of the queue, so a later call reports what came
            // after.
            return ::read(fd, buffer, sizeof buffer) > 0;
        }
    } watch;
    QVERIFY(watch.fd >= 0);
    QVERIFY(watch.add(root) && watch.add(root + QStringLiteral("/sqlite")));

    const QStringList none{QStringLiteral("launch:daily"), QStringLiteral("codex")};
    QVERIFY(receipts::fetch(none, root).isEmpty());
    QVERIFY(!watch.anything());
    {
        // Asked without expect(), so no opening ahead was requested. The block ends the Prefetch
        // before the watch is read again.
        receipts::Prefetch prefetch(root);
        prefetch.ask(none);
        const auto answer = prefetch.answer();
        // Nothing to look up is still an answer: present and empty, unlike the missing answer for
        // ids it cannot decide on.
        QVERIFY(answer && answer->isEmpty());
    }
    QVERIFY(!watch.anything());
    // The watch does see the files being read once there is something to ask.
    QCOMPARE(receipts::fetch(kDailyId, root).size(), 1);
    QVERIFY(watch.anything());
#endif
}

// 200 automations, each with one run tied to its own conversation, laid in `home`: the root.
QString layManyLinkedRuns(const TempHome& home, qint64 base) {
    // The whole set is written in one transaction for each database.
    QString rows = QStringLiteral("BEGIN;");
    QString threads = QStringLiteral("BEGIN;");
    for (int i = 0; i < 200; ++i) {
        // Pads the number to twelve digits, so 7 gives the last group 000000000007 and every id
        // has the form of a UUID.
        const QString id = QStringLiteral("0195a1b2-c3d4-7e5f-8a9b-%1").arg(i, 12, 10, QChar(u'0'));
        rows += QStringLiteral("INSERT INTO automations VALUES('a%1','cron',NULL,$T);"
                               "INSERT INTO automation_runs VALUES('a%1',$T,'%2');")
                    .arg(i)
                    .arg(id);
        // Created 2 s after the run and updated later, so each conversation passes the checks and
        // each receipt carries 100 tokens. A missing count then points to the lookup.
        threads += kThreads + QStringLiteral("('%1',100,0,$T+2000,$T+90000,NULL);").arg(id);
    }
    threads += QStringLiteral("COMMIT;");
    rows += QStringLiteral("COMMIT;");
    return layRoot(home, Layout::normal, kCodexSchema, rows, kStateSchema, threads, base);
}

// As many as a fetch accepts, so none of them is cut.
QStringList manyIds() {
    QStringList ids;
    for (int i = 0; i < 200; ++i)
        ids.append(QStringLiteral("codex:a%1").arg(i));
    return ids;
}

// Databases opened ahead answer as fetch does, also when the ids come long after; while the
// ids are awaited a writer that waits for no lock gets in under a rollback journal; ids whose
// order would pick between two canonically equal ones get no answer. Without expect(),
// nothing is opened before the ids come, and not at all without a candidate.
void TestReceipts::prefetch_data() {
    QTest::addColumn<bool>("expect");
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<bool>("answered");
    QTest::newRow("opened ahead") << true << 0 << kDailyId << true;
    QTest::newRow("ids long after the opening") << true << 150 << kDailyId << true;
    QTest::newRow("never expected") << false << 0 << kDailyId << true;
    QTest::newRow("no candidate") << false << 0
                                  << QStringList{QStringLiteral("launch:daily"),
                                                 QStringLiteral("codex")}
                                  << true;
    QTest::newRow("canonically equal ids")
        << true << 0
        << QStringList{QStringLiteral("codex:caf\u00e9"), QStringLiteral("codex:cafe\u0301")}
        << false;
}

void TestReceipts::prefetch() {
    QFETCH(bool, expect);
    QFETCH(int, waitMs);
    QFETCH(QStringList, ids);
    QFETCH(bool, answered);
    TempHome home;
    const qint64 base = baseTime();
    const QString root = layRoot(home, Layout::normal, kCodexSchema, kDaily + kDailyRuns,
                                 kStateSchema, kThreads + kU1 + u',' + kU2 + u';', base);
    QVERIFY(!root.isEmpty());
    // Taken before the writer starts, from the same files, as the measure for the prefetched
    // answer.
    const QStringList expected = lines(receipts::fetch(ids, root), base);

    receipts::Prefetch prefetch(root);
    if (expect)
        prefetch.expect();
    WritableDatabase writer(root + QStringLiteral("/sqlite/codex.db"));
    // Long enough for the moments the databases are being made ready, far shorter than the
    // wait for the ids.
    QVERIFY(writer.exec(QStringLiteral("PRAGMA busy_timeout=300")));
    QElapsedTimer clock;
    clock.start();
    // Writes at least once and then about every 5 ms, for 40 ms or, with a wait of 150, for 190
    // ms. The update leaves the values as they were but needs the write lock, so it fails if a
    // reader keeps its shared lock for longer than the busy timeout.
    do {
        QVERIFY2(writer.exec(QStringLiteral("UPDATE automations SET kind='cron'")),
                 qPrintable(writer.error()));
        QThread::msleep(5);
    } while (clock.elapsed() < 40 + waitMs);
    prefetch.ask(ids);
    const auto answer = prefetch.answer();
    // For canonically equal ids there must be no answer at all; an empty one would claim that
    // nothing ran.
    QCOMPARE(answer.has_value(), answered);
    if (answer)
        QCOMPARE(lines(*answer, base), expected);
}

#if defined(__linux__)
// Tells when the databases a Prefetch opens ahead are ready: the conversations' file was opened,
// and the run database read after that, which opening does only once the conversations have
// answered.
class OpenedAhead {
public:
    // Must be created before expect() is called: inotify reports nothing that happened before a
    // watch was added.
    explicit OpenedAhead(const QString& root)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        const auto watch = [this](const QString& file, quint32 events) {
            return ::inotify_add_watch(m_fd, QFile::encodeName(file).constData(), events);
        };
        m_runs = watch(root + QStringLiteral("/sqlite/codex.db"), IN_ACCESS);
        m_conversations = watch(root + QStringLiteral("/state_5.sqlite"), IN_OPEN);
    }
    // Closing the descriptor removes its watches too. Copying is ruled out below because two
    // owners would close the same one.
    ~OpenedAhead() { ::close(m_fd); }
    OpenedAhead(const OpenedAhead&) = delete;
    OpenedAhead& operator=(const OpenedAhead&) = delete;

    [[nodiscard]] bool valid() const { return m_fd >= 0 && m_runs >= 0 && m_conversations >= 0; }

    /// True once both are open, false when that did not happen within ms.
    [[nodiscard]] bool wait(int ms) const {
        // Reads of the run database that come before the conversations were opened do not count as
        // ready.
        bool conversationsOpened = false;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            // Waits at most 20 ms at a time, so the limit is looked at again even when no event
            // arrives.
            pollfd ready{m_fd, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            alignas(inotify_event) char buffer[4096];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            // One read can return several events, each a header followed by len bytes of name. A
            // failed read gives a negative n and skips the loop.
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
                inotify_event event{};
                // Copied out rather than cast, because the next event may start at an address that
                // does not suit the struct.
                std::memcpy(&event, buffer + at, sizeof event);
                if (event.wd == m_conversations && (event.mask & IN_OPEN))
                    conversationsOpened = true;
                else if (event.wd == m_runs && (event.mask & IN_ACCESS) && conversationsOpened)
                    return true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
            }
        }
        return false;
    }

private:
    int m_fd = -1;
    int m_runs = -1;
    int m_conversations = -1;
};
#endif

// Databases opened ahead are opened again when the ids come after the connections' lifetime,
// and the answer is a fresh fetch's, every token count included.
void TestReceipts::openedAheadIsNotUsedPastItsLifetime() {
#if !defined(__linux__)
    QSKIP("seeing when the databases are open needs inotify");
#else
    TempHome home;
    const qint64 base = baseTime();
    const QString root = layManyLinkedRuns(home, base);
    QVERIFY(!root.isEmpty());
    const QStringList expected = lines(receipts::fetch(manyIds(), root), base);
    QCOMPARE(expected.size(), 200);
    // Makes sure that the measure holds token counts; without them the comparison at the end would
    // prove little.
    QVERIFY(expected.first().endsWith(u" 100"_qs));

    // Declared before the Prefetch, and so destroyed after it: the clock stays still for as long
    // as the Prefetch lives.
    StillClock clock;
    const OpenedAhead opened(root);
    QVERIFY(opened.valid());
    receipts::Prefetch prefetch(root);
    prefetch.expect();
    QVERIFY(opened.wait(5000));
    // In nanoseconds: 0.7 s is past the 0.6 s a connection lives but within the 0.8 s the lookups
    // may take, so the expired connections are what is tested.
    clock.advance(700'000'000);
    prefetch.ask(manyIds());
    const auto answer = prefetch.answer();
    QVERIFY(answer);
    QCOMPARE(lines(*answer, base), expected);
#endif
}

// The conversations locked by the Codex application cost the token counts and nothing else: every
// automation keeps its run. Once a lookup meets the lock the fetch asks them no more, so 200
// automations wait once, not 200 times; had it asked again after the lock went, it would have
// found tokens.
void TestReceipts::lockedConversationsCostOnlyTokens_data() {
    QTest::addColumn<bool>("afterOpening");
    QTest::newRow("locked before opening") << false;
    QTest::newRow("locked once open") << true;
}

void TestReceipts::lockedConversationsCostOnlyTokens() {
    QFETCH(bool, afterOpening);
#if !defined(__linux__)
    if (afterOpening)
        QSKIP("seeing when the databases are open needs inotify");
#endif
    TempHome home;
    const qint64 base = baseTime();
    const QString root = layManyLinkedRuns(home, base);
    QVERIFY(!root.isEmpty());
    // Shows that the tokens are there to be found while nothing is locked; otherwise their absence
    // below would mean nothing.
    const auto unlocked = receipts::fetch(manyIds(), root);
    QCOMPARE(unlocked.size(), 200);
    QVERIFY(unlocked.begin()->first().tokens);
    WritableDatabase writer(root + QStringLiteral("/state_5.sqlite"));
    // Lets the writer wait out a shared lock held for a moment when it asks for the exclusive one.
    QVERIFY(writer.exec(QStringLiteral("PRAGMA busy_timeout=2000")));
    // Neither a lifetime nor the budget runs out while the lock is laid.
    StillClock clock;

    std::optional<QHash<QString, QList<Receipt>>> answer;
    if (!afterOpening) {
        // Held until the end of the test, so here the conversations cannot even be opened.
        QVERIFY(writer.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        answer = receipts::fetch(manyIds(), root);
    } else {
#if defined(__linux__)
        const OpenedAhead opened(root);
        QVERIFY(opened.valid());
        receipts::Prefetch prefetch(root);
        prefetch.expect();
        QVERIFY(opened.wait(5000));
        QVERIFY(writer.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        prefetch.ask(manyIds());
        // From here to the join there is no QVERIFY: it returns from the function when it fails,
        // and destroying a thread that was not joined ends the program.
        std::thread lifter([&writer] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            (void)writer.exec(QStringLiteral("COMMIT"));
        });
        answer = prefetch.answer();
        lifter.join();
#endif
    }
    QVERIFY(answer);
    QCOMPARE(answer->size(), 200);
    for (const QList<Receipt>& list : std::as_const(*answer)) {
        QCOMPARE(list.size(), 1);
        // A lookup repeated after the lifter's COMMIT would have found 100 tokens and failed here.
        QVERIFY(!list.first().tokens);
    }
}

// The lookups stop 0.8 s after the databases were opened, however long each waits: here the
// Codex application holds its run database, and lets it go only after that.
void TestReceipts::budgetEndsTheLookups_data() {
    // How far the still clock is moved while the lookups wait: 90 ms is well within the 800 ms
    // budget, 850 ms is past it.
    QTest::addColumn<int>("passedMs");
    QTest::addColumn<bool>("goesOn");
    QTest::newRow("within the budget the lookups go on") << 90 << true;
    QTest::newRow("past the budget they have stopped") << 850 << false;
}

void TestReceipts::budgetEndsTheLookups() {
#if !defined(__linux__)
    QSKIP("seeing when the databases are open needs inotify");
#else
    QFETCH(int, passedMs);
    QFETCH(bool, goesOn);
    TempHome home;
    const qint64 base = baseTime();
    const QString root = layManyLinkedRuns(home, base);
    QVERIFY(!root.isEmpty());
    QCOMPARE(receipts::fetch(manyIds(), root).size(), 200); // unlocked, all are found
    WritableDatabase writer(root + QStringLiteral("/sqlite/codex.db"));
    // For the exclusive lock below, which may have to wait for a reader to let go for a moment.
    QVERIFY(writer.exec(QStringLiteral("PRAGMA busy_timeout=2000")));

    StillClock clock;
    const OpenedAhead opened(root);
    QVERIFY(opened.valid());
    receipts::Prefetch prefetch(root);
    prefetch.expect();
    QVERIFY(opened.wait(5000));
    QVERIFY(writer.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    prefetch.ask(manyIds());
    // Set by the test's thread and read by the holder, hence atomic.
    std::atomic<bool> answered{false};
    std::thread holder([&] {
        // Each lookup now waits on the lock and finds nothing.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Milliseconds to nanoseconds: 850 becomes 850000000.
        clock.advance(quint64(passedMs) * 1'000'000);
        // The lookup waiting now finds nothing either; the next one is the first to see the
        // time. Past the budget the fetch ends while the lock still holds; a fetch that did not
        // would find the runs once it goes.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        QElapsedTimer waited;
        waited.start();
        // Past the budget the lock stays until the answer is in, so an empty answer comes from the
        // lookups stopping. The 3 s limit keeps a fetch that waits for the lock from hanging the
        // test. Within the budget the loop is skipped and the lock goes at once.
        while (!goesOn && !answered && waited.elapsed() < 3000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        (void)writer.exec(QStringLiteral("COMMIT"));
    });
    const auto answer = prefetch.answer();
    // Set before the join, as the holder may be waiting for it to lift the lock.
    answered = true;
    holder.join();
    QVERIFY(answer);
    // Within the budget the automations looked up after the lock went give their runs; past it
    // none was reached in time. There is an answer in both cases, empty in the second.
    QCOMPARE(!answer->isEmpty(), goesOn);
#endif
}

QTEST_GUILESS_MAIN(TestReceipts)
#include "test_receipts.moc"
