#include "registrations/registration_paste.h"

#include <QTest>

using namespace lanthorn;
using namespace Qt::StringLiterals;

namespace {

QString pasted(const QString& project, const QString& purpose, const QString& effect) {
    return u"{\"project\":\""_s + project + u"\",\"purpose\":\""_s + purpose +
           u"\",\"effect\":\""_s + effect + u"\"}"_s;
}

QString good(const QString& project) {
    return pasted(project, u"每天汇总"_s, u"仅本机"_s);
}

// A draft whose other fields must survive any paste.
Registration draft() {
    Registration r;
    r.project = u"旧项目"_s;
    r.purpose = u"旧用途"_s;
    r.effect = u"同步或写入"_s;
    r.path = u"/Users/a/daily.md"_s;
    r.minute = 615;
    r.revision = u"a.plist|1.0|3"_s;
    r.threshold = 5000;
    return r;
}

} // namespace

class TestRegistrationPaste : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void apply_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<QString>("effect");

        const QString purpose = u"每天汇总"_s;
        const QString local = u"仅本机"_s;
        const QString han42 = QString(42, QChar(u'灯'));

        QTest::newRow("three members") << good(u"晓灯"_s) << true << u"晓灯"_s << purpose << local;
        QTest::newRow("members in another order, spaced")
            << u"{ \"effect\" : \"发送或发布\", \"purpose\":\"\",\n\"project\":\"x\" }"_s << true
            << u"x"_s << QString() << u"发送或发布"_s;
        QTest::newRow("every effect of the list: the first")
            << pasted(u"x"_s, {}, u"待核对"_s) << true << u"x"_s << QString() << u"待核对"_s;
        QTest::newRow("project and purpose trimmed")
            << pasted(u" 晓灯 \u3000"_s, u"  用途 "_s, local) << true << u"晓灯"_s << u"用途"_s
            << local;
        QTest::newRow("42 Chinese characters") << good(han42) << true << han42 << purpose << local;
        QTest::newRow("42 decomposed characters count as 42")
            << good(QString(42, QChar(u'e')).replace(u"e"_s, u"e\u0301"_s)) << true
            << QString(42, QChar(u'e')).replace(u"e"_s, u"e\u0301"_s) << purpose << local;
        QTest::newRow("140-character purpose")
            << pasted(u"x"_s, QString(140, QChar(u'用')), local) << true << u"x"_s
            << QString(140, QChar(u'用')) << local;
        QTest::newRow("escaped text is read as JSON")
            << pasted(u"\\u6653\\/x"_s, {}, local) << true << u"晓/x"_s << QString() << local;

        const auto refused = [&](const char* name, const QString& text) {
            QTest::newRow(name) << text << false << QString() << QString() << QString();
        };
        refused("a fourth member", u"{\"project\":\"x\",\"purpose\":\"\",\"effect\":\"仅本机\","
                                   "\"path\":\"/tmp/a\"}"_s);
        refused("purpose missing", u"{\"project\":\"x\",\"effect\":\"仅本机\"}"_s);
        refused("name in another case",
                u"{\"Project\":\"x\",\"purpose\":\"\",\"effect\":\"仅本机\"}"_s);
        refused("43 Chinese characters", good(han42 + u'灯'));
        refused("141-character purpose", pasted(u"x"_s, QString(141, QChar(u'用')), local));
        refused("project only spaces", good(u"   "_s));
        refused("project only ideographic and no-break spaces", good(u"\u3000\u00a0"_s));
        refused("project empty", good(QString()));
        refused("effect with a trailing space", pasted(u"x"_s, {}, u"仅本机 "_s));
        refused("effect not in the list", pasted(u"x"_s, {}, u"删除"_s));
        refused("escaped line break", good(u"a\\nb"_s));
        refused("escaped tab", good(u"a\\tb"_s));
        // Line and paragraph separators break a line as \n does, though neither is a control.
        refused("line separator at the end", good(u"晓灯\u2028"_s));
        refused("paragraph separator in the purpose", pasted(u"x"_s, u"a\u2029b"_s, local));
        refused("line separator escaped", good(u"a\\u2028b"_s));
        refused("escaped NUL", good(u"a\\u0000b"_s));
        refused("zero-width joiner", good(u"👨\u200d👩"_s));
        refused("right-to-left override", good(u"ab\u202ecd"_s));
        refused("right-to-left override escaped", good(u"ab\\u202ecd"_s));
        refused("right-to-left isolate in the purpose", pasted(u"x"_s, u"\u2067y"_s, local));
        refused("right-to-left mark", good(u"ab\u200fcd"_s));
        refused("byte order mark inside", good(u"ab\ufeffcd"_s));
        refused("lone surrogate escaped", good(u"a\\ud800"_s));
        refused("number value", u"{\"project\":\"x\",\"purpose\":3,\"effect\":\"仅本机\"}"_s);
        refused("repeated member, the last a string",
                u"{\"project\":\"x\",\"purpose\":3,\"purpose\":\"\",\"effect\":\"仅本机\"}"_s);
        refused("repeated member, both strings",
                u"{\"project\":\"x\",\"project\":\"y\",\"purpose\":\"\",\"effect\":\"仅本机\"}"_s);
        refused(
            "repeated member spelled with an escape",
            u"{\"project\":\"x\",\"purpose\":\"\",\"purpos\\u0065\":\"\",\"effect\":\"仅本机\"}"_s);
        refused("null value", u"{\"project\":\"x\",\"purpose\":null,\"effect\":\"仅本机\"}"_s);
        refused("nested object", u"{\"project\":{},\"purpose\":\"\",\"effect\":\"仅本机\"}"_s);
        refused("array", u"[\"x\",\"\",\"仅本机\"]"_s);
        refused("not JSON", u"project: x"_s);
        refused("empty text", QString());
        refused("trailing text", good(u"x"_s) + u"x"_s);

        // The size limit counts UTF-8 bytes of the whole text, spaces included.
        const QString base = good(u"x"_s);
        const auto padded = [&](qsizetype bytes) -> QString {
            return QString(bytes - base.toUtf8().size(), u' ') + base;
        };
        QTest::newRow("2048 bytes") << padded(2048) << true << u"x"_s << purpose << local;
        refused("2049 bytes", padded(2049));
    }

    void apply() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);

        Registration r = draft();
        QCOMPARE(registrations::apply(r, text), accepted);
        Registration expected = draft();
        if (accepted) {
            QFETCH(QString, project);
            QFETCH(QString, purpose);
            QFETCH(QString, effect);
            expected.project = project;
            expected.purpose = purpose;
            expected.effect = effect;
        }
        // Exact texts, not only canonically equal ones; path, deadline, revision and
        // threshold stay as they were either way.
        QCOMPARE(r.project, expected.project);
        QCOMPARE(r.purpose, expected.purpose);
        QCOMPARE(r.effect, expected.effect);
        QCOMPARE(r, expected);
    }

    void effectsInOrder() {
        QCOMPARE(Registration::effects(),
                 QStringList({u"待核对"_s, u"仅本机"_s, u"发送或发布"_s, u"同步或写入"_s}));
    }
};

QTEST_GUILESS_MAIN(TestRegistrationPaste)
#include "test_registration_paste.moc"
