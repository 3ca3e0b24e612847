/*
 * Checks how the entries of a reading are filtered by page, project and search, then ordered,
 * grouped and counted for display. A Reading ties a Snapshot to a Navigation that looks at it by
 * reference, so a test that changes the snapshot must call replaced() before it asks for rows
 * again. The expected lists are mostly written against mixed(), whose four entries differ just
 * enough to tell the pages and orderings apart. One test goes through a whole Library instead, to
 * see a second scan replace the first.
 */
#include "model/library.h"
#include "model/navigation.h"
#include "support/settings_file.h"
#include "text/dates.h"
#include "text/locale_text.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace lanthorn;

namespace {

// Gives an entry that is active, so it stays off the review page, and whose schedule contains a
// space, which the search for a single space relies on.
Entry make(const QString& id, Source source, const QString& project) {
    Entry e;
    e.job.id = id;
    e.job.title = id;
    e.job.source = source;
    e.job.active = true;
    e.job.schedule = QStringLiteral("每天 08:30");
    e.registration.project = project;
    return e;
}

QStringList idsOf(const QList<Entry>& rows) {
    QStringList out;
    for (const Entry& e : rows)
        out << e.id();
    return out;
}

/// The navigation over a reading that holds exactly the given entries.
struct Reading {
    // The snapshot has to be declared first, because the Navigation is constructed over it. At
    // that point it is still empty, so the constructor fills it and then calls replaced().
    Snapshot snapshot;
    Navigation n{snapshot};
    explicit Reading(const QList<Entry>& entries) {
        snapshot.entries = entries;
        snapshot.sampled = QDateTime::currentDateTimeUtc();
        n.replaced();
    }
    QStringList ids() const { return idsOf(n.rows()); }
};

QList<Entry> mixed() {
    Entry a = make(QStringLiteral("a"), Source::codex, QStringLiteral("经营日报"));
    a.receipts = {Receipt{QDateTime::currentDateTimeUtc(), {}, 500}};
    Entry b = make(QStringLiteral("b"), Source::launchAgent, QString());
    // A measured load of 0.0 is not the same as no measurement: b must sort ahead of a and c,
    // which have no cpu value.
    b.job.cpu = 0.0;
    b.job.pid = 7;
    b.job.rssBytes = 100;
    Entry c = make(QStringLiteral("c"), Source::launchAgent, QStringLiteral("读者通讯"));
    // The load state is now unknown rather than false, and that alone puts c on the review page.
    c.job.active.reset();
    Entry d = make(QStringLiteral("d"), Source::launchAgent, QStringLiteral("经营日报"));
    d.job.cpu = 3.5;
    d.registration.path = QStringLiteral("/tmp/x");
    // The newest receipt counts, even when an older one had more tokens.
    d.receipts = {Receipt{QDateTime::currentDateTimeUtc(), {}, {}},
                  Receipt{QDateTime::currentDateTimeUtc().addSecs(-3600), {}, 9000}};
    return {a, b, c, d};
}

} // namespace

