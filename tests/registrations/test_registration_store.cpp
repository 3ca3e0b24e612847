#include "registrations/registration_store.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <limits>

using namespace lanthorn;

namespace {

// JSON written with single quotes, for readable tables.
QByteArray j(const char* text) {
    return QByteArray(text).replace('\'', '"');
}

// One registration object with every required member; `extra` is spliced in before the
// closing brace.
QByteArray one(const QByteArray& minute, const QByteArray& extra = {}) {
    return j("{'project':'p','purpose':'','effect':'仅本机','path':'','minute':") + minute +
           j(",'revision':'r'") + extra + '}';
}

QByteArray map(const QByteArray& registration) {
    return j("{'launch:a':") + registration + '}';
}

} // namespace

class TestRegistrationStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encodeWritesMembersInFixedOrder() {
        Registration r;
        r.project = QStringLiteral("晓灯");
        r.purpose = QStringLiteral("say \"hi\"\n\\");
        r.effect = QStringLiteral("仅本机");
        r.path = QStringLiteral("/Users/a/report.md");
        r.minute = 75;
        r.revision = QStringLiteral("a.plist|1700000000.5|12");
        Registrations rules{{QStringLiteral("codex:b"), r}};
        r.threshold = 25;
        rules.insert(QStringLiteral("codex:a"), r);

