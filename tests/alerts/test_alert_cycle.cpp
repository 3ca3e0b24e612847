// From readings to notifications: the verdicts, their exact words, and the cycle that tells a
// change once, after two readings agree, holding back through quiet hours and snoozes.
#include "alerts/alert_cycle.h"
#include "presentation/alert_texts.h"
#include "support/entries.h"
#include "text/locale_text.h"

#include <QTest>

using namespace lanthorn;
using namespace lanthorn::alerts;
using namespace Qt::StringLiterals;
using Kind = Notice::Kind;

namespace {

// A healthy task: active, last exit 0, no verdict. The cases below change single fields of it, so
// each shows what that field alone does. The id also becomes the title, which is how it turns up
// in the expected notices.
Entry named(const QString& id) {
    Entry e = test::agent();
    e.job.id = u"launch:"_s + id;
    e.job.title = id;
    e.job.active = true;
    e.job.lastExit = 0;
    return e;
}

// The same id as the healthy one gives the same task, so a test can switch between named() and
// failing() to make it break and recover.
Entry failing(const QString& id) {
    Entry e = named(id);
    e.job.lastExit = 78;
    return e;
}

Snapshot reading(QList<Entry> entries) {
    Snapshot s;
    s.entries = std::move(entries);
    return s;
}

// A fixed local time. Every test hands its times to observe() itself, so nothing depends on the
// clock of the machine.
const QDateTime kMorning(QDate(2027, 1, 4), QTime(10, 0));

// Comparing the whole list of titles checks number, order and wording of the notices at once.
QStringList titles(const QList<Notice>& notices) {
    QStringList out;
    for (const Notice& n : notices)
        out.append(n.title);
    return out;
}

} // namespace

