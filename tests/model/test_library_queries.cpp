/*
 * Checks how a Library answers questions about one reading: which rows a page, project or search
 * leaves, in what order, how they are grouped and what stays selected. Each test passes fixed
 * entries through the scan function handed to Library, turns reading on, waits until the library
 * is no longer working, then changes the view and compares ids, indices or headings. Most tests
 * share one four-entry fixture whose entries differ in the fields that pages and orderings look
 * at. The wait matters because the lists are compared against the snapshot that the scan returned.
 */
#include "model/library.h"
#include "support/settings_file.h"
#include "text/dates.h"
#include "text/locale_text.h"

#include <QTest>
#include <memory>

using namespace lanthorn;

namespace {

// The id doubles as the title, so an expected list can be traced straight back to its entries.
// Setting active keeps an entry off the review page, and the space in the schedule text is what
// the one-space search finds.
Entry make(const QString& id, const QString& source, const QString& project) {
    Entry e;
    e.job.id = id;
    e.job.title = id;
    e.job.source = source;
    e.job.active = true;
    e.job.schedule = QStringLiteral("每天 08:30");
    e.registration.project = project;
    return e;
}

/// A model in reading mode whose snapshot holds exactly the given entries.
struct Reading {
    // Declared before the library so that it is destroyed after it: members go in reverse order,
    // and the library works with what prefs.get() returned.
    test::SettingsFile prefs;
    std::unique_ptr<Library> l;
    explicit Reading(const QList<Entry>& entries) {
        // The entries are captured by copy, so the function does not depend on the constructor's
        // argument, which is a temporary in these tests.
        l = std::make_unique<Library>(prefs.get(), nullptr, [entries](const Rules&, bool) {
            Snapshot s;
            s.entries = entries;
            s.sampled = QDateTime::currentDateTimeUtc();
            return s;
        });
        // There are no rows to compare until reading is on and the scan has finished. The macro
        // polls working() while events keep being processed, so a result delivered through the
        // event loop can arrive.
        l->turnReadingOn();
        QTRY_VERIFY(!l->working());
    }
    QStringList ids() const {
        QStringList out;
        for (const Entry& e : l->rows())
            out << e.id();
        return out;
    }
};

// One entry per interesting case: a has the exact Codex source and 500 tokens, b has a pid, memory
// and a cpu of 0.0 but no project, c has a lower-case source and no load state, d has the highest
// cpu and a path. Changing a field here shifts the expected lists of several tests.
QList<Entry> mixed() {
    Entry a = make(QStringLiteral("a"), kCodexSource, QStringLiteral("经营日报"));
    a.records = {Receipt{QDateTime::currentDateTimeUtc(), {}, 500}};
    Entry b = make(QStringLiteral("b"), kLaunchAgentSource, QString());
    b.job.cpu = 0.0;
    b.job.pid = 7;
    b.job.rssBytes = 100;
    Entry c = make(QStringLiteral("c"), QStringLiteral("codex"), QStringLiteral("读者通讯"));
    c.job.active.reset();
    Entry d = make(QStringLiteral("d"), kLaunchAgentSource, QStringLiteral("经营日报"));
    d.job.cpu = 3.5;
    d.registration.path = QStringLiteral("/tmp/x");
    // The newest receipt counts, even when an older one had more tokens.
    d.records = {Receipt{QDateTime::currentDateTimeUtc(), {}, {}},
                 Receipt{QDateTime::currentDateTimeUtc().addSecs(-3600), {}, 9000}};
    return {a, b, c, d};
}

} // namespace

