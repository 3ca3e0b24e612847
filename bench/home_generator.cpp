#include "home_generator.h"

#include "registrations/registration_store.h"
#include "sampling/command_runner.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cstdlib>
#include <memory>
#include <plist/plist.h>
#include <sqlite3.h>
#include <unistd.h>

namespace lanthorn::bench {

namespace {

constexpr int kProjects = 40;
constexpr int kOtherProcesses = 300;
const QString kLaunchctl = QStringLiteral("/bin/launchctl");
const QString kPs = QStringLiteral("/bin/ps");
// Where a scan finds the crontab program (crontab::program()).
bool isCrontab(const QString& executable) {
    return executable == u"/usr/bin/crontab" || executable == u"/bin/crontab";
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QString label(int i) {
    return QStringLiteral("com.example.bench.agent%1").arg(i, 4, 10, QChar(u'0'));
}

QString automationId(int i) {
    return QStringLiteral("automation-%1").arg(i, 4, 10, QChar(u'0'));
}

qint64 pidOf(int agent) {
    return 20000 + agent;
}

QString projectFolder(const QString& home, int i) {
    return home + QStringLiteral("/projects/site-%1").arg(i % kProjects);
}

// Each agent gets another mix of triggers, so every part of the sentence is built somewhere.
QByteArray triggers(int i) {
    switch (i % 4) {
    case 0:
        return "\t<key>StartInterval</key>\n\t<integer>" + QByteArray::number(300 * (i % 12 + 1)) +
               "</integer>\n\t<key>RunAtLoad</key>\n\t<true/>\n";
    case 1:
        return "\t<key>StartCalendarInterval</key>\n\t<dict>\n\t\t<key>Hour</key>\n\t\t<integer>" +
               QByteArray::number(i % 24) + "</integer>\n\t\t<key>Minute</key>\n\t\t<integer>" +
               QByteArray::number(i % 60) + "</integer>\n\t</dict>\n";
    case 2:
        return "\t<key>KeepAlive</key>\n\t<dict>\n\t\t<key>SuccessfulExit</key>\n\t\t<false/>\n"
               "\t</dict>\n\t<key>RunAtLoad</key>\n\t<true/>\n";
    default:
        return "\t<key>WatchPaths</key>\n\t<array>\n\t\t<string>/tmp/bench-watch</string>\n"
               "\t</array>\n\t<key>KeepAlive</key>\n\t<true/>\n";
    }
}

QByteArray agentXml(int i, const QString& home) {
    const QByteArray n = QByteArray::number(i);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n\t<key>Label</key>\n\t<string>" +
           label(i).toUtf8() +
           "</string>\n\t<key>ProgramArguments</key>\n\t<array>\n"
           "\t\t<string>/usr/local/bin/bench-tool</string>\n\t\t<string>--config</string>\n"
           "\t\t<string>/usr/local/etc/bench-tool/agent" +
           n +
           ".conf</string>\n\t\t<string>--verbose</string>\n\t</array>\n"
           "\t<key>EnvironmentVariables</key>\n\t<dict>\n\t\t<key>PATH</key>\n"
           "\t\t<string>/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin</string>\n"
           "\t\t<key>LANG</key>\n\t\t<string>zh_CN.UTF-8</string>\n\t</dict>\n"
           "\t<key>WorkingDirectory</key>\n\t<string>" +
           QFile::encodeName(projectFolder(home, i)) + "</string>\n" + triggers(i) +
           "\t<key>StandardOutPath</key>\n\t<string>/tmp/bench-agent" + n +
           ".out.log</string>\n\t<key>StandardErrorPath</key>\n\t<string>/tmp/bench-agent" + n +
           ".err.log</string>\n\t<key>ProcessType</key>\n\t<string>Background</string>\n"
           "</dict>\n</plist>\n";
}

// The same list in Apple's binary format, written by libplist.
std::optional<QByteArray> toBinary(const QByteArray& xml) {
    plist_t root = nullptr;
    plist_from_xml(xml.constData(), static_cast<uint32_t>(xml.size()), &root);
    if (!root)
        return std::nullopt;
    const std::unique_ptr<void, void (*)(plist_t)> owned(root, plist_free);
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bin, &length);
    if (!bin)
        return std::nullopt;
    QByteArray out(bin, static_cast<qsizetype>(length));
    std::free(bin);
    return out;
}

QByteArray rule(int i) {
    switch (i % 5) {
    case 0:
        return "RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;BYHOUR=9;BYMINUTE=0";
    case 1:
        return "FREQ=DAILY;BYHOUR=" + QByteArray::number(i % 24) +
               ";BYMINUTE=" + QByteArray::number(i % 60) + ";BYSECOND=0";
    case 2:
        return "FREQ=MINUTELY;INTERVAL=" + QByteArray::number(i % 50 + 10);
    case 3:
        return "FREQ=WEEKLY;BYDAY=MO,WE;BYHOUR=7;BYMINUTE=5";
    default:
        return "FREQ=HOURLY;INTERVAL=2";
    }
}

// Shaped like a real automation file: a long prompt, the keys the scan reads and a few it
// does not, and a table after them.
QByteArray automationToml(int i, const QString& home) {
    const QByteArray id = automationId(i).toUtf8();
    return "version = 1\nid = \"" + id + "\"\nkind = \"cron\"\nname = \"每日巡检 " +
           QByteArray::number(i) +
           "\"\nprompt = \"Every morning, read the new issues in the tracker, summarise what "
           "changed since yesterday, list the ones that need an answer today, and write the "
           "summary to notes/daily.md. Keep it short: one line per issue, newest first.\\n\\n"
           "Rules:\\n- never close an issue\\n- never push\\n- ask before running anything that "
           "writes outside the project folder\\n- mention blocked work first\\n\\nWhen nothing "
           "changed, write a single line saying so and stop.\"\nstatus = \"" +
           (i % 7 == 3 ? QByteArray("PAUSED") : QByteArray("ACTIVE")) + "\"\nrrule = \"" + rule(i) +
           "\"\nmodel = \"gpt-5\"\nreasoning_effort = \"medium\"\n"
           "execution_environment = \"local\"\ncwds = [\"" +
           QFile::encodeName(projectFolder(home, i)) +
           "\"]\ncreated_at = 1778061852805\nupdated_at = 1778931000000\n\n[notify]\n"
           "on_failure = true\n";
}

/// One read-write connection for laying out a database; closed on every way out.
class Database {
public:
    explicit Database(const QString& path) {
        sqlite3* handle = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &handle,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK)
            m_handle = handle;
        else
            sqlite3_close(handle);
    }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database() { sqlite3_close(m_handle); }
    [[nodiscard]] bool exec(const QString& sql) const {
        return m_handle && sqlite3_exec(m_handle, sql.toUtf8().constData(), nullptr, nullptr,
                                        nullptr) == SQLITE_OK;
    }

private:
    sqlite3* m_handle = nullptr;
};

} // namespace