        // Single quotes stand for double quotes; the purpose holds a real quote,
        // a line break and a backslash.
        QByteArray expected = j("{'codex:a':{'project':'晓灯','purpose':'say QhiQ\\nBS',"
                                "'effect':'仅本机','path':'/Users/a/report.md','minute':75,"
                                "'revision':'a.plist|1700000000.5|12','threshold':25},"
                                "'codex:b':{'project':'晓灯','purpose':'say QhiQ\\nBS',"
                                "'effect':'仅本机','path':'/Users/a/report.md','minute':75,"
                                "'revision':'a.plist|1700000000.5|12'}}");
        expected.replace("Q", "\\\"").replace("BS", "\\\\");
        QCOMPARE(registrations::encode(rules), expected);
        QCOMPARE(registrations::encode({}), QByteArray("{}"));
    }

    void encodeThenDecodeGivesTheSameMap() {
        Registration odd;
        odd.project = QStringLiteral("tab\there \u0001 \u2028 😀 e\u0301");
        odd.effect = QString();
        odd.minute = std::numeric_limits<qint64>::min();
        odd.threshold = std::numeric_limits<qint64>::max();
        Registration plain;
        plain.minute = 9007199254740993; // beyond 2^53: must stay exact
        plain.threshold = 0;
        const Registrations rules{{QStringLiteral("launch:odd"), odd},
                                  {QStringLiteral("codex:\"quoted\\"), plain},
                                  {QString(), Registration{}}};
        const auto back = registrations::decode(registrations::encode(rules));
        QVERIFY(back);
        QCOMPARE(back->size(), rules.size());
        for (auto it = rules.constBegin(); it != rules.constEnd(); ++it) {
            QVERIFY2(back->contains(it.key()), qPrintable(it.key()));
            const Registration& got = back->value(it.key());
            QCOMPARE(got.project, it->project);
            QCOMPARE(got.effect, it->effect);
            QCOMPARE(got.minute, it->minute);
            QCOMPARE(got.threshold, it->threshold);
            QCOMPARE(got, *it);
        }
    }

    void decode_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<qint64>("minute");
        QTest::addColumn<std::optional<qint64>>("threshold");
        const std::optional<qint64> none;

        QTest::newRow("all members") << map(one("540")) << true << qint64(540) << none;
        QTest::newRow("members in another order")
            << QByteArray(j("{'x':{'revision':'','minute':5,'path':'','effect':'','purpose':'',"
                            "'project':''}}"))
            << true << qint64(5) << none;
        QTest::newRow("unknown member ignored")
            << map(one("1", j(",'colour':[1,{'a':null}],'threshold':3"))) << true << qint64(1)
            << std::optional<qint64>(3);
        QTest::newRow("threshold null is absent")
            << map(one("1", j(",'threshold':null"))) << true << qint64(1) << none;
        QTest::newRow("negative minute kept") << map(one("-1")) << true << qint64(-1) << none;
        QTest::newRow("integral exponent") << map(one("1e3")) << true << qint64(1000) << none;
        QTest::newRow("integral fraction") << map(one("9.0")) << true << qint64(9) << none;
        QTest::newRow("largest integer exact") << map(one("9223372036854775807")) << true
                                               << std::numeric_limits<qint64>::max() << none;
        QTest::newRow("smallest integer exact") << map(one("-9223372036854775808")) << true
                                                << std::numeric_limits<qint64>::min() << none;
        QTest::newRow("empty map") << QByteArray("{}") << true << qint64(0) << none;

        QTest::newRow("minute missing")
            << QByteArray(j("{'a':{'project':'','purpose':'','effect':'','path':'',"
                            "'revision':''}}"))
            << false << qint64(0) << none;
        QTest::newRow("revision missing")
            << QByteArray(j("{'a':{'project':'','purpose':'','effect':'','path':'','minute':1}}"))
            << false << qint64(0) << none;
        QTest::newRow("minute null") << map(one("null")) << false << qint64(0) << none;
        QTest::newRow("minute as text") << map(one("\"540\"")) << false << qint64(0) << none;
        QTest::newRow("minute with fraction") << map(one("1.5")) << false << qint64(0) << none;
        QTest::newRow("minute beyond 64 bits")
            << map(one("9223372036854775808")) << false << qint64(0) << none;
        QTest::newRow("minute far beyond") << map(one("1e300")) << false << qint64(0) << none;
        QTest::newRow("minute true") << map(one("true")) << false << qint64(0) << none;
        QTest::newRow("threshold as text")
            << map(one("1", j(",'threshold':'5'"))) << false << qint64(0) << none;
        QTest::newRow("threshold with fraction")
            << map(one("1", j(",'threshold':2.5"))) << false << qint64(0) << none;
        QTest::newRow("project a number")
            << QByteArray(j("{'a':{'project':1,'purpose':'','effect':'','path':'','minute':1,"
                            "'revision':''}}"))
            << false << qint64(0) << none;
        QTest::newRow("one bad registration spoils the map")
            << QByteArray(j("{'good':") + one("540") + j(",'bad':") + one("\"x\"") + '}') << false
            << qint64(0) << none;
        QTest::newRow("registration not an object")
            << QByteArray(j("{'a':[1]}")) << false << qint64(0) << none;
        QTest::newRow("top level array") << QByteArray("[]") << false << qint64(0) << none;
        QTest::newRow("top level text") << QByteArray("\"x\"") << false << qint64(0) << none;
        QTest::newRow("empty data") << QByteArray() << false << qint64(0) << none;
        QTest::newRow("cut short") << map(one("540")).chopped(1) << false << qint64(0) << none;
        QTest::newRow("trailing garbage") << map(one("540")) + "x" << false << qint64(0) << none;
        QTest::newRow("invalid UTF-8")
            << QByteArray("{\"a\xff\":" + one("1") + '}') << false << qint64(0) << none;
    }

    void decode() {
        QFETCH(QByteArray, data);
        QFETCH(bool, decodes);
        QFETCH(qint64, minute);
        QFETCH(std::optional<qint64>, threshold);

        const auto rules = registrations::decode(data);
        QCOMPARE(rules.has_value(), decodes);
        if (!rules || rules->isEmpty())
            return;
        QCOMPARE(rules->size(), 1);
        const Registration& r = rules->constBegin().value();
        QCOMPARE(r.minute, minute);
        QCOMPARE(r.threshold, threshold);
    }

    void decodeKeepsEveryText() {
        const auto rules = registrations::decode(
            j("{'launch:x':{'threshold':7,'revision':'x.plist|1.0|0','minute':0,"
              "'path':'/tmp/f','effect':'发送或发布','purpose':'日报','project':'晓灯'}}"));
        QVERIFY(rules);
        Registration expected;
        expected.project = QStringLiteral("晓灯");
        expected.purpose = QStringLiteral("日报");
        expected.effect = QStringLiteral("发送或发布");
        expected.path = QStringLiteral("/tmp/f");
        expected.minute = 0;
        expected.revision = QStringLiteral("x.plist|1.0|0");
        expected.threshold = 7;
        QCOMPARE(rules->value(QStringLiteral("launch:x")), expected);
    }

    void revisionOfRealItems() {
        test::TempHome home;
        QVERIFY(home.isValid());
        const QString file = home.write(QStringLiteral("a.plist"), "12345");
        home.touch(QStringLiteral("a.plist"), 1700000000.25);
        QCOMPARE(registrations::revision(file), QStringLiteral("a.plist|1700000000.25|5"));
        // Reading again changes nothing.
        QCOMPARE(registrations::revision(file), registrations::revision(file));

        // Whole seconds end in ".0"; an empty file ends in "|0".
        const QString empty = home.write(QStringLiteral("empty.plist"), {});
        home.touch(QStringLiteral("empty.plist"), 1700000000);
        QCOMPARE(registrations::revision(empty), QStringLiteral("empty.plist|1700000000.0|0"));

        // Touching (same content, new time) changes the fingerprint.
        home.touch(QStringLiteral("a.plist"), 1700000001.25);
        QCOMPARE(registrations::revision(file), QStringLiteral("a.plist|1700000001.25|5"));

        // Another name for the same file differs by its name only.
        const QString other = home.hardlink(QStringLiteral("a.plist"), QStringLiteral("b.plist"));
        QCOMPARE(registrations::revision(other), QStringLiteral("b.plist|1700000001.25|5"));

        // A link (even to a good file), a folder, a FIFO and nothing at all: no fingerprint.
        const QString link = home.symlink(file, QStringLiteral("link.plist"));
        QCOMPARE(registrations::revision(link), QString());
        QCOMPARE(registrations::revision(home.mkdir(QStringLiteral("dir.plist"))), QString());
        QCOMPARE(registrations::revision(home.fifo(QStringLiteral("pipe.plist"))), QString());
        QCOMPARE(registrations::revision(home.file(QStringLiteral("gone.plist"))), QString());
        QCOMPARE(registrations::revision(std::nullopt), QString());
        QCOMPARE(registrations::revision(QString()), QString());
    }

    void revisionOfARealDefinition() {
        const QString shared = test::sharedFixtures();
        if (shared.isEmpty())
            QSKIP("no shared fixtures (LANTHORN_SHARED)");
        const QFileInfoList plists =
            QDir(shared + QStringLiteral("/launchagents")).entryInfoList(QDir::Files);
        if (plists.isEmpty())
            QSKIP("no launch agent fixtures");
        const QFileInfo& f = plists.first();
        const QString r = registrations::revision(f.absoluteFilePath());
        QVERIFY2(r.startsWith(f.fileName() + u'|'), qPrintable(r));
        QVERIFY2(r.endsWith(u'|' + QString::number(f.size())), qPrintable(r));
        QCOMPARE(r.count(u'|'), 2);
    }
};

QTEST_GUILESS_MAIN(TestRegistrationStore)
#include "test_registration_store.moc"
