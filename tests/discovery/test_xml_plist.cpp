// The plain XML scan against QXmlStreamReader: wherever the scan answers, the values are the
// same; wherever it does not, the full reader's answer stands.
#include "discovery/xml_encoding.h"
#include "discovery/xml_plist.h"
#include "support/plist_difference.h"
#include "support/temp_home.h"

#include <QDirIterator>
#include <QFile>
#include <QTest>

using namespace lanthorn;
using namespace Qt::StringLiterals;

namespace {

// One limit goes to all three readers, so a difference in nesting depth cannot come from the call.
// The row "one container too deep" is built from it as well, so changing the number moves that
// test along with it.
constexpr int kDepth = 256;

// What the three readers made of one text. The plain member has three states: an empty optional
// means the scan left the text to the full reader, a held null means it answered without a list,
// and a held pointer is the list. That is why checks on it test both the optional and the pointer
// inside.
struct Readings {
    std::optional<const PlistValue*> plain;
    const PlistValue* stream = nullptr;
    const PlistValue* combined = nullptr;
    // Each reader fills a store of its own, so no reading can pick up values another one made.
    // They sit beside the pointers so that both live equally long.
    PropertyList::Values plainValues, streamValues, combinedValues;
};

// The struct is filled on the heap and handed out by pointer, so the three stores keep their
// address after the return.
std::unique_ptr<Readings> readAll(const QString& text) {
    auto r = std::make_unique<Readings>();
    r->plain = readXmlPlistPlain(text, r->plainValues, kDepth);
    r->stream = readXmlPlistStream(text, r->streamValues, kDepth);
    r->combined = readXmlPlist(text, r->combinedValues, kDepth);
    return r;
}

// The text PropertyList::parse hands the readers.
std::optional<QString> documentText(const QByteArray& bytes) {
    // An empty result is passed on, so callers must test it before reading.
    auto text = xmlPlistText(bytes);
    if (!text)
        return std::nullopt;
    // Only white space at the very start is dropped. Text made of nothing else, such as " \n\t",
    // gives first = 3 and sliced(3), which is an empty string and not an empty optional.
    qsizetype first = 0;
    while (first < text->size() && QStringView(u" \t\r\n").contains(text->at(first)))
        ++first;
    return text->sliced(first);
}

const QByteArray kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

// The members go in exactly as given, with no escaping, so a row can put broken markup inside a
// frame that is itself well formed.
QByteArray inDict(const QByteArray& members) {
    return kHead + "<plist version=\"1.0\">\n<dict>\n" + members + "\n</dict>\n</plist>\n";
}

} // namespace