GeneratedHome::GeneratedHome(const QString& root, const HomeShape& shape) {
    m_root = QFileInfo(root).canonicalFilePath();
    if (m_root.isEmpty())
        return;
    m_home = m_root + QStringLiteral("/home");
    m_listingFile = m_root + QStringLiteral("/outputs/launchctl.out");
    m_psFile = m_root + QStringLiteral("/outputs/ps.out");
    m_crontabFile = m_root + QStringLiteral("/outputs/crontab.out");
    for (int p = 0; p < kProjects; ++p)
        if (!QDir().mkpath(projectFolder(m_home, p)))
            return;
    writeOutputs(shape);
    m_valid = writeAgents(shape) && writeAutomations(shape) && writeDatabases(shape) &&
              writeExtras(shape) && writeFile(m_listingFile, m_listing.toUtf8()) &&
              writeFile(m_psFile, m_ps.toUtf8()) && writeFile(m_crontabFile, m_crontab.toUtf8());
}

bool GeneratedHome::writeAgents(const HomeShape& shape) {
    for (int i = 0; i < shape.agents; ++i) {
        const QByteArray xml = agentXml(i, m_home);
        std::optional<QByteArray> bytes = xml;
        if (i % 2 == 1)
            bytes = toBinary(xml);
        if (!bytes ||
            !writeFile(m_home + QStringLiteral("/Library/LaunchAgents/%1.plist").arg(label(i)),
                       *bytes))
            return false;
    }
    return true;
}

