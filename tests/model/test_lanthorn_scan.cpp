// End to end: the command-line report run as a real child on a temporary home.
#include "records/records.h"
#include "registrations/registration_store.h"
#include "support/temp_home.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTest>

using namespace lanthorn;

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run scanTool(const QStringList& args, const QString& home) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Shanghai"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("zh_CN.UTF-8"));
    // The application's own preferences must not leak in: point them at the temporary home.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(LANTHORN_SCAN_TOOL), args);
    p.waitForFinished(30000);
    return Run{p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

} // namespace

class TestLanthornScan : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void jsonReport() {
        test::TempHome home;
        home.write(".codex/automations/nightly/automation.toml",
                   "version = 1\nid = \"nightly\"\nname = \"Nightly report\"\n"
                   "status = \"PAUSED\"\n"
                   "rrule = \"RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;BYHOUR=18;BYMINUTE=0\"\n");
        Rules rules;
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

    void refusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")};
        QTest::newRow("missing value") << QStringList{QStringLiteral("--home")};
        QTest::newRow("unreadable registrations") << QStringList{
            QStringLiteral("--registrations"), QStringLiteral("/nonexistent/regs.json")};
    }
    void refusals() {
        QFETCH(QStringList, args);
        test::TempHome home;
        const Run run = scanTool(args, home.path());
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY(run.err.startsWith("lanthorn-scan: ") || run.err.startsWith("usage: "));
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
            Rules rules;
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
