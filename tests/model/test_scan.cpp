/*
 * Runs snapshot::scan over throwaway home folders and checks the entries, registrations, run
 * records and warnings it returns. A test writes automation and launch agent files, sometimes a
 * codex.db too, then hands the scan its registrations, the switch for reading run records, the
 * home path and a command runner. Outside windowScanReadsTheHomeVariable that runner is the canned
 * launchctl below, so the loaded state does not depend on the machine. Locale and default zone are
 * set once for all tests. A test that changes the zone or the environment undoes that before its
 * first assertion, because a failing assertion returns from the test at once.
 */
#include "codexdb/writable_database.h"
#include "model/scan.h"
#include "platform/file_paths.h"
#include "presentation/entry_texts.h"
#include "registrations/registration_store.h"
#include "sampling/command_runner.h"
#include "support/temp_home.h"
#include "text/dates.h"
#include "text/locale_text.h"

#include <QFile>
#include <QTest>

using namespace lanthorn;

namespace {

// BYHOUR=9 with BYMINUTE=30 is what withoutRegistrations expects back as the schedule text for
// 09:30, so change both together.
const QByteArray kAutomation = "version = 1\n"
                               "id = \"nightly\"\n"
                               "name = \"Nightly report\"\n"
                               "status = \"ACTIVE\"\n"
                               "rrule = \"FREQ=DAILY;BYHOUR=9;BYMINUTE=30\"\n";

// The label goes in unescaped and the XML declares UTF-8, so pass UTF-8 bytes without XML special
// characters; an accented letter is spelled out as bytes, as in "local.caf\xc3\xa9".
QByteArray agentPlist(const char* label) {
    // moc does not read raw string literals: keep this one plain.
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<plist version=\"1.0\"><dict><key>Label</key><string>") +
           label + "</string><key>StartInterval</key><integer>900</integer></dict></plist>\n";
}

/// launchctl shows local.orders.sync loaded without a process; nothing else is run.
std::optional<QString> launchctl(const QString& exe, const QStringList&) {
    // Tab-separated like the real listing: "-" in the PID column means no running process. The
    // label has to match the plist that Home writes, or that agent would no longer be listed as
    // loaded.
    if (exe == QStringLiteral("/bin/launchctl"))
        return QStringLiteral("PID\tStatus\tLabel\n-\t0\tlocal.orders.sync\n");
    return std::nullopt;
}

// A home with one automation and one launch agent. Tests that count entries start from these two,
// so another file here would shift the expected sizes.
struct Home : test::TempHome {
    Home() {
        write(".codex/automations/nightly/automation.toml", kAutomation);
        write("Library/LaunchAgents/local.orders.sync.plist", agentPlist("local.orders.sync"));
    }
    QString agentFile() const { return file("Library/LaunchAgents/local.orders.sync.plist"); }
};

// The pointer leads into s.entries, so it lasts only as long as that snapshot stays unchanged. Ids
// are compared code unit by code unit: composed and decomposed spellings of the same word do not
// match. An absent id gives null.
const Entry* find(const Snapshot& s, const QString& id) {
    for (const Entry& e : s.entries)
        if (e.id() == id)
            return &e;
    return nullptr;
}

} // namespace