bool GeneratedHome::writeAutomations(const HomeShape& shape) {
    for (int i = 0; i < shape.automations; ++i)
        if (!writeFile(
                m_home +
                    QStringLiteral("/.codex/automations/%1/automation.toml").arg(automationId(i)),
                automationToml(i, m_home)))
            return false;
    return true;
}

bool GeneratedHome::writeDatabases(const HomeShape& shape) {
    const QString codex = m_home + QStringLiteral("/.codex");
    if (!QDir().mkpath(codex + QStringLiteral("/sqlite")))
        return false;
    // The columns the queries read, with some of the ones the Codex application keeps beside
    // them. Without the indexes every count in the run query scans its whole table.
    QString runs = QStringLiteral(
        "CREATE TABLE automations(id TEXT PRIMARY KEY, name TEXT NOT NULL, kind TEXT NOT NULL,"
        " status TEXT NOT NULL, rrule TEXT, remote_host TEXT, last_run_at INTEGER,"
        " created_at INTEGER, updated_at INTEGER);"
        "CREATE TABLE automation_runs(id INTEGER PRIMARY KEY, automation_id TEXT NOT NULL,"
        " created_at INTEGER NOT NULL, status TEXT, thread_id TEXT);");
    if (shape.indexed)
        runs += QStringLiteral(
            "CREATE INDEX runs_by_automation ON automation_runs(automation_id, created_at);"
            "CREATE INDEX runs_by_thread ON automation_runs(thread_id);");
    runs += QStringLiteral("BEGIN;");
    QString threads = QStringLiteral(
        "CREATE TABLE threads(id TEXT PRIMARY KEY, title TEXT NOT NULL DEFAULT '',"
        " cwd TEXT, created_at_ms INTEGER, updated_at_ms INTEGER,"
        " tokens_used INTEGER NOT NULL DEFAULT 0, has_user_event INTEGER NOT NULL DEFAULT 0,"
        " attached_thread_parent_id TEXT);BEGIN;");
    const qint64 now = QDateTime::currentMSecsSinceEpoch() - 3600000;
    for (int a = 0; a < shape.recorded && a < shape.automations; ++a) {
        const QString id = automationId(a);
        const qint64 newest = now - static_cast<qint64>(a) * 60000;
        runs += QStringLiteral("INSERT INTO automations VALUES('%1','每日巡检 %2','cron','ACTIVE',"
                               "'%3',NULL,%4,1778061852805,1778931000000);")
                    .arg(id)
                    .arg(a)
                    .arg(QString::fromUtf8(rule(a)))
                    .arg(newest);
        for (int r = 0; r < shape.runs; ++r) {
            const qint64 at = newest - static_cast<qint64>(r) * 86400000;
            const QString thread = QUuid::createUuid().toString(QUuid::WithoutBraces);
            runs += QStringLiteral(
                        "INSERT INTO automation_runs(automation_id,created_at,status,thread_id)"
                        " VALUES('%1',%2,'ACCEPTED','%3');")
                        .arg(id)
                        .arg(at)
                        .arg(thread);
            threads += QStringLiteral("INSERT INTO threads(id,title,cwd,created_at_ms,"
                                      "updated_at_ms,tokens_used) VALUES('%1','巡检',"
                                      "'%2',%3,%4,%5);")
                           .arg(thread, projectFolder(m_home, a))
                           .arg(at + 1500)
                           .arg(at + 180000)
                           .arg(20000 + a * 10 + r);
        }
    }
    const Database runsDb(codex + QStringLiteral("/sqlite/codex.db"));
    const Database threadsDb(codex + QStringLiteral("/state_5.sqlite"));
    return runsDb.exec(runs + QStringLiteral("COMMIT;")) &&
           threadsDb.exec(threads + QStringLiteral("COMMIT;"));
}

