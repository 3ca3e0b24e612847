// The Codex databases are read without leaving a trace and without waiting on odd files.
#include "codexdb/receipts.h"
#include "codexdb/writable_database.h"
#include "support/temp_home.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace lanthorn;
using namespace std::chrono_literals;
using test::kCodexSchema;
using test::TempHome;
using test::WritableDatabase;

namespace {

enum class Mode { rollback, wal };
// What lies beside each database: nothing, a journal kept by the persistent journal mode, the
// side files of a writer that is still running, copies of them left as by a writer that died,
// or only one of the two.
enum class Sides { none, persistentJournal, runningWriter, leftBehind, walOnly, shmOnly };

constexpr qint64 kHour = 3600000;

const QString kStateSchema = QStringLiteral(
    "CREATE TABLE threads(id TEXT PRIMARY KEY, tokens_used INTEGER, has_user_event INTEGER,"
    " created_at_ms INTEGER, updated_at_ms INTEGER, attached_thread_parent_id TEXT);");

const QStringList kIds{QStringLiteral("codex:old"), QStringLiteral("codex:new")};
const QStringList kBoth{QStringLiteral("codex:new 20"), QStringLiteral("codex:old 10")};
const QStringList kOldOnly{QStringLiteral("codex:old 10")};

qint64 baseTime() {
    return QDateTime::currentMSecsSinceEpoch() / 1000 * 1000 - 3 * kHour;
}

// One automation with one run tied to conversation number thread.
QString automationRows(const QString& id, int thread, qint64 base) {
    const QString uuid = QStringLiteral("0195a1b2-c3d4-7e5f-8a9b-00000000000%1").arg(thread);
    return QStringLiteral("INSERT INTO automations VALUES('%1','cron',NULL,%2);"
                          "INSERT INTO automation_runs VALUES('%1',%2,'%3');")
        .arg(id)
        .arg(base)
        .arg(uuid);
}

QString threadRow(int thread, int tokens, qint64 base, const QString& table) {
    const QString uuid = QStringLiteral("0195a1b2-c3d4-7e5f-8a9b-00000000000%1").arg(thread);
    return QStringLiteral("INSERT INTO %1 VALUES('%2',%3,0,%4,%5,NULL);")
        .arg(table, uuid)
        .arg(tokens)
        .arg(base + 2000)
        .arg(base + 90000);
}

// "id tokens" per receipt, ids in order.
QStringList summary(const QHash<QString, QList<Receipt>>& answer) {
    QStringList out;
    for (auto it = answer.begin(); it != answer.end(); ++it)
        for (const Receipt& r : it.value())
            out.append(it.key() + u' ' +
                       (r.tokens ? QString::number(*r.tokens) : QStringLiteral("-")));
    out.sort();
    return out;
}

#if defined(__APPLE__)
const timespec& modified(const struct stat& st) {
    return st.st_mtimespec;
}
const timespec& changed(const struct stat& st) {
    return st.st_ctimespec;
}
#else
const timespec& modified(const struct stat& st) {
    return st.st_mtim;
}
const timespec& changed(const struct stat& st) {
    return st.st_ctim;
}
#endif

// Every item below folder with its kind, size, mode and both change times.
QStringList listing(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st = {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        out.append(QStringLiteral("%1 %2 %3 %4 %5.%6 %7.%8")
                       .arg(path.mid(folder.size()))
                       .arg(st.st_mode, 0, 8)
                       .arg(st.st_size)
                       .arg(st.st_nlink)
                       .arg(modified(st).tv_sec)
                       .arg(modified(st).tv_nsec)
                       .arg(changed(st).tv_sec)
                       .arg(changed(st).tv_nsec));
    }
    out.sort();
    return out;
}

/// The sqlite3 shell as a second program that keeps both databases open in WAL mode: "old"
/// checkpointed into the database files, "new" only in the write-ahead logs.
class RunningWriter {
public:
    RunningWriter(const QString& codex, const QString& state, qint64 base) {
        const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (shell.isEmpty())
            return;
        m_process.start(shell, {QStringLiteral("-batch"), codex});
        if (!m_process.waitForStarted())
            return;
        const QString script =
            QStringLiteral("PRAGMA journal_mode=WAL;ATTACH '%1' AS s;PRAGMA s.journal_mode=WAL;")
                .arg(state) +
            kCodexSchema +
            QString(kStateSchema).replace(u"TABLE threads"_qs, u"TABLE s.threads"_qs) +
            automationRows(QStringLiteral("old"), 1, base) +
            threadRow(1, 10, base, QStringLiteral("s.threads")) +
            QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);PRAGMA wal_autocheckpoint=0;") +
            automationRows(QStringLiteral("new"), 2, base) +
            threadRow(2, 20, base, QStringLiteral("s.threads")) +
            QStringLiteral("\n.print ready\n");
        m_process.write(script.toUtf8());
        while (!m_process.readAllStandardOutput().contains("ready") &&
               m_process.waitForReadyRead(10000)) {
        }
        m_ready = QFileInfo::exists(codex + QStringLiteral("-wal"));
    }
    ~RunningWriter() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }
    RunningWriter(const RunningWriter&) = delete;
    RunningWriter& operator=(const RunningWriter&) = delete;
    [[nodiscard]] bool ready() const { return m_ready; }

