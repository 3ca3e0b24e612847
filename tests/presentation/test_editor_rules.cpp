#include "presentation/disclosure_texts.h"
#include "presentation/editor_rules.h"

#include <QTest>
#include <limits>

using namespace lanthorn;

Q_DECLARE_METATYPE(std::optional<int>)

class TestEditorRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choices() {
        const QStringList hours = editor_rules::hourChoices();
        QCOMPARE(hours.size(), 24);
        QCOMPARE(hours.first(), "00 时");
        QCOMPARE(hours.at(9), "09 时");
        QCOMPARE(hours.last(), "23 时");
        const QStringList minutes = editor_rules::minuteChoices();
        QCOMPARE(minutes.size(), 60);
        QCOMPARE(minutes.at(5), "05 分");
        QCOMPARE(minutes.last(), "59 分");
    }

    void shown_data() {
        QTest::addColumn<qint64>("minute");
        QTest::addColumn<std::optional<int>>("hour");
        QTest::addColumn<std::optional<int>>("minuteOfHour");
        QTest::newRow("fresh 09:00")
            << qint64(540) << std::optional<int>(9) << std::optional<int>(0);
        QTest::newRow("midnight") << qint64(0) << std::optional<int>(0) << std::optional<int>(0);
        QTest::newRow("last minute")
            << qint64(1439) << std::optional<int>(23) << std::optional<int>(59);
        QTest::newRow("past the day: no hour")
            << qint64(1500) << std::optional<int>() << std::optional<int>(0);
        QTest::newRow("one day exactly: no hour")
            << qint64(1440) << std::optional<int>() << std::optional<int>(0);
        // Truncating division: -30 / 60 is hour 0, and the remainder keeps the sign.
        QTest::newRow("negative: hour 0, no minute")
            << qint64(-30) << std::optional<int>(0) << std::optional<int>();
        QTest::newRow("far negative")
            << qint64(-90) << std::optional<int>() << std::optional<int>();
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << std::optional<int>()
                                 << std::optional<int>(7);
    }
    void shown() {
        QFETCH(qint64, minute);
        QFETCH(std::optional<int>, hour);
        QFETCH(std::optional<int>, minuteOfHour);
        QCOMPARE(editor_rules::shownHour(minute), hour);
        QCOMPARE(editor_rules::shownMinute(minute), minuteOfHour);
    }

    void choosing() {
        // Hour 09, then minute 30, then hour 23.
        qint64 m = 540;
        m = editor_rules::withHour(m, 9);
        QCOMPARE(m, 540);
        m = editor_rules::withMinute(m, 30);
        QCOMPARE(m, 570);
        m = editor_rules::withHour(m, 23);
        QCOMPARE(m, 1410);
        QCOMPARE(editor_rules::shownHour(m), 23);
        QCOMPARE(editor_rules::shownMinute(m), 30);

        // An hour brings an out-of-range value back; a minute alone does not.
        QCOMPARE(editor_rules::withMinute(1500, 30), 1530);
        QCOMPARE(editor_rules::withHour(1500, 7), 420);
        QCOMPARE(editor_rules::withHour(1530, 7), 450);
        // Negative remainders are carried as the arithmetic says.
        QCOMPARE(editor_rules::withHour(-30, 5), 270);
        QCOMPARE(editor_rules::withMinute(-90, 15), -45);
    }

    void choosingNeverWraps() {
        constexpr qint64 top = std::numeric_limits<qint64>::max();
        constexpr qint64 bottom = std::numeric_limits<qint64>::min();
        QCOMPARE(editor_rules::withMinute(top, 59), top);
        QCOMPARE(editor_rules::withHour(top, 23), 23 * 60 + top % 60);
        QCOMPARE(editor_rules::withMinute(bottom, 0), bottom / 60 * 60);
        QCOMPARE(editor_rules::withHour(bottom, 0), bottom % 60);
    }

    void visibility() {
        QCOMPARE(editor_rules::fileButton(QString()), "选择本机文件…");
        QCOMPARE(editor_rules::fileButton("/tmp/a.md"), "重新选择…");
        QVERIFY(!editor_rules::showsDeadline(QString()));
        QVERIFY(editor_rules::showsDeadline("/tmp/a.md"));
        QVERIFY(!editor_rules::showsProjectMenu({}));
        QVERIFY(editor_rules::showsProjectMenu({"周报"}));
        QVERIFY(!editor_rules::canPaste(QString()));
        QVERIFY(editor_rules::canPaste(" "));

        Job codex;
        codex.source = Source::codex;
        Job agent;
        agent.source = Source::launchAgent;
        QVERIFY(editor_rules::showsThreshold(codex));
        QVERIFY(!editor_rules::showsThreshold(agent));
        QVERIFY(editor_rules::showsUsageNote(codex, false));
        QVERIFY(!editor_rules::showsUsageNote(codex, true));
        QVERIFY(!editor_rules::showsUsageNote(agent, false));
    }

    void removeRegistration() {
        QVERIFY(!editor_rules::showsRemove(std::nullopt));
        Entry e;
        QVERIFY(!editor_rules::showsRemove(e));
        // Only minute and revision set: nothing worth removing.
        e.registration.minute = 60;
        e.registration.revision = "x|1|2";
        QVERIFY(!editor_rules::showsRemove(e));
        e.registration.purpose = "备份";
        QVERIFY(editor_rules::showsRemove(e));
    }

    void disclosure() {
        QCOMPARE(disclosure_texts::hint(false), "展开");
        QCOMPARE(disclosure_texts::hint(true), "收起");
        QCOMPARE(disclosure_texts::value(false), "已收起");
        QCOMPARE(disclosure_texts::value(true), "已展开");
        QCOMPARE(disclosure_texts::tooltip("用 AI 提供的登记信息填写", false),
                 "展开用 AI 提供的登记信息填写");
        QCOMPARE(disclosure_texts::tooltip("标题", true), "收起标题");
    }
};

QTEST_GUILESS_MAIN(TestEditorRules)
#include "test_editor_rules.moc"
