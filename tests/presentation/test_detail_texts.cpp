#include "presentation/detail_texts.h"
#include "presentation/entry_texts.h"
#include "text/dates.h"
#include "text/locale_text.h"
#include "text/next_run.h"

#include "support/entries.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace lanthorn;

namespace {

using test::agent;
using test::codex;

Entry withProject(const QString& id, const QString& project) {
    Entry e = agent();
    e.job.id = id;
    e.job.title = id;
    e.registration.project = project;
    return e;
}

Receipt at(qint64 seconds, std::optional<qint64> tokens,
           std::optional<qint64> updatedSeconds = std::nullopt) {
    Receipt r;
    r.date = QDateTime::fromSecsSinceEpoch(seconds);
    if (updatedSeconds)
        r.updated = QDateTime::fromSecsSinceEpoch(*updatedSeconds);
    r.tokens = tokens;
    return r;
}

QList<Receipt> counts(const QList<std::optional<qint64>>& tokens) {
    QList<Receipt> out;
    for (const auto& t : tokens)
        out.append(at(1700000000, t));
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(QList<Receipt>)
Q_DECLARE_METATYPE(QList<double>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestDetailTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        text::setUserLocale("zh_CN");
        text::setDefaultZone("Asia/Shanghai");
    }

    void headAndSource_data() {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("stale");
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<QString>("effect");

        Entry empty = codex();
        empty.job.active = true;
        QTest::newRow("empty registration: no notice, stored effect")
            << empty << "Codex  ·  已启用" << false << ""
            << "待核对";

        Entry purposed = agent();
        purposed.job.active = true;
        purposed.registration.purpose = "每周汇总";
        purposed.registration.effect = "发送或发布";
        QTest::newRow("purpose and effect shown")
            << purposed << "Mac 启动项  ·  已加载" << false << "每周汇总"
            << "发送或发布";

        Entry missing = purposed;
        missing.check = Check::of(Check::Case::missing);
        QTest::newRow("missing: notice replaces purpose, effect to be checked")
            << missing << "Mac 启动项  ·  未发现" << true << ""
            << "待核对";

        Entry review = purposed;
        review.check = Check::of(Check::Case::review);
        QTest::newRow("review: notice, effect to be checked")
            << review << "Mac 启动项  ·  已加载" << true << ""
            << "待核对";

        Entry overdue = purposed;
        overdue.check = Check::of(Check::Case::overdue);
        QTest::newRow("an overdue file is not stale")
            << overdue << "Mac 启动项  ·  已加载" << false << "每周汇总"
            << "发送或发布";
    }
    void headAndSource() {
        QFETCH(Entry, entry);
        QFETCH(QString, subtitle);
        QFETCH(bool, stale);
        QFETCH(QString, purpose);
        QFETCH(QString, effect);
        QCOMPARE(detail_texts::subtitle(entry), subtitle);
        QCOMPARE(detail_texts::stale(entry), stale);
        QCOMPARE(detail_texts::purposeNote(entry), purpose);
        QCOMPARE(detail_texts::effect(entry), effect);
    }

    void sourcePairs() {
        Entry e = agent();
        QCOMPARE(detail_texts::pidText(e.job), QString());
        QCOMPARE(detail_texts::folderName(e.job), QString());
        e.job.pid = 4021;
        e.job.folder = "/Users/me/code/Weekly Report/";
        QCOMPARE(detail_texts::pidText(e.job), "4021");
        QCOMPARE(detail_texts::folderName(e.job), "Weekly Report");
        e.job.folder = "/";
        QCOMPARE(detail_texts::folderName(e.job), "/");
    }

    void nextRunWords_data() {
        QTest::addColumn<int>("hour");
        QTest::addColumn<std::optional<int>>("weekday");
        QTest::addColumn<QString>("text");
        // The scan is at Thursday 24 December 2026, 09:30 in Shanghai.
        QTest::newRow("later today") << 15 << std::optional<int>() << QString("今天 15:00");
        QTest::newRow("tomorrow") << 8 << std::optional<int>() << QString("明天 08:00");
        QTest::newRow("next Monday")
            << 10 << std::optional<int>(1) << QString("12月28日 周一 10:00");
        QTest::newRow("next Thursday, a week on")
            << 8 << std::optional<int>(4) << QString("12月31日 周四 08:00");
    }

    void nextRunWords() {
        QFETCH(int, hour);
        QFETCH(std::optional<int>, weekday);
        QFETCH(QString, text);
        Entry e = agent();
        text::CalendarRule r;
        r.hour = hour;
        r.minute = 0;
        r.weekday = weekday;
        e.job.calendar = {r};
        const QDateTime scan = QDateTime::fromString("2026-12-24T09:30:00+08:00", Qt::ISODate);
        QCOMPARE(detail_texts::nextRun(e.job, scan), text);
        QCOMPARE(detail_texts::nextRun(agent().job, scan), QString());
    }

    // A time is given only for a task that may fire: not for one known to be off.
    void noNextRunWhenOff_data() {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<bool>("runs");
        Entry paused = codex();
        paused.job.active = false;
        QTest::newRow("paused or ended automation") << paused << false;
        Entry unloaded = agent();
        unloaded.job.active = false;
        QTest::newRow("agent not loaded") << unloaded << false;
        Entry active = codex();
        active.job.active = true;
        QTest::newRow("active automation") << active << true;
        Entry loaded = agent();
        loaded.job.active = true;
        QTest::newRow("loaded agent") << loaded << true;
        QTest::newRow("load state not known") << agent() << true;
    }

    void noNextRunWhenOff() {
        QFETCH(Entry, entry);
        QFETCH(bool, runs);
        text::CalendarRule r;
        r.hour = 15;
        r.minute = 0;
        entry.job.calendar = {r};
        const QDateTime scan = QDateTime::fromString("2026-12-24T09:30:00+08:00", Qt::ISODate);
        QCOMPARE(detail_texts::nextRun(entry.job, scan, text::Calendar{"Asia/Shanghai"}),
                 runs ? QString("今天 15:00") : QString());
        QCOMPARE(detail_texts::runningCalendar(entry.job).isEmpty(), !runs);
    }

    void exitAndProgramOnlyForAgents() {
        Entry a = agent();
        QCOMPARE(detail_texts::lastExit(a.job), QString());
        QCOMPARE(detail_texts::programNote(a.job), QString());
        a.job.lastExit = 0;
        a.job.programProblem = platform::ProgramProblem::notExecutable;
        QCOMPARE(detail_texts::lastExit(a.job), "正常退出");
        QCOMPARE(detail_texts::programNote(a.job), "程序无法启动：没有执行权限");
        Entry c = codex();
        c.job.lastExit = 1;
        c.job.programProblem = platform::ProgramProblem::unspecified;
        QCOMPARE(detail_texts::lastExit(c.job), QString());
        QCOMPARE(detail_texts::programNote(c.job), QString());
    }

    void sourceNoteAndManage_data() {
        QTest::addColumn<Source>("source");
        QTest::addColumn<bool>("hasFile");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<bool>("demo");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("manage");
        QTest::addColumn<QString>("manageTitle");

        const QString codexNote = "请在官方界面核对同名日程的状态和运行结果。";
#ifdef Q_OS_MACOS
        const QString agentNote = "仅在访达中定位定义文件，不执行或修改配置。";
        const QString reveal = "在访达中显示配置 ↗";
#else
        const QString agentNote = "仅在文件管理器中定位定义文件，不执行或修改配置。";
        const QString reveal = "在文件管理器中显示配置 ↗";
#endif
        QTest::newRow("codex with file")
            << Source::codex << true << false << false << codexNote << true << "在 Codex 中管理 ↗";
        QTest::newRow("agent with file")
            << Source::launchAgent << true << false << false << agentNote << true << reveal;
        QTest::newRow("no file: no note, no button")
            << Source::codex << false << false << false << "" << false << "在 Codex 中管理 ↗";
        QTest::newRow("missing with file: note, no button")
            << Source::launchAgent << true << true << false << agentNote << false << reveal;
        QTest::newRow("demonstration: no note")
            << Source::codex << true << false << true << "" << true << "在 Codex 中管理 ↗";
    }
    void sourceNoteAndManage() {
        QFETCH(Source, source);
        QFETCH(bool, hasFile);
        QFETCH(bool, missing);
        QFETCH(bool, demo);
        Entry e = agent();
        e.job.source = source;
        if (hasFile)
            e.job.file = "/Users/me/Library/LaunchAgents/x.plist";
        if (missing)
            e.check = Check::of(Check::Case::missing);
        QFETCH(QString, note);
        QCOMPARE(detail_texts::sourceNote(e, demo), note);
        QFETCH(bool, manage);
        QCOMPARE(detail_texts::showsManage(e), manage);
        QFETCH(QString, manageTitle);
        QCOMPARE(detail_texts::manageTitle(e), manageTitle);
    }

    void editEnabled_data() {
        QTest::addColumn<bool>("hasFile");
        QTest::addColumn<bool>("configured");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("no file, nothing registered") << false << false << false;
        QTest::newRow("no file, configured registration") << false << true << true;
        QTest::newRow("file, nothing registered") << true << false << true;
        QTest::newRow("file and configured") << true << true << true;
    }
    void editEnabled() {
        QFETCH(bool, hasFile);
        QFETCH(bool, configured);
        Entry e = agent();
        if (hasFile)
            e.job.file = "/tmp/x.plist";
        if (configured)
            e.registration.project = "周报";
        QFETCH(bool, enabled);
        QCOMPARE(detail_texts::canEdit(e), enabled);
    }

    void demoButton_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<QString>("title");
        QTest::newRow("retry") << "retry" << false << "演示暂停周日补发";
        QTest::newRow("retry paused") << "retry" << true << "恢复周日补发演示";
        QTest::newRow("daily paused") << "daily" << true << "恢复周日补发演示";
        QTest::newRow("report") << "report" << false << "看看停掉发信后谁还会发";
        QTest::newRow("report while paused") << "report" << true << "看看停掉发信后谁还会发";
    }
    void demoButton() {
        QFETCH(QString, id);
        Entry e = agent();
        e.job.id = id;
        QFETCH(bool, paused);
        QFETCH(QString, title);
        QCOMPARE(detail_texts::demoButton(e, paused), title);
    }

