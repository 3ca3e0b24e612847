// The table of fields that the detail pane, the report and the man page follow.
#include "presentation/entry_fields.h"

#include <QSet>
#include <QTest>

using namespace lanthorn;
using namespace lanthorn::entry_fields;

class TestEntryFields : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row says everything its places need: a reported row its man paragraph, a labelled
    // row its label; names are distinct, and the report's order is its names' code points.
    void everyRowIsComplete() {
        QSet<std::string_view> names;
        for (const Row& r : rows()) {
            const QByteArray name(r.name.data(), static_cast<qsizetype>(r.name.size()));
            QVERIFY2(!r.name.empty() && !names.contains(r.name), name.constData());
            names.insert(r.name);
            QCOMPARE(&row(r.field), &r);
            QVERIFY2(r.reported == !r.manual.empty(), name.constData());
            QVERIFY2((r.place == Place::none) == r.label.empty(), name.constData());
            QVERIFY2(r.place == Place::source || (!r.figures && !r.always), name.constData());
        }
        const auto order = reportOrder();
        QVERIFY(!order.empty());
        for (std::size_t i = 1; i < order.size(); ++i)
            QVERIFY2(order[i - 1]->name < order[i]->name, order[i]->name.data());
        for (const Row* r : order)
            QVERIFY(r->reported);
    }

    // The man page's list: a tagged paragraph for each reported row, in the table's order.
    void manualTagsEachReportedRow() {
        const QStringList lines = manual().split(u'\n');
        QStringList tags;
        for (qsizetype i = 1; i < lines.size(); ++i)
            if (lines[i - 1] == u".TP")
                tags.append(lines[i]);
        QStringList expected;
        for (const Row& r : rows())
            if (r.reported)
                expected.append(
                    QStringLiteral(".B ") +
                    QString::fromLatin1(r.name.data(), static_cast<qsizetype>(r.name.size())));
        QCOMPARE(tags, expected);
    }
};

QTEST_GUILESS_MAIN(TestEntryFields)
#include "test_entry_fields.moc"
