/*
 * Checks the rule that decides whether a text may be shown as it stands, by running one function
 * over a table of texts. Each row gives a text, a byte limit and the expected answer, and nothing
 * is kept between rows. Text that is blank, padded at an end, malformed, too long, or holds
 * control or invisible formatting characters must yield false.
 */
#include "discovery/display_text.h"

#include <QtTest>

using namespace lanthorn;
using namespace Qt::StringLiterals;

class TestDisplayText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void displayable_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("shown");

        QTest::newRow("plain label") << u"com.example.agent"_s << 256 << true;
        QTest::newRow("two Chinese words, one inner space") << u"晓灯 日报"_s << 256 << true;
        QTest::newRow("empty") << QString() << 256 << false;
        QTest::newRow("only spaces") << u"   "_s << 256 << false;
        QTest::newRow("leading space") << u" name"_s << 256 << false;
        QTest::newRow("trailing space") << u"name "_s << 256 << false;
        // Spaces outside ASCII count at the edges too, so a check for U+0020 alone would let this
        // row and the next two through.
        QTest::newRow("ideographic space first") << u"\u3000日报"_s << 256 << false;
        QTest::newRow("ideographic space last") << u"日报\u3000"_s << 256 << false;
        QTest::newRow("no-break space last") << u"name\u00A0"_s << 256 << false;
        QTest::newRow("tab inside") << u"a\tb"_s << 256 << false;
        QTest::newRow("line feed inside") << u"a\nb"_s << 256 << false;
        QTest::newRow("next line inside") << u"a\u0085b"_s << 256 << false;
        QTest::newRow("line separator inside") << u"a\u2028b"_s << 256 << false;
        QTest::newRow("paragraph separator inside") << u"a\u2029b"_s << 256 << false;
        QTest::newRow("delete control") << u"a\u007Fb"_s << 256 << false;
        QTest::newRow("zero width space") << u"a\u200Bb"_s << 256 << false;
        QTest::newRow("zero width joiner") << u"a\u200Db"_s << 256 << false;
        QTest::newRow("byte order mark") << u"\uFEFFname"_s << 256 << false;
        QTest::newRow("soft hyphen") << u"na\u00ADme"_s << 256 << false;
        QTest::newRow("right-to-left override") << u"gnp\u202Eexe"_s << 256 << false;
        QTest::newRow("left-to-right mark") << u"a\u200Eb"_s << 256 << false;
        QTest::newRow("arabic letter mark") << u"a\u061Cb"_s << 256 << false;
        QTest::newRow("first strong isolate") << u"a\u2068b"_s << 256 << false;
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + u"a"_s << 256 << false;
        QTest::newRow("emoji outside the BMP") << u"任务 \U0001F680"_s << 256 << true;
        QTest::newRow("combining mark") << u"cafe\u0301"_s << 256 << true;
        QTest::newRow("256 ASCII bytes") << QString(256, u'a') << 256 << true;
        QTest::newRow("257 ASCII bytes") << QString(257, u'a') << 256 << false;
        // 85 three-byte characters are 255 bytes; one more is 258.
        QTest::newRow("255 bytes of CJK") << QString(85, u'字') << 256 << true;
        QTest::newRow("258 bytes of CJK") << QString(86, u'字') << 256 << false;
        // The slash takes one byte, so 1,023 more fill the limit exactly, and a text of exactly
        // the limit is still shown.
        QTest::newRow("path at 1,024 bytes") << u'/' + QString(1023, u'p') << 1024 << true;
        QTest::newRow("path at 1,025 bytes") << u'/' + QString(1024, u'p') << 1024 << false;
    }

    void displayable() {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(bool, shown);
        // The namespace is spelled out because inside the class the plain name would find this
        // slot and not the function under test.
        QCOMPARE(lanthorn::displayable(text, limit), shown);
    }
};

QTEST_GUILESS_MAIN(TestDisplayText)
#include "test_display_text.moc"