// Qt Test calls the private slots in turn; a slot whose name ends in _data supplies the rows for
// the slot of the same name, which then runs once per row.
class TestScan : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // The expected texts below are Chinese and the wall-clock times are reckoned in one zone,
        // so neither may come from the machine's settings.
        text::setUserLocale("zh_CN");
        text::setDefaultZone("Asia/Shanghai");
    }

    void withoutRegistrations() {
        Home home;
        // Taken before the scan, so that the sampling time can be checked against a lower bound.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const Snapshot s = snapshot::scan({}, false, home.path(), launchctl);
        QCOMPARE(s.entries.size(), 2);
        QVERIFY(s.sampled >= before);
        // Title order: "local.orders.sync" before "Nightly report".
        QCOMPARE(s.entries[0].id(), QStringLiteral("launch:local.orders.sync"));
        // Ordering by id would put "codex:" before "launch:", and plain code unit order would put
        // the capital N before the small l; this sequence rules out both.
        QCOMPARE(s.entries[1].id(), QStringLiteral("codex:nightly"));
        for (const Entry& e : s.entries) {
            QCOMPARE(e.registration, Registration{});
            QCOMPARE(e.check, Check::of(Check::Case::none));
            QVERIFY(e.receipts.isEmpty());
        }
        // Loaded without a process still counts as active. Comparing with an optional also tells a
        // known true from an unknown state.
        QCOMPARE(s.entries[0].job.active, std::optional<bool>(true));
        QCOMPARE(s.entries[1].job.schedule, QStringLiteral("每天 09:30"));
        QVERIFY(s.warnings.isEmpty());
    }

    void revisionGateComesBeforeTheFileRule() {
        // The stored revision is compared with the definition's current fingerprint before the
        // registered path is examined. Two registrations share the scans: one without a revision,
        // one whose revision goes stale between the first scan and the second.
        Home home;
        Registrations rules;
        // Configured but never stamped: review, and the relative path (which the file rule would
        // call unavailable) is not looked at.
        Registration unstamped;
        unstamped.project = QStringLiteral("经营日报");
        unstamped.path = QStringLiteral("relative/file.txt");
        rules.insert(QStringLiteral("codex:nightly"), unstamped);
        // Stamped, then the definition is touched: review, registration carried unchanged.
        Registration stamped;
        stamped.purpose = QStringLiteral("同步订单");
        // The fingerprint is taken from the file as it is now, so this has to stay after Home has
        // written it and before the touch below.
        stamped.revision = registrations::revision(home.agentFile());
        rules.insert(QStringLiteral("launch:local.orders.sync"), stamped);

        Snapshot s = snapshot::scan(rules, false, home.path(), launchctl);
        QCOMPARE(find(s, "codex:nightly")->check, Check::of(Check::Case::review));
        QCOMPARE(find(s, "codex:nightly")->registration, unstamped);
        QCOMPARE(find(s, "launch:local.orders.sync")->check, Check::of(Check::Case::none));

        // The content is left alone: a new modification time is enough to make the stored revision
        // stale and turn the check from none to review.
        home.touch("Library/LaunchAgents/local.orders.sync.plist", 1700000000.5);
        s = snapshot::scan(rules, false, home.path(), launchctl);
        QCOMPARE(find(s, "launch:local.orders.sync")->check, Check::of(Check::Case::review));
        QCOMPARE(find(s, "launch:local.orders.sync")->registration, stamped);
    }

    // Two files with one label leave the job without a file, so its fingerprint is empty: an
    // empty stored one still asks for review, as does a stored one that no longer matches.
    void emptyFingerprintsAskForReview_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("both empty") << QString();
        QTest::newRow("only the current one empty")
            << QStringLiteral("local.orders.sync.plist|1.0|3");
    }
    void emptyFingerprintsAskForReview() {
        QFETCH(QString, stored);
        Home home;
        // Claims the same label as the agent Home already wrote, under another file name, which
        // creates the duplicate.
        home.write("Library/LaunchAgents/again.plist", agentPlist("local.orders.sync"));
        Registration r;
        r.project = QStringLiteral("经营日报");
        r.revision = stored;
        const Snapshot s = snapshot::scan({{QStringLiteral("launch:local.orders.sync"), r}}, false,
                                          home.path(), launchctl);
        const Entry* e = find(s, "launch:local.orders.sync");
        // Confirms the premise first: if the job still had a file, the review below could come
        // from an ordinary mismatch instead of an empty fingerprint.
        QVERIFY(e && !e->job.file);
        QCOMPARE(e->check, Check::of(Check::Case::review));
    }

    void unconfiguredRegistrationIsJudgedByTheFileRule() {
        Home home;
        Registration minuteOnly;
        // A minute alone does not make a registration configured, so its missing revision asks for
        // no review, unlike the project-only one in emptyFingerprintsAskForReview. With no path
        // set either, the result is none.
        minuteOnly.minute = 600;
        const Snapshot s = snapshot::scan({{QStringLiteral("codex:nightly"), minuteOnly}}, false,
                                          home.path(), launchctl);
        QCOMPARE(find(s, "codex:nightly")->check, Check::of(Check::Case::none));
    }

    void placeholders_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("source");
        QTest::newRow("codex key") << "codex:nightly-report"
                                   << "nightly-report"
                                   << "Codex";
        QTest::newRow("launch key") << "launch:local.orders.gone"
                                    << "local.orders.gone"
                                    << "LaunchAgent";
        // Only the first colon separates: "a::b" gives "a" and ":b". A prefix other than "codex"
        // is shown as a LaunchAgent.
        QTest::newRow("second piece keeps colons") << "a::b"
                                                   << ":b"
                                                   << "LaunchAgent";
        // Nothing follows the colon, so the title falls back to the prefix itself.
        QTest::newRow("prefix only") << "codex:"
                                     << "codex"
                                     << "Codex";
        // With no text on either side of the colons there is nothing to show, so the fixed title
        // for an unmatched task is used, as for the empty key.
        QTest::newRow("colons only") << ":::"
                                     << "未匹配的任务"
                                     << "LaunchAgent";
        QTest::newRow("empty key") << ""
                                   << "未匹配的任务"
                                   << "LaunchAgent";
    }
    // A registration whose key matches no found job is kept as an entry of its own, built from the
    // key alone.
    void placeholders() {
        QFETCH(QString, key);
        QFETCH(QString, title);
        QFETCH(QString, source);
        Home home;
        Registration r;
        r.project = QStringLiteral("旧项目");
        const Snapshot s = snapshot::scan({{key, r}}, true, home.path(), launchctl);
        QCOMPARE(s.entries.size(), 3);
        // Placeholders come after the found jobs and are not sorted among them: the title "codex"
        // would otherwise precede "local.orders.sync".
        const Entry& p = s.entries.last();
        QCOMPARE(p.id(), key);
        QCOMPARE(p.job.title, title);
        QCOMPARE(sourceName(p.job.source), source);
        QCOMPARE(p.job.schedule, QStringLiteral("保留登记"));
        // The optional for active is empty here, meaning unknown, which is different from a known
        // false.
        QVERIFY(!p.job.active && !p.job.file && !p.job.pid);
        // The registration has a project and no revision, which would mean review for a found job;
        // for an absent one, missing takes precedence.
        QCOMPARE(p.check, Check::of(Check::Case::missing));
        QCOMPARE(p.registration, r);
        QVERIFY(p.receipts.isEmpty());
    }

    // The zone is the system's at each scan: TZ changes between two scans of one process.
    void aChangedZoneCountsFromTheNextScan() {
        Home home;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Ninety minutes back crosses midnight when it is 00:xx local time, but stays within the
        // same day when it is 12:xx.
        const QDateTime written = now.addSecs(-90 * 60);
        Registration r;
        r.path = home.write("daily.md", "done");
        // Has to follow the write, which would otherwise leave the file with the current time.
        home.touch("daily.md", static_cast<double>(written.toSecsSinceEpoch()));
        // 1439 is 24 * 60 - 1, the last minute of a day, so a file from yesterday is still waited
        // for just after midnight. The matching revision below keeps the review gate from
        // answering first.
        r.minute = 1439;
        r.revision = registrations::revision(home.agentFile());
        const Registrations rules{{QStringLiteral("launch:local.orders.sync"), r}};
        // The whole-hour zone in which it is now localHour o'clock.
        const auto zoneAt = [&](int localHour) {
            // Hours east of UTC, first as 0 to 23. At 15:20 UTC, localHour 0 gives (0 - 15 + 24) %
            // 24 = 9, while localHour 12 gives 21, which becomes -3 below.
            int east = (localHour - now.time().hour() + 24) % 24;
            if (east > 14)
                east -= 24;
            // The Etc names carry the reversed POSIX sign: nine hours east is Etc/GMT-9 and three
            // hours west is Etc/GMT+3. They reach 14 hours east and 12 west, hence the wrap above
            // 14.
            const QString id = east == 0  ? QStringLiteral("Etc/GMT")
                               : east > 0 ? QStringLiteral("Etc/GMT-%1").arg(east)
                                          : QStringLiteral("Etc/GMT+%1").arg(-east);
            return std::pair{id.toLatin1(), east};
        };
        // Drops the fixed zone from initTestCase; while it is set, TZ would not decide the day.
        text::setDefaultZone({});
        // Just after midnight: the file was written yesterday.
        qputenv("TZ", zoneAt(0).first);
        Snapshot s = snapshot::scan(rules, false, home.path(), launchctl);
        // Copied out, because s is replaced by the second scan.
        const Check first = find(s, "launch:local.orders.sync")->check;
        // Noon: written this morning.
        const auto [noon, east] = zoneAt(12);
        qputenv("TZ", noon);
        s = snapshot::scan(rules, false, home.path(), launchctl);
        const Check second = find(s, "launch:local.orders.sync")->check;
        // Built while TZ still names the noon zone, since the label contains a local time.
        const QString label = entry_texts::checkLabel(second);
        qunsetenv("TZ");
        text::setDefaultZone("Asia/Shanghai");
        QCOMPARE(first.name(), QStringLiteral("waiting"));
        QCOMPARE(second.name(), QStringLiteral("changed"));
        // TZ is already unset here, so the expected time is worked out from the offset. With now
        // at 15:20 UTC, written is 13:50 UTC and east is -3, giving 10:50.
        QCOMPARE(label, QStringLiteral("今天 %1 更新")
                            .arg(written.toOffsetFromUtc(east * 3600).toString(u"HH:mm")));
    }

    void usageSwitch_data() {
        QTest::addColumn<bool>("usage");
        QTest::addColumn<int>("receipts");
        QTest::newRow("on") << true << 1;
        QTest::newRow("off: no database is read") << false << 0;
    }
    // The database with its one run exists in both rows; only the switch differs, so zero receipts
    // means that the records were not read.
    void usageSwitch() {
        QFETCH(bool, usage);
        QFETCH(int, receipts);
        Home home;
        // SQLite creates a missing database file but not its folder.
        home.mkdir(QStringLiteral(".codex/sqlite"));
        const qint64 ran = QDateTime::currentMSecsSinceEpoch() - 3600000;
        test::WritableDatabase db(home.file(QStringLiteral(".codex/sqlite/codex.db")));
        QVERIFY(db.exec(test::kCodexSchema +
                        QStringLiteral("INSERT INTO automations VALUES('nightly','cron',NULL,%1);"
                                       "INSERT INTO automation_runs VALUES('nightly',%1,NULL);")
                            .arg(ran)));
        const Snapshot s = snapshot::scan({}, usage, home.path(), launchctl);
        QCOMPARE(find(s, QStringLiteral("codex:nightly"))->receipts.size(), receipts);
    }

    // A daily automation whose runs stopped two days ago: with run records read, the scan
    // says it was due and missed today and yesterday; without them it says nothing.
    void missedRuns() {
        // A bare home, so that the daily automation is the only one the run records can belong to.
        test::TempHome home;
        const text::Calendar cal = text::Calendar::current();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The schedule is set to the wall time of two hours ago, so its latest occurrence is
        // already past. Everything is anchored there rather than at now: at 01:00 that occurrence
        // belongs to the previous day, and fired(0) still finds it.
        const auto wall = text::wallDay(now.addSecs(-2 * 3600), cal);
        QVERIFY(wall);
        home.write(
            QStringLiteral(".codex/automations/daily/automation.toml"),
            QStringLiteral("version = 1\nid = \"daily\"\nkind = \"cron\"\nname = \"日报\"\n"
                           "status = \"ACTIVE\"\nrrule = \"FREQ=DAILY;BYHOUR=%1;BYMINUTE=%2\"\n")
                .arg(wall->hour)
                .arg(wall->minute)
                .toUtf8());
        home.mkdir(QStringLiteral(".codex/sqlite"));
        // The due time daysAgo days before the latest one, on the full minute. If it is 15:20,
        // fired(0) is today at 13:20 and fired(2) the same time two days earlier.
        const auto fired = [&](int daysAgo) {
            return *text::dayAt(now.addSecs(-2 * 3600).addDays(-daysAgo), wall->hour, wall->minute,
                                0, cal);
        };
        QString sql = test::kCodexSchema +
                      QStringLiteral("INSERT INTO automations VALUES('daily','cron',NULL,%1);")
                          .arg(fired(2).toMSecsSinceEpoch() + 60000);
        // Eight runs, two to nine days back, each a minute after its due time. Days 0 and 1 have
        // none, which makes the streak of two.
        for (int k = 2; k <= 9; ++k)
            sql += QStringLiteral("INSERT INTO automation_runs VALUES('daily',%1,NULL);")
                       .arg(fired(k).toMSecsSinceEpoch() + 60000);
        test::WritableDatabase db(home.file(QStringLiteral(".codex/sqlite/codex.db")));
        QVERIFY2(db.exec(sql), qPrintable(db.error()));

        const Snapshot read = snapshot::scan({}, true, home.path(), launchctl);
        const Entry* e = find(read, QStringLiteral("codex:daily"));
        QVERIFY(e && e->runs);
        QCOMPARE(e->runs->streak, 2);
        QCOMPARE(e->runs->missed.size(), 2);
        // Missed times are listed newest first.
        QCOMPARE(e->runs->missed[0], fired(0));
        QCOMPARE(e->runs->missed[1], fired(1));
        // Written as a difference, so that the test does not fix how many occurrences the scan
        // looks back over.
        QCOMPARE(e->runs->observed, e->runs->expected - 2);
        const Snapshot unread = snapshot::scan({}, false, home.path(), launchctl);
        QVERIFY(!find(unread, QStringLiteral("codex:daily"))->runs);
    }

    // Two automation folders whose names are canonically equal: the run records go to the one
    // whose title comes first, as discovery orders them, whatever the folder order.
    void canonicallyEqualAutomationsKeepTheFirstByTitle_data() {
        QTest::addColumn<QString>("composedTitle");
        QTest::addColumn<QString>("decomposedTitle");
        QTest::addColumn<QString>("kept");
        // Both ids look the same when displayed; the title decides. "A" sorts before "B", so the
        // folder titled "A" keeps the records.
        QTest::newRow("composed first")
            << QStringLiteral("A") << QStringLiteral("B") << QStringLiteral("codex:caf\u00e9");
        QTest::newRow("decomposed first")
            << QStringLiteral("B") << QStringLiteral("A") << QStringLiteral("codex:cafe\u0301");
    }
    void canonicallyEqualAutomationsKeepTheFirstByTitle() {
        QFETCH(QString, composedTitle);
        QFETCH(QString, decomposedTitle);
        QFETCH(QString, kept);
        test::TempHome home;
        const auto automation = [&](const QString& id, const QString& name) {
            home.write(QStringLiteral(".codex/automations/%1/automation.toml").arg(id),
                       "version = 1\nid = \"" + id.toUtf8() + "\"\nname = \"" + name.toUtf8() +
                           "\"\nstatus = \"ACTIVE\"\n");
        };
        // Four code units here against five in the decomposed form, where the accent is a separate
        // character after the e.
        const QString composed = QStringLiteral("caf\u00e9");
        const QString decomposed = QStringLiteral("cafe\u0301");
        automation(composed, composedTitle);
        automation(decomposed, decomposedTitle);
        home.mkdir(QStringLiteral(".codex/sqlite"));
        const qint64 ran = QDateTime::currentMSecsSinceEpoch() - 3600000;
        test::WritableDatabase db(home.file(QStringLiteral(".codex/sqlite/codex.db")));
        // One run under the composed id, two under the decomposed one.
        QVERIFY(db.exec(test::kCodexSchema +
                        QStringLiteral("INSERT INTO automations VALUES('%1','cron',NULL,%3);"
                                       "INSERT INTO automations VALUES('%2','cron',NULL,%3);"
                                       "INSERT INTO automation_runs VALUES('%1',%3,NULL);"
                                       "INSERT INTO automation_runs VALUES('%2',%3,NULL);"
                                       "INSERT INTO automation_runs VALUES('%2',%3-60000,NULL);")
                            .arg(composed, decomposed)
                            .arg(ran)));
        const Snapshot s = snapshot::scan({}, true, home.path(), launchctl);
        QCOMPARE(s.entries.size(), 2);
        // The two ids have different numbers of runs, so the count shows whose records were
        // attached: 1 for the composed id, 2 for the decomposed one, 0 for the entry that loses.
        // Adding the two together would show up as 3.
        for (const Entry& e : s.entries)
            QCOMPARE(e.receipts.size(), e.id() != kept ? 0 : kept.endsWith(u'\u00e9') ? 1 : 2);
    }

    void storedKeyInAnotherNormalisationForm() {
        Home home;
        home.write(QStringLiteral("Library/LaunchAgents/local.caf\u00e9.plist"),
                   agentPlist("local.caf\xc3\xa9"));
        Registration r;
        r.project = QStringLiteral("旧项目");
        const Snapshot s = snapshot::scan({{QStringLiteral("launch:local.cafe\u0301"), r}}, false,
                                          home.path(), launchctl);
        // The two from Home and the accented agent. A fourth entry would be a placeholder, meaning
        // that the stored key had not been matched to the job.
        QCOMPARE(s.entries.size(), 3);
        // The entry keeps the spelling of the label in the plist, not that of the stored key.
        const Entry* e = find(s, QStringLiteral("launch:local.caf\u00e9"));
        QVERIFY(e);
        QCOMPARE(e->registration, r);
        QVERIFY(!e->check.is(Check::Case::missing));
    }

    void windowScanReadsTheHomeVariable() {
#ifdef Q_OS_MACOS
        QSKIP("on a Mac the home folder comes from the user database, not from HOME");
#endif
        Home home;
        const QByteArray saved = qgetenv("HOME");
        // Has to come before platform::homeFolder() is called in the scan's arguments.
        qputenv("HOME", QFile::encodeName(home.path()));
        // The window's own home folder and command runner, without this machine's crontab
        // and service manager, which tests leave alone.
        const Snapshot s = snapshot::scan({}, false, platform::homeFolder(), readSnapshot);
        // Restored before the assertions, so that a failure does not leave later tests with a
        // deleted temporary folder as HOME.
        qputenv("HOME", saved);
        QVERIFY(find(s, QStringLiteral("codex:nightly")));
        QVERIFY(find(s, QStringLiteral("launch:local.orders.sync")));
    }

    void nothingFoundKeepsWarnings() {
        test::TempHome home;
        home.mkdir("elsewhere");
        home.mkdir("Library");
        // The agents folder is a link to an empty folder elsewhere. The expected list holds
        // exactly one warning, so the absent .codex folder and database add none of their own.
        home.symlink(home.file("elsewhere"), "Library/LaunchAgents");
        const Snapshot s = snapshot::scan({}, true, home.path(), launchctl);
        QVERIFY(s.entries.isEmpty());
        QCOMPARE(s.warnings, QStringList{QStringLiteral("部分配置目录不可访问，清单可能不完整。")});
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_GUILESS_MAIN(TestScan)
#include "test_scan.moc"