class TestLibraryQueries : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The locale decides the expected order of project names: by code point 经营日报 would come before
    // 读者通讯, yet projects() is expected to return them the other way round.
    void initTestCase() {
        text::setUserLocale("zh_CN");
        text::setDefaultZone("Asia/Shanghai");
    }

    void pages_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("expected");
        using P = Library::Page;
        QTest::newRow("all") << int(P::all) << QStringList{"a", "b", "c", "d"};
        QTest::newRow("review: load state absent") << int(P::review) << QStringList{"c"};
        QTest::newRow("reports: a path") << int(P::reports) << QStringList{"d"};
        QTest::newRow("usage: receipts") << int(P::usage) << QStringList{"a", "d"};
        QTest::newRow("running: a pid") << int(P::running) << QStringList{"b"};
        // The source is compared with its case here, so c with "codex" is not on this page and
        // falls to the agents page instead. The search below finds both.
        QTest::newRow("codex: exact source") << int(P::codex) << QStringList{"a"};
        QTest::newRow("agents: lower-case codex too")
            << int(P::agents) << QStringList{"b", "c", "d"};
    }
    void pages() {
        QFETCH(int, page);
        QFETCH(QStringList, expected);
        Reading r(mixed());
        r.l->choose(static_cast<Library::Page>(page), QString());
        QCOMPARE(r.ids(), expected);
        // Choosing a page also selects its first row; a page without rows would leave nothing
        // selected.
        QCOMPARE(r.l->selected(),
                 expected.isEmpty() ? std::nullopt : std::optional<QString>(expected.first()));
    }

    void projectIgnoresThePage() {
        Reading r(mixed());
        r.l->choose(Library::Page::running, QString());
        // Neither a nor d has a pid, so both would be lost if the running page chosen before still
        // applied.
        r.l->choose(Library::Page::all, QStringLiteral("经营日报"));
        QCOMPARE(r.ids(), (QStringList{"a", "d"}));
        QCOMPARE(r.l->heading(), QStringLiteral("经营日报"));
    }

    void search_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("lower-case codex matches the source and the lower-case source")
            << QStringLiteral("codex") << QStringList{"a", "c"};
        QTest::newRow("a space matches schedules with a space")
            << QStringLiteral(" ") << QStringList{"a", "b", "c", "d"};
        QTest::newRow("project") << QStringLiteral("读者") << QStringList{"c"};
    }
    void search() {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        Reading r(mixed());
        r.l->setQuery(query);
        QCOMPARE(r.ids(), expected);
    }

    void orderings_data() {
        QTest::addColumn<int>("ordering");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("groups");
        using O = Library::Ordering;
        QTest::newRow("grouped keeps snapshot order")
            << int(O::grouped) << QStringList{"a", "b", "c", "d"}
            << QStringList{"经营日报", "读者通讯", ""};
        // An absent cpu is not zero. If it were, a, b and c would tie and give d, a, b, c; instead
        // b with its measured 0.0 precedes a and c.
        QTest::newRow("cpu: 0.0 before absent, absent keep order")
            << int(O::cpu) << QStringList{"d", "b", "a", "c"} << QStringList{"CPU 从高到低"};
        QTest::newRow("rss") << int(O::rss) << QStringList{"b", "a", "c", "d"}
                             << QStringList{"驻留内存从高到低"};
        // Only a has a token count that matters: the newest receipt of d has none, so d ties with
        // b and c. Were the older 9000 used, d would come first.
        QTest::newRow("tokens: receipt without tokens sorts with none")
            << int(O::tokens) << QStringList{"a", "b", "c", "d"}
            << QStringList{"最近关联会话 Token 从高到低"};
    }
    void orderings() {
        QFETCH(int, ordering);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, groups);
        Reading r(mixed());
        r.l->setSort(static_cast<Library::Ordering>(ordering));
        QCOMPARE(r.ids(), expected);
        QCOMPARE(r.l->groups(), groups);
    }

    // The ordering applies to the page's or project's rows only, ties in snapshot order.
    void orderingWithinAPageOrProject_data() {
        QTest::addColumn<int>("ordering");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QStringList>("expected");
        using O = Library::Ordering;
        using P = Library::Page;
        QTest::newRow("cpu on agents")
            << int(O::cpu) << int(P::agents) << QString() << QStringList{"d", "b", "c"};
        // With a project given the page is ignored, so the order is d with 3.5, then a without a
        // value, although neither is running.
        QTest::newRow("cpu in a project") << int(O::cpu) << int(P::running)
                                          << QStringLiteral("经营日报") << QStringList{"d", "a"};
        QTest::newRow("tokens on usage")
            << int(O::tokens) << int(P::usage) << QString() << QStringList{"a", "d"};
        QTest::newRow("rss on codex")
            << int(O::rss) << int(P::codex) << QString() << QStringList{"a"};
    }
    void orderingWithinAPageOrProject() {
        QFETCH(int, ordering);
        QFETCH(int, page);
        QFETCH(QString, project);
        QFETCH(QStringList, expected);
        Reading r(mixed());
        r.l->setSort(static_cast<Library::Ordering>(ordering));
        r.l->choose(static_cast<Library::Page>(page), project);
        QCOMPARE(r.ids(), expected);
    }

    // Nothing derived from one reading survives into the next; canonically equal project
    // names are one project.
    void aNewReadingReplacesEveryDerivedList() {
        // The two spellings differ as strings, one using a single é and the other an e followed by
        // a combining accent, but are canonically equal.
        const QString composed = QStringLiteral("caf\u00e9");
        const QString decomposed = QStringLiteral("cafe\u0301");
        int scans = 0;
        test::SettingsFile prefs;
        Library l(prefs.get(), nullptr, [&](const Rules&, bool) {
            Snapshot s;
            s.sampled = QDateTime::currentDateTimeUtc();
            // The first scan returns the four-entry fixture and later ones return two entries with
            // the two spellings, so anything left from the first reading would show up in the
            // checks after the refresh.
            s.entries = ++scans == 1 ? mixed()
                                     : QList<Entry>{make("x", kCodexSource, composed),
                                                    make("y", kLaunchAgentSource, decomposed)};
            return s;
        });
        l.turnReadingOn();
        QTRY_VERIFY(!l.working());
        l.setSort(Library::Ordering::cpu);
        QCOMPARE(l.rowIndices().size(), 4);
        QCOMPARE(l.count(Library::Page::agents), 3);
        QCOMPARE(l.projects(), (QStringList{"读者通讯", "经营日报"}));
        l.setQuery(QStringLiteral("cafe"));
        QVERIFY(l.rowIndices().isEmpty());

        l.refresh(true);
        QTRY_VERIFY(!l.working());
        QCOMPARE(scans, 2);
        l.setQuery(QStringLiteral("cafe"));
        // Indices are positions in the snapshot's entries. The plain "cafe" finds both accented
        // spellings, and with no cpu on either the two keep their order.
        QCOMPARE(l.rowIndices(), (QList<qsizetype>{0, 1}));
        l.setSort(Library::Ordering::grouped);
        l.choose(Library::Page::all, decomposed);
        QCOMPARE(l.rowIndices(), (QList<qsizetype>{0, 1}));
        // The shared project is shown in the spelling of the first entry, x, even though it was
        // chosen by the other one.
        QCOMPARE(l.groups(), QStringList{composed});
        QCOMPARE(l.projects(), QStringList{composed});
        QCOMPARE(l.count(Library::Page::agents), 1);
        QCOMPARE(l.count(Library::Page::codex), 1);
        QCOMPARE(l.count(Library::Page::review), 0);
    }

    void groupsPutTheEmptyGroupLast() {
        Reading r({make("1", kLaunchAgentSource, QStringLiteral("经营日报")),
                   make("2", kLaunchAgentSource, QString()),
                   make("3", kLaunchAgentSource, QStringLiteral("读者通讯")),
                   make("4", kLaunchAgentSource, QStringLiteral("经营日报"))});
        // Groups follow the first appearance of each project, unlike the sorted projects(). The
        // empty group moves to the end although entry 2 comes second.
        QCOMPARE(r.l->groups(), (QStringList{"经营日报", "读者通讯", ""}));
    }

    void projectsIgnoreSearchPageAndProject() {
        Reading r({make("1", kLaunchAgentSource, QStringLiteral("项目 10")),
                   make("2", kLaunchAgentSource, QStringLiteral("项目 9")),
                   make("3", kLaunchAgentSource, QString()),
                   make("4", kLaunchAgentSource, QStringLiteral("项目 9"))});
        // No entry has a pid and none matches "zzz", so the visible list is empty and the projects
        // must come from the whole snapshot.
        r.l->choose(Library::Page::running, QString());
        r.l->setQuery(QStringLiteral("zzz"));
        // Numbers inside names compare by value, so 9 precedes 10. The repeated project appears
        // once and the empty one not at all.
        QCOMPARE(r.l->projects(), (QStringList{"项目 9", "项目 10"}));
    }

    void currentFollowsTheVisibleRows() {
        Reading r(mixed());
        r.l->setSelectedId(QStringLiteral("b"));
        QCOMPARE(r.l->current()->id(), QStringLiteral("b"));
        r.l->setQuery(QStringLiteral("读者"));
        // The search hides b, so there is no current entry, but the selected id is kept.
        QVERIFY(!r.l->current());
        QCOMPARE(r.l->selected(), std::optional<QString>(QStringLiteral("b")));
        // Choosing a page clears the search. The unknown project after it has no rows, and so the
        // selection is emptied as well.
        r.l->choose(Library::Page::usage, QString());
        QVERIFY(r.l->query().isEmpty());
        r.l->choose(Library::Page::running, QStringLiteral("没有这个项目"));
        QVERIFY(!r.l->selected());
    }
};

QTEST_GUILESS_MAIN(TestLibraryQueries)
#include "test_library_queries.moc"
