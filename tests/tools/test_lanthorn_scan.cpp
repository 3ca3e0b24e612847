// End to end: the command-line report run as a real child on a temporary home.
#include "records/records.h"
#include "registrations/registration_store.h"
#include "support/temp_home.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

using namespace lanthorn;

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run scanTool(const QStringList& args, const QString& home, const QString& folder = QString(),
             bool homeEnv = false) {
    QProcess p;
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (homeEnv)
        env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Shanghai"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("zh_CN.UTF-8"));
    // The application's own preferences must not leak in: point them at the temporary home.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(LANTHORN_SCAN_TOOL), args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return Run{};
    }
    return Run{p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

/// An empty registration map: without one the report reads the application's own store, which
/// on a Mac is the real one whatever the environment says.
QString emptyRegistrations(const test::TempHome& home) {
    return home.write("empty-registrations.json", "{}");
}

/// Agents with a calendar, an interval, a program behind a tilde; a linked and an unlabelled
/// file; a Codex automation with a weekday rule.
void explainedHome(const test::TempHome& home) {
    const auto agent = [&](const QString& name, const QByteArray& keys) {
        home.write(QStringLiteral("Library/LaunchAgents/") + name,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" +
                       keys + "</dict></plist>\n");
    };
    agent(QStringLiteral("a-calendar.plist"),
          "<key>Label</key><string>test.calendar</string>"
          "<key>Program</key><string>/nonexistent/tool</string>"
          "<key>StartCalendarInterval</key><dict><key>Hour</key><integer>9</integer>"
          "<key>Minute</key><integer>0</integer></dict>");
    home.symlink(home.file(QStringLiteral("Library/LaunchAgents/a-calendar.plist")),
                 QStringLiteral("Library/LaunchAgents/b-link.plist"));
    agent(QStringLiteral("c-no-label.plist"), "<key>RunAtLoad</key><true/>");
    agent(QStringLiteral("d-interval.plist"),
          "<key>Label</key><string>test.interval</string>"
          "<key>ProgramArguments</key><array><string>/bin/sh</string><string>-c</string>"
          "<string>true</string></array><key>StartInterval</key><integer>300</integer>");
    agent(QStringLiteral("e-tilde.plist"),
          "<key>Label</key><string>test.tilde</string>"
          "<key>ProgramArguments</key><array><string>~/bin/tool</string></array>"
          "<key>RunAtLoad</key><true/>");
    agent(QStringLiteral("f-disabled.plist"),
          "<key>Label</key><string>test.disabled</string><key>Disabled</key><true/>"
          "<key>Program</key><string>/bin/sh</string>"
          "<key>StartCalendarInterval</key><dict><key>Hour</key><integer>9</integer>"
          "<key>Minute</key><integer>0</integer></dict>");
    home.symlink(home.file(QStringLiteral("Library/LaunchAgents/a-calendar.plist")),
                 QStringLiteral(".codex/automations/linked/automation.toml"));
    home.write(".codex/automations/paused/automation.toml",
               "version = 1\nid = \"paused\"\nname = \"Paused report\"\n"
               "status = \"PAUSED\"\nrrule = \"FREQ=DAILY;BYHOUR=9;BYMINUTE=30\"\n");
    home.write(".codex/automations/nightly/automation.toml",
               "version = 1\nid = \"nightly\"\nname = \"Nightly report\"\n"
               "status = \"ACTIVE\"\n"
               "rrule = \"RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;BYHOUR=18;BYMINUTE=0\"\n");
}

} // namespace