    void outcome_data() {
        QTest::addColumn<qint64>("minute");
        QTest::addColumn<QString>("label");
        QTest::newRow("midnight") << qint64(0) << "每天 00:00";
        QTest::newRow("08:30") << qint64(510) << "每天 08:30";
        QTest::newRow("last minute") << qint64(1439) << "每天 23:59";
        QTest::newRow("past the day is shown as stored") << qint64(1500) << "每天 25:00";
    }
    void outcome() {
        QFETCH(qint64, minute);
        QFETCH(QString, label);
        QCOMPARE(detail_texts::deadline(minute), label);
    }

    void outcomeParts() {
        Entry e = agent();
        QVERIFY(!detail_texts::showsOutcome(e));
        e.registration.path = "/Users/me/Reports/weekly.md";
        QVERIFY(detail_texts::showsOutcome(e));
        QCOMPARE(detail_texts::fileName(e.registration.path), "weekly.md");
        QCOMPARE(detail_texts::simulateTitle(false), "模拟文件更新");
        QCOMPARE(detail_texts::simulateTitle(true), "还原逾期演示");
        // Extreme stored deadlines format without overflow.
        QVERIFY(detail_texts::deadline(std::numeric_limits<qint64>::min()).startsWith("每天 -"));
    }

    void cpuText_data() {
        QTest::addColumn<std::optional<double>>("cpu");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << std::optional<double>() << "—";
        QTest::newRow("zero") << std::optional<double>(0.0) << "0.0%";
        QTest::newRow("one decimal") << std::optional<double>(3.46) << "3.5%";
        QTest::newRow("over a hundred") << std::optional<double>(187.25) << "187.2%";
    }
    void cpuText() {
        QFETCH(std::optional<double>, cpu);
        Job j;
        j.cpu = cpu;
        QFETCH(QString, text);
        QCOMPARE(detail_texts::cpuText(j), text);
    }

