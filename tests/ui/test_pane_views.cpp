// The pane view objects follow the model they are given, and only that one.
#include "detail_view.h"
#include "editor_view.h"
#include "forms_view.h"
#include "views_fixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace lanthorn;
using namespace Qt::Literals::StringLiterals;

class TestPaneViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::fixLocale(); }

    // A view handed a second model stops hearing the first; without one it shows nothing.
    void aViewFollowsOnlyItsModel() {
        test::ReadingLibrary first;
        test::ReadingLibrary second;
        DetailView detail;
        FormsView forms;
        EditorView editor;
        QVERIFY(!detail.face().present);
        QCOMPARE(forms.panel(), Library::Panel::none);
        for (QObject* v : std::initializer_list<QObject*>{&detail, &forms, &editor})
            v->setProperty("library", QVariant::fromValue(first.library.get()));
        detail.setEntryId(u"daily"_s);
        QVERIFY(detail.face().present);
        for (QObject* v : std::initializer_list<QObject*>{&detail, &forms, &editor})
            v->setProperty("library", QVariant::fromValue(second.library.get()));

        QSignalSpy detailChanged(&detail, &DetailView::changed);
        QSignalSpy formsChanged(&forms, &FormsView::changed);
        QSignalSpy editorChanged(&editor, &EditorView::changed);
        first.library->setShowUsage(!first.library->showUsage());
        QCOMPARE(detailChanged.size() + formsChanged.size() + editorChanged.size(), 0);
        second.library->setShowUsage(!second.library->showUsage());
        QVERIFY(detailChanged.size() > 0);
        QVERIFY(formsChanged.size() > 0);
        QVERIFY(editorChanged.size() > 0);
    }

    // The source pairs change in place for another value of the same fields, so a pair's
    // item (and a selection in its text) outlives a new reading; other fields reset them.
    void pairsChangeInPlace() {
        PairRows rows;
        const auto pair = [](const QString& name, const QString& value) {
            return DetailPair{name, name.toUpper(), value, !value.isEmpty(), false};
        };
        rows.set({pair(u"pid"_s, u"1"_s), pair(u"folder"_s, u"a"_s)});
        QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        rows.set({pair(u"pid"_s, u"2"_s), pair(u"folder"_s, u"a"_s)});
        QCOMPARE(reset.size(), 0);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().value<QModelIndex>().row(), 0);
        QCOMPARE(rows.data(rows.index(0), PairRows::ValueRole).toString(), u"2"_s);
        rows.set({pair(u"pid"_s, u"2"_s), pair(u"folder"_s, u"a"_s)});
        QCOMPARE(changed.size(), 1);
        rows.set({pair(u"pid"_s, u"2"_s)});
        QCOMPARE(reset.size(), 1);
        QCOMPARE(rows.rowCount(), 1);
    }
};

QTEST_MAIN(TestPaneViews)
#include "test_pane_views.moc"