private:
    QProcess m_process;
    bool m_ready = false;
};

bool layPlain(const QString& path, const QString& rows, Mode mode, bool persistentJournal) {
    WritableDatabase db(path);
    QString pragmas = mode == Mode::wal ? QStringLiteral("PRAGMA journal_mode=WAL;") : QString();
    if (persistentJournal)
        pragmas += QStringLiteral("PRAGMA journal_mode=PERSIST;");
    return db.exec(pragmas + rows);
}

/// Calls f on its own thread; if it has not returned after three seconds, opens every FIFO
/// for writing until it does (so a blocked open comes back) and says so through hung.
template <typename F> auto unblocked(F f, const QStringList& fifos, bool& hung) -> decltype(f()) {
    auto future = std::async(std::launch::async, f);
    hung = future.wait_for(3s) != std::future_status::ready;
    while (future.wait_for(10ms) != std::future_status::ready) {
        for (const QString& fifo : fifos) {
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    }
    return future.get();
}

} // namespace

Q_DECLARE_METATYPE(Mode)
Q_DECLARE_METATYPE(Sides)

class TestGuardedFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void leavesNoTrace_data();
    void leavesNoTrace();
    void oddSideFilesNeverBlock_data();
    void oddSideFilesNeverBlock();
    void swappedDatabaseNeverBlocks();
};

void TestGuardedFiles::leavesNoTrace_data() {
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<Sides>("sides");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("rollback, no side files") << Mode::rollback << Sides::none << kBoth;
    QTest::newRow("rollback, persistent journal")
        << Mode::rollback << Sides::persistentJournal << kBoth;
    QTest::newRow("WAL, no side files") << Mode::wal << Sides::none << kBoth;
    QTest::newRow("WAL, writer running: its committed rows are seen")
        << Mode::wal << Sides::runningWriter << kBoth;
    QTest::newRow("WAL, side files left behind: their rows are seen")
        << Mode::wal << Sides::leftBehind << kBoth;
    // Without the shared memory a reader would have to create it; the file as it is on disk.
    QTest::newRow("WAL, -wal without -shm") << Mode::wal << Sides::walOnly << kOldOnly;
    QTest::newRow("WAL, -shm without -wal") << Mode::wal << Sides::shmOnly << kOldOnly;
}

void TestGuardedFiles::leavesNoTrace() {
    QFETCH(Mode, mode);
    QFETCH(Sides, sides);
    QFETCH(QStringList, expected);

    TempHome home;
    const qint64 base = baseTime();
    const QString root = home.mkdir(QStringLiteral(".codex"));
    home.mkdir(QStringLiteral(".codex/sqlite"));
    const QString codex = root + QStringLiteral("/sqlite/codex.db");
    const QString state = root + QStringLiteral("/state_5.sqlite");
    const QString rows = automationRows(QStringLiteral("old"), 1, base) +
                         automationRows(QStringLiteral("new"), 2, base);
    const QString threads = threadRow(1, 10, base, QStringLiteral("threads")) +
                            threadRow(2, 20, base, QStringLiteral("threads"));

    std::unique_ptr<RunningWriter> writer;
    if (sides == Sides::none || sides == Sides::persistentJournal) {
        const bool journal = sides == Sides::persistentJournal;
        QVERIFY(layPlain(codex, kCodexSchema + rows, mode, journal));
        QVERIFY(layPlain(state, kStateSchema + threads, mode, journal));
        if (journal)
            QVERIFY(QFileInfo::exists(codex + QStringLiteral("-journal")));
    } else if (sides == Sides::runningWriter) {
        writer = std::make_unique<RunningWriter>(codex, state, base);
        if (!writer->ready())
            QSKIP("needs the sqlite3 shell as a second program");
    } else {
        // The files of a running writer, copied as a crash would leave them.
        const QString live = home.mkdir(QStringLiteral("live"));
        RunningWriter source(live + QStringLiteral("/codex.db"), live + QStringLiteral("/state.db"),
                             base);
        if (!source.ready())
            QSKIP("needs the sqlite3 shell as a second program");
        QStringList suffixes{QString()};
        if (sides != Sides::shmOnly)
            suffixes.append(QStringLiteral("-wal"));
        if (sides != Sides::walOnly)
            suffixes.append(QStringLiteral("-shm"));
        for (const QString& s : suffixes) {
            QVERIFY(QFile::copy(live + QStringLiteral("/codex.db") + s, codex + s));
            QVERIFY(QFile::copy(live + QStringLiteral("/state.db") + s, state + s));
        }
    }

    const QStringList before = listing(home.path());
    QCOMPARE(summary(receipts::fetch(kIds, root)), expected);
    QCOMPARE(listing(home.path()), before);
}