// Qt Test runs each _data slot first and then calls the slot of the same name once per row. The
// full reader is the measure throughout: the scan is compared with it only where the scan
// answered, the combined reader every time.
class TestXmlPlist : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every XML list at hand: the real files of other projects, the committed fixtures and the
    // fuzzing seeds. The scan must answer for the real ones, as that is what it is for.
    void sameValuesOnFiles_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("real");
        const QString shared = test::sharedFixtures();
        // Without the shared fixtures no row is marked real. The other folders still fill the
        // table, but then nothing in this test demands an answer from the scan.
        if (!shared.isEmpty()) {
            QDirIterator it(shared + u"/launchagents"_s, QDir::Files);
            while (it.hasNext()) {
                const QString path = it.next();
                QTest::newRow(qPrintable(u"real "_s + it.fileName())) << path << true;
            }
        }
        // The iterator's paths begin with the root it was given, so slicing off root.size() leaves
        // the part below it: "/r/launchagents/a.plist" under "/r/launchagents" becomes the row
        // "/a.plist". These roots are searched with their subfolders, the shared one is not.
        for (const QString& root :
             {test::fixture(u"launchagents"_s),
              QDir::cleanPath(test::fixture(u"../../fuzz/corpus/agent_definition"_s))}) {
            QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (path.endsWith(u".plist"_s))
                    QTest::newRow(qPrintable(path.sliced(root.size()))) << path << false;
            }
        }
    }
    void sameValuesOnFiles() {
        QFETCH(QString, path);
        QFETCH(bool, real);
        if (path.isEmpty())
            QSKIP("no files");
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // A binary property list starts with these bytes. The XML readers have no part in it, so
        // the row ends as passed.
        if (bytes.startsWith("bplist"))
            return;
        const auto text = documentText(bytes);
        if (!text)
            return;
        const auto r = readAll(*text);
        // plistDifference describes the first argument against the second, and an empty string
        // means they agree. Comparing with QString() prints the description when the row fails.
        if (r->plain)
            QCOMPARE(test::plistDifference(*r->plain, r->stream), QString());
        QCOMPARE(test::plistDifference(r->combined, r->stream), QString());
        // Agreement alone would also hold if the scan gave up on every file, so real files must
        // get an answer and a list that is not null.
        if (real)
            QVERIFY(r->plain && *r->plain);
    }

    // Texts the scan must leave to the full reader, or read exactly as it does.
    void hostileTexts_data() {
        // The columns must keep the order in which the row helper streams its values. No row pairs
        // a refusal by the full reader with an answer from the scan.
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("accepted"); // by the full reader
        QTest::addColumn<bool>("plain");    // answered by the scan

        // The QByteArray parameter matters: a bare literal streamed into a row would be stored as
        // a QString and not fit the column.
        const auto row = [](const char* name, const QByteArray& xml, bool accepted, bool plain) {
            QTest::newRow(name) << xml << accepted << plain;
        };
        const QByteArray label = "<key>Label</key><string>x</string>";
        row("the usual form", inDict(label), true, true);
        row("no declaration, no document type",
            "<plist><dict><key>a</key><integer>1</integer></dict></plist>", true, true);
        // The two numbers are U+4E2D and 25991 = U+6587. Both fit one UTF-16 unit, and the scan
        // resolves them itself.
        row("references in a string",
            inDict("<key>a</key><string>&lt;&amp;&gt;&quot;&apos;&#x4e2d;&#25991;</string>"), true,
            true);
        // &#49; is the digit 1, yet the integer is refused. In the next row &#51; is 3, so the
        // real reads 3e2, which is 300.
        row("references in an integer are not resolved",
            inDict("<key>a</key><integer>&#49;</integer>"), false, false);
        row("a reference in a real is resolved", inDict("<key>a</key><real>&#51;e2</real>"), true,
            true);
        row("comments between members", inDict("<!-- one -->" + label + "<!-- two -->"), true,
            true);
        row("a comment inside a string", inDict("<key>a</key><string>x<!-- c --></string>"), false,
            false);
        row("two dashes inside a comment", inDict("<!-- a -- b -->" + label), false, false);
        row("a comment ending in three dashes", inDict("<!-- a --->" + label), false, false);
        row("an entity declared in the document type",
            "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY e \"x\">]>"
            "<plist><string>&e;</string></plist>",
            false, false);
        row("an internal subset without declarations",
            "<?xml version=\"1.0\"?><!DOCTYPE plist [ <!-- c --> ]><plist><string>x</string>"
            "</plist>",
            true, false);
        row("an undeclared entity", inDict("<key>a</key><string>&nbsp;</string>"), false, false);
        row("a reference to character zero", inDict("<key>a</key><string>&#0;</string>"), false,
            false);
        row("a reference to a surrogate", inDict("<key>a</key><string>&#xD800;</string>"), false,
            false);
        // U+1F600 takes two UTF-16 units, and here the scan steps aside while the full reader
        // accepts.
        row("a reference to a character beyond the first plane",
            inDict("<key>a</key><string>&#x1F600;</string>"), true, false);
        // &#32; stands for a space, but written as a reference it does not count as white space
        // between members.
        row("a reference in white space between members", inDict("&#32;" + label), false, false);
        row("CDATA in a string", inDict("<key>a</key><string><![CDATA[<x>]]></string>"), true,
            false);
        row("CDATA in data", inDict("<key>a</key><data><![CDATA[AAE=]]></data>"), false, false);
        // XML turns both "\r\n" and a lone "\r" into "\n", so the value is three lines parted by
        // "\n". The scan leaves that conversion to the full reader.
        row("a carriage return in a string",
            inDict("<key>a</key><string>one\r\ntwo\rthree</string>"), true, false);
        row("carriage returns between elements", inDict(label + "\r\n"), true, false);
        row("]]> in a string", inDict("<key>a</key><string>a]]>b</string>"), false, false);
        row("a control character in a string", inDict("<key>a</key><string>\x01</string>"), false,
            false);
        row("an end tag that does not match", inDict("<key>a</key><string>x</key>"), false, false);
        row("an attribute twice", kHead + "<plist version=\"1.0\" version=\"1.0\"><dict/></plist>",
            false, false);
        row("attributes without space between", kHead + "<plist a=\"1\"b=\"2\"><dict/></plist>",
            false, false);
        row("an unquoted attribute", kHead + "<plist version=1.0><dict/></plist>", false, false);
        // No list carries more than a version; the reader's work grows with the square of them.
        row("four attributes", kHead + "<plist version=\"1.0\" a='1' b='2' c=\"3\"><dict/></plist>",
            true, true);
        // The limit is four attributes on one tag, and the row before has exactly four. The quoted
        // '>' in the last value is text and does not end the tag.
        row("five attributes", kHead + "<plist><dict a='1' b='2' c='3' d='4' e='>'/></plist>",
            false, false);
        // Markup inside a comment is not a tag, so its five attributes must not count towards the
        // limit.
        row("five attributes inside a comment",
            kHead + "<plist><!-- <dict a='1' b='2' c='3' d='4' e='5'/> --><dict/></plist>", true,
            true);
        row("attribute defaults declared",
            "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ATTLIST dict a CDATA \"x\">]>"
            "<plist><dict/></plist>",
            false, false);
        // Without namespace processing the reader still names the element by its local part.
        row("a prefixed element", kHead + "<plist><x:dict/></plist>", true, false);
        row("an unknown element", inDict("<key>a</key><strin>x</strin>"), false, false);
        // The full reader stops at the end of the list and accepts; the scan hands over anything
        // but white space there. The newline that inDict adds at the end is harmless, as the first
        // row shows.
        row("text after the list is not read", inDict(label) + "garbage <<", true, false);
        row("a second element after the list is not read", inDict(label) + "<plist/>", true, false);
        row("text before the list", "x<plist><dict/></plist>", false, false);
        row("declaration of version 1.1", "<?xml version=\"1.1\"?><plist><dict/></plist>", false,
            false);
        row("a standalone declaration",
            "<?xml version=\"1.0\" standalone=\"yes\"?><plist><dict/></plist>", true, false);
        row("a declaration after a comment", "<!-- c --><?xml version=\"1.0\"?><plist/>", false,
            false);
        row("a processing instruction in a dictionary", inDict("<?pi x?>" + label), true, false);
        // Slicing from "<!DOCTYPE" leaves out the XML declaration, so only the document type is
        // repeated.
        row("two document types", kHead + kHead.sliced(kHead.indexOf("<!DOCTYPE")) + "<plist/>",
            false, false);
        row("a key without its value", inDict("<key>a</key>"), false, false);
        row("a value without its key", inDict("<string>a</string>"), false, false);
        row("two values in plist", kHead + "<plist><dict/><dict/></plist>", false, false);
        row("an empty plist", kHead + "<plist></plist>", false, false);
        row("a plist written empty", kHead + "<plist/>", false, false);
        row("a dictionary written empty", kHead + "<plist><dict/></plist>", true, true);
        row("a dictionary alone", "<dict><key>a</key><true/></dict>", true, true);
        row("a plist inside a dictionary", inDict("<key>a</key><plist><string>x</string></plist>"),
            true, true);
        row("a key as an array element", inDict("<key>a</key><array><key>k</key></array>"), true,
            true);
        row("an archiver reference",
            inDict("<key>a</key><dict><key>CF$UID</key><integer>3"
                   "</integer></dict>"),
            true, true);
        row("a repeated key keeps its last value",
            inDict("<key>a</key><string>1</string><key>a</key><string>2</string>"), true, true);
        row("text in true", inDict("<key>a</key><true>x</true>"), false, false);
        row("white space in true", inDict("<key>a</key><true> </true>"), false, false);
        row("true with an end tag", inDict("<key>a</key><true></true>"), true, true);
        row("an integer written empty", inDict("<key>a</key><integer/>"), false, false);
        row("an integer with spaces", inDict("<key>a</key><integer> 7 </integer>"), false, false);
        row("a date", inDict("<key>a</key><date>2024-01-01T00:00:00Z</date>"), true, true);
        row("a broken date", inDict("<key>a</key><date>2024-01-01</date>"), false, false);
        // Neither reader checks that the text is base 64, so the row only asks that both give the
        // same value.
        row("data with any text", inDict("<key>a</key><data>!! not base 64 !!</data>"), true, true);
        row("an element inside a string", inDict("<key>a</key><string><b/></string>"), false,
            false);
        row("an unclosed list", kHead + "<plist><dict><key>a</key><string>x</string>", false,
            false);
        row("a truncated tag", kHead + "<plist><dict", false, false);
        row("nothing", "", false, false);
        row("white space only", " \n\t", false, false);
        // With a limit of 256 this nests 257 arrays inside plist, and both readers must refuse.
        QByteArray deep = "<plist>";
        for (int i = 0; i < kDepth + 1; ++i)
            deep += "<array>";
        for (int i = 0; i < kDepth + 1; ++i)
            deep += "</array>";
        row("one container too deep", deep + "</plist>", false, false);
        // These three bytes are U+FFFE in UTF-8, which XML does not allow as a character.
        row("a noncharacter", inDict("<key>a</key><string>\xef\xbf\xbe</string>"), false, false);
        row("Chinese text and a character beyond the first plane",
            inDict("<key>a</key><string>晓灯 \xf0\x9f\x98\x80</string>"), true, false);
    }
    // launchd keeps the last of a key written twice, so every reader does.
    void repeatedKeyKeepsItsLastValue() {
        // The hostile table has a repeated key too, but there the readers need only agree with
        // each other. This test pins the value itself.
        const auto text = documentText(
            inDict("<key>Label</key><string>first</string><key>Label</key><string>last</string>"));
        QVERIFY(text);
        const auto r = readAll(*text);
        QVERIFY(r->plain && *r->plain && r->stream && r->combined);
        for (const PlistValue* root : {*r->plain, r->stream, r->combined}) {
            // One member means the second value replaced the first and was not added beside it.
            QCOMPARE(root->members.size(), 1);
            QCOMPARE(PropertyList::text(PropertyList::item(root, "Label")), u"last"_s);
        }
    }

    void hostileTexts() {
        QFETCH(QByteArray, xml);
        QFETCH(bool, accepted);
        QFETCH(bool, plain);
        const auto text = documentText(xml);
        // Every row has to convert to text, the empty one included, so each refusal expected here
        // is the reader's own.
        QVERIFY(text);
        const auto r = readAll(*text);
        QCOMPARE(r->stream != nullptr, accepted);
        // This fails in both directions: a scan that starts answering a row marked false needs its
        // table entry changed as much as one that stops answering.
        QCOMPARE(r->plain.has_value(), plain);
        if (r->plain)
            QCOMPARE(test::plistDifference(*r->plain, r->stream), QString());
        // This also runs when r->stream is null, so the combined reader has to match the full
        // reader's refusals and not just its values.
        QCOMPARE(test::plistDifference(r->combined, r->stream), QString());
    }
};

// The readers need no window system, so the test runs with a core application only. The moc file
// is included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestXmlPlist)
#include "test_xml_plist.moc"
