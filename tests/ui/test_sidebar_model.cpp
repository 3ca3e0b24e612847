#include "sidebar_model.h"
#include "views_fixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace lanthorn;
using namespace Qt::Literals::StringLiterals;

namespace {
#ifdef Q_OS_MACOS
const QString kNotScanned = QStringLiteral("没有扫描你的 Mac");
const QString kThisComputer = QStringLiteral("我的 Mac");
// The pages of the sources this system reads, shown even when empty.
const QStringList kOwnSources{QStringLiteral("Codex"), QStringLiteral("启动项")};
#else
const QStringList kOwnSources{QStringLiteral("Codex"), QStringLiteral("systemd"),
                              QStringLiteral("cron")};
const QString kNotScanned = QStringLiteral("没有扫描这台电脑");
const QString kThisComputer = QStringLiteral("这台电脑");
#endif
} // namespace

namespace {

QStringList column(const SidebarModel& m, int role) {
    QStringList out;
    for (int i = 0; i < m.rowCount(); ++i)
        out.append(m.data(m.index(i), role).toString());
    return out;
}

// The tests name a row by its page's title, or by "p:" and its project.
QString tagOf(const std::optional<SidebarChoice>& c) {
    if (!c)
        return {};
    return c->project.isEmpty() ? Library::title(c->page) : u"p:"_s + c->project;
}

SidebarChoice choice(const QString& tag) {
    if (tag.startsWith(u"p:"))
        return {Library::Page::all, tag.mid(2)};
    const auto page = Library::pageFromTitle(tag);
    Q_ASSERT(page);
    return {*page, QString()};
}

QString tagAt(const SidebarModel& m, int row) {
    return tagOf(m.data(m.index(row), SidebarModel::ChoiceRole).value<SidebarChoice>());
}

QStringList tagsOf(const SidebarModel& m) {
    QStringList out;
    for (int i = 0; i < m.rowCount(); ++i)
        out.append(tagAt(m, i));
    return out;
}

QString badgeOf(const SidebarModel& m, const QString& tag) {
    for (int i = 0; i < m.rowCount(); ++i) {
        if (tagAt(m, i) == tag)
            return m.data(m.index(i), SidebarModel::BadgeRole).toString();
    }
    return QStringLiteral("<no row>");
}

QStringList highlighted(const SidebarModel& m) {
    QStringList out;
    for (int i = 0; i < m.rowCount(); ++i) {
        if (m.data(m.index(i), SidebarModel::SelectedRole).toBool())
            out.append(tagAt(m, i));
    }
    return out;
}

} // namespace

class TestSidebarModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::fixLocale(); }

    void rowsSectionsAndCounts() {
        test::ReadingLibrary r;
        SidebarModel m(r.library.get());
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(r.turnReadingOn());

        const QStringList projects = r.library->projects();
        QCOMPARE(projects.size(), 2);
        QStringList tags{u"全部任务"_s, u"需检查"_s, u"文件检查"_s, u"关联会话"_s, u"有进程"_s};
        for (const QString& p : projects)
            tags.append(u"p:"_s + p);
        // The reading holds launch agents, so their page shows wherever this runs.
        QStringList sources{u"Codex"_s, u"启动项"_s};
        QStringList sourceIcons{u"calendar"_s, u"gearshape.2"_s};
#ifndef Q_OS_MACOS
        sources += QStringList{u"systemd"_s, u"cron"_s};
        sourceIcons += QStringList{u"gearshape.2"_s, u"calendar.badge.clock"_s};
#endif
        tags += sources;
        QCOMPARE(tagsOf(m), tags);
        QStringList sections{{}, {}, {}, {}, {}, u"项目"_s, u"项目"_s};
        for (qsizetype i = 0; i < sources.size(); ++i)
            sections.append(u"来源"_s);
        QCOMPARE(column(m, SidebarModel::SectionRole), sections);
        QCOMPARE(column(m, SidebarModel::IconRole),
                 (QStringList{u"square.grid.2x2"_s, u"exclamationmark.circle"_s,
                              u"doc.text.magnifyingglass"_s, u"chart.bar"_s, u"waveform.path.ecg"_s,
                              u"folder"_s, u"folder"_s} +
                  sourceIcons));
        QCOMPARE(m.data(m.index(0), SidebarModel::IconOpacityRole).toDouble(), 0.72);
        QCOMPARE(m.data(m.index(5), SidebarModel::IconOpacityRole).toDouble(), 0.7);

        // The lower-case "codex" source and the empty source count as launch agents.
        QCOMPARE(badgeOf(m, u"全部任务"_s), u"5"_s);
        QCOMPARE(badgeOf(m, u"需检查"_s), u"1"_s);
        QCOMPARE(badgeOf(m, u"文件检查"_s), u"1"_s);
        QCOMPARE(badgeOf(m, u"关联会话"_s), u"1"_s);
        QCOMPARE(badgeOf(m, u"有进程"_s), u"1"_s);
        QCOMPARE(badgeOf(m, u"Codex"_s), u"1"_s);
        QCOMPARE(badgeOf(m, u"启动项"_s), u"4"_s);
        QCOMPARE(badgeOf(m, u"p:经营日报"_s), u"2"_s);
        QCOMPARE(badgeOf(m, u"p:Codex"_s), u"1"_s);

        // Counts ignore the search text and the chosen project.
        r.library->setQuery(u"sync"_s);
        QCOMPARE(r.library->rows().size(), 1);
        QCOMPARE(badgeOf(m, u"全部任务"_s), u"5"_s);
        m.pick(choice(u"p:经营日报"_s));
        QCOMPARE(badgeOf(m, u"启动项"_s), u"4"_s);
    }

    void emptySnapshotHasNoBadgesAndNoProjects() {
        test::ReadingLibrary r(Snapshot{});
        SidebarModel m(r.library.get());
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(r.turnReadingOn());
        QCOMPARE(m.rowCount(), 5 + kOwnSources.size());
        QCOMPARE(tagsOf(m).mid(5), kOwnSources);
        QVERIFY(!column(m, SidebarModel::SectionRole).contains(u"项目"_s));
        for (int i = 0; i < m.rowCount(); ++i) {
            QCOMPARE(m.data(m.index(i), SidebarModel::BadgeRole).toString(), QString());
            QCOMPARE(m.data(m.index(i), SidebarModel::HasBadgeRole).toBool(), false);
        }

        // As soon as one registration names a project, the section appears with that row.
        Snapshot s = test::sampleReading();
        for (Entry& e : s.entries)
            e.registration.project.clear();
        s.entries[2].registration.project = u"读者通讯"_s;
        r.setReading(s);
        r.library->refresh(true);
        QTRY_VERIFY(tagsOf(m).contains(u"p:读者通讯"_s));
        QCOMPARE(tagAt(m, 5), u"p:读者通讯"_s);
        QCOMPARE(m.data(m.index(5), SidebarModel::SectionRole).toString(), u"项目"_s);
    }

    // Each source has its page: systemd units and crontab entries each under their own, the
    // page of a source this system does not read only while the reading holds its tasks.
    void sourcePagesFollowTheReading() {
        Snapshot s;
        s.sampled = QDateTime::currentDateTimeUtc();
        s.entries = {test::task(u"systemd:backup.timer"_s, Source::systemd, true),
                     test::task(u"systemd:sync.service"_s, Source::systemd, false),
                     test::task(u"cron:0 9 * * * report"_s, Source::cron, true),
                     test::task(u"codex:daily"_s, Source::codex, true)};
        test::ReadingLibrary r(s);
        SidebarModel m(r.library.get());
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(r.turnReadingOn());
        QStringList sources{u"Codex"_s};
#ifdef Q_OS_MACOS
        sources.append(u"启动项"_s);
#endif
        sources += QStringList{u"systemd"_s, u"cron"_s};
        QCOMPARE(tagsOf(m).mid(5), sources);
        QCOMPARE(badgeOf(m, u"systemd"_s), u"2"_s);
        QCOMPARE(badgeOf(m, u"cron"_s), u"1"_s);

        m.pick(choice(u"systemd"_s));
        QCOMPARE(r.library->page(), Library::Page::systemd);
        QStringList shown;
        for (const Entry& e : r.library->rows())
            shown.append(e.id());
        shown.sort();
        QCOMPARE(shown, (QStringList{u"systemd:backup.timer"_s, u"systemd:sync.service"_s}));
        QCOMPARE(highlighted(m), QStringList{u"systemd"_s});
        m.pick(choice(u"cron"_s));
        QCOMPARE(r.library->rows().size(), 1);
        QCOMPARE(r.library->rows().first().id(), u"cron:0 9 * * * report"_s);
    }

    void pickingARow_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("project");
        QTest::newRow("a page title chooses the page") << u"需检查"_s << u"需检查"_s << QString();
        QTest::newRow("a project named like a page is a project")
            << u"p:Codex"_s << u"全部任务"_s << u"Codex"_s;
        QTest::newRow("a project named with the prefix keeps it")
            << u"p:p:a:b"_s << u"全部任务"_s << u"p:a:b"_s;
        QTest::newRow("the highlighted row again changes nothing")
            << u"启动项"_s << u"启动项"_s << QString();
    }

    void pickingARow() {
        QFETCH(QString, tag);
        QFETCH(QString, page);
        QFETCH(QString, project);
        test::ReadingLibrary r;
        QVERIFY(r.turnReadingOn());
        SidebarModel m(r.library.get());
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.pick(choice(u"启动项"_s));
        r.library->setQuery(u"x"_s);
        m.pick(choice(tag));
        QCOMPARE(Library::title(r.library->page()), page);
        QCOMPARE(r.library->project(), project);
    }

    void pickingAProjectHighlightsOnlyIt() {
        test::ReadingLibrary r;
        QVERIFY(r.turnReadingOn());
        SidebarModel m(r.library.get());
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
        QCOMPARE(highlighted(m), QStringList{u"全部任务"_s});

        r.library->setQuery(u"sync"_s);
        m.pick(choice(u"p:经营日报"_s));
        QCOMPARE(tagOf(m.selection()), u"p:经营日报"_s);
        QCOMPARE(highlighted(m), QStringList{u"p:经营日报"_s});
        QCOMPARE(r.library->page(), Library::Page::all);
        QCOMPARE(r.library->query(), QString());
        QCOMPARE(r.library->selectedId(), u"codex:daily"_s);

        // Picking a page while a project is chosen clears the project.
        m.pick(choice(u"启动项"_s));
        QCOMPARE(r.library->project(), QString());
        QCOMPARE(highlighted(m), QStringList{u"启动项"_s});
        QCOMPARE(resets.size(), 0); // the highlight moves without rebuilding the rows
    }

    void neighbourFollowsTheRows() {
        test::ReadingLibrary r;
        QVERIFY(r.turnReadingOn());
        SidebarModel m(r.library.get());
        QCOMPARE(tagOf(m.neighbour(-1)), QString());
        QCOMPARE(tagOf(m.neighbour(1)), u"需检查"_s);
        m.pick(choice(u"有进程"_s));
        QCOMPARE(tagOf(m.neighbour(1)), tagAt(m, 5));
        // The last row has none after it.
        m.pick(choice(tagAt(m, m.rowCount() - 1)));
        QCOMPARE(tagOf(m.neighbour(1)), QString());
    }

    void footerFollowsTheMode() {
        test::ReadingLibrary r;
        SidebarModel m(r.library.get());
        QSignalSpy footer(&m, &SidebarModel::footerChanged);
        QVERIFY(m.footer().connectVisible);
        QCOMPARE(m.footer().icon, u"rectangle.on.rectangle.angled"_s);
        QCOMPARE(m.footer().title, u"演示数据"_s);
        QCOMPARE(m.footer().detail, kNotScanned);
        m.connectMac();
        QCOMPARE(r.library->sheet(), Library::Panel::access);
        QVERIFY(r.turnReadingOn());
        QVERIFY(footer.size() >= 1);
        QVERIFY(!m.footer().connectVisible);
        QCOMPARE(m.footer().icon, u"desktopcomputer"_s);
        QCOMPARE(m.footer().title, kThisComputer);
        QCOMPARE(m.footer().detail, u"本机只读"_s);
        m.openGuide();
        QCOMPARE(r.library->sheet(), Library::Panel::guide);
    }
};

QTEST_GUILESS_MAIN(TestSidebarModel)
#include "test_sidebar_model.moc"
