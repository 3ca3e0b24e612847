#include "presentation/entry_texts.h"
#include "task_list.h"
#include "views_fixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

using namespace lanthorn;
using namespace Qt::Literals::StringLiterals;

namespace {

QStringList headers(TaskList& m) {
    QStringList out;
    for (int i = 0; i < m.rowCount(); ++i)
        out.append(m.data(m.index(i), TaskList::TitleRole).toString());
    return out;
}

// The ids of one section's rows, read through the row model as the view reads them.
QStringList ids(TaskList& m, int section) {
    const QString key = m.data(m.index(section), TaskList::KeyRole).toString();
    const TaskRows& rows = *m.rows();
    QStringList out;
    for (int i = 0; i < rows.rowCount(); ++i) {
        if (rows.data(rows.index(i), TaskRows::SectionRole).toString() == key)
            out.append(rows.data(rows.index(i), TaskRows::IdRole).toString());
    }
    return out;
}

QStringList ids(TaskList& m) {
    const TaskRows& rows = *m.rows();
    QStringList out;
    for (int i = 0; i < rows.rowCount(); ++i)
        out.append(rows.data(rows.index(i), TaskRows::IdRole).toString());
    return out;
}

QStringList selectedIds(TaskList& m) {
    const TaskRows& rows = *m.rows();
    QStringList out;
    for (int i = 0; i < rows.rowCount(); ++i) {
        if (rows.data(rows.index(i), TaskRows::SelectedRole).toBool())
            out.append(rows.data(rows.index(i), TaskRows::IdRole).toString());
    }
    return out;
}

// The rows the dataChanged signals caught by the spy covered, in order.
QList<int> changedRows(const QSignalSpy& spy) {
    QList<int> out;
    for (const QList<QVariant>& args : spy) {
        for (int r = args.at(0).toModelIndex().row(); r <= args.at(1).toModelIndex().row(); ++r)
            out.append(r);
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

class TestTaskList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::fixLocale(); }

    void sectionsFollowTheGroups() {
        test::ReadingLibrary r;
        TaskList m(r.library.get());
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester rowsTester(m.rows(),
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(r.turnReadingOn());

        // Grouped: one section per project in order of appearance, the unregistered last.
        QCOMPARE(headers(m), (QStringList{u"经营日报"_s, u"Codex"_s, u"未分组"_s}));
        QCOMPARE(ids(m, 0), (QStringList{u"codex:daily"_s, u"launch:sync"_s}));
        QCOMPARE(ids(m, 1), QStringList{u"launch:odd"_s});
        QCOMPARE(ids(m, 2), (QStringList{u"launch:old"_s, u"launch:blank"_s}));
        // One list view shows them: each section's rows together, sections in order.
        QCOMPARE(ids(m), ids(m, 0) + ids(m, 1) + ids(m, 2));

        // Any other ordering: one section named after it, holding every row.
        r.library->setSort(Library::Ordering::cpu);
        QCOMPARE(headers(m), QStringList{u"CPU 从高到低"_s});
        QCOMPARE(ids(m, 0).size(), 5);
        QCOMPARE(ids(m, 0).first(), u"launch:sync"_s);
        QCOMPARE(TaskList::sectionTitle(m.data(m.index(0), TaskList::KeyRole).toString()),
                 u"CPU 从高到低"_s);
    }

    void aProjectNamedLikeTheUngroupedHeaderKeepsItsOwnSection() {
        Snapshot s = test::sampleReading();
        s.entries[3].registration.project = u"未分组"_s;
        test::ReadingLibrary r(s);
        TaskList m(r.library.get());
        QVERIFY(r.turnReadingOn());
        QCOMPARE(headers(m), (QStringList{u"经营日报"_s, u"未分组"_s, u"未分组"_s}));
        QCOMPARE(ids(m, 1), QStringList{u"launch:odd"_s});
        QCOMPARE(ids(m, 2), (QStringList{u"launch:old"_s, u"launch:blank"_s}));
        // Neighbouring sections with the same header stay apart in the view.
        const QString project = m.data(m.index(1), TaskList::KeyRole).toString();
        const QString ungrouped = m.data(m.index(2), TaskList::KeyRole).toString();
        QVERIFY(project != ungrouped);
        QCOMPARE(TaskList::sectionTitle(project), u"未分组"_s);
        QCOMPARE(TaskList::sectionTitle(ungrouped), u"未分组"_s);
    }

    void rowTexts_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("sign");
        QTest::addColumn<QString>("detail");
        QTest::newRow("a running agent shows the ink dot")
            << u"launch:sync"_s << u"ink"_s << u"Mac 启动项  ·  每天 08:30"_s;
        QTest::newRow("an enabled automation shows the ink dot")
            << u"codex:daily"_s << u"ink"_s << u"Codex  ·  每天 08:30"_s;
        QTest::newRow("known not loaded and no process shows the faint dot")
            << u"launch:old"_s << u"faint"_s << u"Mac 启动项  ·  每天 08:30"_s;
        QTest::newRow("no recorded load state needs attention; \"codex\" is a launch agent")
            << u"launch:odd"_s << u"attention"_s << u"Mac 启动项  ·  每天 08:30"_s;
        QTest::newRow("an empty source is a launch agent")
            << u"launch:blank"_s << u"ink"_s << u"Mac 启动项  ·  每天 08:30"_s;
    }

    void rowTexts() {
        QFETCH(QString, id);
        QFETCH(QString, sign);
        QFETCH(QString, detail);
        const Snapshot s = test::sampleReading();
        const auto e = std::find_if(s.entries.begin(), s.entries.end(),
                                    [&](const Entry& x) { return x.id() == id; });
        QVERIFY(e != s.entries.end());
        TaskRows rows;
        QAbstractItemModelTester tester(&rows,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        rows.set(s.entries, {e - s.entries.begin()}, {u"0"_s}, QString());
        const QModelIndex at = rows.index(0);
        QCOMPARE(rows.data(at, TaskRows::SignRole).toString(), sign);
        QCOMPARE(rows.data(at, TaskRows::DetailRole).toString(), detail);
        QCOMPARE(rows.data(at, TaskRows::StatusRole).toString(), entry_texts::statusLine(*e));
        QCOMPARE(rows.data(at, TaskRows::CostRole).toString(), entry_texts::shortCost(*e));
        QCOMPARE(rows.data(at, TaskRows::IconRole).toString(), entry_texts::icon(*e));
        QVERIFY(
            rows.data(at, TaskRows::SpokenRole).toString().contains(entry_texts::statusLine(*e)));
    }

    void pickingSelectsAndOpensTheInspector() {
        test::ReadingLibrary r;
        TaskList m(r.library.get());
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(r.turnReadingOn());
        QCOMPARE(selectedIds(m), QStringList{u"codex:daily"_s});
        QSignalSpy resets(m.rows(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(m.rows(), &QAbstractItemModel::dataChanged);

        r.library->setViewInspector(false);
        m.pick(u"launch:sync"_s);
        QCOMPARE(r.library->selectedId(), u"launch:sync"_s);
        QVERIFY(r.library->viewInspector());
        QCOMPARE(selectedIds(m), QStringList{u"launch:sync"_s});
        QCOMPARE(resets.size(), 0);                         // rows survive a change of selection
        QCOMPARE(changedRows(changes), (QList<int>{0, 1})); // the row left and the row picked
        QCOMPARE(m.currentRow(), 1);

        // A cleared selection never clears the model's selection.
        r.library->setViewInspector(false);
        m.pick(QString());
        QCOMPARE(r.library->selectedId(), u"launch:sync"_s);
        QVERIFY(!r.library->viewInspector());

        // Filtered out by the search: no row highlighted, the id kept.
        r.library->setQuery(u"old"_s);
        QCOMPARE(m.currentId(), QString());
        QCOMPARE(m.currentRow(), -1);
        QCOMPARE(selectedIds(m), QStringList());
        QCOMPARE(r.library->selectedId(), u"launch:sync"_s);
    }

    // The first reading arrives in one piece: every reset rebuilds the rows on screen.
    void theFirstReadingResetsTheRowsOnce() {
        test::ReadingLibrary r;
        TaskList m(r.library.get());
        QAbstractItemModelTester tester(m.rows(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        r.library->turnReadingOn(); // the demonstration gives way to an empty reading
        QSignalSpy resets(m.rows(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(m.rows(), &QAbstractItemModel::dataChanged);
        QTRY_VERIFY(!r.library->working());
        QCOMPARE(resets.size(), 1);
        QCOMPARE(changes.size(), 0);
        QCOMPARE(ids(m).size(), 5);
        QCOMPARE(m.rowCount(), 3); // its sections came with it
        QCOMPARE(selectedIds(m), QStringList{u"codex:daily"_s});
        QCOMPARE(m.currentRow(), 0);
    }

    void aRefreshKeepsUnchangedRows() {
        Snapshot s = test::sampleReading();
        test::ReadingLibrary r(s);
        TaskList m(r.library.get());
        QAbstractItemModelTester tester(m.rows(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(r.turnReadingOn());
        QSignalSpy resets(m.rows(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(m.rows(), &QAbstractItemModel::dataChanged);

        // The same tasks, one of them busier: only its row is told.
        s.entries[3].job.schedule = u"每小时"_s;
        r.setReading(s);
        r.library->refresh(true);
        QTRY_VERIFY(!r.library->working());
        QCOMPARE(resets.size(), 0);
        const int odd = m.rows()->rowOf(u"launch:odd"_s);
        QCOMPARE(changedRows(changes), QList<int>{odd});
        QCOMPARE(m.rows()->data(m.rows()->index(odd), TaskRows::DetailRole).toString(),
                 u"Mac 启动项  ·  每小时"_s);

        // A task moved to another project changes the sections: the rows start afresh.
        s.entries[2].registration.project = u"经营日报"_s;
        r.setReading(s);
        r.library->refresh(true);
        QTRY_VERIFY(!r.library->working());
        QCOMPARE(resets.size(), 1);
        QCOMPARE(ids(m, 0), (QStringList{u"codex:daily"_s, u"launch:sync"_s, u"launch:old"_s}));
        QCOMPARE(ids(m), ids(m, 0) + ids(m, 1) + ids(m, 2));
    }

    void arrowKeysWalkAcrossSections() {
        test::ReadingLibrary r;
        TaskList m(r.library.get());
        QVERIFY(r.turnReadingOn());
        m.pick(u"launch:sync"_s);
        QCOMPARE(m.neighbour(1), u"launch:odd"_s);
        QCOMPARE(m.neighbour(-1), u"codex:daily"_s);
        m.pick(u"launch:blank"_s);
        QCOMPARE(m.neighbour(1), QString());
        r.library->setQuery(u"old"_s); // nothing current: the first row
        QCOMPARE(m.neighbour(1), u"launch:old"_s);
    }

    void editOnlyOutsideTheDemonstration() {
        test::ReadingLibrary r;
        TaskList m(r.library.get());
        QVERIFY(!m.canEdit());
        m.edit(u"report"_s);
        QCOMPARE(r.library->sheet(), Library::Panel::none);
        QVERIFY(r.turnReadingOn());
        QVERIFY(m.canEdit());
        m.edit(u"launch:old"_s);
        QCOMPARE(r.library->sheet(), Library::Panel::edit);
    }

    void emptyStates_data() {
        QTest::addColumn<Library::Page>("page");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        const QString general = u"当前只识别用户启动项和本地 Codex 计划。"_s;
        const QString nothing = u"这里暂时没有任务"_s;
        QTest::newRow("all") << Library::Page::all << QString() << u"tray"_s << nothing << general;
        QTest::newRow("review has its own title")
            << Library::Page::review << QString() << u"tray"_s << u"本轮没有待检查项"_s << general;
        QTest::newRow("reports") << Library::Page::reports << QString() << u"tray"_s << nothing
                                 << u"在任务详情中登记每天应更新的文件。"_s;
        QTest::newRow("usage") << Library::Page::usage << QString() << u"tray"_s << nothing
                               << u"仅显示能匹配到运行记录的本地 Codex 日程。"_s;
        QTest::newRow("running") << Library::Page::running << QString() << u"tray"_s << nothing
                                 << general;
        QTest::newRow("codex") << Library::Page::codex << QString() << u"tray"_s << nothing
                               << general;
        QTest::newRow("agents") << Library::Page::agents << QString() << u"tray"_s << nothing
                                << general;
        QTest::newRow("a search that found nothing, even on review")
            << Library::Page::review << u"zz"_s << u"magnifyingglass"_s << u"没有“zz”的结果"_s
            << u"请检查拼写或尝试新的搜索。"_s;
    }

    void emptyStates() {
        QFETCH(Library::Page, page);
        QFETCH(QString, query);
        QFETCH(QString, icon);
        QFETCH(QString, title);
        QFETCH(QString, description);
        test::ReadingLibrary r(Snapshot{});
        TaskList m(r.library.get());
        QVERIFY(r.turnReadingOn());
        r.library->choose(page, QString());
        r.library->setQuery(query);
        QVERIFY(m.emptyVisible());
        QVERIFY(!m.progressVisible());
        QCOMPARE(m.empty().icon, icon);
        QCOMPARE(m.empty().title, title);
        QCOMPARE(m.empty().description, description);
    }

    void progressWhileScanningWithNoRows() {
        test::ReadingLibrary r;
        TaskList m(r.library.get());
        QVERIFY(!m.emptyVisible());
        QVERIFY(!m.progressVisible());
        r.library->turnReadingOn(); // an empty reading until the first scan arrives
        r.library->setQuery(u"zz"_s);
        QVERIFY(r.library->working());
        QVERIFY(m.progressVisible());
        QVERIFY(!m.emptyVisible());
        QCOMPARE(m.progressText(), u"正在核对本机清单…"_s);
        QTRY_VERIFY(!r.library->working());
        QVERIFY(!m.progressVisible());
        QVERIFY(m.emptyVisible());
    }
};

QTEST_GUILESS_MAIN(TestTaskList)
#include "test_task_list.moc"
