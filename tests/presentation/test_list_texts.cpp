#include "presentation/list_texts.h"
#include "presentation/sidebar_texts.h"

#include "support/entries.h"

#include <QTest>

using namespace lanthorn;
using namespace Qt::Literals::StringLiterals;

namespace {
#ifdef Q_OS_MACOS
const QString kNotScanned = QStringLiteral("没有扫描你的 Mac");
const QString kThisComputer = QStringLiteral("我的 Mac");
#else
const QString kNotScanned = QStringLiteral("没有扫描这台电脑");
const QString kThisComputer = QStringLiteral("这台电脑");
#endif
} // namespace

Q_DECLARE_METATYPE(Entry)

class TestListTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The mark is faint only for a task known to be unloaded without a process; a process
    // outweighs the load state, and an unknown load state asks for attention.
    void sign_data() {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QString>("sign");
        Entry loaded = test::agent();
        loaded.job.active = true;
        Entry unloaded = test::agent();
        unloaded.job.active = false;
        Entry unloadedRunning = unloaded;
        unloadedRunning.job.pid = 42;
        QTest::newRow("loaded") << loaded << u"ink"_s;
        QTest::newRow("unloaded") << unloaded << u"faint"_s;
        QTest::newRow("unloaded with a process") << unloadedRunning << u"ink"_s;
        QTest::newRow("load state unknown") << test::agent() << u"attention"_s;
    }
    void sign() {
        QFETCH(Entry, entry);
        QTEST(list_texts::sign(entry), "sign");
    }

    void sourceLabel() {
        Job job = test::codex().job;
        job.schedule = u"每天 08:30"_s;
        QCOMPARE(list_texts::detailLine(job), u"Codex  ·  每天 08:30"_s);
        job.source = Source::launchAgent;
        QCOMPARE(list_texts::detailLine(job), u"Mac 启动项  ·  每天 08:30"_s);
    }

    void groupTitle() {
        QCOMPARE(list_texts::groupTitle(QString()), u"未分组"_s);
        QCOMPARE(list_texts::groupTitle(u"晨报"_s), u"晨报"_s);
    }

    // A sidebar row says its count only when it has a badge.
    void sidebarSpoken() {
        QCOMPARE(sidebar_texts::spoken(u"全部"_s, 0), u"全部"_s);
        QCOMPARE(sidebar_texts::spoken(u"全部"_s, 12), u"全部，12 项"_s);
    }

    // Every accessible name joins its parts with the one separator the sidebar uses, also the
    // parts the row shows joined with a middle dot.
    void rowSpokenOneSeparator() {
        Entry e = test::agent();
        e.job.title = u"同步订单"_s;
        e.job.active = true;
        e.job.pid = 7;
        e.job.cpu = 3.5;
        e.job.rssBytes = 50LL * 1024 * 1024;
        e.job.schedule = u"每 15 分钟"_s;
        QCOMPARE(list_texts::spoken(e),
                 u"同步订单，运行中，CPU 3.5%，50.0 MiB RSS，Mac 启动项，每 15 分钟"_s);
        QCOMPARE(list_texts::spokenJoin({u"甲"_s, QString(), u"乙  ·  丙"_s}), u"甲，乙，丙"_s);
    }

    void sidebarFooterFollowsTheMode() {
        const SidebarFooter demo = sidebarFooter(true);
        QVERIFY(demo.connectVisible);
        QCOMPARE(demo.title, u"演示数据"_s);
        QCOMPARE(demo.detail, kNotScanned);
        const SidebarFooter mine = sidebarFooter(false);
        QVERIFY(!mine.connectVisible);
        QCOMPARE(mine.title, kThisComputer);
        QCOMPARE(mine.detail, u"本机只读"_s);
        QCOMPARE(mine.helpTitle, demo.helpTitle);
    }
};

QTEST_GUILESS_MAIN(TestListTexts)
#include "test_list_texts.moc"
