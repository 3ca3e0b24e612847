#include "discovery/automation_toml.h"
#include "support/temp_home.h"

#include <QtTest>

using namespace lanthorn;
using namespace Qt::StringLiterals;

namespace {

// The expected map written as "key=value" lines; values may hold any character but a line feed.
FieldMap fields(const QString& lines) {
    FieldMap map;
    for (const QString& line : lines.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(u'=');
        map.insert(line.left(eq), line.mid(eq + 1));
    }
    return map;
}

QByteArray manyKeys(int n) {
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b += "k" + QByteArray::number(i) + " = 1\n";
    return b;
}

QByteArray nested(int depth) {
    return "x = " + QByteArray(depth, '[') + QByteArray(depth, ']') + "\n";
}

} // namespace

class TestAutomationToml : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("expected");

        const auto ok = [](const char* name, const QByteArray& b, const QString& e) {
            QTest::newRow(name) << b << true << e;
        };
        const auto refused = [](const char* name, const QByteArray& b) {
            QTest::newRow(name) << b << false << QString();
        };

        ok("bare version and string id", "version = 1\nid = \"a\"\n", u"version=1\nid=a"_s);
        ok("quoted version kept as written", "version = \"1\"\n", u"version=\"1\""_s);
        ok("real version kept as written", "version = 1.0\n", u"version=1.0"_s);
        ok("version with invalid UTF-8 is replaced", "version = 1\xFF\n", u"version=1\uFFFD"_s);
        ok("empty file", "", QString());
        ok("only comments and blank lines", "# a\n\n   \t\n# b", QString());
        refused("duplicate known key", "id = \"a\"\nid = \"a\"\n");
        refused("duplicate unknown key", "kind = \"cron\"\nkind = \"cron\"\n");
        ok("table header first", "[automation]\nid = \"a\"\n", QString());
        ok("indented table header", "id = \"a\"\n  [t]\nname = \"n\"\n", u"id=a"_s);
        ok("table header last", "id = \"a\"\nname = \"n\"\n[extra]\nid = \"b\"\nbroken",
           u"id=a\nname=n"_s);
        ok("multi-line list of an unknown key",
           "tags = [\n  \"a\", # one\n  \"]\",\n  [1, {x = 2}],\n]\nid = \"a\"\n", u"id=a"_s);
        ok("multi-line string of an unknown key",
           "prompt = \"\"\"\nSay \"hi\" to [everyone]\n# not a comment\n\"\"\"\nid = \"a\"\n",
           u"id=a"_s);
        ok("multi-line literal of an unknown key", "p = '''\nC:\\dir\n'''\nid = 'a'\n", u"id=a"_s);
        refused("double quote inside a bare value", "kind = ab\"c\n");
        refused("single quote inside a bare value", "kind = it's\n");
        ok("bare value of an unknown key", "created_at = 1778061852805\nn = -1.5e3\n", QString());
        ok("CRLF line ends", "version = 1\r\nid = \"a\"\r\n", u"version=1\nid=a"_s);
        ok("CR line ends", "version = 1\rid = \"a\"\r", u"version=1\nid=a"_s);
        ok("comment after a value", "id = \"a\" # the id\nname = 'n'# tight\n", u"id=a\nname=n"_s);
        ok("last line without a line end", "id = \"a\"", u"id=a"_s);
        ok("comment at the very end", "id = \"a\"\n# end", u"id=a"_s);
        ok("JSON escapes", "name = \"a\\\"b\\\\c\\u00e9\\t\"\n", u"name=a\"b\\c\u00e9\t"_s);
        ok("single quotes keep backslashes and double quotes", "name = 'C:\\x \"q\"'\n",
           u"name=C:\\x \"q\""_s);
        ok("empty string", "name = \"\"\n", u"name="_s);
        refused("unknown escape", "name = \"a\\qb\"\n");
        refused("hex escape", "name = \"\\x41\"\n");
        refused("lone surrogate escape", "name = \"\\ud800\"\n");
        refused("raw tab inside a double-quoted value", "name = \"a\tb\"\n");
        refused("multi-line string for a known key", "name = \"\"\"n\"\"\"\n");
        refused("multi-line literal for a known key", "name = '''n'''\n");
        refused("number for a known key", "name = 12\n");
        refused("bare word for a known key", "rrule = FREQ=DAILY\n");
        refused("list for a text key", "name = [\"n\"]\n");
        ok("value of exactly 4,096 bytes", "name = \"" + QByteArray(4094, 'n') + "\"\n",
           u"name="_s + QString(4094, u'n'));
        refused("value of 4,097 bytes", "name = \"" + QByteArray(4095, 'n') + "\"\n");
        ok("long value of an unknown key", "prompt = \"" + QByteArray(20000, 'p') + "\"\n",
           QString());
        ok("16 levels of nesting", nested(16), QString());
        refused("17 levels of nesting", nested(17));
        refused("mismatched brackets", "x = [1}\n");
        refused("unclosed list", "x = [1, 2\n");
        ok("a lone closing bracket is a bare value", "x = ]\n", QString());
        refused("bare value after a closed list", "x = [1]2\n");
        ok("key of 64 bytes", QByteArray(64, 'k') + " = 1\n", QString());
        refused("key of 65 bytes", QByteArray(65, 'k') + " = 1\n");
        ok("key with dash and underscore", "a-b_C9 = 1\nid='a'\n", u"id=a"_s);
        refused("quoted key", "\"id\" = \"a\"\n");
        refused("dotted key", "a.b = 1\n");
        refused("no equals sign", "id \"a\"\n");
        refused("nothing after equals at the end", "id =");
        refused("nothing after equals before a line end", "id =\nname = \"n\"\n");
        refused("comment right after equals", "id = # none\n");
        refused("two values on one line", "id = \"a\" \"b\"\n");
        refused("two bare values on one line", "kind = a b\n");
        refused("control byte after a bare value", "kind = a\x01 b\n");
        ok("255 distinct keys", manyKeys(255), QString());
        refused("256 distinct keys", manyKeys(256));
        ok("cwds with one path", "cwds = [\"/home/u/p\"]\n", u"cwds=/home/u/p"_s);
        ok("cwds over several lines", "cwds = [\n  \"/home/u/p\"\n]\n", u"cwds=/home/u/p"_s);
        ok("cwds with a comment inside", "cwds = [\n  \"/home/u/p\" # main\n]\n", QString());
        ok("cwds with spaces inside", "cwds = [ \"/home/u/p\" ]\n", u"cwds=/home/u/p"_s);
        ok("cwds with two paths", "cwds = [\"/a\", \"/b\"]\n", QString());
        ok("cwds with a trailing comma", "cwds = [\"/a\",]\n", QString());
        ok("cwds as a plain string", "cwds = \"/a\"\n", QString());
        ok("cwds empty", "cwds = []\n", QString());
        ok("cwds with a single-quoted path", "cwds = ['/a']\n", QString());
        ok("cwds with an unknown escape", "cwds = [\"C:\\Users\"]\n", QString());
        // Forms at the edge of the quick reading.
        ok("one path", "cwds = [\"/p/a b\"]  # x\n", u"cwds=/p/a b"_s);
        ok("one path beyond ASCII", "cwds = [\"/p/\xC3\xA9\"]\n", u"cwds=/p/\u00e9"_s);
        ok("one path spaced", "cwds = [ \"/p\" ]\n", u"cwds=/p"_s);
        ok("byte-order mark opening a name is dropped", "name = \"\xEF\xBB\xBFn\"\n", u"name=n"_s);
        ok("escaped path", "cwds = [\"C:\\\\a\\\"b\"]\n", u"cwds=C:\\a\"b"_s);
        ok("path with an escape that is not plain", "cwds = [\"\\u0041\"]\n", u"cwds=A"_s);
        ok("escape in a name", "name = \"a\\tb\"\n", u"name=a\tb"_s);
        refused("raw tab in a name", "name = \"a\tb\"\n");
        ok("raw tab in an unknown string", "kind = \"a\tb\"\n", QString());
        ok("escaped quote in an unknown string", "p = \"a\\\"b\"\nid = \"x\"\n", u"id=x"_s);
        refused("malformed UTF-8 in a name", "name = \"\xC3\"\n");
        refused("name cut by a line end", "name = \"a\nb\"\n");
        refused("no value", "kind = \nid = \"a\"\n");
        refused("no value before a comment", "version = # x\n");
        ok("bare value holding brackets", "n = a[1]\nid = \"a\"\n", u"id=a"_s);
        ok("lines ended by CR", "id = \"a\"\rname = \"n\"\r", u"id=a\nname=n"_s);
        ok("multi-line string", "p = \"\"\"a\n\"b\"\"\"\nid = \"a\"\n", u"id=a"_s);
        ok("literal name", "name = 'a\\b'\n", u"name=a\\b"_s);
    }

    void parse() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        QFETCH(QString, expected);

        const auto map = AutomationToml::parse(bytes);
        QCOMPARE(map.has_value(), accepted);
        if (map)
            QCOMPARE(*map, fields(expected));
        QCOMPARE(AutomationToml::readFully(bytes), map);
        if (const auto plain = AutomationToml::readPlain(bytes))
            QCOMPARE(plain, map);
    }

    // Wherever the quick reading answers, it gives the full reading's map; real files and
    // the committed ones in the usual forms are answered by it.
    void plainReadingAgrees_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("plain");
        const QString real = test::sharedFixtures();
        if (real.isEmpty())
            qInfo("no shared fixtures: real automation files left out");
        QList<std::pair<QString, bool>> roots{
            {test::fixture(u"automations"_s), false},
            {QDir::cleanPath(test::fixture(u"../../fuzz/corpus/automation_toml"_s)), false}};
        if (!real.isEmpty())
            roots.append({real + u"/automations"_s, true});
        for (const auto& [root, plain] : roots) {
            QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QTest::newRow(qPrintable(path.sliced(root.size()))) << path << plain;
            }
        }
    }
    void plainReadingAgrees() {
        QFETCH(QString, path);
        QFETCH(bool, plain);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const auto quick = AutomationToml::readPlain(bytes);
        const auto full = AutomationToml::readFully(bytes);
        if (quick)
            QCOMPARE(quick, full);
        QCOMPARE(AutomationToml::parse(bytes), full);
        if (plain)
            QVERIFY(quick && full);
    }

    void skipString_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("end"); // -1: refused

        QTest::newRow("basic") << QByteArray("\"abc\" = x") << 5;
        QTest::newRow("literal") << QByteArray("'abc'") << 5;
        QTest::newRow("empty basic") << QByteArray("\"\"x") << 2;
        QTest::newRow("escaped quote") << QByteArray(R"("a\"b")") << 6;
        QTest::newRow("backslash is plain in a literal") << QByteArray(R"('a\'b)") << 4;
        QTest::newRow("multi-line") << QByteArray("\"\"\"a\nb\"\"\"x") << 9;
        QTest::newRow("empty multi-line") << QByteArray("\"\"\"\"\"\"") << 6;
        QTest::newRow("four closing quotes") << QByteArray("\"\"\"a\"\"\"\"") << 8;
        QTest::newRow("five closing quotes") << QByteArray("\"\"\"a\"\"\"\"\"") << 9;
        QTest::newRow("six closing quotes") << QByteArray("\"\"\"a\"\"\"\"\"\"") << -1;
        QTest::newRow("one or two quotes are content") << QByteArray("'''a'b''c'''") << 12;
        QTest::newRow("line continuation in a multi-line string")
            << QByteArray("\"\"\"a\\\nb\"\"\"") << 10;
        QTest::newRow("multi-line literal") << QByteArray("'''a\r\nb'''") << 10;
        QTest::newRow("unterminated") << QByteArray("\"abc") << -1;
        QTest::newRow("unterminated multi-line") << QByteArray("\"\"\"abc\"\"") << -1;
        QTest::newRow("raw line feed") << QByteArray("\"a\nb\"") << -1;
        QTest::newRow("raw carriage return") << QByteArray("'a\rb'") << -1;
        QTest::newRow("backslash at the end") << QByteArray("\"a\\") << -1;
        QTest::newRow("backslash before a line feed") << QByteArray("\"a\\\nb\"") << -1;
        QTest::newRow("backslash before a carriage return") << QByteArray("\"a\\\rb\"") << -1;
        QTest::newRow("escaped backslash then the quote") << QByteArray(R"("a\\")") << 5;
    }

    void skipString() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, end);
        AutomationToml reader(bytes);
        const bool ok = reader.skipString();
        QCOMPARE(ok, end >= 0);
        if (ok)
            QCOMPARE(reader.position(), qsizetype(end));
    }

    void scalar_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("text");

        QTest::newRow("literal") << QByteArray("'x y'") << true << u"x y"_s;
        QTest::newRow("literal with double quotes") << QByteArray("'a\"b'") << true << u"a\"b"_s;
        QTest::newRow("empty literal") << QByteArray("''") << true << QString();
        QTest::newRow("basic") << QByteArray("\"x\"") << true << u"x"_s;
        QTest::newRow("escaped tab") << QByteArray("\"\\t\"") << true << u"\t"_s;
        QTest::newRow("surrogate pair escape")
            << QByteArray("\"\\ud83d\\ude80\"") << true << u"\U0001F680"_s;
        QTest::newRow("UTF-8 text") << QByteArray("\"晓灯\"") << true << u"晓灯"_s;
        QTest::newRow("multi-line literal") << QByteArray("'''x'''") << false << QString();
        QTest::newRow("multi-line basic") << QByteArray("\"\"\"x\"\"\"") << false << QString();
        QTest::newRow("unknown escape") << QByteArray("\"\\q\"") << false << QString();
        QTest::newRow("short unicode escape") << QByteArray("\"\\u12\"") << false << QString();
        QTest::newRow("lone low surrogate") << QByteArray("\"\\udc00\"") << false << QString();
        QTest::newRow("raw control character") << QByteArray("\"a\x01\"") << false << QString();
        QTest::newRow("bare word") << QByteArray("cron") << false << QString();
        QTest::newRow("number") << QByteArray("12") << false << QString();
        QTest::newRow("list") << QByteArray("[\"a\"]") << false << QString();
        QTest::newRow("two strings") << QByteArray("\"a\",\"b\"") << false << QString();
        QTest::newRow("invalid UTF-8 literal") << QByteArray("'\xFF'") << false << QString();
        QTest::newRow("invalid UTF-8 basic") << QByteArray("\"\xC0\xAF\"") << false << QString();
        QTest::newRow("lone quote") << QByteArray("'") << false << QString();
    }

    void scalar() {
        QFETCH(QByteArray, value);
        QFETCH(bool, present);
        QFETCH(QString, text);
        const auto got = AutomationToml::scalar(value);
        QCOMPARE(got.has_value(), present);
        if (got)
            QCOMPARE(*got, text);
    }
};

QTEST_GUILESS_MAIN(TestAutomationToml)
#include "test_automation_toml.moc"
