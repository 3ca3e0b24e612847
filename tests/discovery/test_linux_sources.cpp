/*
 * Runs inventory::scan on a temporary home and a described machine, then checks the jobs, the
 * warnings and the texts made from them. Crontab tasks come from a faked command runner. Systemd
 * units come from plain files when no manager answers, or from a real user manager started for the
 * test. Jobs are looked up by id, whose prefix tells the source, cron: or systemd:, and are
 * wrapped in an Entry where a state or attention text is wanted.
 */
#include "discovery/inventory.h"
#include "platform/user_manager_bus.h"
#include "presentation/detail_texts.h"
#include "presentation/entry_texts.h"
#include "support/temp_home.h"
#include "support/user_manager.h"

#include <QtTest>

using namespace lanthorn;
using namespace Qt::StringLiterals;

namespace {

// The pointer leads into r.jobs, so it holds only while r lives unchanged. An unknown id gives
// null.
const Job* find(const inventory::Result& r, const QString& id) {
    for (const Job& j : r.jobs) {
        if (j.id == id)
            return &j;
    }
    return nullptr;
}

Entry entryOf(const Job& job) {
    Entry e;
    e.job = job;
    return e;
}

// crontab -l answered from a string; ps from another; everything else fails.
CommandRunner runner(std::optional<QString> table, std::optional<QString> ps = std::nullopt) {
    // Captured by copy, so the returned function does not depend on the arguments' lifetime.
    return [=](const QString& exe, const QStringList& args) -> std::optional<QString> {
        // The arguments must match exactly: crontab with anything but -l falls through to the
        // failing answer.
        if (exe == u"/usr/bin/crontab" && args == QStringList{u"-l"_s})
            return table;
        if (exe == u"/bin/ps")
            return ps;
        return std::nullopt;
    };
}

} // namespace

class TestLinuxSources : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void crontabEntriesAreTasks() {
        const test::TempHome home;
        // A launch agent file where no launchd runs: no source, no warning.
        home.write(u"Library/LaunchAgents/a.plist"_s, "<plist/>");
        inventory::Machine machine;
        machine.launchd = false;
        // Must equal the path the runner compares with, or the table is never handed out.
        machine.crontab = u"/usr/bin/crontab"_s;
        const auto r = inventory::scan(
            home.path(),
            runner(u"# Morning report\n30 8 * * 1-5 /bin/report\n@reboot /bin/up\nA=b\n"_s), 1, {},
            machine);
        // Four lines give two jobs: the comment and the assignment A=b are not tasks.
        QCOMPARE(r.jobs.size(), 2);
        QVERIFY(r.warnings.isEmpty());
        // The id is "cron:" followed by the line's schedule and command as written.
        const Job* report = find(r, u"cron:30 8 * * 1-5 /bin/report"_s);
        QVERIFY(report);
        QCOMPARE(report->title, u"Morning report");
        QCOMPARE(report->source, Source::cron);
        // Minute 30, hour 8, weekdays 1-5 read as Monday to Friday, 08:30.
        QCOMPARE(report->schedule, u"周一至周五 08:30");
        QVERIFY(report->nextRunAt && *report->nextRunAt > QDateTime::currentDateTimeUtc());
        QVERIFY(!report->fingerprint.isEmpty());
        QVERIFY(!entry_texts::attention(entryOf(*report)));
        const Job* up = find(r, u"cron:@reboot /bin/up"_s);
        QCOMPARE(up->schedule, u"开机时");
        // A start at boot has no clock time to predict.
        QVERIFY(!up->nextRunAt);

