#include "records/records.h"
#include "text/dates.h"
#include "text/locale_text.h"

#include <QTest>

using namespace lanthorn;
using namespace Qt::StringLiterals;

class TestRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        text::setUserLocale("zh_CN");
        text::setDefaultZone("Asia/Shanghai");
    }

    void jobEquality() {
        Job a;
        a.id = QStringLiteral("launch:x");
        a.note = Note::noProcess;
        Job b = a;
        QCOMPARE(a, b);
        b.note = Note::notLoaded;
        QVERIFY(!(a == b));
        b = a;
        b.status = Status::ended;
        QVERIFY(!(a == b));
        // Canonically equivalent titles are equal.
        a.title = QStringLiteral("\u00e9");
        b = a;
        b.title = QStringLiteral("e\u0301");
        QCOMPARE(a, b);
        // 0.0 and -0.0 are equal.
        a.cpu = 0.0;
        b.cpu = -0.0;
        QCOMPARE(a, b);
        a.cpu.reset();
        QVERIFY(!(a == b));
    }

    // A placeholder takes its source from its stored key: only an exact prefix names one.
    void sourceOfKey_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Source>("source");
        QTest::newRow("automation") << u"codex:nightly"_s << Source::codex;
        QTest::newRow("agent") << u"launch:local.sync"_s << Source::launchAgent;
        QTest::newRow("prefix alone") << u"codex:"_s << Source::codex;
        QTest::newRow("capital letter") << u"Codex:nightly"_s << Source::launchAgent;
        QTest::newRow("no colon") << u"codex"_s << Source::launchAgent;
        QTest::newRow("unknown prefix") << u"report"_s << Source::launchAgent;
        QTest::newRow("empty") << QString() << Source::launchAgent;
    }
    void sourceOfKey() {
        QFETCH(QString, key);
        QTEST(lanthorn::sourceOfKey(key), "source");
    }

    // Every source's tasks come back to it from their keys, and no two share a name.
    void everySourceOwnsItsKeys() {
        QSet<QString> names;
        for (const Source s : kSources) {
            QCOMPARE(lanthorn::sourceOfKey(idPrefix(s) + u"x"_s), s);
            names.insert(sourceName(s));
        }
        QCOMPARE(names.size(), qsizetype(kSources.size()));
    }

    void checkEquality() {
        const QDateTime t1 = QDateTime::fromSecsSinceEpoch(1000);
        const QDateTime t2 = QDateTime::fromSecsSinceEpoch(2000);
        QCOMPARE(Check::changed(t1), Check::changed(t1));
        QVERIFY(!(Check::changed(t1) == Check::changed(t2)));
        QVERIFY(!(Check::changed(t1) == Check::of(Check::Case::none)));
        QVERIFY(Check::Case::overdue < Check::Case::missing);
    }

    void entryEqualityCoversReceipts() {
        Entry a;
        Entry b;
        QCOMPARE(a, b);
        b.receipts.append(Receipt{QDateTime::fromSecsSinceEpoch(1), {}, {}});
        QVERIFY(!(a == b));
    }

    void registrationConfigured() {
        Registration r;
        QVERIFY(!r.configured());
        r.minute = 600;
        QVERIFY(!r.configured());
        r.threshold = 1;
        QVERIFY(r.configured());
        Registration z;
        z.threshold = 0;
        QVERIFY(!(z == Registration{}));
        Registration e;
        e.effect = QStringLiteral("仅本机");
        QVERIFY(e.configured());
        Registration s;
        s.project = QStringLiteral(" ");
        QVERIFY(s.configured());
    }

    // Names and paths compare canonically in every record; identical() still tells a
    // composed text from a decomposed one, as the editor must.
    void canonicalFields() {
        Registration a;
        a.project = u"\u00e9"_s;
        a.path = u"/x/\u00e9.md"_s;
        Registration b = a;
        b.project = u"e\u0301"_s;
        b.path = u"/x/e\u0301.md"_s;
        QCOMPARE(a, b);
        QVERIFY(!a.identical(b));
        QVERIFY(a.identical(a));
        Job j;
        j.file = u"/a/\u00e9.plist"_s;
        Job k = j;
        k.file = u"/a/e\u0301.plist"_s;
        QCOMPARE(j, k);
        k.file.reset();
        QVERIFY(!(j == k));
        QVERIFY(k.file != j.file);
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "test_records.moc"
