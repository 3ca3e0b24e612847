#include "shell.h"
#include "views_fixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace lanthorn;
using namespace Qt::Literals::StringLiterals;

class TestShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::fixLocale(); }

    void subtitleFollowsModeAndVisibleRows() {
        test::ReadingLibrary r;
        Shell shell(r.library.get());
        const QString demoHour = text::hourText(r.library->snapshot().sampled);
        QCOMPARE(shell.face().subtitle, u"演示 · 6 项 · "_s + demoHour);
        QVERIFY(r.turnReadingOn());
        const QString hour = text::hourText(r.library->snapshot().sampled);
        QCOMPARE(shell.face().subtitle, u"本机 · 5 项 · "_s + hour + u" 更新"_s);
        r.library->setQuery(u"sync"_s);
        QCOMPARE(shell.face().subtitle, u"本机 · 1 项 · "_s + hour + u" 更新"_s);
    }

    void banner_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("closable");
        const QString old = u"旧版登记无法读取。请先备份偏好设置，或在使用说明里清除登记。"_s;
        QTest::newRow("nothing to say")
            << QString() << QStringList() << false << QString() << false;
        QTest::newRow("only a message can be closed")
            << old << QStringList() << true << old << true;
        QTest::newRow("warnings alone cannot be closed")
            << QString() << QStringList{u"甲有问题。"_s, u"乙有问题。"_s} << true
            << u"甲有问题。 乙有问题。"_s << false;
        QTest::newRow("message first, then the warnings")
            << u"提示"_s << QStringList{u"警告"_s} << true << u"提示 警告"_s << true;
    }

    void banner() {
        QFETCH(QString, message);
        QFETCH(QStringList, warnings);
        QFETCH(bool, visible);
        QFETCH(QString, text);
        QFETCH(bool, closable);
        Snapshot s = test::sampleReading();
        s.warnings = warnings;
        test::ReadingLibrary r(s);
        Shell shell(r.library.get());
        QVERIFY(r.turnReadingOn());
        r.library->setMessage(message);
        QCOMPARE(shell.face().bannerVisible, visible);
        QCOMPARE(shell.face().bannerText, text);
        QCOMPARE(shell.face().bannerClosable, closable);
        shell.closeMessage();
        QCOMPARE(r.library->message(), QString());
        QCOMPARE(shell.face().bannerVisible, !warnings.isEmpty());
    }

    // Every binding on the sheet is evaluated again on each announcement, so one is made only
    // when the sheet, the open sheet's name or the ordering differs from the last one.
    void announcesOnlyWhatChanged() {
        test::ReadingLibrary r;
        Shell shell(r.library.get());
        QVERIFY(r.turnReadingOn());
        QSignalSpy changed(&shell, &Shell::changed);
        ShellFace last = shell.face();
        QString lastName = shell.sheetName();
        int lastSort = shell.sortIndex();
        int differences = 0;
        QObject::connect(&shell, &Shell::changed, &shell, [&] {
            if (!(shell.face() == last) || shell.sheetName() != lastName ||
                shell.sortIndex() != lastSort)
                ++differences;
            last = shell.face();
            lastName = shell.sheetName();
            lastSort = shell.sortIndex();
        });

        // The same reading again: the scan starting and ending changes the refresh button only.
        shell.refreshNow();
        QTRY_VERIFY(!r.library->working());
        QCOMPARE(r.scans(), 2);
        QCOMPARE(changed.count(), differences);
        QCOMPARE(changed.count(), 2);

        // A search that keeps the same chosen row changes only the count in the subtitle.
        changed.clear();
        differences = 0;
        r.library->setQuery(u"sync"_s);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(differences, 1);

        // The ordering and the open sheet are announced on their own.
        changed.clear();
        shell.setSortIndex(shell.sortIndex() == 0 ? 1 : 0);
        QCOMPARE(changed.count(), 1);
        changed.clear();
        shell.openGuide();
        QVERIFY(changed.count() >= 1);
        QCOMPARE(shell.sheetName(), u"guide"_s);
    }

    void commandsFollowModeScanAndSheet() {
        test::ReadingLibrary r;
        Shell shell(r.library.get());
        // Demonstration: no refresh button, no refresh command.
        QVERIFY(!shell.face().refreshVisible);
        QVERIFY(!shell.face().refreshCommandEnabled);
        QVERIFY(shell.face().settingsEnabled);
        QVERIFY(shell.face().guideEnabled);

        r.library->turnReadingOn();
        QVERIFY(shell.face().refreshVisible);
        QVERIFY(!shell.face().refreshEnabled); // a scan is in flight
        QVERIFY(!shell.face().refreshCommandEnabled);
        QTRY_VERIFY(shell.face().refreshEnabled);
        QVERIFY(shell.face().refreshCommandEnabled);

        // Any open sheet disables settings, refresh and help; search and the inspector work.
        r.library->setSheet(Library::Panel::guide);
        QVERIFY(shell.face().sheetOpen);
        QVERIFY(!shell.face().settingsEnabled);
        QVERIFY(!shell.face().refreshCommandEnabled);
        QVERIFY(!shell.face().guideEnabled);
        shell.openSettings();
        QCOMPARE(r.library->sheet(), Library::Panel::guide);
        const bool focus = r.library->focus();
        shell.search();
        QCOMPARE(r.library->focus(), !focus);
        shell.search(); // every use flips it, so each one moves the focus
        QCOMPARE(r.library->focus(), focus);
        const bool inspector = r.library->viewInspector();
        shell.toggleInspector();
        QCOMPARE(r.library->viewInspector(), !inspector);
    }

    void refreshToolTipUsesThePlatformsShortcutText() {
        test::ReadingLibrary r;
        Shell shell(r.library.get());
#ifdef Q_OS_MACOS
        QCOMPARE(shell.face().refreshToolTip, u"刷新  ⌘R"_s);
        QCOMPARE(Shell::shortcutText(Shell::inspectorShortcut()), u"⌥⌘I"_s);
#else
        QCOMPARE(shell.face().refreshToolTip, u"刷新  Ctrl+R"_s);
        QCOMPARE(Shell::shortcutText(Shell::inspectorShortcut()), u"Ctrl+Alt+I"_s);
#endif
        QCOMPARE(Shell::orderingTitles(),
                 (QStringList{u"按项目"_s, u"CPU 从高到低"_s, u"驻留内存从高到低"_s,
                              u"最近关联会话 Token 从高到低"_s}));
    }

    void sortIndexWritesTheOrdering() {
        test::ReadingLibrary r;
        Shell shell(r.library.get());
        QCOMPARE(shell.sortIndex(), 0);
        shell.setSortIndex(2);
        QCOMPARE(r.library->sort(), Library::Ordering::rss);
        shell.setSortIndex(9);
        QCOMPARE(r.library->sort(), Library::Ordering::rss);
    }

    void headingChangesOnlyWithPageOrProject() {
        test::ReadingLibrary r;
        Shell shell(r.library.get());
        QVERIFY(r.turnReadingOn());
        QSignalSpy heading(&shell, &Shell::headingChanged);
        r.library->setQuery(u"sync"_s);
        r.library->setSelectedId(u"launch:old"_s);
        r.library->setSort(Library::Ordering::cpu);
        QTest::qWait(10);
        QCOMPARE(heading.size(), 0);
        r.library->choose(Library::Page::review, QString());
        QTRY_COMPARE(heading.size(), 1);
        QCOMPARE(shell.heading(), u"需检查"_s);
        // Choosing a project passes through the page "all"; the list is rebuilt once.
        r.library->choose(Library::Page::all, u"Codex"_s);
        QTRY_COMPARE(shell.heading(), u"Codex"_s);
        QTest::qWait(10);
        QCOMPARE(heading.size(), 2);
    }

    void detailColumnShowsTheCurrentEntry() {
        test::ReadingLibrary r;
        Shell shell(r.library.get());
        QVERIFY(shell.face().hasCurrent);
        QVERIFY(r.turnReadingOn());
        QCOMPARE(shell.face().currentId, u"codex:daily"_s);
        QCOMPARE(shell.face().currentTitle, u"daily"_s);
        r.library->setQuery(u"old"_s); // the selected task is filtered out
        QVERIFY(!shell.face().hasCurrent);
        QCOMPARE(shell.face().currentTitle, QString());
        QCOMPARE(r.library->selectedId(), u"codex:daily"_s);
    }

    void dismissingASheetResetsTheEditor() {
        test::ReadingLibrary r;
        Shell shell(r.library.get());
        QVERIFY(r.turnReadingOn());
        r.library->configure();
        r.library->setShowUsage(true); // changed in the sheet, not confirmed
        shell.dismissSheet();
        QCOMPARE(r.library->sheet(), Library::Panel::none);
        QTRY_VERIFY(!r.library->showUsage());
        r.library->edit(u"launch:old"_s);
        QVERIFY(r.library->forEdit());
        shell.dismissSheet();
        QTRY_VERIFY(!r.library->forEdit());
        QCOMPARE(r.library->draft(), Registration{});
    }

    void dismissalDuringAnActionKeepsWhatTheActionStored() {
        // The view reports the dismissal as soon as the model closes the sheet, which
        // turnReadingOn() does before it stores the switch.
        test::ReadingLibrary r;
        Shell shell(r.library.get());
        QObject::connect(r.library.get(), &Library::sheetChanged, &shell, [&] {
            if (r.library->sheet() == Library::Panel::none)
                shell.dismissSheet();
        });
        r.library->configure();
        r.library->setShowUsage(true);
        r.library->turnReadingOn();
        QTRY_VERIFY(!r.library->working());
        QVERIFY(r.library->showUsage());
        QVERIFY(r.prefs.reopen()->value(Library::usageKey()).toBool());
    }

    void aSheetOpenedRightAfterADismissalKeepsItsEditor() {
        test::ReadingLibrary r;
        Shell shell(r.library.get());
        QVERIFY(r.turnReadingOn());
        r.library->setSheet(Library::Panel::guide);
        shell.dismissSheet();
        r.library->edit(u"launch:old"_s); // before the event loop runs again
        QTest::qWait(20);
        QVERIFY(r.library->forEdit());
        QCOMPARE(r.library->sheet(), Library::Panel::edit);
    }

    void timerRunsOnlyWhileActiveAndReading() {
        test::ReadingLibrary r;
        Shell shell(r.library.get());
        QVERIFY(!shell.timerRunning());
        shell.setActive(true);
        QVERIFY(!shell.timerRunning()); // demonstration
        shell.tick();
        QCOMPARE(r.scans(), 0);
        QVERIFY(r.turnReadingOn());
        QVERIFY(shell.timerRunning());
        shell.tick();
        QTRY_COMPARE(r.scans(), 2);
        QTRY_VERIFY(!r.library->working());
        shell.setActive(false);
        QVERIFY(!shell.timerRunning());
        shell.tick(); // another application is in front
        QTest::qWait(50);
        QCOMPARE(r.scans(), 2);
        r.library->tryDemo();
        shell.setActive(true);
        QVERIFY(!shell.timerRunning());
    }

    void activationRefreshesAfterMoreThanThreeSeconds_data() {
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("just sampled") << qint64(0) << false;
        QTest::newRow("exactly three seconds") << qint64(3000) << false;
        QTest::newRow("just over three seconds") << qint64(3001) << true;
        QTest::newRow("after a long absence") << qint64(600'000) << true;
    }

    void activationRefreshesAfterMoreThanThreeSeconds() {
        QFETCH(qint64, ageMs);
        QFETCH(bool, refreshes);
        const QDateTime sampled = QDateTime::currentDateTimeUtc();
        Snapshot s = test::sampleReading();
        s.sampled = sampled;
        test::ReadingLibrary r(s);
        QDateTime now = sampled;
        Shell shell(r.library.get(), [&] { return now; });
        QVERIFY(r.turnReadingOn());
        QCOMPARE(r.scans(), 1);
        now = sampled.addMSecs(ageMs);
        shell.setActive(true);
        QTRY_VERIFY(!r.library->working());
        QCOMPARE(r.scans(), refreshes ? 2 : 1);
    }

    void activationDoesNothingInTheDemonstrationOrDuringAScan() {
        test::ReadingLibrary r;
        QDateTime now = QDateTime::currentDateTimeUtc().addSecs(60);
        Shell shell(r.library.get(), [&] { return now; });
        const auto before = r.library->snapshot().sampled;
        shell.activated();
        QCOMPARE(r.library->snapshot().sampled, before);
        r.library->turnReadingOn(); // in flight
        shell.activated();
        QTRY_VERIFY(!r.library->working());
        QCOMPARE(r.scans(), 1);
    }
};

QTEST_GUILESS_MAIN(TestShell)
#include "test_shell.moc"