    void threshold_data() {
        QTest::addColumn<std::optional<qint64>>("limit");
        QTest::addColumn<QList<Receipt>>("records");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        using T = detail_texts::Threshold;
        QTest::newRow("no threshold")
            << std::optional<qint64>() << counts({5}) << int(T::none) << "";
        QTest::newRow("reached") << std::optional<qint64>(12000) << counts({12000, 1})
                                 << int(T::over) << "12,000";
        QTest::newRow("counted under it")
            << std::optional<qint64>(12000) << counts({11999}) << int(T::counted) << "12,000";
        QTest::newRow("latest without count")
            << std::optional<qint64>(500) << counts({std::nullopt, 900}) << int(T::uncounted)
            << "500";
        QTest::newRow("no records")
            << std::optional<qint64>(500) << QList<Receipt>() << int(T::uncounted) << "500";
    }
    void threshold() {
        Entry e = codex();
        QFETCH(std::optional<qint64>, limit);
        QFETCH(QList<Receipt>, records);
        e.registration.threshold = limit;
        e.receipts = records;
        QFETCH(int, state);
        QCOMPARE(int(detail_texts::threshold(e)), state);
        QFETCH(QString, text);
        QCOMPARE(detail_texts::thresholdText(e), text);
    }

    void threshold_stale() {
        // A stale registration never counts as over its threshold, so it asks for a count.
        Entry e = codex();
        e.registration.threshold = 10;
        e.receipts = counts({100});
        e.check = Check::of(Check::Case::review);
        QCOMPARE(detail_texts::threshold(e), detail_texts::Threshold::counted);
    }

