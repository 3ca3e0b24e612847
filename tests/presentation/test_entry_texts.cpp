#include "presentation/entry_texts.h"
#include "text/dates.h"
#include "text/locale_text.h"

#include "support/entries.h"

#include <QTest>
#include <tuple>

using namespace lanthorn;

namespace {

using test::agent;
using test::codex;

Receipt tokens(std::optional<qint64> t) {
    return Receipt{QDateTime::fromSecsSinceEpoch(1700000000), {}, t};
}

} // namespace

Q_DECLARE_METATYPE(Entry)

class TestEntryTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        text::setUserLocale("zh_CN");
        text::setDefaultZone("Asia/Shanghai");
    }

    void checkLabels() {
        const QDateTime t =
            QDateTime::fromString(QStringLiteral("2026-12-22T01:30:00Z"), Qt::ISODate);
        QCOMPARE(entry_texts::checkLabel(Check::changed(t)), QStringLiteral("今天 09:30 更新"));
        QCOMPARE(entry_texts::checkLabel(Check::of(Check::Case::none)), QStringLiteral("未设置"));
        QCOMPARE(entry_texts::checkLabel(Check::of(Check::Case::missing)),
                 QStringLiteral("本次未发现"));
    }

    void stateAndCost_data() {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("shortCost");
        QTest::addColumn<QString>("statusLine");
        QTest::addColumn<bool>("attention");

        Entry missing = codex();
        missing.check = Check::of(Check::Case::missing);
        missing.registration.threshold = 1;
        missing.receipts = {tokens(1'000'000)};
        QTest::newRow("placeholder") << missing << "未发现"
                                     << "保留了本地登记"
                                     << "本次未发现" << true;

        Entry finished = codex();
        finished.job.status = Status::ended;
        finished.job.pid = 5;
        finished.job.active = false;
        QTest::newRow("finished wins over a pid") << finished << "已结束"
                                                  << "可能消耗 Token"
                                                  << "已结束" << false;

        Entry loaded = agent();
        loaded.job.active = true;
        QTest::newRow("loaded without process") << loaded << "已加载"
                                                << "暂无主进程  ·  Token 未知"
                                                << "已加载" << false;

        Entry unknown = agent();
        QTest::newRow("load state absent") << unknown << "待核实"
                                           << "未采到占用  ·  Token 未知"
                                           << "待核实" << true;

        Entry cpuOnly = agent();
        cpuOnly.job.active = true;
        cpuOnly.job.pid = 9;
        cpuOnly.job.cpu = 0.0;
        QTest::newRow("cpu 0 and no memory") << cpuOnly << "运行中"
                                             << "CPU 0.0%  ·  — RSS"
                                             << "运行中" << false;

        Entry paused = agent();
        paused.job.active = false;
        QTest::newRow("not loaded, no file") << paused << "已暂停"
                                             << "未采到占用  ·  Token 未知"
                                             << "已暂停" << false;
        paused.job.file = "/x.plist";
        QTest::newRow("not loaded, with file") << paused << "未加载"
                                               << "未采到占用  ·  Token 未知"
                                               << "未加载" << false;

        Entry codexPaused = codex();
        codexPaused.job.active = false;
        codexPaused.receipts = {tokens(12380)};
        QTest::newRow("codex paused with tokens") << codexPaused << "已暂停"
                                                  << "关联会话 12,380 Token"
                                                  << "已暂停" << false;

        Entry over = codex();
        over.job.active = true;
        over.registration.threshold = 1000;
        over.receipts = {tokens(1000)};
        QTest::newRow("threshold reached") << over << "已启用"
                                           << "关联会话 1,000 Token"
                                           << "达到关注值" << true;
        over.check = Check::of(Check::Case::overdue);
        QTest::newRow("overdue wins the status line") << over << "已启用"
                                                      << "关联会话 1,000 Token"
                                                      << "到点未更新" << true;
        over.check = Check::of(Check::Case::review);
        QTest::newRow("review is never over threshold") << over << "已启用"
                                                        << "关联会话 1,000 Token"
                                                        << "配置有变，待复核" << true;

        Entry lastRun = codex();
        lastRun.job.active = true;
        lastRun.registration.threshold = 10;
        lastRun.receipts = {tokens(std::nullopt), tokens(99)};
        QTest::newRow("newest receipt without tokens") << lastRun << "已启用"
                                                       << "可能消耗 Token"
                                                       << "已启用" << false;

        Entry running = agent();
        running.job.active = true;
        running.job.pid = 7;
        QTest::newRow("process but nothing sampled") << running << "运行中"
                                                     << "未采到占用  ·  Token 未知"
                                                     << "运行中" << false;

        // Each verdict alone asks for attention: loaded, no threshold, nothing else amiss.
        Entry late = agent();
        late.job.active = true;
        late.check = Check::of(Check::Case::overdue);
        QTest::newRow("overdue alone") << late << "已加载"
                                       << "暂无主进程  ·  Token 未知"
                                       << "到点未更新" << true;
        late.check = Check::of(Check::Case::unavailable);
        QTest::newRow("unavailable alone") << late << "已加载"
                                           << "暂无主进程  ·  Token 未知"
                                           << "文件无法核实" << true;

        Entry zero = codex();
        zero.job.active = true;
        zero.registration.threshold = 0;
        zero.receipts = {tokens(0)};
        QTest::newRow("threshold 0 is none") << zero << "已启用"
                                             << "关联会话 0 Token"
                                             << "已启用" << false;

        // A last run that ended badly marks the row; one that ended well or was stopped
        // the way launchd stops a job does not.
        Entry exited = agent();
        exited.job.active = true;
        for (const auto& [tag, status, marks] :
             {std::tuple{"killed by SIGKILL", -9, true}, std::tuple{"exit 78", 78, true},
              std::tuple{"exit 0", 0, false}, std::tuple{"stopped by SIGTERM", -15, false}}) {
            exited.job.lastExit = status;
            QTest::newRow(tag) << exited << "已加载"
                               << "暂无主进程  ·  Token 未知"
                               << "已加载" << marks;
        }

        Entry waiting = agent();
        waiting.job.active = true;
        waiting.check = Check::of(Check::Case::waiting);
        QTest::newRow("waiting needs no attention") << waiting << "已加载"
                                                    << "暂无主进程  ·  Token 未知"
                                                    << "已加载" << false;
    }
    void stateAndCost() {
        QFETCH(Entry, entry);
        QFETCH(QString, state);
        QFETCH(QString, shortCost);
        QFETCH(QString, statusLine);
        QFETCH(bool, attention);
        QCOMPARE(entry_texts::state(entry), state);
        QCOMPARE(entry_texts::shortCost(entry), shortCost);
        QCOMPARE(entry_texts::statusLine(entry), statusLine);
        QCOMPARE(entry_texts::attention(entry), attention);
    }

    void memory_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("50 MiB") << qint64(50) * 1048576 << "50.0 MiB";
        QTest::newRow("one byte under 1 GiB") << qint64(1073741823) << "1024.0 MiB";
        QTest::newRow("1 GiB") << qint64(1073741824) << "1.00 GiB";
        QTest::newRow("120.4 MiB") << qint64(126248550) << "120.4 MiB";
    }
    void memory() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        Entry e = agent();
        e.job.rssBytes = bytes;
        QCOMPARE(entry_texts::memoryText(e), text);
    }

    void icons_data() {
        QTest::addColumn<Source>("source");
        QTest::addColumn<QString>("effect");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("icon");
        QTest::newRow("send wins over a file") << Source::launchAgent << "发送或发布"
                                               << "/f"
                                               << "paperplane";
        QTest::newRow("file") << Source::codex << "同步或写入"
                              << "/f"
                              << "doc.text.magnifyingglass";
        QTest::newRow("sync") << Source::codex << "同步或写入"
                              << ""
                              << "arrow.triangle.2.circlepath";
        QTest::newRow("codex") << Source::codex << "待核对"
                               << ""
                               << "calendar.badge.clock";
        QTest::newRow("agent") << Source::launchAgent << "仅本机"
                               << ""
                               << "cpu";
    }
    void icons() {
        QFETCH(Source, source);
        QFETCH(QString, effect);
        QFETCH(QString, path);
        QFETCH(QString, icon);
        Entry e = agent();
        e.job.source = source;
        e.registration.effect = effect;
        e.registration.path = path;
        QCOMPARE(entry_texts::icon(e), icon);
    }

    void tokenTexts() {
        QCOMPARE(entry_texts::tokenText(codex()), QStringLiteral("可能消耗"));
        QCOMPARE(entry_texts::tokenText(agent()), QStringLiteral("未知"));
    }

    void related() {
        Entry me = agent();
        me.registration.project = "p";
        auto other = [](const char* id, const char* title, std::optional<bool> active,
                        const char* project, std::optional<qint64> pid = std::nullopt) {
            Entry e = agent();
            e.job.id = id;
            e.job.title = title;
            e.job.active = active;
            e.job.pid = pid;
            e.registration.project = project;
            return e;
        };
        const QList<Entry> all{me, other("launch:s", "a stopped", false, "p"),
                               other("launch:10", "job 10", true, "p"),
                               other("launch:2", "job 2", std::nullopt, "p"),
                               // Not loaded, yet its process still runs: not stopped.
                               other("launch:r", "job 3", false, "p", 5),
                               other("launch:q", "other project", true, "q"),
                               other("launch:P", "case differs", true, "P")};
        QStringList ids;
        for (const Entry& e : entry_texts::related(me, all))
            ids << e.id();
        QCOMPARE(ids, (QStringList{"launch:2", "launch:r", "launch:10", "launch:s"}));
        Entry loner = agent();
        QVERIFY(entry_texts::related(loner, {loner, other("launch:e", "e", true, "")}).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestEntryTexts)
#include "test_entry_texts.moc"
