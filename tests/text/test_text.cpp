#include "text/dates.h"
#include "text/locale_text.h"
#include "text/unicode.h"

#include <QTest>

#include <unicode/normalizer2.h>

using namespace lanthorn;

class TestText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        text::setUserLocale("zh_CN");
        text::setDefaultZone("Asia/Shanghai");
    }

    void canonicalEquality() {
        const QString composed = QStringLiteral("\u00e9");
        const QString decomposed = QStringLiteral("e\u0301");
        QVERIFY(text::same(composed, decomposed));
        QVERIFY(!text::same(QStringLiteral("Codex"), QStringLiteral("codex")));
        QCOMPARE(text::scalarCompare(composed, decomposed), 0);
    }

    // The units taken as composed without asking ICU: each must stand alone as its own
    // composed form with a boundary before it whatever precedes it.
    void plainUnitsAreComposedByIcu() {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
        QVERIFY(U_SUCCESS(status) && nfc);
        int plain = 0;
        for (char16_t c = 0; c < 0xD800; ++c) {
            if (!text::plainlyComposed(QStringView(&c, 1)))
                continue;
            ++plain;
            const icu::UnicodeString one(static_cast<UChar>(c));
            if (!nfc->hasBoundaryBefore(c) || !nfc->isNormalized(one, status))
                QFAIL(qPrintable(QStringLiteral("U+%1").arg(int(c), 4, 16, QChar(u'0'))));
        }
        QVERIFY(plain > 0x300);
        QVERIFY(!text::plainlyComposed(u"e\u0301"));
        QVERIFY(!text::plainlyComposed(u"\uAC00\u11A8"));
        // A compatibility ideograph is canonically one of the plain ones.
        QVERIFY(text::same(QStringLiteral("\uF900"), QStringLiteral("\u8C48")));
    }

    void scalarOrderUsesCodePoints_data() {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("higher");
        // U+1F600 (a surrogate pair) sorts after U+FF01 by scalar value, not by UTF-16 unit.
        QTest::newRow("pair above the last plane-0 units")
            << QStringLiteral("\uFF01") << QString::fromUcs4(U"\U0001F600");
        QTest::newRow("pair above the private use start")
            << QStringLiteral("a\uE000") << QString::fromUcs4(U"a\U00010000");
        QTest::newRow("plane-0 unit below the surrogates")
            << QStringLiteral("\uD7FF") << QString::fromUcs4(U"\U00010000");
        QTest::newRow("pairs differing in the trail unit")
            << QString::fromUcs4(U"\U0001F600") << QString::fromUcs4(U"\U0001F601");
        QTest::newRow("pairs differing in the lead unit")
            << QString::fromUcs4(U"\U0001FFFF") << QString::fromUcs4(U"\U00020000");
        QTest::newRow("pair after a long shared prefix")
            << QStringLiteral("codex:automation-\uFF01xyz")
            << QString::fromUcs4(U"codex:automation-\U0001F600xy");
        QTest::newRow("longer text after a long shared prefix")
            << QStringLiteral("codex:automation-1") << QStringLiteral("codex:automation-1a");
        QTest::newRow("upper case before lower case") << QStringLiteral("B") << QStringLiteral("a");
        QTest::newRow("prefix first") << QStringLiteral("codex:a") << QStringLiteral("codex:a-1");
        QTest::newRow("decomposed text compares composed")
            << QStringLiteral("e\u0301") << QStringLiteral("\u00e9a");
    }
    void scalarOrderUsesCodePoints() {
        QFETCH(QString, lower);
        QFETCH(QString, higher);
        QCOMPARE(text::scalarCompare(lower, higher), -1);
        QCOMPARE(text::scalarCompare(higher, lower), 1);
        QCOMPARE(text::scalarCompare(higher, higher), 0);
    }

    void trimming_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ascii spaces") << QStringLiteral("  a b ") << QStringLiteral("a b");
        QTest::newRow("ideographic space")
            << QStringLiteral("\u3000项目\u3000") << QStringLiteral("项目");
        QTest::newRow("line breaks and NEL")
            << QStringLiteral("\r\n\u0085x\t") << QStringLiteral("x");
        QTest::newRow("only spaces") << QStringLiteral("   ") << QString();
        QTest::newRow("zero width is not space")
            << QStringLiteral("\u200Bx") << QStringLiteral("\u200Bx");
    }
    void trimming() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(text::trimmed(input), expected);
    }

    void utf8Decoding_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, QByteArray bytes, const QString& expected) {
            QTest::newRow(name) << bytes << true << expected;
        };
        const auto bad = [](const char* name, QByteArray bytes) {
            QTest::newRow(name) << bytes << false << QString();
        };
        row("empty", QByteArray(), QString());
        row("a NUL byte", QByteArray("a\0b", 3), QString::fromUtf16(u"a\0b", 3));
        row("two, three and four bytes", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80",
            QString::fromUcs4(U"\u00E9\u4E2D\U0001F600"));
        row("a leading byte-order mark is kept",
            "\xEF\xBB\xBF"
            "a",
            QStringLiteral("\uFEFFa"));
        row("the last scalar", "\xF4\x8F\xBF\xBF", QString::fromUcs4(U"\U0010FFFF"));
        row("noncharacters are scalars", "\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xB7\x90\xF0\x9F\xBF\xBE",
            QString::fromUcs4(U"\uFFFE\uFFFF\uFDD0\U0001FFFE"));
        row("the last scalars before the surrogates and after them", "\xED\x9F\xBF\xEE\x80\x80",
            QStringLiteral("\uD7FF\uE000"));
        bad("a lone continuation byte", "a\x80");
        bad("overlong two-byte forms", "\xC0\xAF");
        bad("overlong two-byte form of U+007F", "\xC1\xBF");
        bad("overlong three-byte form", "\xE0\x80\xAF");
        bad("overlong three-byte form of U+07FF", "\xE0\x9F\xBF");
        bad("overlong four-byte form", "\xF0\x80\x80\xAF");
        bad("overlong four-byte form of U+FFFF", "\xF0\x8F\xBF\xBF");
        bad("a high surrogate", "\xED\xA0\x80");
        bad("a low surrogate", "\xED\xBF\xBF");
        bad("a surrogate pair written in six bytes", "\xED\xA0\xBD\xED\xB8\x80");
        bad("above U+10FFFF", "\xF4\x90\x80\x80");
        bad("lead byte F5", "\xF5\x80\x80\x80");
        bad("lead bytes FE and FF", "\xFE\xFF");
        bad("a five-byte form", "\xF8\x88\x80\x80\x80");
        bad("cut after a two-byte lead", "a\xC3");
        bad("cut inside a three-byte form", "a\xE4\xB8");
        bad("cut inside a four-byte form", "a\xF0\x9F\x98");
        bad("a form broken by ASCII", "\xE4\xB8"
                                      "a");
        bad("Latin-1 text", "caf\xE9");
    }
    void utf8Decoding() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QFETCH(QString, expected);
        QCOMPARE(text::isValidUtf8(bytes.constData(), bytes.size()), valid);
        bool ok = !valid;
        const QString decoded = text::decodeUtf8(bytes.constData(), bytes.size(), &ok);
        QCOMPARE(ok, valid);
        QCOMPARE(decoded, expected);
        // Decoding goes on with the next input as if nothing had come before.
        QCOMPARE(text::decodeUtf8("a", 1, &ok), QStringLiteral("a"));
        QVERIFY(ok);
    }

    void utf8Lengths_data() {
        QTest::addColumn<QString>("s");
        QTest::addColumn<qsizetype>("bytes");
        QTest::newRow("empty") << QString() << qsizetype(0);
        QTest::newRow("one to four bytes a scalar")
            << QString::fromUcs4(U"a\u00E9\u4E2D\U0001F600") << qsizetype(10);
        QTest::newRow("the edges of each length")
            << QString::fromUcs4(U"\u007F\u0080\u07FF\u0800\uFFFF\U00010000") << qsizetype(15);
        QTest::newRow("lone surrogates count three bytes each")
            << (QString(QChar(0xD83D)) + u'a' + QChar(0xDE00)) << qsizetype(7);
        QTest::newRow("a high surrogate at the end") << QString(QChar(0xD83D)) << qsizetype(3);
    }
    void utf8Lengths() {
        QFETCH(QString, s);
        QFETCH(qsizetype, bytes);
        QCOMPARE(text::utf8Length(s), bytes);
    }

    void graphemes() {
        QCOMPARE(text::graphemeCount(QStringLiteral("e\u0301a")), 2);
        const QString family = QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467x");
        QCOMPARE(text::graphemeCount(family), 2);
        QCOMPARE(text::graphemePrefix(family, 1), family.left(family.size() - 1));
        QCOMPARE(text::graphemePrefix(QStringLiteral("经营日报"), 2), QStringLiteral("经营"));
        QCOMPARE(text::graphemePrefix(QStringLiteral("ab"), 5), QStringLiteral("ab"));
    }

    void standardCompare_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("9 before 10") << QStringLiteral("job 9") << QStringLiteral("job 10");
        QTest::newRow("case-insensitive a before B")
            << QStringLiteral("alpha") << QStringLiteral("Beta");
        QTest::newRow("2 before 10") << QStringLiteral("x2") << QStringLiteral("x10");
    }
    void standardCompare() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QVERIFY(text::localizedStandardCompare(a, b) < 0);
        QVERIFY(text::localizedStandardCompare(b, a) > 0);
        // Sort keys order exactly as the comparison does.
        QVERIFY(text::standardSortKey(a) < text::standardSortKey(b));
    }

    void containment_data() {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("haystack");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("found");
        QTest::newRow("case") << QByteArray("zh_CN") << "Codex"
                              << "codex" << true;
        QTest::newRow("accents") << QByteArray("zh_CN") << "Résumé"
                                 << "resume" << true;
        QTest::newRow("sharp s is ss") << QByteArray("zh_CN") << "Straße"
                                       << "strasse" << true;
        QTest::newRow("ash is ae") << QByteArray("zh_CN") << "Æsir"
                                   << "aesir" << true;
        QTest::newRow("o with stroke is o") << QByteArray("en_US") << "Ørsted"
                                            << "orsted" << true;
        QTest::newRow("decomposed haystack") << QByteArray("en_US") << "Re\u0301sume\u0301"
                                             << "résumé" << true;
        // In Danish Ø is a letter of its own, after Z.
        QTest::newRow("Danish keeps Ø apart") << QByteArray("da_DK") << "Ørsted"
                                              << "orsted" << false;
        QTest::newRow("a space") << QByteArray("zh_CN") << "每天 08:30"
                                 << " " << true;
        QTest::newRow("no space") << QByteArray("zh_CN") << "每天"
                                  << " " << false;
        QTest::newRow("a digit inside a number") << QByteArray("zh_CN") << "job 10"
                                                 << "1" << true;
        QTest::newRow("Chinese") << QByteArray("zh_CN") << "数据同步"
                                 << "同步" << true;
        QTest::newRow("other Chinese") << QByteArray("zh_CN") << "数据同步"
                                       << "同期" << false;
        QTest::newRow("empty needle") << QByteArray("zh_CN") << "abc" << QString() << false;
        QTest::newRow("empty haystack") << QByteArray("zh_CN") << QString() << "a" << false;
    }
    void containment() {
        QFETCH(QByteArray, locale);
        QFETCH(QString, haystack);
        QFETCH(QString, needle);
        QFETCH(bool, found);
        text::setUserLocale(locale);
        const bool got = text::localizedStandardContains(haystack, needle);
        // A prepared needle gives the same answer after another haystack.
        const text::Containment prepared(needle);
        const bool missed = prepared.in(QStringLiteral("—"));
        const bool again = prepared.in(haystack);
        text::setUserLocale("zh_CN");
        QCOMPARE(got, found);
        QVERIFY(!missed);
        QCOMPARE(again, found);
    }

    void grouping() { QCOMPARE(text::groupedInteger(1234567), QStringLiteral("1,234,567")); }

    void hourAndDayHour() {
        const QDateTime t =
            QDateTime::fromString(QStringLiteral("2026-12-22T01:30:00Z"), Qt::ISODate);
        QCOMPARE(text::hourText(t), QStringLiteral("09:30"));
        QCOMPARE(text::dayHourText(t), QStringLiteral("12/22 09:30"));
    }

    void wallTimeRules() {
        const text::Calendar ny{"America/New_York"};
        // 2026-03-08 02:30 does not exist in New York: the next existing time is 03:00 EDT.
        const QDateTime gapDay =
            QDateTime::fromString(QStringLiteral("2026-03-08T17:00:00Z"), Qt::ISODate);
        const auto gap = text::dayAt(gapDay, 2, 30, 0, ny);
        QVERIFY(gap);
        QCOMPARE(gap->toUTC(),
                 QDateTime::fromString(QStringLiteral("2026-03-08T07:00:00Z"), Qt::ISODate));
        // 2026-11-01 01:30 occurs twice: the first is 01:30 EDT (05:30 UTC).
        const QDateTime repeatDay =
            QDateTime::fromString(QStringLiteral("2026-11-01T17:00:00Z"), Qt::ISODate);
        const auto rep = text::dayAt(repeatDay, 1, 30, 0, ny);
        QVERIFY(rep);
        QCOMPARE(rep->toUTC(),
                 QDateTime::fromString(QStringLiteral("2026-11-01T05:30:00Z"), Qt::ISODate));
    }

    void sameDayFollowsZone() {
        const QDateTime a =
            QDateTime::fromString(QStringLiteral("2026-12-22T15:59:00Z"), Qt::ISODate);
        const QDateTime b =
            QDateTime::fromString(QStringLiteral("2026-12-22T16:01:00Z"), Qt::ISODate);
        QVERIFY(!text::sameDay(a, b, text::Calendar{"Asia/Shanghai"}));
        QVERIFY(text::sameDay(a, b, text::Calendar{"UTC"}));
    }

    void shortestSeconds_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 1700000000.0 << QStringLiteral("1700000000.0");
        QTest::newRow("fraction") << 1700000000.25 << QStringLiteral("1700000000.25");
        QTest::newRow("nanoseconds") << 1766395800.123456 << QStringLiteral("1766395800.123456");
    }
    void shortestSeconds() {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(text::shortestSeconds(value), expected);
    }
};

QTEST_GUILESS_MAIN(TestText)
#include "test_text.moc"
