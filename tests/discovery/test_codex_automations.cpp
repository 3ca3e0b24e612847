#include "discovery/codex_automations.h"
#include "discovery/config_files.h"
#include "discovery/schedule_sentence.h"
#include "support/temp_home.h"

#include <QtTest>

#include <mutex>

using namespace lanthorn;
using namespace lanthorn::inventory;
using namespace Qt::StringLiterals;

namespace {

QByteArray contents(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Lays out a committed automation fixture in the temporary home under the folder name given.
QString install(const test::TempHome& home, const QString& fixture, const QString& folder) {
    QByteArray bytes = contents(test::fixture(u"automations/"_s + fixture + u"/automation.toml"_s));
    bytes.replace("@HOME@", QFile::encodeName(home.path()));
    return home.write(u".codex/automations/"_s + folder + u"/automation.toml"_s, bytes);
}

FieldMap base(const QString& id) {
    return {{u"version"_s, u"1"_s},
            {u"id"_s, id},
            {u"name"_s, u"Report"_s},
            {u"status"_s, u"ACTIVE"_s}};
}

} // namespace

class TestCodexAutomations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sentence_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("sentence");
        const QString fallback = u"按 Codex 计划"_s;

        QTest::newRow("daily") << u"FREQ=DAILY;BYHOUR=9;BYMINUTE=30"_s << u"每天 09:30"_s;
        QTest::newRow("workdays with prefix")
            << u"RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;BYHOUR=18;BYMINUTE=0"_s
            << u"周一至周五 18:00"_s;
        QTest::newRow("two weekdays")
            << u"FREQ=WEEKLY;BYDAY=MO,WE;BYHOUR=7;BYMINUTE=5"_s << u"每周一、三 07:05"_s;
        QTest::newRow("workdays out of order")
            << u"FREQ=WEEKLY;BYDAY=TU,MO,WE,TH,FR;BYHOUR=9;BYMINUTE=0"_s
            << u"每周二、一、三、四、五 09:00"_s;
        QTest::newRow("daily with days")
            << u"FREQ=DAILY;BYDAY=SA,SU;BYHOUR=10;BYMINUTE=0"_s << u"每周六、日 10:00"_s;
        QTest::newRow("weekly without days")
            << u"FREQ=WEEKLY;BYHOUR=9;BYMINUTE=0"_s << u"每周 09:00"_s;
        QTest::newRow("hourly") << u"FREQ=HOURLY"_s << u"每 1 小时"_s;
        QTest::newRow("every 15 minutes") << u"FREQ=MINUTELY;INTERVAL=15"_s << u"每 15 分钟"_s;
        QTest::newRow("leading zero interval") << u"FREQ=HOURLY;INTERVAL=02"_s << u"每 2 小时"_s;
        QTest::newRow("hourly ignores seconds") << u"FREQ=HOURLY;BYSECOND=30"_s << u"每 1 小时"_s;
        QTest::newRow("largest interval")
            << u"FREQ=MINUTELY;INTERVAL=99999"_s << u"每 99999 分钟"_s;
        QTest::newRow("second zero allowed")
            << u"FREQ=DAILY;BYHOUR=21;BYMINUTE=0;BYSECOND=0"_s << u"每天 21:00"_s;
        QTest::newRow("empty pieces dropped")
            << u";;FREQ=DAILY;;BYHOUR=9;BYMINUTE=0;"_s << u"每天 09:00"_s;
        QTest::newRow("no rule") << QString() << fallback;
        QTest::newRow("interval 2 daily")
            << u"FREQ=DAILY;INTERVAL=2;BYHOUR=9;BYMINUTE=0"_s << fallback;
        QTest::newRow("no minute") << u"FREQ=DAILY;BYHOUR=9"_s << fallback;
        QTest::newRow("second 30") << u"FREQ=DAILY;BYHOUR=9;BYMINUTE=0;BYSECOND=30"_s << fallback;
        QTest::newRow("monthly") << u"FREQ=MONTHLY;BYHOUR=9;BYMINUTE=0"_s << fallback;
        QTest::newRow("hourly with minute") << u"FREQ=HOURLY;BYMINUTE=15"_s << fallback;
        QTest::newRow("repeated day")
            << u"FREQ=WEEKLY;BYDAY=MO,MO;BYHOUR=9;BYMINUTE=0"_s << fallback;
        QTest::newRow("lower case") << u"freq=daily;byhour=9;byminute=0"_s << fallback;
        QTest::newRow("no frequency") << u"BYHOUR=9;BYMINUTE=0"_s << fallback;
        QTest::newRow("list of hours") << u"FREQ=DAILY;BYHOUR=9,17;BYMINUTE=0"_s << fallback;
        QTest::newRow("hour 24") << u"FREQ=DAILY;BYHOUR=24;BYMINUTE=0"_s << fallback;
        QTest::newRow("minute 60") << u"FREQ=DAILY;BYHOUR=9;BYMINUTE=60"_s << fallback;
        QTest::newRow("numbered day") << u"FREQ=WEEKLY;BYDAY=1MO;BYHOUR=9;BYMINUTE=0"_s << fallback;
        QTest::newRow("empty day") << u"FREQ=WEEKLY;BYDAY=MO,;BYHOUR=9;BYMINUTE=0"_s << fallback;
        QTest::newRow("lower-case day")
            << u"FREQ=WEEKLY;BYDAY=mo;BYHOUR=9;BYMINUTE=0"_s << fallback;
        QTest::newRow("repeated name")
            << u"FREQ=DAILY;FREQ=DAILY;BYHOUR=9;BYMINUTE=0"_s << fallback;
        QTest::newRow("unknown name") << u"FREQ=DAILY;BYHOUR=9;BYMINUTE=0;COUNT=3"_s << fallback;
        QTest::newRow("piece without a value") << u"FREQ=DAILY;BYHOUR;BYMINUTE=0"_s << fallback;
        QTest::newRow("piece with two equals") << u"FREQ=DAILY=X;BYHOUR=9;BYMINUTE=0"_s << fallback;
        QTest::newRow("interval zero") << u"FREQ=HOURLY;INTERVAL=0"_s << fallback;
        QTest::newRow("interval 100000") << u"FREQ=HOURLY;INTERVAL=100000"_s << fallback;
        QTest::newRow("interval not a number") << u"FREQ=HOURLY;INTERVAL=two"_s << fallback;
        QTest::newRow("interval overflowing")
            << u"FREQ=HOURLY;INTERVAL=99999999999999999999999"_s << fallback;
        QTest::newRow("full-width digits") << u"FREQ=DAILY;BYHOUR=９;BYMINUTE=0"_s << fallback;
        QTest::newRow("prefix in lower case") << u"rrule:FREQ=HOURLY"_s << fallback;
        QTest::newRow("rule of 513 bytes") << u"FREQ=HOURLY"_s + QString(502, u';') << fallback;
        QTest::newRow("rule of 512 bytes")
            << u"FREQ=HOURLY"_s + QString(501, u';') << u"每 1 小时"_s;
    }

    void sentence() {
        QFETCH(QString, rule);
        QFETCH(QString, sentence);
        QCOMPARE(schedule::codex(rule.isNull() ? std::nullopt : std::optional(rule)).sentence,
                 sentence);
    }

    void calendar_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("rules"); // weekday@hh:mm, "*" for every day
        QTest::newRow("daily") << u"FREQ=DAILY;BYHOUR=9;BYMINUTE=30"_s << u"*@09:30"_s;
        QTest::newRow("workdays")
            << u"RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;BYHOUR=18;BYMINUTE=0"_s
            << u"1@18:00 2@18:00 3@18:00 4@18:00 5@18:00"_s;
        QTest::newRow("weekend, Sunday as 0")
            << u"FREQ=DAILY;BYDAY=SA,SU;BYHOUR=10;BYMINUTE=0"_s << u"6@10:00 0@10:00"_s;
        QTest::newRow("weekly without days: depends on the start")
            << u"FREQ=WEEKLY;BYHOUR=9;BYMINUTE=0"_s << QString();
        QTest::newRow("hourly: depends on the start") << u"FREQ=HOURLY"_s << QString();
        QTest::newRow("fallback sentence") << u"FREQ=MONTHLY;BYHOUR=9;BYMINUTE=0"_s << QString();
        QTest::newRow("no rule") << QString() << QString();
    }

    void calendar() {
        QFETCH(QString, rule);
        QFETCH(QString, rules);
        QStringList got;
        for (const text::CalendarRule& r :
             schedule::codex(rule.isNull() ? std::nullopt : std::optional(rule)).calendar) {
            QVERIFY(!r.month && !r.day && r.hour && r.minute);
            got.append(
                (r.weekday ? QString::number(*r.weekday) : u"*"_s) +
                u"@%1:%2"_s.arg(*r.hour, 2, 10, QChar(u'0')).arg(*r.minute, 2, 10, QChar(u'0')));
        }
        QCOMPARE(got.join(u' '), rules);
    }

    void validation_data() {
        QTest::addColumn<FieldMap>("fields");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("active"); // -1: absent
        QTest::addColumn<bool>("statusWarning");

        using O = Automation::Outcome;
        const auto with = [](const QString& key, const QString& value) {
            FieldMap f = base(u"job"_s);
            f.insert(key, value);
            return f;
        };
        const auto without = [](const QString& key) {
            FieldMap f = base(u"job"_s);
            f.remove(key);
            return f;
        };
        QTest::newRow("active") << base(u"job"_s) << int(O::listed) << 1 << false;
        QTest::newRow("paused") << with(u"status"_s, u"PAUSED"_s) << int(O::listed) << 0 << false;
        QTest::newRow("completed")
            << with(u"status"_s, u"COMPLETED"_s) << int(O::listed) << 0 << false;
        QTest::newRow("lower-case paused")
            << with(u"status"_s, u"paused"_s) << int(O::listed) << -1 << true;
        QTest::newRow("no status") << without(u"status"_s) << int(O::listed) << -1 << true;
        QTest::newRow("deleted") << with(u"status"_s, u"DELETED"_s) << int(O::dropped) << -1
                                 << false;
        QTest::newRow("remote host, even empty")
            << with(u"remote_host"_s, QString()) << int(O::dropped) << -1 << false;
        QTest::newRow("cloud") << with(u"execution_environment"_s, u"cloud"_s) << int(O::dropped)
                               << -1 << false;
        QTest::newRow("worktree") << with(u"execution_environment"_s, u"worktree"_s)
                                  << int(O::listed) << 1 << false;
        QTest::newRow("local") << with(u"execution_environment"_s, u"local"_s) << int(O::listed)
                               << 1 << false;
        QTest::newRow("other environment")
            << with(u"execution_environment"_s, u"Local"_s) << int(O::refused) << -1 << false;
        QTest::newRow("empty map") << FieldMap() << int(O::refused) << -1 << false;
        QTest::newRow("no version") << without(u"version"_s) << int(O::refused) << -1 << false;
        QTest::newRow("version 2") << with(u"version"_s, u"2"_s) << int(O::refused) << -1 << false;
        QTest::newRow("quoted version")
            << with(u"version"_s, u"\"1\""_s) << int(O::refused) << -1 << false;
        QTest::newRow("id of another folder")
            << with(u"id"_s, u"other"_s) << int(O::refused) << -1 << false;
        QTest::newRow("no id") << without(u"id"_s) << int(O::refused) << -1 << false;
        QTest::newRow("no name") << without(u"name"_s) << int(O::refused) << -1 << false;
        QTest::newRow("name with a tab")
            << with(u"name"_s, u"a\tb"_s) << int(O::refused) << -1 << false;
        QTest::newRow("name of 257 bytes")
            << with(u"name"_s, QString(257, u'n')) << int(O::refused) << -1 << false;
        QTest::newRow("deleted wins over a bad environment") << [&] {
            FieldMap f = with(u"status"_s, u"DELETED"_s);
            f.insert(u"execution_environment"_s, u"x"_s);
            return f;
        }() << int(O::dropped) << -1 << false;
    }

    void validation() {
        QFETCH(FieldMap, fields);
        QFETCH(int, outcome);
        QFETCH(int, active);
        QFETCH(bool, statusWarning);

        Warnings warnings;
        const Automation a = automation(
            fields, u"job"_s, u"/h/.codex/automations/job/automation.toml"_s, u"/h"_s, warnings);
        QCOMPARE(int(a.outcome), outcome);
        QCOMPARE(warnings.contains(Warning::codexStatus), statusWarning);
        if (a.outcome != Automation::Outcome::listed)
            return;
        QCOMPARE(a.job.active, active < 0 ? std::nullopt : std::optional<bool>(active == 1));
        QCOMPARE(a.job.id, u"codex:job"_s);
        QCOMPARE(a.job.title, u"Report"_s);
        QCOMPARE(a.job.source, Source::codex);
        QCOMPARE(a.job.note, Note::automation);
        QCOMPARE(a.job.status,
                 fields.value(u"status"_s) == u"COMPLETED"_s ? Status::ended : Status::none);
        QCOMPARE(a.job.pid, std::nullopt);
        QCOMPARE(a.job.cpu, std::nullopt);
        QCOMPARE(a.job.rssBytes, std::nullopt);
        QCOMPARE(a.job.schedule, u"按 Codex 计划"_s);
    }

    void folderScan() {
        test::TempHome home;
        home.mkdir(u"projects/site"_s);
        home.mkdir(u"projects/other"_s);
        const QStringList fixtures =
            QDir(test::fixture(u"automations"_s)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QVERIFY(fixtures.size() > 10);
        for (const QString& f : fixtures)
            install(home, f, f);

        Warnings warnings;
        std::mutex lock;
        QStringList heard;
        const QList<Job> jobs = codexAutomations(home.path(), warnings, 4, [&](const Job& j) {
            const std::lock_guard<std::mutex> held(lock);
            heard.append(j.id);
        });
        QStringList ids;
        for (const Job& j : jobs)
            ids.append(j.id);
        // Each listed one is told as it is read, and no other.
        heard.sort();
        QStringList sorted = ids;
        sorted.sort();
        QCOMPARE(heard, sorted);
        // Folder-name order; deleted, remote and cloud ones are gone without a word.
        QCOMPARE(ids, (QStringList{u"codex:completed"_s, u"codex:cr-lines"_s, u"codex:crlf-lines"_s,
                                   u"codex:local-daily"_s, u"codex:lower-case-status"_s,
                                   u"codex:missing-status"_s, u"codex:paused-weekly"_s,
                                   u"codex:two-cwds"_s}));
        QCOMPARE(warnings, (Warnings{Warning::codexUnreadable, Warning::codexStatus}));

        const auto job = [&](const QString& id) {
            for (const Job& j : jobs)
                if (j.id == u"codex:"_s + id)
                    return j;
            return Job();
        };
        const Job daily = job(u"local-daily"_s);
        QCOMPARE(daily.title, u"Nightly report"_s);
        QCOMPARE(daily.active, true);
        QCOMPARE(daily.schedule, u"每天 09:30"_s);
        QCOMPARE(daily.folder, home.file(u"projects/site"_s));
        QCOMPARE(daily.file, home.file(u".codex/automations/local-daily/automation.toml"_s));
        QCOMPARE(daily.status, Status::none);

        const Job weekly = job(u"paused-weekly"_s);
        QCOMPARE(weekly.title, u"Weekly \"digest\""_s);
        QCOMPARE(weekly.active, false);
        QCOMPARE(weekly.schedule, u"每周一、三 07:05"_s);
        QCOMPARE(weekly.folder, std::nullopt);

        QCOMPARE(job(u"completed"_s).status, Status::ended);
        QCOMPARE(job(u"completed"_s).schedule, u"按 Codex 计划"_s);
        QCOMPARE(job(u"lower-case-status"_s).active, std::nullopt);
        QCOMPARE(job(u"crlf-lines"_s).folder, std::nullopt); // trailing comma is not JSON
        QCOMPARE(job(u"two-cwds"_s).folder, std::nullopt);
        QCOMPARE(job(u"cr-lines"_s).schedule, u"每 15 分钟"_s);
        QCOMPARE(job(u"cr-lines"_s).active, false);
    }

    void refusedOnesWarnOnce_data() {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("id of another folder") << u"renamed-folder"_s;
        QTest::newRow("table header first") << u"table-header-first"_s;
        QTest::newRow("quoted version") << u"quoted-version"_s;
        QTest::newRow("escaped tab in the name") << u"tab-in-name"_s;
        QTest::newRow("unknown environment") << u"unknown-environment"_s;
    }

    void refusedOnesWarnOnce() {
        QFETCH(QString, fixture);
        test::TempHome home;
        install(home, fixture, fixture);
        install(home, fixture, fixture + u"-again"_s);
        install(home, u"completed"_s, u"completed"_s);
        Warnings warnings;
        const QList<Job> jobs = codexAutomations(home.path(), warnings);
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(warnings, Warnings{Warning::codexUnreadable});
    }

    void unreadableFiles() {
        test::TempHome home;
        install(home, u"completed"_s, u"completed"_s);
        home.write(u".codex/automations/plain-file"_s, "version = 1\n");
        home.mkdir(u".codex/automations/empty-folder"_s);
        home.symlink(home.file(u".codex/automations/completed/automation.toml"_s),
                     u".codex/automations/linked/automation.toml"_s);
        home.symlink(home.file(u".codex/automations/completed"_s),
                     u".codex/automations/link-folder"_s);
        home.write(u".codex/automations/.hidden/automation.toml"_s, "x");
        Warnings warnings;
        const QList<Job> jobs = codexAutomations(home.path(), warnings);
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(warnings, Warnings{Warning::codexUnreadable});
    }

    // Every automation left out is named, folder and file, with the same reasons as a launch
    // agent's file; the ones deliberately not listed (deleted, remote, cloud) are not refused.
    void refusalReasonsInFolderOrder() {
        test::TempHome home;
        const QString dir = u".codex/automations/"_s;
        install(home, u"completed"_s, u"completed"_s);
        install(home, u"deleted"_s, u"deleted"_s);
        install(home, u"cloud"_s, u"cloud"_s);
        home.symlink(home.file(dir + u"completed/automation.toml"_s),
                     dir + u"a-linked/automation.toml"_s);
        home.mkdir(dir + u"b-folder/automation.toml"_s);
        home.write(dir + u"c-huge/automation.toml"_s, QByteArray(600 * 1024, '#'));
        home.write(dir + u"d-empty/automation.toml"_s, {});
        home.write(dir + u"e-unparsable/automation.toml"_s, "version = 1 2\n");
        install(home, u"renamed-folder"_s, u"f-renamed"_s);
        install(home, u"unknown-environment"_s, u"g-environment"_s);
        home.write(dir + u"h-plain-file"_s, "version = 1\n");
        install(home, u"completed"_s, u"i-linked-twice"_s);
        home.hardlink(dir + u"i-linked-twice/automation.toml"_s, u"outside.toml"_s);
        Warnings warnings;
        QList<RefusedFile> refused;
        const QList<Job> jobs = codexAutomations(home.path(), warnings, 4, {}, &refused);
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(warnings, Warnings{Warning::codexUnreadable});
        const QString file = u"/automation.toml"_s;
        const QList<RefusedFile> expected{
            {u"a-linked"_s + file, Refusal::symbolicLink},
            {u"b-folder"_s + file, Refusal::notRegular},
            {u"c-huge"_s + file, Refusal::tooLarge},
            {u"d-empty"_s + file, Refusal::unparsable},
            {u"e-unparsable"_s + file, Refusal::unparsable},
            {u"f-renamed"_s + file, Refusal::unsupported},
            {u"g-environment"_s + file, Refusal::unsupported},
            {u"h-plain-file"_s + file, Refusal::unreadable},
            {u"i-linked-twice"_s + file, Refusal::notRegular},
        };
        QCOMPARE(refused, expected);

        // Read one after another, the same files are refused for the same reasons.
        QList<RefusedFile> alone;
        Warnings again;
        QCOMPARE(codexAutomations(home.path(), again, 1, {}, &alone).size(), 1);
        QCOMPARE(alone, expected);
    }

    void missingFolderFindsNothing() {
        test::TempHome home;
        Warnings warnings;
        QVERIFY(codexAutomations(home.path(), warnings).isEmpty());
        QVERIFY(warnings.isEmpty());
    }

    void realFiles_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("schedule");

        QTest::newRow("daily summary with a long prompt")
            << u"jaswanthkumar2324_daily-ai-tech-email-summary-pdf__automation.toml"_s
            << u"daily-ai-tech-email-summary-pdf"_s << u"Daily AI & Tech Email Summary PDF"_s
            << u"每天 21:00"_s;
        QTest::newRow("every day of the week")
            << u"xinatra99_MIMIR__examples_automation.example.toml"_s
            << u"process-second-brain-raw-files"_s << u"Process Second Brain raw files"_s
            << u"每周日、一、二、三、四、五、六 23:00"_s;
    }

    void realFiles() {
        QFETCH(QString, file);
        QFETCH(QString, id);
        QFETCH(QString, title);
        QFETCH(QString, schedule);
        const QString shared = test::sharedFixtures();
        if (shared.isEmpty())
            QSKIP("the shared real fixtures are not available");

        // Read in place: the fields carry keys the reader ignores (prompt, model, kind).
        const QString path = shared + u"/automations/"_s + file;
        ConfigFiles files;
        const auto bytes = files.read(path);
        QVERIFY(bytes);
        const auto fields = AutomationToml::parse(*bytes);
        QVERIFY(fields);
        QCOMPARE(fields->value(u"id"_s), id);

        Warnings warnings;
        const Automation a = automation(*fields, id, path, u"/home/nobody"_s, warnings);
        QCOMPARE(int(a.outcome), int(Automation::Outcome::listed));
        QCOMPARE(a.job.title, title);
        QCOMPARE(a.job.schedule, schedule);
        QCOMPARE(a.job.active, true);
        QCOMPARE(a.job.folder, std::nullopt);
        QVERIFY(warnings.isEmpty());

        // Under its original file name the folder does not match the id.
        QCOMPARE(int(automation(*fields, file, path, u"/home/nobody"_s, warnings).outcome),
                 int(Automation::Outcome::refused));

        // And laid out as Codex does, named after its id, the folder scan accepts it.
        test::TempHome home;
        home.write(u".codex/automations/"_s + id + u"/automation.toml"_s, *bytes);
        const QList<Job> jobs = codexAutomations(home.path(), warnings);
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs.first().id, u"codex:"_s + id);
        QVERIFY(warnings.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCodexAutomations)
#include "test_codex_automations.moc"