        // No table: no tasks and nothing to say.
        const auto none = inventory::scan(home.path(), runner(std::nullopt), 1, {}, machine);
        QVERIFY(none.jobs.isEmpty() && none.warnings.isEmpty());
    }

    void withoutManagerTheFilesAreListed() {
        const test::TempHome home;
        home.write(u".config/systemd/user/backup.timer"_s, "[Timer]\nOnCalendar=daily\n");
        home.write(u".config/systemd/user/backup.service"_s,
                   "[Unit]\nDescription=Back up\n[Service]\nExecStart=/bin/true\n");
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        // The unit files lie under the home's .config, which is the XDG default when this variable
        // is unset.
        qunsetenv("XDG_CONFIG_HOME");
        inventory::Machine machine;
        // A null bus stands for a manager that cannot be reached; the scan then falls back to the
        // files and warns.
        machine.userManager = [] { return std::unique_ptr<platform::UserManagerBus>(); };
        const auto r = inventory::scan(home.path(), runner(std::nullopt), 1, {}, machine);
        // Restored before the first check, because a failing QCOMPARE leaves the function at once.
        // A null value means the variable was not set, as opposed to set but empty.
        if (!saved.isNull())
            qputenv("XDG_CONFIG_HOME", saved);
        // Timer and service become one job, with the timer's id and the service's description as
        // title.
        QCOMPARE(r.jobs.size(), 1);
        const Job& j = r.jobs[0];
        QCOMPARE(j.id, u"systemd:backup.timer");
        QCOMPARE(j.title, u"Back up");
        QCOMPARE(j.schedule, u"每天 00:00");
        QVERIFY(!j.active);
        // Files alone cannot tell whether a timer runs, so the state text asks for verification.
        QCOMPARE(entry_texts::state(entryOf(j)), u"待核实");
        QCOMPARE(r.warnings, Warnings{Warning::userManagerMissing});
    }

    void managerUnitsAreTasks() {
        test::UserManager m;
        m.writeUnit(u"daily.timer"_s, "[Timer]\nOnCalendar=*-*-* 08:30:00\n");
        m.writeUnit(u"daily.service"_s, "[Unit]\nDescription=Daily report\n"
                                        "[Service]\nType=oneshot\nExecStart=/bin/sh -c 'exit 3'\n");
        m.writeUnit(u"poll.timer"_s, "[Timer]\nOnUnitActiveSec=15min\nOnBootSec=5min\n");
        m.writeUnit(u"poll.service"_s, "[Service]\nExecStart=/bin/true\n");
        m.writeUnit(u"long.service"_s, "[Service]\nExecStart=/bin/sleep 300\n");
        m.writeUnit(u"idle.service"_s, "[Service]\nExecStart=/bin/true\n");
        // The tilde counts days from the month's end, a form without a schedule wording of its
        // own: the text falls back to a general one and a note carries the expression.
        m.writeUnit(u"odd.timer"_s, "[Timer]\nOnCalendar=*-*~1 08:00\n");
        m.writeUnit(u"odd.service"_s, "[Service]\nExecStart=/no/such/program\n");
        if (!m.start())
            QSKIP(qPrintable(m.why()));
        m.systemctl(
            {u"start"_s, u"daily.timer"_s, u"poll.timer"_s, u"odd.timer"_s, u"long.service"_s});
        // Started directly, so that exit code 3 is there now and not at 08:30.
        m.systemctl({u"start"_s, u"daily.service"_s});
        // The scan is a snapshot, so the units must have settled before it is taken.
        QVERIFY(m.waitFor(u"daily.service"_s, u"ActiveState"_s, u"failed"_s));
        QVERIFY(m.waitFor(u"long.service"_s, u"SubState"_s, u"running"_s));

        inventory::Machine machine;
        const QString socket = u"unix:path="_s + m.privateSocket();
        machine.userManager = [socket] { return platform::UserManagerBus::connect(socket, true); };
        const auto r = inventory::scan(m.home(), runner(std::nullopt), 1, {}, machine);
        QVERIFY(r.warnings.isEmpty());

        const Job* daily = find(r, u"systemd:daily.timer"_s);
        QVERIFY(daily);
        QCOMPARE(daily->title, u"Daily report");
        QCOMPARE(daily->schedule, u"每天 08:30");
        QCOMPARE(entry_texts::state(entryOf(*daily)), u"失败");
        QVERIFY(entry_texts::attention(entryOf(*daily)));
        QCOMPARE(detail_texts::lastExit(*daily), u"退出码 3");
        // The failure belongs to the service; the timer is still active and keeps its next run.
        QVERIFY(daily->nextRunAt);
        QVERIFY(!detail_texts::nextRun(*daily, QDateTime::currentDateTimeUtc()).isEmpty());

        const Job* poll = find(r, u"systemd:poll.timer"_s);
        // The boot delay comes first in the text although the unit file names it second.
        QCOMPARE(poll->schedule, u"开机后 5 分钟 · 每 15 分钟");
        QCOMPARE(entry_texts::state(entryOf(*poll)), u"已启用");

        const Job* running = find(r, u"systemd:long.service"_s);
        QCOMPARE(entry_texts::state(entryOf(*running)), u"运行中");
        QCOMPARE(running->schedule, u"按需");
        QVERIFY(running->pid);

        // This service was written but never started.
        QCOMPARE(entry_texts::state(entryOf(*find(r, u"systemd:idle.service"_s))), u"未加载");

        const Job* odd = find(r, u"systemd:odd.timer"_s);
        QCOMPARE(odd->schedule, u"日历计划");
        QCOMPARE(odd->note, Note::calendarPlan);
        // The note shows the normalized form: ~1 08:00 was written, ~01 08:00:00 is shown.
        QVERIFY(entry_texts::note(*odd).contains(u"*-*~01 08:00:00"));
        QCOMPARE(detail_texts::programNote(*odd), u"程序无法启动：文件不存在");
    }
};

QTEST_GUILESS_MAIN(TestLinuxSources)
#include "test_linux_sources.moc"