class TestNavigation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        text::setUserLocale("zh_CN");
        text::setDefaultZone("Asia/Shanghai");
    }

    void pages_data() {
        // Pages and orderings travel as int, which QTest can carry without a metatype declaration
        // for the enums.
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("expected");
        using P = Library::Page;
        QTest::newRow("all") << int(P::all) << QStringList{"a", "b", "c", "d"};
        QTest::newRow("review: load state absent") << int(P::review) << QStringList{"c"};
        QTest::newRow("reports: a path") << int(P::reports) << QStringList{"d"};
        QTest::newRow("usage: receipts") << int(P::usage) << QStringList{"a", "d"};
        QTest::newRow("running: a pid") << int(P::running) << QStringList{"b"};
        QTest::newRow("codex: its source") << int(P::codex) << QStringList{"a"};
        QTest::newRow("agents: theirs") << int(P::agents) << QStringList{"b", "c", "d"};
    }
    void pages() {
        QFETCH(int, page);
        QFETCH(QStringList, expected);
        Reading r(mixed());
        r.n.choose(static_cast<Library::Page>(page), QString());
        QCOMPARE(r.ids(), expected);
        // Choosing a page also selects its first row, or nothing when the page is empty.
        QCOMPARE(r.n.selected(),
                 expected.isEmpty() ? std::nullopt : std::optional<QString>(expected.first()));
    }

    // The running page alone would show just b. Choosing a project afterwards shows all of its
    // entries and uses its name as the heading.
    void projectIgnoresThePage() {
        Reading r(mixed());
        r.n.choose(Library::Page::running, QString());
        r.n.choose(Library::Page::all, QStringLiteral("经营日报"));
        QCOMPARE(r.ids(), (QStringList{"a", "d"}));
        QCOMPARE(r.n.heading(), QStringLiteral("经营日报"));
    }

    void search_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("lower-case codex matches the source's name")
            << QStringLiteral("codex") << QStringList{"a"};
        QTest::newRow("so does an agent's")
            << QStringLiteral("launchagent") << QStringList{"b", "c", "d"};
        QTest::newRow("a space matches schedules with a space")
            << QStringLiteral(" ") << QStringList{"a", "b", "c", "d"};
        QTest::newRow("project") << QStringLiteral("读者") << QStringList{"c"};
    }
    void search() {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        Reading r(mixed());
        r.n.setQuery(query);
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
        // The order is 3.5 for d, then 0.0 for b, then a and c, which have no value and keep their
        // snapshot order.
        QTest::newRow("cpu: 0.0 before absent, absent keep order")
            << int(O::cpu) << QStringList{"d", "b", "a", "c"} << QStringList{"CPU 从高到低"};
        QTest::newRow("rss") << int(O::rss) << QStringList{"b", "a", "c", "d"}
                             << QStringList{"驻留内存从高到低"};
        // The newest receipt of d has no tokens, so d ranks with b and c behind the 500 of a.
        // Counting its older receipt of 9000 would put d first.
        QTest::newRow("tokens: receipt without tokens sorts with none")
            << int(O::tokens) << QStringList{"a", "b", "c", "d"}
            << QStringList{"最近关联会话 Token 从高到低"};
    }
    // Any ordering other than grouped puts the rows under a single heading that names the
    // ordering, in place of the project groups.
    void orderings() {
        QFETCH(int, ordering);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, groups);
        Reading r(mixed());
        r.n.setSort(static_cast<Library::Ordering>(ordering));
        QCOMPARE(r.ids(), expected);
        QCOMPARE(r.n.groups(), groups);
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
        // Neither a nor d has a pid, so getting both with the running page set shows that a
        // project overrides the page.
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
        r.n.setSort(static_cast<Library::Ordering>(ordering));
        r.n.choose(static_cast<Library::Page>(page), project);
        QCOMPARE(r.ids(), expected);
    }

    // Every list a redraw reads again is worked out anew after each change of the view, and
    // only then; setting what is already set announces nothing.
    void theVisibleRowsFollowEveryChangeOfTheView() {
        // Walks one Navigation through a chain of changes, so a list left over from an earlier
        // step would show up as a wrong result in a later one.
        Reading r(mixed());
        QSignalSpy view(&r.n, &Navigation::viewChanged);
        r.n.setSelected(QStringLiteral("d"));
        QCOMPARE(r.ids(), (QStringList{"a", "b", "c", "d"}));
        QCOMPARE(r.n.current()->id(), QStringLiteral("d"));
        QCOMPARE(r.n.groups(), (QStringList{"经营日报", "读者通讯", ""}));

        r.n.setSort(Library::Ordering::cpu);
        QCOMPARE(r.ids(), (QStringList{"d", "b", "a", "c"}));
        // These are positions in the snapshot, given in display order: d is entry 3, b is 1, a is
        // 0 and c is 2.
        QCOMPARE(r.n.rowIndices(), (QList<qsizetype>{3, 1, 0, 2}));
        r.n.setQuery(QStringLiteral("读者"));
        QCOMPARE(r.ids(), QStringList{"c"});
        QVERIFY(!r.n.current());
        r.n.setSelected(QStringLiteral("c"));
        QCOMPARE(r.n.current()->id(), QStringLiteral("c"));
        // The search for 读者 must be dropped here, since b would not match it. The ordering stays,
        // as the next step shows by listing d before a.
        r.n.choose(Library::Page::running, QString());
        QCOMPARE(r.ids(), QStringList{"b"});
        QCOMPARE(r.n.current()->id(), QStringLiteral("b"));
        r.n.choose(Library::Page::all, QStringLiteral("经营日报"));
        QCOMPARE(r.ids(), (QStringList{"d", "a"}));
        QCOMPARE(r.n.heading(), QStringLiteral("经营日报"));
        const int announced = int(view.count());
        r.n.setSort(Library::Ordering::cpu);
        // choose() has already selected d as the first row, so this call changes nothing, and
        // neither do the calls around it.
        r.n.setSelected(QStringLiteral("d"));
        r.n.choose(Library::Page::all, QStringLiteral("经营日报"));
        QCOMPARE(view.count(), announced);

        // A replaced reading under the same view: the same entry d changes its project.
        r.snapshot.entries[3].registration.project = QStringLiteral("读者通讯");
        r.n.replaced();
        QCOMPARE(r.ids(), QStringList{"a"});
        QVERIFY(!r.n.current());
        QCOMPARE(r.n.projects(), (QStringList{"读者通讯", "经营日报"}));
        // Counts cover the whole reading: d still has its path and is counted, although the chosen
        // project now hides it.
        QCOMPARE(r.n.count(Library::Page::reports), 1);
    }

    // Nothing derived from one reading survives into the next; canonically equal project
    // names are one project.
    void aNewReadingReplacesEveryDerivedList() {
        // Both spell the same word, once with a single é and once with e followed by a combining
        // accent. As plain QStrings they are unequal.
        const QString composed = QStringLiteral("caf\u00e9");
        const QString decomposed = QStringLiteral("cafe\u0301");
        int scans = 0;
        test::SettingsFile prefs;
        Library l(prefs.get(), nullptr, [&](const Registrations&, bool) {
            Snapshot s;
            s.sampled = QDateTime::currentDateTimeUtc();
            // The first scan returns the four mixed entries, and each later one returns only x and
            // y, so anything left from the first is easy to spot.
            s.entries = ++scans == 1 ? mixed()
                                     : QList<Entry>{make("x", Source::codex, composed),
                                                    make("y", Source::launchAgent, decomposed)};
            return s;
        });
        l.turnReadingOn();
        QTRY_VERIFY(!l.working());
        l.setSort(Library::Ordering::cpu);
        QCOMPARE(l.rowIndices().size(), 4);
        QCOMPARE(l.count(Library::Page::agents), 3);
        // The order is that of pinyin, du before jing. By code point 经 (U+7ECF) would come before
        // 读 (U+8BFB).
        QCOMPARE(l.projects(), (QStringList{"读者通讯", "经营日报"}));
        l.setQuery(QStringLiteral("cafe"));
        QVERIFY(l.rowIndices().isEmpty());

        l.refresh(true);
        QTRY_VERIFY(!l.working());
        QCOMPARE(scans, 2);
        l.setQuery(QStringLiteral("cafe"));
        // Plain "cafe" finds both spellings, so the search ignores the accent. The same query
        // found nothing in the first reading.
        QCOMPARE(l.rowIndices(), (QList<qsizetype>{0, 1}));
        l.setSort(Library::Ordering::grouped);
        l.choose(Library::Page::all, decomposed);
        QCOMPARE(l.rowIndices(), (QList<qsizetype>{0, 1}));
        // The two entries form one group under the spelling met first, that of x, although the
        // project was chosen by the other spelling.
        QCOMPARE(l.groups(), QStringList{composed});
        QCOMPARE(l.projects(), QStringList{composed});
        QCOMPARE(l.count(Library::Page::agents), 1);
        QCOMPARE(l.count(Library::Page::codex), 1);
        QCOMPARE(l.count(Library::Page::review), 0);
    }

    // Groups follow the first appearance of each project, so 4 joins the group of 1. The empty
    // project comes second in the snapshot but is moved to the end.
    void groupsPutTheEmptyGroupLast() {
        Reading r({make("1", Source::launchAgent, QStringLiteral("经营日报")),
                   make("2", Source::launchAgent, QString()),
                   make("3", Source::launchAgent, QStringLiteral("读者通讯")),
                   make("4", Source::launchAgent, QStringLiteral("经营日报"))});
        QCOMPARE(r.n.groups(), (QStringList{"经营日报", "读者通讯", ""}));
    }

    void projectsIgnoreSearchPageAndProject() {
        Reading r({make("1", Source::launchAgent, QStringLiteral("项目 10")),
                   make("2", Source::launchAgent, QStringLiteral("项目 9")),
                   make("3", Source::launchAgent, QString()),
                   make("4", Source::launchAgent, QStringLiteral("项目 9"))});
        // The page is chosen before the query is set, because choose() clears the query.
        r.n.choose(Library::Page::running, QString());
        r.n.setQuery(QStringLiteral("zzz"));
        // Numbers inside names are compared by value, so 9 comes before 10, where a plain text
        // comparison would put "10" first. The repeated name appears once and the empty one is
        // left out.
        QCOMPARE(r.n.projects(), (QStringList{"项目 9", "项目 10"}));
    }

    void currentFollowsTheVisibleRows() {
        Reading r(mixed());
        r.n.setSelected(QStringLiteral("b"));
        QCOMPARE(r.n.current()->id(), QStringLiteral("b"));
        r.n.setQuery(QStringLiteral("读者"));
        QVERIFY(!r.n.current());
        // Hiding the selected row by a search does not deselect it: selected() still names b,
        // while current() gives nothing until b is visible again.
        QCOMPARE(r.n.selected(), std::optional<QString>(QStringLiteral("b")));
        r.n.choose(Library::Page::usage, QString());
        QVERIFY(r.n.query().isEmpty());
        r.n.choose(Library::Page::running, QStringLiteral("没有这个项目"));
        // A project without entries leaves no row to select, so the earlier selection is dropped
        // rather than kept.
        QVERIFY(!r.n.selected());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after it
// or its meta-object would be missing at link time.
QTEST_GUILESS_MAIN(TestNavigation)
#include "test_navigation.moc"
