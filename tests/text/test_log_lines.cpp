// The last lines of a log's bytes as display text.
#include "text/log_lines.h"

#include <QTest>

using namespace lanthorn;
using namespace Qt::Literals::StringLiterals;

// Pins how logLines splits, decodes, keeps and shortens lines. partial says that the bytes begin
// in the middle of a line, as the tail of a larger log does.
class TestLogLines : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lines_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<QStringList>("expected");

        // A break ends a line and does not separate two, so no empty third line follows b.
        QTest::newRow("final break ends the last line")
            << "a\nb\n"_ba << false << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("no final break") << "a\nb"_ba << false << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("inner empty lines kept")
            << "a\n\nb\n"_ba << false << QStringList{u"a"_s, QString(), u"b"_s};
        QTest::newRow("crlf is one break")
            << "a\r\nb\r\n"_ba << false << QStringList{u"a"_s, u"b"_s};
        // Only a carriage return directly before a line feed belongs to the break. Alone it is
        // shown in caret form, 0x0D plus 0x40 being M.
        QTest::newRow("a lone carriage return shows")
            << "10%\r50%\n"_ba << false << QStringList{u"10%^M50%"_s};
        QTest::newRow("one break is no line") << "\n"_ba << false << QStringList{};
        QTest::newRow("two breaks are two empty lines")
            << "\n\n"_ba << false << QStringList{QString(), QString()};
        QTest::newRow("nothing") << QByteArray() << false << QStringList{};
        // Caret form flips bit 0x40: 0x1B becomes [, 0x07 becomes G and 0x7F becomes ?. Tab is the
        // exception and stays as it is.
        QTest::newRow("tab stays, escape shows") << "\tok \x1b[31mred\x1b[0m\x07\x7f\n"_ba << false
                                                 << QStringList{u"\tok ^[[31mred^[[0m^G^?"_s};
        // The length is given because QByteArray would otherwise stop at the NUL.
        QTest::newRow("nul shows") << QByteArray("a\0b", 3) << false << QStringList{u"a^@b"_s};
        // One replacement per bad byte: C3 lacks its continuation, so it is replaced and the (
        // after it survives, while the unfinished E2 82 gives two.
        QTest::newRow("invalid bytes are replacement characters")
            << "ok \xff\xfe \xc3\x28 \xe2\x82\n"_ba << false
            << QStringList{u"ok \uFFFD\uFFFD \uFFFD( \uFFFD\uFFFD"_s};
        QTest::newRow("an encoded surrogate is not a character")
            << "\xed\xa0\x80!"_ba << false << QStringList{u"\uFFFD\uFFFD\uFFFD!"_s};
        // The literal is split because d, e and f are hex digits and would be taken into the \xae
        // escape.
        QTest::newRow("bidirectional override and C1 shown by number")
            << "abc\xe2\x80\xae"
               "def\xc2\x85\n"_ba
            << false << QStringList{u"abc<U+202E>def<U+0085>"_s};
        QTest::newRow("line separator shown by number") << "a\xe2\x80\xa8"
                                                           "b"_ba
                                                        << false << QStringList{u"a<U+2028>b"_s};
        QTest::newRow("Chinese and emoji as they are")
            << "完成 ✅ 😀\n"_ba << false << QStringList{u"完成 ✅ 😀"_s};
        QTest::newRow("partial: the cut first line goes")
            << "ment\nwhole\nlast\n"_ba << true << QStringList{u"whole"_s, u"last"_s};
        // With no later line to fall back on, the cut line is kept, less the leading continuation
        // bytes 80 and A0.
        QTest::newRow("partial: one cut line starts at a character")
            << "\x80\xa0tail of one line\n"_ba << true << QStringList{u"tail of one line"_s};
        // B1 is the end of a lost character and is dropped; E5 AE 8C is whole and stays.
        QTest::newRow("partial: a cut character is never half shown")
            << "\xb1\xe5\xae\x8c\n"_ba << true << QStringList{u"完"_s};
    }
    void lines() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, partial);
        QFETCH(QStringList, expected);
        QCOMPARE(text::logLines(bytes, partial), expected);
    }

    // Only the last lines are kept, in file order.
    void lastTwentyLines() {
        QByteArray bytes;
        for (int i = 1; i <= 45; ++i)
            bytes += "line " + QByteArray::number(i) + '\n';
        const QStringList lines = text::logLines(bytes, false);
        // 20 is the default limit, so 45 lines leave 26 to 45; the third argument below replaces
        // it.
        QCOMPARE(lines.size(), 20);
        QCOMPARE(lines.first(), u"line 26"_s);
        QCOMPARE(lines.last(), u"line 45"_s);
        QCOMPARE(text::logLines(bytes, false, 3),
                 (QStringList{u"line 43"_s, u"line 44"_s, u"line 45"_s}));
    }

    // Cut at 500 characters (not UTF-16 units, not bytes), after control characters are made
    // visible, with "…" after the cut; a line of exactly 500 stays whole.
    void cutAtWidth_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("500 ASCII stay") << QByteArray(500, 'a') << QString(500, u'a');
        QTest::newRow("501 ASCII cut") << QByteArray(501, 'a') << QString(500, u'a') + u'…';
        QTest::newRow("64 KiB cut") << QByteArray(65536, 'b') << QString(500, u'b') + u'…';
        QByteArray emoji;
        QString emojiText;
        // Each emoji is four bytes and two UTF-16 units, so a cut at 500 units would leave only
        // 250 of them.
        for (int i = 0; i < 600; ++i)
            emoji += "😀";
        for (int i = 0; i < 500; ++i)
            emojiText += u"😀"_s;
        QTest::newRow("surrogate pairs count once") << emoji << emojiText + u'…';
        // C2 85 is shown as the eight characters <U+0085>, which makes 507 in all; the cut keeps
        // the 499 letters and the opening <.
        QTest::newRow("escapes count after they are shown")
            << QByteArray(499, 'c') + "\xc2\x85" << QString(499, u'c') + u'…';
        // A run of bad bytes is not merged into one replacement character: 3000 bytes make 3000
        // characters, cut to 500.
        QTest::newRow("invalid bytes count one each")
            << QByteArray(3000, '\xff') << QString(500, u'\uFFFD') + u'…';
    }
    void cutAtWidth() {
        QFETCH(QByteArray, line);
        QFETCH(QString, expected);
        // Compares the whole list, so a long line that was wrapped into several would fail as
        // well.
        QCOMPARE(text::logLines(line, false), QStringList{expected});
    }
};

QTEST_GUILESS_MAIN(TestLogLines)
#include "test_log_lines.moc"
