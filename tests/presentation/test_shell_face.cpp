/*
 * Checks shellFace(), which derives the main window's titles, tooltip and enabled or visible flags
 * from a ShellState. Each test fills in just the fields it needs, leaves the others at their
 * defaults and reads the resulting ShellFace. The subtitle includes a clock time, so the locale
 * and zone are fixed once before the tests run.
 */
#include "presentation/shell_face.h"
#include "text/dates.h"
#include "text/locale_text.h"

#include "support/entries.h"

#include <QTest>
#include <QTimeZone>

using namespace lanthorn;
using namespace Qt::Literals::StringLiterals;

class TestShellFace : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the other tests. Without it, the time in the subtitle could
    // follow the machine's own locale and zone.
    void initTestCase() {
        text::setUserLocale("zh_CN");
        text::setDefaultZone("Asia/Shanghai");
    }

    // The demonstration says so and has no "更新"; the count is the list's, zero included.
    void subtitle_data() {
        QTest::addColumn<bool>("demo");
        // The row values are wrapped in qsizetype because the type streamed into a row must match
        // its column, and a bare number is an int.
        QTest::addColumn<qsizetype>("rows");
        QTest::addColumn<QString>("expected");
        QTest::newRow("demonstration") << true << qsizetype(6) << u"演示 · 6 项 · 08:05"_s;
        QTest::newRow("this machine") << false << qsizetype(5) << u"本机 · 5 项 · 08:05 更新"_s;
        QTest::newRow("nothing found") << false << qsizetype(0) << u"本机 · 0 项 · 08:05 更新"_s;
    }
    void subtitle() {
        ShellState state;
        QFETCH(bool, demo);
        QFETCH(qsizetype, rows);
        state.demo = demo;
        state.rows = rows;
        // The sample is taken in the zone set as default, so 8:05 appears unshifted as 08:05.
        state.sampled = QDateTime(QDate(2026, 12, 24), QTime(8, 5), QTimeZone("Asia/Shanghai"));
        QTEST(shellFace(state).subtitle, "expected");
    }

    // A sheet disables settings, guide and the refresh command; the demonstration and a
    // reading under way disable refreshing, and the demonstration hides the button.
    void commands_data() {
        QTest::addColumn<bool>("demo");
        QTest::addColumn<bool>("working");
        QTest::addColumn<bool>("sheetOpen");
        QTest::addColumn<bool>("settings");
        QTest::addColumn<bool>("refreshCommand");
        QTest::addColumn<bool>("refreshVisible");
        QTest::addColumn<bool>("refreshEnabled");
        QTest::newRow("idle") << false << false << false << true << true << true << true;
        QTest::newRow("reading") << false << true << false << true << false << true << false;
        // An open sheet turns off the refresh command but leaves the button's own enabled flag on.
        QTest::newRow("sheet open") << false << false << true << false << false << true << true;
        // The demonstration hides the button, and refreshEnabled stays true. In these rows only a
        // reading under way turns that flag off.
        QTest::newRow("demonstration") << true << false << false << true << false << false << true;
    }
    void commands() {
        ShellState state;
        QFETCH(bool, demo);
        QFETCH(bool, working);
        QFETCH(bool, sheetOpen);
        state.demo = demo;
        state.working = working;
        state.sheetOpen = sheetOpen;
        const ShellFace s = shellFace(state);
        QTEST(s.settingsEnabled, "settings");
        // The guide has no column of its own: it must follow the settings flag, which the line
        // above has just checked against the table.
        QCOMPARE(s.guideEnabled, s.settingsEnabled);
        QTEST(s.refreshCommandEnabled, "refreshCommand");
        QTEST(s.refreshVisible, "refreshVisible");
        QTEST(s.refreshEnabled, "refreshEnabled");
    }

    // The detail column shows the current entry, or the prompt without one.
    void current() {
        ShellState state;
        // A default state has no current entry, so the id and title are empty and the prompt is
        // what remains to show.
        ShellFace s = shellFace(state);
        QVERIFY(!s.hasCurrent);
        QVERIFY(s.currentId.isEmpty() && s.currentTitle.isEmpty());
        QCOMPARE(s.noSelection, u"选择一项任务"_s);
        state.current = test::agent();
        state.refreshKeys = u"Ctrl+R"_s;
        // The face is a value worked out from the state at the time of the call, so it must be
        // built again after the state changes.
        s = shellFace(state);
        QVERIFY(s.hasCurrent);
        QCOMPARE(s.currentId, u"launch:x"_s);
        QCOMPARE(s.currentTitle, u"x"_s);
        // The tooltip puts two spaces between the word and the keys, and the keys are taken from
        // the state exactly as given.
        QCOMPARE(s.refreshToolTip, u"刷新  Ctrl+R"_s);
    }
};

QTEST_GUILESS_MAIN(TestShellFace)
#include "test_shell_face.moc"