    void bars_data() {
        QTest::addColumn<QList<Receipt>>("records");
        QTest::addColumn<QList<double>>("fractions");
        QTest::newRow("100, 50 and none: full, half, zero")
            << counts({100, 50, std::nullopt}) << QList<double>{1.0, 0.5, 0.0};
        QTest::newRow("largest need not be first") << counts({25, 100}) << QList<double>{0.25, 1.0};
        QTest::newRow("all zero: zero, not NaN") << counts({0, 0}) << QList<double>{0.0, 0.0};
        QTest::newRow("no counts: divisor 1, zero widths")
            << counts({std::nullopt, std::nullopt}) << QList<double>{0.0, 0.0};
        QTest::newRow("negative count never draws backwards")
            << counts({-5, 10}) << QList<double>{0.0, 1.0};
        QTest::newRow("only negative counts stay inside the track")
            << counts({-10, -5}) << QList<double>{1.0, 1.0};
        QTest::newRow("huge counts") << counts({std::numeric_limits<qint64>::max(), 1})
                                     << QList<double>{1.0, 1.0 / 9.223372036854775807e18};
    }
    void bars() {
        QFETCH(QList<Receipt>, records);
        QFETCH(QList<double>, fractions);
        const auto rows = detail_texts::recordRows(records);
        QCOMPARE(rows.size(), fractions.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QVERIFY2(std::isfinite(rows[i].fraction), qPrintable(QString::number(i)));
            QCOMPARE(rows[i].fraction, fractions[i]);
            QCOMPARE(rows[i].strong, i == 0);
        }
        QCOMPARE(detail_texts::barFraction(records, -1), 0.0);
        QCOMPARE(detail_texts::barFraction(records, records.size()), 0.0);
    }