// Each test starts from a fresh State and drives it with observe(), one call per reading. Where a
// later notice must replace or withdraw an earlier one, delivered() first stores the
// notification's number in the state, as the cycle cannot know it otherwise.
class TestAlertCycle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected words are Chinese and include formatted times and numbers, so the locale is
    // fixed before the first test.
    void initTestCase() { text::setUserLocale("zh_CN"); }

    // An empty verdict means that the entry has nothing to tell; title and body are then never
    // looked at.
    void verdicts_data() {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");

        Entry fine = named(u"同步"_s);
        QTest::newRow("fine") << fine << QString() << QString() << QString();

        Entry overdue = named(u"日报"_s);
        overdue.registration.path = u"/home/u/报告/daily.md"_s;
        // Minutes since midnight: 570 is 9 * 60 + 30, the 09:30 of the expected body. Of the path
        // only the file name is shown.
        overdue.registration.minute = 570;
        overdue.check = Check::of(Check::Case::overdue);
        QTest::newRow("overdue") << overdue << u"overdue"_s << u"日报：到点未更新"_s
                                 << u"截止 09:30，daily.md 今天还没有更新。"_s;

        QTest::newRow("failed") << failing(u"备份"_s) << u"failed"_s << u"备份：上次运行失败"_s
                                << u"退出码 78 配置错误"_s;
        Entry killed = named(u"备份"_s);
        // A negative last exit is the number of the signal that ended the process, here 9.
        killed.job.lastExit = -9;
        QTest::newRow("killed") << killed << u"failed"_s << u"备份：上次运行失败"_s
                                << u"被信号 SIGKILL 终止"_s;

        // launchd's own stop is how an agent is meant to end.
        Entry terminated = named(u"备份"_s);
        // 15 is SIGTERM. It is negative like the case above, yet gives no verdict.
        terminated.job.lastExit = -15;
        QTest::newRow("stopped by launchd") << terminated << QString() << QString() << QString();

        Entry stopped = named(u"守护"_s);
        // With keptAlive set and no pid the task counts as stopped, although its last exit is a
        // clean 0.
        stopped.job.keptAlive = true;
        QTest::newRow("kept alive, no process")
            << stopped << u"stopped"_s << u"守护：已停止"_s << u"它应当一直运行，现在没有进程。"_s;
        Entry running = stopped;
        // Only the pid differs from the case before, so the process alone decides.
        running.job.pid = 42;
        QTest::newRow("kept alive, running") << running << QString() << QString() << QString();
        Entry conditional = stopped;
        // The schedule text speaks of keeping alive, but only the keptAlive flag counts for the
        // verdict.
        conditional.job.keptAlive = false;
        conditional.job.schedule = u"按条件保活"_s;
        QTest::newRow("kept alive on a condition")
            << conditional << QString() << QString() << QString();

        // Two faults at once, exit 78 and a missing program. An entry has one verdict, and the
        // program problem comes first.
        Entry broken = failing(u"索引"_s);
        broken.job.programProblem = platform::ProgramProblem::missing;
        QTest::newRow("cannot start, before its exit")
            << broken << u"cannotStart"_s << u"索引：程序无法启动"_s << u"文件不存在"_s;

        Entry tokens = test::codex();
        tokens.job.title = u"周报"_s;
        // The same value on a launch agent would be a failure; here the threshold has to be the
        // only thing told.
        tokens.job.lastExit = 1; // an automation has no exit status of its own to tell
        tokens.registration.threshold = 10000;
        // 12380 is above the threshold of 10000. The body shows both numbers with grouped digits.
        tokens.receipts = {Receipt{kMorning, std::nullopt, 12380}};
        QTest::newRow("threshold") << tokens << u"overThreshold"_s << u"周报：Token 已达阈值"_s
                                   << u"最新 12,380 Token，阈值 10,000。"_s;

        // A daily automation whose last expected run no run met.
        Entry missed = test::codex();
        missed.job.title = u"日报"_s;
        missed.job.active = true;
        missed.runs = text::RunHealth{7, 6, {kMorning}, 1};
        QTest::newRow("missed run") << missed << u"missedRun"_s << u"日报：预定运行没有发生"_s
                                    << u"按计划应运行的一次没有记录。"_s;
        Entry met = missed;
        // Compared with the case before, the missed time lies two days earlier and the last member
        // is 0 instead of 1, which is enough to have no verdict.
        met.runs = text::RunHealth{7, 6, {kMorning.addDays(-2)}, 0};
        QTest::newRow("missed earlier, met since") << met << QString() << QString() << QString();

        // A user unit, in systemd's own words and Linux's signal numbers.
        Entry unit = named(u"日志轮转"_s);
        unit.job.id = u"systemd:rotate.service"_s;
        unit.job.source = Source::systemd;
        unit.job.result = u"success"_s;
        QTest::newRow("unit, last run fine") << unit << QString() << QString() << QString();
        Entry restarting = unit;
        // The failed flag is not set here: the result alone has to be enough for the verdict.
        restarting.job.result = u"exit-code"_s;
        restarting.job.lastExit = 4;
        QTest::newRow("unit waiting to restart after a failed run")
            << restarting << u"failed"_s << u"日志轮转：上次运行失败"_s << u"退出码 4"_s;
        Entry signalled = unit;
        signalled.job.failed = true;
        signalled.job.result = u"signal"_s;
        // Signal 10 is SIGUSR1 on Linux but SIGBUS on macOS, so the name has to follow the entry's
        // source and not the machine the test runs on.
        signalled.job.lastExit = -10;
        QTest::newRow("unit ended by a signal")
            << signalled << u"failed"_s << u"日志轮转：上次运行失败"_s << u"被信号 SIGUSR1 终止"_s;
        Entry timedOut = unit;
        timedOut.job.failed = true;
        timedOut.job.result = u"timeout"_s;
        // Without any exit status the words have to come from the result.
        timedOut.job.lastExit.reset();
        QTest::newRow("unit timed out")
            << timedOut << u"failed"_s << u"日志轮转：上次运行失败"_s << u"超时被终止"_s;

        // Exit 78 would be a failure, but a task whose check says missing is not judged at all.
        // goneMutedOrSilencedWithdraws relies on the same rule.
        Entry gone = failing(u"旧任务"_s);
        gone.check = Check::of(Check::Case::missing);
        QTest::newRow("not found") << gone << QString() << QString() << QString();
    }

    // What the reading settings say while a snooze lasts.
    void snoozeNotes_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("until");
        QTest::addColumn<QString>("note");
        // 5400 seconds are 90 minutes: 10:00 becomes 11:30. It is still the same day, so the note
        // names no day.
        QTest::newRow("an hour") << kMorning << kMorning.addSecs(5400) << u"提醒暂停到 11:30。"_s;
        // The next midnight has a sentence of its own instead of being given as a time.
        QTest::newRow("the rest of the day")
            << kMorning << endOfDay(kMorning) << u"今天不再提醒，明天起照常提醒。"_s;
        // 23:40 plus an hour is 00:40 on the next day, so the note has to say tomorrow.
        const QDateTime late(QDate(2027, 1, 4), QTime(23, 40));
        QTest::newRow("an hour past midnight")
            << late << late.addSecs(3600) << u"提醒暂停到 明天 00:40。"_s;
    }

    void snoozeNotes() {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, until);
        QFETCH(QString, note);
        QCOMPARE(alert_texts::snoozeNote(until, now), note);
    }

    void verdicts() {
        QFETCH(Entry, entry);
        QFETCH(QString, verdict);
        const auto v = alerts::verdict(entry);
        // No verdict is written as an empty string, which lets the good and the bad cases share
        // one column.
        QCOMPARE(v ? name(*v) : QString(), verdict);
        if (!v)
            return;
        // A verdict's name has to lead back to the same verdict.
        QCOMPARE(fromName(verdict), v);
        // The first reading only raises the suspicion and the second, 30 seconds later, confirms
        // it, so the notice is expected from the second call.
        State state;
        (void)observe(state, reading({entry}), kMorning);
        const Outcome out = observe(state, reading({entry}), kMorning.addSecs(30));
        QCOMPARE(out.notices.size(), 1);
        QCOMPARE(out.notices.first().kind, Kind::alert);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QCOMPARE(out.notices.first().title, title);
        QCOMPARE(out.notices.first().body, body);
    }

    void toldOnceWhenTwoReadingsAgree() {
        State state;
        const Entry good = named(u"备份"_s);
        const Entry bad = failing(u"备份"_s);
        QDateTime t = kMorning;
        // Moves the clock on by 30 seconds and then takes a reading, so each call is a later
        // reading of the same state.
        auto next = [&](const Entry& e) { return observe(state, reading({e}), t = t.addSecs(30)); };

        QVERIFY(next(good).notices.isEmpty());
        // Flapping is never told.
        for (int i = 0; i < 3; ++i) {
            // A change seen once is not told, but unsettled says that it still waits for a second
            // reading.
            const Outcome once = next(bad);
            QVERIFY(once.notices.isEmpty());
            QVERIFY(once.unsettled);
            // The good reading breaks the run. Three bad readings in all, but never two in a row,
            // so nothing is told.
            QVERIFY(next(good).notices.isEmpty());
        }
        QVERIFY(next(bad).notices.isEmpty());
        Outcome out = next(bad);
        QCOMPARE(titles(out.notices), QStringList{u"备份：上次运行失败"_s});
        // Zero means that there is no earlier notification to replace.
        QCOMPARE(out.notices.first().replaces, 0U);
        // From here on the task's notification has number 7, which the next notice has to name.
        delivered(state, out.notices.first(), 7);
        for (int i = 0; i < 5; ++i)
            QVERIFY(next(bad).notices.isEmpty());

        // Another fault replaces the notification instead of adding one.
        Entry worse = bad;
        // The exit status is still bad, but the program problem outranks it, so the verdict
        // changes. A changed verdict needs two agreeing readings just like a first one.
        worse.job.programProblem = platform::ProgramProblem::notExecutable;
        QVERIFY(next(worse).notices.isEmpty());
        out = next(worse);
        QCOMPARE(titles(out.notices), QStringList{u"备份：程序无法启动"_s});
        QCOMPARE(out.notices.first().replaces, 7U);
        delivered(state, out.notices.first(), 8);

        // Recovery is confirmed in the same way: one good reading is not enough.
        QVERIFY(next(good).notices.isEmpty());
        out = next(good);
        QCOMPARE(out.notices.size(), 1);
        QCOMPARE(out.notices.first().kind, Kind::recovery);
        QCOMPARE(out.notices.first().title, u"备份：已恢复"_s);
        // 8 and not 7: the number from the latest delivered() counts.
        QCOMPARE(out.notices.first().replaces, 8U);
        QVERIFY(next(good).notices.isEmpty());
    }

    void aTaskAlreadyBadIsToldToo() {
        // Nothing is known of it before the first reading: after the second it is told.
        State state;
        const Entry bad = failing(u"备份"_s);
        QVERIFY(observe(state, reading({bad}), kMorning).unsettled);
        QCOMPARE(observe(state, reading({bad}), kMorning.addSecs(30)).notices.size(), 1);
    }

    void aRestartNeitherRepeatsNorLoses() {
        State state;
        const Entry a = failing(u"甲"_s);
        const Entry b = failing(u"乙"_s);
        const Entry bGood = named(u"乙"_s);
        (void)observe(state, reading({a, bGood}), kMorning);
        // Only 甲 is told here; 乙 is still healthy.
        Outcome out = observe(state, reading({a, bGood}), kMorning.addSecs(30));
        QCOMPARE(out.notices.size(), 1);
        delivered(state, out.notices.first(), 3);
        // 乙 turns bad in the last reading before the restart.
        (void)observe(state, reading({a, b}), kMorning.addSecs(60));

        // Writing and reading back stands for the restart. The whole state has to survive,
        // including the single bad reading of 乙.
        const auto stored = decode(encode(state));
        QVERIFY(stored);
        QCOMPARE(*stored, state);
        State again = *stored;
        // The first reading after the restart is already the second bad one for 乙, so it is told
        // at once. 甲 was told before and stays silent.
        out = observe(again, reading({a, b}), kMorning.addSecs(600));
        QCOMPARE(titles(out.notices), QStringList{u"乙：上次运行失败"_s});
        QVERIFY(observe(again, reading({a, b}), kMorning.addSecs(630)).notices.isEmpty());
    }

    // Data that is not a JSON object is refused as a whole, while an object is read and its
    // unusable members are dropped one by one.
    void storedStateIsReadWithCare_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("read");
        QTest::newRow("not JSON") << QByteArray("{") << false;
        QTest::newRow("an array") << QByteArray("[]") << false;
        QTest::newRow("empty object") << QByteArray("{}") << true;
        // An unknown verdict, a negative notification number, a start of 1500 where a day has 1440
        // minutes, and a number among the muted ids.
        QTest::newRow("odd members")
            << QByteArray(R"({"tasks":{"launch:a":{"told":"exploded","notice":-4}},)"
                          R"("quiet":{"from":1500,"to":60},"muted":[3,"launch:b"]})")
            << true;
    }

    void storedStateIsReadWithCare() {
        QFETCH(QByteArray, data);
        const auto s = decode(data);
        QFETCH(bool, read);
        QCOMPARE(s.has_value(), read);
        if (!s)
            return;
        // The empty object has no tasks, so this loop only matters for the odd members.
        for (const TaskMemory& m : s->tasks) {
            QVERIFY(!m.told);
            QCOMPARE(m.notice, 0U);
        }
        QVERIFY(!s->choices.quiet);
        // The 3 is not an id, so at most launch:b may remain.
        QVERIFY(s->choices.muted.size() <= 1);
    }

    void quietHoursEndInOneSummary() {
        State state;
        // Minutes since midnight, 1320 to 480. The start is later than the end, so the period runs
        // over midnight.
        state.choices.quiet = QuietHours{22 * 60, 8 * 60};
        const QDateTime night(QDate(2027, 1, 4), QTime(23, 0));
        const Entry a = failing(u"甲"_s);
        const Entry b = failing(u"乙"_s);
        const Entry c = named(u"丙"_s);
        (void)observe(state, reading({named(u"甲"_s), named(u"乙"_s), c}), night);
        // Readings from 23:05 to 23:20. The second one already confirms both failures, but they
        // are held back.
        for (int i = 1; i <= 4; ++i)
            QVERIFY(observe(state, reading({a, b, c}), night.addSecs(i * 300)).notices.isEmpty());
        // 07:59 is still quiet; the reading a minute later, at 08:00 sharp, is not, so the end
        // does not belong to the period.
        const QDateTime morning(QDate(2027, 1, 5), QTime(7, 59));
        QVERIFY(observe(state, reading({a, b, c}), morning).notices.isEmpty());

        // Both held changes come out in one notice. 丙 never changed, which is why it counts two.
        const Outcome out = observe(state, reading({a, b, c}), morning.addSecs(60));
        QCOMPARE(out.notices.size(), 1);
        QCOMPARE(out.notices.first().kind, Kind::summary);
        QCOMPARE(out.notices.first().title, u"晓灯簿：2 项有变化"_s);
        QCOMPARE(out.notices.first().body, u"甲：上次运行失败\n乙：上次运行失败"_s);
        QVERIFY(observe(state, reading({a, b, c}), morning.addSecs(90)).notices.isEmpty());
    }

    void aChangeUndoneDuringQuietHoursIsNotTold() {
        State state;
        state.choices.quiet = QuietHours{22 * 60, 8 * 60};
        const QDateTime night(QDate(2027, 1, 4), QTime(23, 0));
        (void)observe(state, reading({named(u"甲"_s)}), night);
        (void)observe(state, reading({failing(u"甲"_s)}), night.addSecs(300));
        (void)observe(state, reading({failing(u"甲"_s)}), night.addSecs(600));
        (void)observe(state, reading({named(u"甲"_s)}), night.addSecs(900));
        (void)observe(state, reading({named(u"甲"_s)}), night.addSecs(1200));
        // The failure was confirmed at 23:10 and the recovery at 23:20. At 08:00 the task is as it
        // was before the night, so there is nothing to sum up.
        const QDateTime morning(QDate(2027, 1, 5), QTime(8, 0));
        QVERIFY(observe(state, reading({named(u"甲"_s)}), morning).notices.isEmpty());
    }

    void aSnoozeHoldsUntilItEnds() {
        State state;
        const Entry bad = failing(u"甲"_s);
        // Lasts until 11:00. The readings at 10:00 and 10:05 agree, but the notice has to wait.
        snooze(state, kMorning.addSecs(3600));
        (void)observe(state, reading({bad}), kMorning);
        QVERIFY(observe(state, reading({bad}), kMorning.addSecs(300)).notices.isEmpty());
        // One second before the end still holds; at the end itself the notice goes out.
        QVERIFY(holding(state, kMorning.addSecs(3599)));
        const Outcome out = observe(state, reading({bad}), kMorning.addSecs(3600));
        QCOMPARE(titles(out.notices), QStringList{u"甲：上次运行失败"_s});
        // The reading that finds the snooze over also clears it from the choices.
        QVERIFY(!state.choices.snoozedUntil.isValid());

        // "No more today" lasts until the next local midnight.
        QCOMPARE(endOfDay(kMorning).toLocalTime(), QDateTime(QDate(2027, 1, 5), QTime(0, 0)));
    }

    void atMostTenAMinute() {
        State state;
        QList<Entry> good;
        QList<Entry> bad;
        // Twelve tasks, two more than may be told in a minute.
        for (int i = 0; i < 12; ++i) {
            good.append(named(u"任务"_s + QString::number(i)));
            bad.append(failing(u"任务"_s + QString::number(i)));
        }
        (void)observe(state, reading(good), kMorning);
        (void)observe(state, reading(bad), kMorning.addSecs(10));
        // Twelve changes with room for ten notices: nine go out alone, and the tenth sums up the
        // remaining three.
        const Outcome out = observe(state, reading(bad), kMorning.addSecs(20));
        QCOMPARE(out.notices.size(), 10);
        for (qsizetype i = 0; i < 9; ++i)
            QCOMPARE(out.notices.at(i).kind, Kind::alert);
        QCOMPARE(out.notices.last().kind, Kind::summary);
        QCOMPARE(out.notices.last().title, u"晓灯簿：3 项有变化"_s);

        // All twelve recover within the same minute: nothing can go out until it has passed.
        (void)observe(state, reading(good), kMorning.addSecs(30));
        Outcome later = observe(state, reading(good), kMorning.addSecs(40));
        // Only 20 seconds have passed since the ten notices. The recoveries are confirmed but have
        // to wait, and unsettled stays set for them.
        QVERIFY(later.notices.isEmpty());
        QVERIFY(later.unsettled);
        // 81 is 61 seconds after the ten notices at 20, so the minute is over and another ten may
        // go out.
        later = observe(state, reading(good), kMorning.addSecs(81));
        QCOMPARE(later.notices.size(), 10);
        QCOMPARE(later.notices.first().kind, Kind::recovery);
    }

    void aDailyReminderOnlyWhenChosen_data() {
        QTest::addColumn<bool>("daily");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }

    void aDailyReminderOnlyWhenChosen() {
        QFETCH(bool, daily);
        State state;
        state.choices.daily = daily;
        const Entry bad = failing(u"甲"_s);
        (void)observe(state, reading({bad}), kMorning);
        QCOMPARE(observe(state, reading({bad}), kMorning.addSecs(30)).notices.size(), 1);
        // The task was told at 30 seconds, so a day later is 86430. At 86000 it is too early for a
        // reminder.
        QVERIFY(observe(state, reading({bad}), kMorning.addSecs(86000)).notices.isEmpty());
        const Outcome next = observe(state, reading({bad}), kMorning.addSecs(86430));
        // Exactly 86400 seconds after the first notice: one reminder if it was chosen, otherwise
        // silence for the same fault.
        QCOMPARE(next.notices.size(), daily ? 1 : 0);
        // The reminder starts a new day of waiting, so the next reading brings none.
        QVERIFY(observe(state, reading({bad}), kMorning.addSecs(86460)).notices.isEmpty());
    }

    void goneMutedOrSilencedWithdraws() {
        State state;
        const Entry a = failing(u"甲"_s);
        const Entry b = failing(u"乙"_s);
        (void)observe(state, reading({a, b}), kMorning);
        const Outcome out = observe(state, reading({a, b}), kMorning.addSecs(30));
        QCOMPARE(out.notices.size(), 2);
        // The two tasks get different numbers, so each withdrawal below shows whose notification
        // it takes down.
        delivered(state, out.notices.at(0), 1);
        delivered(state, out.notices.at(1), 2);

        // Muting withdraws without a recovery notice, and a muted task is never told.
        state.choices.muted.insert(a.job.id);
        Outcome now = observe(state, reading({a, b}), kMorning.addSecs(60));
        // Withdrawing does not wait for a second reading. The notice has no words, only the task
        // and the number to take down.
        QCOMPARE(now.notices, QList<Notice>({Notice{Kind::withdraw, a.job.id, {}, {}, 1}}));
        QVERIFY(observe(state, reading({a, b}), kMorning.addSecs(90)).notices.isEmpty());

        // A task no longer found, or only kept as a registration, is withdrawn.
        Entry kept = b;
        // Still failing with exit 78, but as its check now says missing the task counts as gone.
        kept.check = Check::of(Check::Case::missing);
        now = observe(state, reading({a, kept}), kMorning.addSecs(120));
        QCOMPARE(now.notices, QList<Notice>({Notice{Kind::withdraw, b.job.id, {}, {}, 2}}));

        (void)observe(state, reading({b}), kMorning.addSecs(150));
        // After the withdrawal 乙 starts anew: found again, it needs two readings and is then told
        // once more.
        const Outcome back = observe(state, reading({b}), kMorning.addSecs(180));
        delivered(state, back.notices.first(), 5);
        // Only 乙 has a notification up, as that of 甲 was withdrawn when it was muted. Silencing
        // also forgets what was remembered of the tasks.
        QCOMPARE(silence(state), QList<Notice>({Notice{Kind::withdraw, b.job.id, {}, {}, 5}}));
        QVERIFY(state.tasks.isEmpty());
    }
};

// Runs without a GUI application, so the test needs no display. The moc file is included below
// because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestAlertCycle)
#include "test_alert_cycle.moc"