void TestGuardedFiles::oddSideFilesNeverBlock_data() {
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("fifo");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<bool>("runsSeen");

    const QString c = QStringLiteral("sqlite/codex.db");
    const QString s = QStringLiteral("state_5.sqlite");
    QTest::newRow("codex.db-journal") << Mode::rollback << c + u"-journal" << QString() << false;
    QTest::newRow("codex.db-wal") << Mode::wal << c + u"-wal" << c + u"-shm" << false;
    QTest::newRow("codex.db-shm") << Mode::wal << c + u"-shm" << c + u"-wal" << false;
    QTest::newRow("state_5.sqlite-journal")
        << Mode::rollback << s + u"-journal" << QString() << true;
    QTest::newRow("state_5.sqlite-wal") << Mode::wal << s + u"-wal" << s + u"-shm" << true;
    QTest::newRow("state_5.sqlite-shm") << Mode::wal << s + u"-shm" << s + u"-wal" << true;
    QTest::newRow("codex.db itself") << Mode::rollback << c << QString() << false;
}

void TestGuardedFiles::oddSideFilesNeverBlock() {
    QFETCH(Mode, mode);
    QFETCH(QString, fifo);
    QFETCH(QString, plain);
    QFETCH(bool, runsSeen);

    TempHome home;
    const qint64 base = baseTime();
    const QString root = home.mkdir(QStringLiteral(".codex"));
    const QString codex = home.file(QStringLiteral(".codex/sqlite/codex.db"));
    home.mkdir(QStringLiteral(".codex/sqlite"));
    if (fifo != QStringLiteral("sqlite/codex.db"))
        QVERIFY(layPlain(codex, kCodexSchema + automationRows(QStringLiteral("old"), 1, base), mode,
                         false));
    QVERIFY(layPlain(root + QStringLiteral("/state_5.sqlite"),
                     kStateSchema + threadRow(1, 10, base, QStringLiteral("threads")), mode,
                     false));
    const QString pipe = home.fifo(u".codex/"_qs + fifo);
    if (!plain.isEmpty())
        home.write(u".codex/"_qs + plain, QByteArray());

    bool hung = false;
    QElapsedTimer clock;
    clock.start();
    const auto answer = unblocked([&] { return receipts::fetch(kIds, root); }, {pipe}, hung);
    QVERIFY2(!hung, "the fetch waited on the FIFO");
    QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(answer.contains(QStringLiteral("codex:old")), runsSeen);
}

void TestGuardedFiles::swappedDatabaseNeverBlocks() {
    TempHome home;
    const qint64 base = baseTime();
    const QString root = home.mkdir(QStringLiteral(".codex"));
    home.mkdir(QStringLiteral(".codex/sqlite"));
    const QString good = home.file(QStringLiteral("good.db"));
    QVERIFY(layPlain(good, kCodexSchema + automationRows(QStringLiteral("old"), 1, base),
                     Mode::rollback, false));
    const QString pipe = home.fifo(QStringLiteral("pipe"));
    const QByteArray target = QFile::encodeName(root + QStringLiteral("/sqlite/codex.db"));
    const QByteArray goodName = QFile::encodeName(good);
    const QByteArray pipeName = QFile::encodeName(pipe);
    const QByteArray spare = QFile::encodeName(home.file(QStringLiteral("spare")));

    // Puts the database and the FIFO in turn at codex.db, each by one atomic rename.
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        while (!stop.load()) {
            for (const QByteArray& source : {goodName, pipeName}) {
                if (::link(source.constData(), spare.constData()) == 0)
                    ::rename(spare.constData(), target.constData());
            }
        }
    });

    QElapsedTimer total;
    total.start();
    int fetches = 0;
    qint64 slowest = 0;
    bool hung = false;
    while (total.elapsed() < 2000 && !hung) {
        QElapsedTimer clock;
        clock.start();
        (void)unblocked([&] { return receipts::fetch(kIds, root); }, {pipe}, hung);
        slowest = std::max(slowest, clock.elapsed());
        ++fetches;
    }
    stop = true;
    swapper.join();
    QVERIFY2(!hung, "a fetch waited on the FIFO swapped in");
    QVERIFY2(slowest < 1500, qPrintable(QString::number(slowest)));
    QVERIFY(fetches > 10);
}

QTEST_GUILESS_MAIN(TestGuardedFiles)
#include "test_guarded_files.moc"
