#include "text/decimal.h"

#include <QTest>

#include <limits>

using namespace lanthorn;

class TestDecimal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void integers_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("read");
        QTest::addColumn<qint64>("value");
        QTest::newRow("zero") << QStringLiteral("0") << true << qint64(0);
        QTest::newRow("leading zeros") << QStringLiteral("007") << true << qint64(7);
        QTest::newRow("plus sign") << QStringLiteral("+7") << true << qint64(7);
        QTest::newRow("minus sign") << QStringLiteral("-7") << true << qint64(-7);
        QTest::newRow("minus zero") << QStringLiteral("-0") << true << qint64(0);
        QTest::newRow("largest") << QStringLiteral("9223372036854775807") << true
                                 << std::numeric_limits<qint64>::max();
        QTest::newRow("smallest") << QStringLiteral("-9223372036854775808") << true
                                  << std::numeric_limits<qint64>::min();
        QTest::newRow("one past the largest")
            << QStringLiteral("9223372036854775808") << false << qint64(0);
        QTest::newRow("one past the smallest")
            << QStringLiteral("-9223372036854775809") << false << qint64(0);
        QTest::newRow("far too long")
            << QStringLiteral("99999999999999999999999") << false << qint64(0);
        QTest::newRow("empty") << QString() << false << qint64(0);
        QTest::newRow("a sign alone") << QStringLiteral("-") << false << qint64(0);
        QTest::newRow("two signs") << QStringLiteral("+-1") << false << qint64(0);
        QTest::newRow("space before") << QStringLiteral(" 1") << false << qint64(0);
        QTest::newRow("space after") << QStringLiteral("1 ") << false << qint64(0);
        QTest::newRow("digit separator") << QStringLiteral("1_000") << false << qint64(0);
        QTest::newRow("hexadecimal") << QStringLiteral("0x10") << false << qint64(0);
        QTest::newRow("fraction") << QStringLiteral("1.0") << false << qint64(0);
        QTest::newRow("full-width digit") << QStringLiteral("\uFF11") << false << qint64(0);
        QTest::newRow("Arabic-Indic digit") << QStringLiteral("\u0661") << false << qint64(0);
    }
    void integers() {
        QFETCH(QString, input);
        QFETCH(bool, read);
        QFETCH(qint64, value);
        const auto n = text::decimalInteger(input);
        QCOMPARE(n.has_value(), read);
        if (read)
            QCOMPARE(*n, value);
    }

    void reals_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("read");
        QTest::addColumn<double>("value");
        QTest::newRow("integer") << QStringLiteral("12") << true << 12.0;
        QTest::newRow("fraction") << QStringLiteral("-1.5") << true << -1.5;
        QTest::newRow("no integer part") << QStringLiteral(".5") << true << 0.5;
        QTest::newRow("no fraction digits") << QStringLiteral("5.") << true << 5.0;
        QTest::newRow("exponent") << QStringLiteral("1e3") << true << 1000.0;
        QTest::newRow("signed exponent") << QStringLiteral("25E-1") << true << 2.5;
        QTest::newRow("a point alone") << QStringLiteral(".") << false << 0.0;
        QTest::newRow("exponent without digits") << QStringLiteral("1e") << false << 0.0;
        QTest::newRow("exponent without a number") << QStringLiteral("e3") << false << 0.0;
        QTest::newRow("decimal comma") << QStringLiteral("0,5") << false << 0.0;
        QTest::newRow("nan") << QStringLiteral("nan") << false << 0.0;
        QTest::newRow("inf") << QStringLiteral("inf") << false << 0.0;
        QTest::newRow("hexadecimal") << QStringLiteral("0x1p3") << false << 0.0;
        QTest::newRow("space after") << QStringLiteral("1.5 ") << false << 0.0;
    }
    void reals() {
        QFETCH(QString, input);
        QFETCH(bool, read);
        QFETCH(double, value);
        const auto n = text::decimalReal(input);
        QCOMPARE(n.has_value(), read);
        if (read)
            QCOMPARE(*n, value);
    }
};

QTEST_GUILESS_MAIN(TestDecimal)
#include "test_decimal.moc"