class TestLanthornScan : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultHomeFollowsHomeVariable() {
#ifdef Q_OS_MACOS
        QSKIP("on a Mac the home folder comes from the user database, not from HOME");
#endif
        test::TempHome home;
        home.write(".codex/automations/nightly/automation.toml",
                   "version = 1\nid = \"nightly\"\nname = \"Nightly report\"\n"
                   "status = \"ACTIVE\"\nrrule = \"FREQ=DAILY;BYHOUR=9;BYMINUTE=30\"\n");
        const Run run = scanTool(
            {QStringLiteral("--json"), QStringLiteral("--registrations"), emptyRegistrations(home)},
            home.path(), QString(), true);
        QCOMPARE(run.exitCode, 0);
        const QJsonArray entries = QJsonDocument::fromJson(run.out).object()["entries"].toArray();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first()["id"].toString(), QStringLiteral("codex:nightly"));
    }

    void jsonReport() {
        test::TempHome home;
        home.write(".codex/automations/nightly/automation.toml",
                   "version = 1\nid = \"nightly\"\nname = \"Nightly report\"\n"
                   "status = \"PAUSED\"\n"
                   "rrule = \"RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;BYHOUR=18;BYMINUTE=0\"\n");
        Registrations rules;
        Registration r;
        r.project = QStringLiteral("经营日报");
        r.threshold = 5000;
        rules.insert(QStringLiteral("codex:gone"), r);
        const QString regs = home.write("regs.json", registrations::encode(rules));

        const Run run = scanTool({QStringLiteral("--home"), home.path(), QStringLiteral("--json"),
                                  QStringLiteral("--registrations"), regs},
                                 home.path());
        QCOMPARE(run.exitCode, 0);
        QJsonParseError error{};
        const QJsonObject root = QJsonDocument::fromJson(run.out, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(
            root.value(QStringLiteral("sampled")).toString().endsWith(QStringLiteral("+08:00")));
        QVERIFY(root.value(QStringLiteral("warnings")).toArray().isEmpty());
        const QJsonArray entries = root.value(QStringLiteral("entries")).toArray();
        QCOMPARE(entries.size(), 2);

        const QJsonObject job = entries[0].toObject();
        QCOMPARE(job.value(QStringLiteral("id")).toString(), QStringLiteral("codex:nightly"));
        QCOMPARE(job.value(QStringLiteral("schedule")).toString(),
                 QStringLiteral("周一至周五 18:00"));
        QCOMPARE(job.value(QStringLiteral("active")), QJsonValue(false));
        QCOMPARE(job.value(QStringLiteral("pid")), QJsonValue(QJsonValue::Null));
        QCOMPARE(job.value(QStringLiteral("state")).toString(), QStringLiteral("已暂停"));
        QCOMPARE(
            job.value(QStringLiteral("check")).toObject().value(QStringLiteral("case")).toString(),
            QStringLiteral("none"));
        QCOMPARE(job.value(QStringLiteral("checkLabel")).toString(), QStringLiteral("未设置"));
        QVERIFY(job.value(QStringLiteral("file"))
                    .toString()
                    .endsWith(QStringLiteral("nightly/automation.toml")));

        const QJsonObject gone = entries[1].toObject();
        QCOMPARE(gone.value(QStringLiteral("title")).toString(), QStringLiteral("gone"));
        QCOMPARE(gone.value(QStringLiteral("statusLine")).toString(), QStringLiteral("本次未发现"));
        QCOMPARE(gone.value(QStringLiteral("registration"))
                     .toObject()
                     .value(QStringLiteral("threshold")),
                 QJsonValue(5000));
        QCOMPARE(gone.value(QStringLiteral("attention")), QJsonValue(true));
    }

    // The facts that explain a task, through the real tool on a home of real files. No
    // launchctl answers for these labels, so no last exit is known for any of them.
    void explainedEntries_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("nextRunTime"); // the end of the ISO text, or empty for null
        QTest::addColumn<QString>("programProblem");
        QTest::newRow("calendar agent whose program is missing")
            << QStringLiteral("launch:test.calendar") << QStringLiteral("T09:00:00.000+08:00")
            << QStringLiteral("文件不存在");
        QTest::newRow("interval agent with a program that starts")
            << QStringLiteral("launch:test.interval") << QString() << QString();
        QTest::newRow("agent whose program starts with a tilde")
            << QStringLiteral("launch:test.tilde") << QString()
            << QStringLiteral("launchd 不展开 ~");
        QTest::newRow("Codex weekday rule") << QStringLiteral("codex:nightly")
                                            << QStringLiteral("T18:00:00.000+08:00") << QString();
        QTest::newRow("disabled calendar agent")
            << QStringLiteral("launch:test.disabled") << QString() << QString();
        QTest::newRow("paused automation")
            << QStringLiteral("codex:paused") << QString() << QString();
    }

    void explainedEntries() {
        QFETCH(QString, id);
        QFETCH(QString, nextRunTime);
        QFETCH(QString, programProblem);
        test::TempHome home;
        explainedHome(home);
        const QString regs = home.write("regs.json", "{}");
        const Run run = scanTool({QStringLiteral("--home"), home.path(), QStringLiteral("--json"),
                                  QStringLiteral("--registrations"), regs},
                                 home.path());
        QCOMPARE(run.exitCode, 0);
        const QJsonObject root = QJsonDocument::fromJson(run.out).object();
        QCOMPARE(root.value(QStringLiteral("refused")).toArray(),
                 (QJsonArray{
                     QJsonObject{{QStringLiteral("file"), QStringLiteral("b-link.plist")},
                                 {QStringLiteral("reason"), QStringLiteral("符号链接")}},
                     QJsonObject{{QStringLiteral("file"), QStringLiteral("c-no-label.plist")},
                                 {QStringLiteral("reason"), QStringLiteral("缺少 Label")}},
                     QJsonObject{{QStringLiteral("file"), QStringLiteral("linked/automation.toml")},
                                 {QStringLiteral("reason"), QStringLiteral("符号链接")}}}));
        QJsonObject entry;
        for (const QJsonValue v : root.value(QStringLiteral("entries")).toArray())
            if (v.toObject().value(QStringLiteral("id")).toString() == id)
                entry = v.toObject();
        QVERIFY2(!entry.isEmpty(), qPrintable(id));
        QCOMPARE(entry.value(QStringLiteral("lastExit")), QJsonValue(QJsonValue::Null));
        const QJsonValue next = entry.value(QStringLiteral("nextRun"));
        if (nextRunTime.isEmpty())
            QCOMPARE(next, QJsonValue(QJsonValue::Null));
        else
            QVERIFY2(next.toString().endsWith(nextRunTime), qPrintable(next.toString()));
        QCOMPARE(entry.value(QStringLiteral("programProblem")), programProblem.isEmpty()
                                                                    ? QJsonValue(QJsonValue::Null)
                                                                    : QJsonValue(programProblem));
    }

    void refusals_data() {
        QTest::addColumn<QStringList>("args");
        const QString regs = QStringLiteral("--registrations");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")};
        QTest::newRow("missing value") << QStringList{QStringLiteral("--home")};
        QTest::newRow("argument that is no option") << QStringList{QStringLiteral("home")};
        QTest::newRow("unreadable registrations")
            << QStringList{regs, QStringLiteral("/nonexistent/regs.json")};
        // $HOME stands for the temporary home of the run.
        QTest::newRow("registrations from a FIFO") << QStringList{regs, u"$HOME/regs.fifo"_qs};
        QTest::newRow("registrations from an endless device")
            << QStringList{regs, QStringLiteral("/dev/zero")};
        QTest::newRow("registrations over 1 MiB") << QStringList{regs, u"$HOME/big.json"_qs};
        QTest::newRow("registrations through a link") << QStringList{regs, u"$HOME/regs.link"_qs};
        QTest::newRow("registrations that are not a registration map")
            << QStringList{regs, u"$HOME/list.json"_qs};
    }
    void refusals() {
        QFETCH(QStringList, args);
        test::TempHome home;
        home.fifo(QStringLiteral("regs.fifo"));
        const QString regs = home.write("regs.json", "{}");
        home.symlink(regs, QStringLiteral("regs.link"));
        // Well-formed, yet one byte too long.
        home.write("big.json", "{}" + QByteArray(1024 * 1024 - 1, ' '));
        home.write("list.json", "[]");
        args.replaceInStrings(QStringLiteral("$HOME"), home.path());

        const Run run = scanTool(args, home.path());
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY(run.err.startsWith("lanthorn-scan: ") || run.err.startsWith("usage: "));
        QVERIFY(run.err.endsWith('\n') && run.err.count('\n') <= 2);
    }

    void registrationsOfExactly1MiB() {
        test::TempHome home;
        const QString regs = home.write("regs.json", "{}" + QByteArray(1024 * 1024 - 2, ' '));
        const Run run = scanTool(
            {QStringLiteral("--registrations"), regs, QStringLiteral("--home"), home.path()},
            home.path());
        QCOMPARE(run.exitCode, 0);
    }

    // The application's store is looked at before anything parses it: a FIFO, a folder or an
    // oversized file there is said to be unreadable on stderr, and the report goes on.
    void storeThatCannotBeRead_data() {
        QTest::addColumn<QString>("form");
        QTest::newRow("FIFO") << QStringLiteral("fifo");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("over 1 MiB") << QStringLiteral("large");
    }
    void storeThatCannotBeRead() {
        QFETCH(QString, form);
        test::TempHome home;
        const QString store = QStringLiteral(".config/Lanthorn/Lanthorn.conf");
        home.mkdir(QStringLiteral(".config/Lanthorn"));
        if (form == u"fifo")
            home.fifo(store);
        else if (form == u"folder")
            home.mkdir(store);
        else
            home.write(store, "[General]\npadding=" + QByteArray(1024 * 1024, 'x') + "\n");
        const Run run = scanTool({QStringLiteral("--home"), home.path()}, home.path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QByteArray("lanthorn-scan: the preferences store is not a regular file "
                                     "of at most 1 MiB; scanning without the stored "
                                     "registrations\n"));
    }

    void relativeHomeIsTakenFromTheWorkingFolder() {
        test::TempHome home;
        home.write(".codex/automations/nightly/automation.toml",
                   "version = 1\nid = \"nightly\"\nname = \"Nightly\"\nstatus = \"ACTIVE\"\n"
                   "rrule = \"RRULE:FREQ=DAILY;BYHOUR=8;BYMINUTE=0\"\n");
        const QFileInfo folder(home.path());
        const Run run =
            scanTool({QStringLiteral("--home"), folder.fileName(), QStringLiteral("--json"),
                      QStringLiteral("--registrations"), emptyRegistrations(home)},
                     home.path(), folder.path());
        QCOMPARE(run.exitCode, 0);
        const QJsonObject root = QJsonDocument::fromJson(run.out).object();
        QCOMPARE(root.value(QStringLiteral("warnings")).toArray(), QJsonArray());
        const QJsonArray entries = root.value(QStringLiteral("entries")).toArray();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].toObject().value(QStringLiteral("id")).toString(),
                 QStringLiteral("codex:nightly"));
    }

    // Output that cannot be written is a failure, not a report: the full disk here, a closed
    // pipe or a quota elsewhere.
    void unwritableOutput_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("json") << QStringList{QStringLiteral("--json")};
        QTest::newRow("table") << QStringList{};
        QTest::newRow("help") << QStringList{QStringLiteral("--help")};
        QTest::newRow("version") << QStringList{QStringLiteral("--version")};
    }
    void unwritableOutput() {
        QFETCH(QStringList, args);
        if (!QFileInfo(QStringLiteral("/dev/full")).exists())
            QSKIP("this system has no /dev/full");
        test::TempHome home;
        explainedHome(home);
        QProcess p;
        p.setStandardOutputFile(QStringLiteral("/dev/full"));
        p.start(QStringLiteral(LANTHORN_SCAN_TOOL),
                QStringList{QStringLiteral("--home"), home.path(),
                            QStringLiteral("--registrations"), emptyRegistrations(home)} +
                    args);
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        const QByteArray err = p.readAllStandardError();
        QVERIFY2(err.startsWith("lanthorn-scan: cannot write the report"), err.constData());
    }

    void helpAndVersion_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("help") << QStringLiteral("--help") << QByteArray("--registrations <FILE>");
        QTest::newRow("version") << QStringLiteral("--version")
                                 << QByteArray("lanthorn-scan " LANTHORN_VERSION "\n");
    }
    void helpAndVersion() {
        QFETCH(QString, option);
        QFETCH(QByteArray, expected);
        test::TempHome home;
        const Run run = scanTool({option}, home.path());
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(expected), run.out.constData());
        QVERIFY(run.err.isEmpty());
    }

    void tableReportExplainsEntries() {
        test::TempHome home;
        explainedHome(home);
        const QString regs = home.write("regs.json", "{}");
        const Run run = scanTool(
            {QStringLiteral("--home"), home.path(), QStringLiteral("--registrations"), regs},
            home.path());
        QCOMPARE(run.exitCode, 0);
        const QString out = QString::fromUtf8(run.out);
        QVERIFY(out.startsWith(QStringLiteral("任务")));
        QVERIFY(out.section(u'\n', 0, 0).contains(QStringLiteral("下次运行")));
        const QStringList lines = out.split(u'\n');
        const auto line = [&](const QString& title) {
            for (const QString& l : lines)
                if (l.startsWith(title + u' '))
                    return l;
            return QString();
        };
        QVERIFY(line(QStringLiteral("test.calendar"))
                    .contains(QStringLiteral("程序无法启动：文件不存在")));
        QVERIFY(line(QStringLiteral("test.calendar"))
                    .contains(QRegularExpression(QStringLiteral("(今天|明天) 09:00"))));
        QVERIFY(!line(QStringLiteral("test.interval")).contains(QStringLiteral("程序无法启动")));
        QVERIFY(lines.contains(QStringLiteral("未读入：b-link.plist（符号链接）")));
        QVERIFY(lines.contains(QStringLiteral("未读入：c-no-label.plist（缺少 Label）")));
    }

    void tableReport() {
        test::TempHome home;
        // An empty map: on a Mac the real preferences are not redirected by the environment.
        const QString regs = home.write("regs.json", "{}");
        const Run run = scanTool(
            {QStringLiteral("--home"), home.path(), QStringLiteral("--registrations"), regs},
            home.path());
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.startsWith(QStringLiteral("任务").toUtf8()));
        QVERIFY(run.out.contains(QStringLiteral("0 项").toUtf8()));
    }

    // Without --registrations the report reads the application's own store and nothing
    // shared with other programs of the organisation.
    void storeWithoutFallbacks_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("own") << QStringLiteral("Lanthorn/Lanthorn.conf")
                             << QStringList{QStringLiteral("codex:stored")};
        QTest::newRow("organisation") << QStringLiteral("Lanthorn.conf") << QStringList{};
    }
    void storeWithoutFallbacks() {
#ifdef Q_OS_MACOS
        QSKIP("the preferences of a Mac cannot be redirected to a temporary home");
#endif
        QFETCH(QString, file);
        QFETCH(QStringList, ids);
        test::TempHome home;
        {
            Registrations rules;
            Registration r;
            r.project = QStringLiteral("经营日报");
            rules.insert(QStringLiteral("codex:stored"), r);
            QSettings prefs(home.path() + u"/.config/" + file, QSettings::IniFormat);
            prefs.setValue(QStringLiteral("review.v1"), registrations::encode(rules));
        }
        const Run run = scanTool({QStringLiteral("--home"), home.path(), QStringLiteral("--json")},
                                 home.path());
        QCOMPARE(run.exitCode, 0);
        const QJsonArray entries =
            QJsonDocument::fromJson(run.out).object().value(QStringLiteral("entries")).toArray();
        QStringList found;
        for (const QJsonValue& e : entries)
            found.append(e.toObject().value(QStringLiteral("id")).toString());
        QCOMPARE(found, ids);
    }
};

QTEST_GUILESS_MAIN(TestLanthornScan)
#include "test_lanthorn_scan.moc"