bool GeneratedHome::writeExtras(const HomeShape& shape) {
    for (int i = 0; i < shape.extraFiles; ++i) {
        if (!writeFile(m_home + QStringLiteral("/Library/LaunchAgents/zz-extra-%1.txt").arg(i),
                       QByteArrayLiteral("not a definition\n")) ||
            !writeFile(m_home + QStringLiteral("/.codex/automations/zz-extra-%1").arg(i),
                       QByteArrayLiteral("not a folder\n")))
            return false;
    }
    if (shape.depth > 0) {
        for (int p = 0; p < kProjects; ++p) {
            QString deep = projectFolder(m_home, p);
            for (int d = 0; d < shape.depth; ++d)
                deep += QStringLiteral("/d");
            if (!QDir().mkpath(deep))
                return false;
        }
    }
    return true;
}

void GeneratedHome::writeOutputs(const HomeShape& shape) {
    // A table as people write one: a zone and a mail line, then entries with a comment above.
    m_crontab = QStringLiteral("MAILTO=\"\"\nCRON_TZ=Asia/Shanghai\n");
    for (int i = 0; i < shape.cronLines; ++i)
        m_crontab += QStringLiteral("# 备份第 %1 批\n%2 %3 * * %4 %5/bin/backup-%1.sh --quiet\n")
                         .arg(i)
                         .arg(i % 60)
                         .arg(i % 24)
                         .arg(i % 7 == 0 ? QStringLiteral("1-5") : QStringLiteral("*"))
                         .arg(m_home);
    m_listing = QStringLiteral("PID\tStatus\tLabel\n");
    const QString uid = QString::number(::getuid());
    for (int i = 0; i < shape.agents; ++i)
        m_listing += (i % 2 == 0 ? QString::number(pidOf(i)) : QStringLiteral("-")) +
                     QStringLiteral("\t0\t") + label(i) + u'\n';
    // ps prints right-aligned columns; the user's other processes come first, as they would.
    for (int p = 0; p < kOtherProcesses; ++p)
        m_ps += QStringLiteral("%1 %2 %3 %4\n")
                    .arg(100 + p, 5)
                    .arg(uid, 5)
                    .arg(QString::number(0.1 * (p % 30), 'f', 1), 4)
                    .arg(4096 + p * 16, 8);
    for (int i = 0; i < shape.agents; i += 2)
        m_ps += QStringLiteral("%1 %2 %3 %4\n")
                    .arg(pidOf(i), 5)
                    .arg(uid, 5)
                    .arg(QString::number(0.1 * (i % 40), 'f', 1), 4)
                    .arg(20480 + i * 8, 8);
}

CommandRunner GeneratedHome::scripted() const {
    return [listing = m_listing, ps = m_ps, crontab = m_crontab](
               const QString& executable, const QStringList&) -> std::optional<QString> {
        if (executable == kLaunchctl)
            return listing;
        if (executable == kPs)
            return ps;
        if (isCrontab(executable))
            return crontab;
        return std::nullopt;
    };
}

CommandRunner GeneratedHome::spawning() const {
    return [listing = m_listingFile, ps = m_psFile, crontab = m_crontabFile](
               const QString& executable, const QStringList&) -> std::optional<QString> {
        if (executable == kLaunchctl)
            return readSnapshot(QStringLiteral("/bin/cat"), {listing});
        if (executable == kPs)
            return readSnapshot(QStringLiteral("/bin/cat"), {ps});
        if (isCrontab(executable))
            return readSnapshot(QStringLiteral("/bin/cat"), {crontab});
        return std::nullopt;
    };
}

Registrations GeneratedHome::registrations(int count) const {
    Registrations rules;
    for (int i = 0; i < count; ++i) {
        const QString daily =
            m_home + QStringLiteral("/projects/site-%1/daily-%2.md").arg(i % kProjects).arg(i);
        if (!writeFile(daily, QByteArrayLiteral("# report\n")))
            return {};
        Registration r;
        r.project = QStringLiteral("项目 %1").arg(i % kProjects);
        r.purpose = QStringLiteral("每天整理第 %1 批数据").arg(i);
        r.path = daily;
        r.minute = 8 * 60 + 30;
        r.revision = registrations::revision(
            m_home + QStringLiteral("/Library/LaunchAgents/%1.plist").arg(label(i)));
        rules.insert(QStringLiteral("launch:") + label(i), r);
    }
    return rules;
}

} // namespace lanthorn::bench