    // A run far above the others is marked; with fewer than three counted runs nothing is.
    void unusualUse_data() {
        QTest::addColumn<QList<Receipt>>("records");
        QTest::addColumn<QList<bool>>("flagged");
        QTest::newRow("one far above the median")
            << counts({1000, 100, 120, 110}) << QList<bool>{true, false, false, false};
        QTest::newRow("exactly three times is not above")
            << counts({300, 100, 100}) << QList<bool>{false, false, false};
        QTest::newRow("an older run far above") << counts({90, 100, 1082471, 110, std::nullopt})
                                                << QList<bool>{false, false, true, false, false};
        QTest::newRow("two counted runs are too few")
            << counts({1000, 10, std::nullopt}) << QList<bool>{false, false, false};
    }
    void unusualUse() {
        QFETCH(QList<Receipt>, records);
        QFETCH(QList<bool>, flagged);
        const auto rows = detail_texts::recordRows(records);
        QCOMPARE(rows.size(), flagged.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i].flag, flagged[i] ? QStringLiteral("用量异常") : QString());
    }

    void recordTexts() {
        // 2023-11-15 06:13:20 UTC is 14:13 in Shanghai.
        const QList<Receipt> records{at(1700028800, 12380, 1700029400), at(1699942400, {})};
        const auto rows = detail_texts::recordRows(records);
        QCOMPARE(rows[0].day, text::dayHourText(records[0].date));
        QCOMPARE(rows[0].count, "12,380");
        QCOMPARE(rows[1].count, "未知");
        QCOMPARE(detail_texts::recordsNote(records),
                 "最近会话更新于 " + text::dayHourText(*records[0].updated) +
                     "。会话累计值不能当作单次用量或扣款金额，无法核对时显示未知。");
        // Only the first record's update date counts.
        const QList<Receipt> noUpdate{at(1700028800, 5), at(1699942400, 5, 1699942500)};
        QCOMPARE(detail_texts::recordsNote(noUpdate),
                 "会话累计值不能当作单次用量或扣款金额，无法核对时显示未知。");
    }

    void noRecords_data() {
        QTest::addColumn<Source>("source");
        QTest::addColumn<bool>("hasRecords");
        QTest::addColumn<bool>("demo");
        QTest::addColumn<bool>("showUsage");
        QTest::addColumn<int>("offer");
        using N = detail_texts::NoRecords;
        QTest::newRow("reading off: link")
            << Source::codex << false << false << false << int(N::link);
        QTest::newRow("reading on: note")
            << Source::codex << false << false << true << int(N::note);
        QTest::newRow("demonstration: note")
            << Source::codex << false << true << false << int(N::note);
        QTest::newRow("with records: neither")
            << Source::codex << true << false << false << int(N::none);
        QTest::newRow("agent: neither")
            << Source::launchAgent << false << false << false << int(N::none);
    }
    void noRecords() {
        Entry e = codex();
        QFETCH(Source, source);
        QFETCH(bool, hasRecords);
        e.job.source = source;
        if (hasRecords)
            e.receipts = counts({1});
        QFETCH(bool, demo);
        QFETCH(bool, showUsage);
        QFETCH(int, offer);
        QCOMPARE(int(detail_texts::noRecords(e, demo, showUsage)), offer);
    }

    void processNote() {
        Entry e = agent();
        QCOMPARE(detail_texts::processNote(e.job),
                 "未采到可归属的主进程。无法从启动项判断脚本是否调用模型。");
        e.job.pid = 7;
        QCOMPARE(detail_texts::processNote(e.job),
                 "只计主进程，CPU 为近期平均，可超过 100%。RSS 含共享页。仅凭进程无法判断是否调用"
                 "模型。");
        Entry c = codex();
        c.job.pid = 7;
        QCOMPARE(detail_texts::processNote(c.job), QString());
    }

    void related() {
        Entry self = withProject("self", "周报");
        Entry unloaded = withProject("b", "周报");
        unloaded.job.active = false;
        Entry unknown = withProject("c", "周报");
        Entry loaded = withProject("a", "周报");
        loaded.job.active = true;
        Entry unloadedWithPid = withProject("d", "周报");
        unloadedWithPid.job.active = false;
        unloadedWithPid.job.pid = 3;
        Entry stale = withProject("e", "周报");
        stale.check = Check::of(Check::Case::missing);
        stale.registration.effect = "仅本机";
        const QList<Entry> all{self, unloaded, unknown, loaded, unloadedWithPid, stale};

        const auto others = entry_texts::related(self, all);
        QCOMPARE(others.size(), 5);
        // The unloaded one without a process is the only one that cannot keep running; an
        // absent load state counts as possibly running.
        QCOMPARE(detail_texts::running(others), 4);
        QCOMPARE(detail_texts::relatedNote(others),
                 "另外 5 项中有 4 项可能继续运行。仅核对同名登记。未加载的启动项下次登录时也可能"
                 "运行。");
        QCOMPARE(detail_texts::relatedSubtitle(stale), "登记待复核");
        QCOMPARE(detail_texts::relatedSubtitle(loaded), "待核对");

        QCOMPARE(detail_texts::emptyRelatedNote(agent()), "登记同一个项目名，就能在这里交叉核对。");
        QCOMPARE(detail_texts::emptyRelatedNote(self), "没有其他已登记入口。");
    }
};

QTEST_GUILESS_MAIN(TestDetailTexts)
#include "test_detail_texts.moc"
