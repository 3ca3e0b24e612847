// The plain binary reader against libplist: wherever the plain reader answers, the values are
// the library's; wherever it does not, the library's answer stands.
#include "discovery/binary_plist.h"
#include "support/plist_difference.h"
#include "support/temp_home.h"

#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <cstring>

using namespace lanthorn;
using namespace Qt::StringLiterals;

namespace {

QByteArray bigEndian(quint64 v, int size) {
    QByteArray out(size, '\0');
    for (int i = size - 1; i >= 0; --i, v >>= 8)
        out[i] = static_cast<char>(v & 0xFF);
    return out;
}

QByteArray byte(int b) {
    return QByteArray(1, static_cast<char>(b));
}

// A marker with its count: in the low nibble, or in an integer object after it.
QByteArray marker(int kind, quint64 n) {
    if (n < 15)
        return byte(kind << 4 | static_cast<int>(n));
    return byte(kind << 4 | 0xF) + byte(0x13) + bigEndian(n, 8);
}

QByteArray integer(quint64 bits, int log2Size) {
    return byte(0x10 | log2Size) + bigEndian(bits, 1 << log2Size);
}

QByteArray ascii(const QByteArray& s) {
    return marker(0x5, static_cast<quint64>(s.size())) + s;
}

QByteArray utf16(const QList<quint16>& units) {
    QByteArray out = marker(0x6, static_cast<quint64>(units.size()));
    for (const quint16 u : units)
        out += bigEndian(u, 2);
    return out;
}

QByteArray real64(double d) {
    quint64 bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    return byte(0x23) + bigEndian(bits, 8);
}

QByteArray real32(float f) {
    quint32 bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return byte(0x22) + bigEndian(bits, 4);
}

// A binary list laid out by hand: objects in the order added, then the offset table and the
// trailer, in the sizes asked; the trailer's fields can be set apart from what was laid out.
struct Layout {
    int refSize = 1;
    int offsetSize = 1;
    QList<QByteArray> objects;
    quint64 top = 0;
    std::optional<quint64> count, table;
    QByteArray head = "bplist00";

    quint64 add(const QByteArray& object) {
        objects.append(object);
        return static_cast<quint64>(objects.size() - 1);
    }
    QByteArray refs(const QList<quint64>& to) const {
        QByteArray out;
        for (const quint64 r : to)
            out += bigEndian(r, refSize);
        return out;
    }
    QByteArray array(const QList<quint64>& to) const {
        return marker(0xA, static_cast<quint64>(to.size())) + refs(to);
    }
    QByteArray dict(const QList<quint64>& keys, const QList<quint64>& values) const {
        return marker(0xD, static_cast<quint64>(keys.size())) + refs(keys) + refs(values);
    }
    QByteArray bytes() const {
        QByteArray out = head;
        QList<qsizetype> offsets;
        for (const QByteArray& o : objects) {
            offsets.append(out.size());
            out += o;
        }
        const auto at = static_cast<quint64>(out.size());
        for (const qsizetype o : offsets)
            out += bigEndian(static_cast<quint64>(o), offsetSize);
        out += QByteArray(6, '\0') + byte(offsetSize) + byte(refSize);
        out += bigEndian(count.value_or(static_cast<quint64>(objects.size())), 8);
        out += bigEndian(top, 8) + bigEndian(table.value_or(at), 8);
        return out;
    }
};

// {"Label": "x"} with one more member.
Layout labelled(const QByteArray& key, const QByteArray& value) {
    Layout l;
    const quint64 k1 = l.add(ascii("Label"));
    const quint64 v1 = l.add(ascii("x"));
    const quint64 k2 = l.add(ascii(key));
    const quint64 v2 = l.add(value);
    l.top = l.add(l.dict({k1, k2}, {v1, v2}));
    return l;
}

// An agent as definitions are written, with references and offsets of the given sizes.
QByteArray agent(int refSize, int offsetSize) {
    Layout l;
    l.refSize = refSize;
    l.offsetSize = offsetSize;
    const quint64 label = l.add(ascii("Label"));
    const quint64 name = l.add(ascii("com.example.agent"));
    const quint64 args = l.add(ascii("ProgramArguments"));
    const quint64 a0 = l.add(ascii("/usr/bin/true"));
    const quint64 a1 = l.add(utf16({0x6653, 0x706F}));
    const quint64 list = l.add(l.array({a0, a1, a0}));
    const quint64 run = l.add(ascii("RunAtLoad"));
    const quint64 yes = l.add(byte(0x09));
    const quint64 every = l.add(ascii("StartInterval"));
    const quint64 n = l.add(integer(300, 1));
    l.top = l.add(l.dict({label, args, run, every}, {name, list, yes, n}));
    return l.bytes();
}

// Arrays nested levels deep around an empty one.
QByteArray nested(int levels) {
    Layout l;
    l.refSize = 2;
    l.offsetSize = 2;
    quint64 inner = l.add(marker(0xA, 0));
    for (int i = 1; i < levels; ++i)
        inner = l.add(l.array({inner}));
    l.top = inner;
    return l.bytes();
}

// An array of width references to one array of width empty dictionaries: 1 + width +
// width * width values once expanded.
QByteArray square(int width) {
    Layout l;
    l.refSize = 2;
    l.offsetSize = 2;
    const quint64 leaf = l.add(marker(0xD, 0));
    const quint64 row = l.add(l.array(QList<quint64>(width, leaf)));
    l.top = l.add(l.array(QList<quint64>(width, row)));
    return l.bytes();
}

// An array of uses references to one string or data object.
QByteArray sharedText(const QByteArray& object, int uses) {
    Layout l;
    l.offsetSize = 4;
    const quint64 text = l.add(object);
    l.top = l.add(l.array(QList<quint64>(uses, text)));
    return l.bytes();
}

struct Readings {
    std::optional<const PlistValue*> plain;
    const PlistValue* library = nullptr;
    const PlistValue* combined = nullptr;
    PropertyList::Values plainValues, libraryValues, combinedValues;
};

std::unique_ptr<Readings> readAll(const QByteArray& bytes) {
    auto r = std::make_unique<Readings>();
    r->plain = readBinaryPlistPlain(bytes, r->plainValues);
    r->library = readBinaryPlistLibrary(bytes, r->libraryValues);
    r->combined = readBinaryPlist(bytes, r->combinedValues);
    return r;
}

// Whether the library reads a row: as stated, or either way where its versions differ.
enum class Library { refuses, reads, either };

} // namespace

Q_DECLARE_METATYPE(Library)

class TestBinaryPlist : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every binary list at hand: the real files of other projects, the committed fixtures and
    // the fuzzing seeds. The plain reader must answer for the well-formed ones.
    void sameValuesOnFiles_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("wellFormed");
        const QString shared = test::sharedFixtures();
        if (shared.isEmpty())
            qInfo("no real files from other projects at hand; only the committed ones are read");
        QStringList roots{test::fixture(u"launchagents"_s),
                          QDir::cleanPath(test::fixture(u"../../fuzz/corpus"_s))};
        if (!shared.isEmpty())
            roots.prepend(shared);
        bool found = false;
        for (const QString& root : roots) {
            QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile f(path);
                if (!f.open(QIODevice::ReadOnly) || f.read(6) != "bplist")
                    continue;
                const bool wellFormed = path.startsWith(shared.isEmpty() ? u"\n"_s : shared) ||
                                        path.contains(u"/launchagents/binary/"_s);
                QTest::newRow(qPrintable(path.sliced(root.size()))) << path << wellFormed;
                found = true;
            }
        }
        if (!found)
            QTest::newRow("no files") << QString() << false;
    }
    void sameValuesOnFiles() {
        QFETCH(QString, path);
        QFETCH(bool, wellFormed);
        if (path.isEmpty())
            QSKIP("no committed fixtures at hand");
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const auto r = readAll(f.readAll());
        if (r->plain)
            QCOMPARE(test::plistDifference(*r->plain, r->library), QString());
        QCOMPARE(test::plistDifference(r->combined, r->library), QString());
        if (wellFormed)
            QVERIFY(r->library && r->plain);
    }

    // Lists made by hand, odd or hostile: the plain reader answers as the library does, or
    // leaves the list to it.
    void handMadeLists_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Library>("library");
        QTest::addColumn<bool>("plain"); // answered by the plain reader

        const auto row = [](const char* name, const QByteArray& bytes, Library library,
                            bool plain) { QTest::newRow(name) << bytes << library << plain; };
        const auto reads = Library::reads;
        const auto refuses = Library::refuses;
        const auto either = Library::either;

        for (int size = 1; size <= 8; ++size) {
            row(qPrintable(u"references of %1 bytes"_s.arg(size)), agent(size, 1), reads, true);
            row(qPrintable(u"offsets of %1 bytes"_s.arg(size)), agent(1, size), reads, true);
        }
        const QByteArray usual = agent(1, 1);
        row("the trailer cut short", usual.chopped(1), refuses, false);
        row("no trailer at all", usual.first(usual.size() - 32), refuses, false);
        row("shorter than a trailer", "bplist00" + QByteArray(20, '\0'), refuses, false);
        {
            Layout l = labelled("a", integer(1, 0));
            l.count = 40;
            row("more objects than the table holds", l.bytes(), refuses, false);
            l.count = std::nullopt;
            l.top = 5;
            row("the top object past the last", l.bytes(), refuses, false);
            l.top = 4;
            l.table = 4;
            row("the table inside the header", l.bytes(), refuses, false);
            l.table = 1000;
            row("the table past the end", l.bytes(), refuses, false);
            l.table = std::nullopt;
            l.offsetSize = 9;
            row("offsets of nine bytes", l.bytes(), refuses, false);
            l.offsetSize = 1;
            l.refSize = 0;
            row("references of no bytes", l.bytes(), refuses, false);
        }
        {
            // The second object's offset points into the offset table.
            QByteArray b = labelled("a", integer(1, 0)).bytes();
            const qsizetype table = b.size() - 32 - 5;
            b[table + 1] = static_cast<char>(table);
            row("an offset into the table", b, refuses, false);
            b[table + 1] = static_cast<char>(4);
            row("an offset into the header", b, refuses, false);
        }
        {
            Layout l = labelled("a", integer(1, 0));
            l.objects[4] = l.dict({0, 2}, {1, 9});
            row("a reference past the last object", l.bytes(), refuses, false);
            l.objects[4] = l.dict({0, 2}, {1, 4});
            row("a dictionary holding itself", l.bytes(), refuses, false);
        }
        {
            Layout l;
            const quint64 a = l.add(QByteArray());
            const quint64 b = l.add(l.array({a}));
            l.objects[0] = l.array({b});
            l.top = b;
            row("two arrays holding each other", l.bytes(), refuses, false);
        }
        {
            Layout l;
            const quint64 k = l.add(ascii("k"));
            const quint64 shared = l.add(l.array({k, k}));
            const quint64 inner = l.add(l.dict({k}, {shared}));
            l.top = l.add(l.dict({k, l.add(ascii("j"))}, {shared, inner}));
            row("shared objects read at every use", l.bytes(), reads, true);
        }
        row("nesting at the deepest", nested(kDeepestPlistNesting), reads, true);
        row("nesting one deeper", nested(kDeepestPlistNesting + 1), refuses, false);
        // 1 + 315 + 315 * 315 = 99541 values once expanded; one more row goes past 100,000.
        row("shared rows within the most values", square(315), reads, true);
        row("shared rows past the most values", square(317), refuses, false);

        // A long string is one object however often it is used, but every use is a copy.
        const QByteArray tenth = QByteArray(kLargestBinaryPlistText / 10, 'a');
        row("a long string at every use within the most text", sharedText(ascii(tenth), 10), reads,
            true);
        row("a long string at every use past the most text", sharedText(ascii(tenth), 11), refuses,
            false);
        row("a long UTF-16 string at every use past the most text",
            sharedText(utf16(QList<quint16>(kLargestBinaryPlistText / 20 + 1, 0x6653)), 10),
            refuses, false);
        row("a long string with a sixteen-byte count at every use past the most text",
            sharedText(
                byte(0x5F) + byte(0x14) + bigEndian(0, 8) + bigEndian(tenth.size(), 8) + tenth, 11),
            refuses, false);
        row("long data at every use past the most text",
            sharedText(marker(0x4, tenth.size()) + tenth, 11), refuses, false);

        row("integer of one byte", labelled("a", integer(0xFF, 0)).bytes(), reads, true);
        row("integer of two bytes", labelled("a", integer(0xFFFF, 1)).bytes(), reads, true);
        row("integer of four bytes", labelled("a", integer(0xFFFFFFFF, 2)).bytes(), reads, true);
        row("negative integer", labelled("a", integer(~quint64(0) - 41, 3)).bytes(), reads, true);
        row("integer of sixteen bytes beyond the signed range",
            labelled("a", byte(0x14) + bigEndian(0, 8) + bigEndian(~quint64(0), 8)).bytes(), either,
            false);
        row("integer of sixteen bytes, small",
            labelled("a", byte(0x14) + bigEndian(0, 8) + bigEndian(7, 8)).bytes(), either, false);
        row("integer of thirty-two bytes", labelled("a", byte(0x15) + QByteArray(32, 1)).bytes(),
            refuses, false);
        row("integer cut off by the table", labelled("a", byte(0x13) + QByteArray(2, 1)).bytes(),
            refuses, false);
        row("real of eight bytes", labelled("a", real64(-2.5e-300)).bytes(), reads, true);
        row("real of four bytes", labelled("a", real32(0.1f)).bytes(), reads, true);
        row("real of two bytes", labelled("a", byte(0x21) + QByteArray(2, 1)).bytes(), refuses,
            false);
        row("date", labelled("a", byte(0x33) + bigEndian(0x41C0000000000000, 8)).bytes(), reads,
            true);
        row("data", labelled("a", marker(0x4, 3) + "\0\1\2"_ba).bytes(), reads, true);
        row("empty data", labelled("a", marker(0x4, 0)).bytes(), reads, true);
        row("false", labelled("a", byte(0x08)).bytes(), reads, true);
        row("null", labelled("a", byte(0x00)).bytes(), either, false);
        row("fill", labelled("a", byte(0x0F)).bytes(), either, false);
        row("uid", labelled("a", byte(0x80) + byte(3)).bytes(), either, false);
        row("set", labelled("a", marker(0xC, 1) + byte(0)).bytes(), either, false);
        row("unknown marker", labelled("a", byte(0x70)).bytes(), refuses, false);

        {
            Layout l = labelled("a", ascii(QByteArray(300, 'z')));
            l.offsetSize = 2;
            row("long string with its count after the marker", l.bytes(), reads, true);
        }
        row("empty string", labelled("a", ascii("")).bytes(), reads, true);
        row("UTF-8 in an ASCII string", labelled("a", ascii("caf\xC3\xA9")).bytes(), reads, true);
        row("not UTF-8 in an ASCII string", labelled("a", ascii("caf\xE9")).bytes(), reads, true);
        // Text the library would not read exactly (cut at a zero, a surrogate dropped) is refused.
        row("zero byte in a string", labelled("a", ascii("ab\0cd"_ba)).bytes(), refuses, false);
        row("string running into the table", labelled("a", marker(0x5, 40) + "ab").bytes(), refuses,
            false);
        row("UTF-16 string", labelled("a", utf16({0x6653, 0x706F, 0x7C3F})).bytes(), reads, true);
        row("UTF-16 byte-order mark and noncharacter",
            labelled("a", utf16({0xFEFF, 0xFFFF, 0x41})).bytes(), reads, true);
        row("UTF-16 surrogate pair", labelled("a", utf16({0x41, 0xD83D, 0xDE00})).bytes(), reads,
            true);
        row("UTF-16 lone lead surrogate", labelled("a", utf16({0xD83D, 0x41, 0x42})).bytes(),
            refuses, false);
        row("UTF-16 lead surrogate at the end", labelled("a", utf16({0x41, 0xD83D})).bytes(),
            refuses, false);
        row("UTF-16 lone trail surrogate", labelled("a", utf16({0xDE00, 0x41})).bytes(), refuses,
            false);
        row("UTF-16 two leads then a trail", labelled("a", utf16({0xD83D, 0xD83D, 0xDE00})).bytes(),
            refuses, false);
        row("UTF-16 zero", labelled("a", utf16({0x41, 0, 0x42})).bytes(), refuses, false);
        {
            // A label that would read as another agent's once its surrogate is dropped.
            Layout l = labelled("b", ascii("y"));
            l.objects[1] = utf16({0x6C, 0xD800, 0x6F});
            row("UTF-16 label with a lone surrogate", l.bytes(), refuses, false);
        }
        row("empty UTF-16 string", labelled("a", utf16({})).bytes(), either, false);

        row("a key written twice keeps the last value", labelled("Label", ascii("y")).bytes(),
            reads, true);
        row("UTF-8 in an ASCII key", labelled("\xE6\x99\x93", ascii("y")).bytes(), reads, true);
        {
            Layout l = labelled("b", ascii("y"));
            l.objects[2] = utf16({0x6653});
            row("UTF-16 key among ASCII ones", l.bytes(), reads, true);
            l.objects[2] = integer(1, 0);
            row("integer key", l.bytes(), refuses, false);
            l.objects[2] = marker(0xA, 0);
            row("array key", l.bytes(), refuses, false);
            l.objects[2] = ascii("\xFF");
            row("key not UTF-8", l.bytes(), refuses, false);
            l.objects[2] = ascii("a\0b"_ba);
            row("key with a zero byte", l.bytes(), refuses, false);
            l.objects[2] = utf16({0x41, 0});
            row("UTF-16 key with a zero", l.bytes(), refuses, false);
        }
        {
            Layout l;
            l.add(marker(0xD, 0));
            row("empty dictionary", l.bytes(), reads, true);
            l.objects[0] = marker(0xA, 0);
            row("empty array", l.bytes(), reads, true);
            l.objects[0] = ascii("just text");
            row("a string at the top", l.bytes(), reads, true);
            l.objects[0] = byte(0xAF) + byte(0x13) + bigEndian(quint64(1) << 62, 8);
            row("array of a huge count", l.bytes(), refuses, false);
            l.objects[0] = byte(0xDF) + byte(0x13) + bigEndian(~quint64(0) / 2 + 1, 8);
            row("dictionary of a huge count", l.bytes(), refuses, false);
            l.objects[0] = byte(0x5F) + byte(0x13) + bigEndian(~quint64(0), 8);
            row("string of a huge count", l.bytes(), refuses, false);
            l.objects[0] = byte(0x6F) + byte(0x13) + bigEndian(~quint64(0) / 2 + 1, 8);
            row("UTF-16 string of a huge count", l.bytes(), refuses, false);
            l.objects[0] = byte(0x5F) + byte(0x14) + QByteArray(16, 0) + "a";
            row("count of sixteen bytes", l.bytes(), either, false);
            l.objects[0] = byte(0x5F) + byte(0x20) + byte(1) + "a";
            row("count that is not an integer", l.bytes(), refuses, false);
            l.objects[0] = marker(0xD, 0);
            l.head = "bplist01";
            row("another format version", l.bytes(), either, false);
        }
    }
    void handMadeLists() {
        QFETCH(QByteArray, bytes);
        QFETCH(Library, library);
        QFETCH(bool, plain);
        const auto r = readAll(bytes);
        if (library != Library::either)
            QCOMPARE(r->library != nullptr, library == Library::reads);
        QCOMPARE(r->plain.has_value(), plain);
        if (r->plain)
            QCOMPARE(test::plistDifference(*r->plain, r->library), QString());
        QCOMPARE(test::plistDifference(r->combined, r->library), QString());
    }

    // launchd keeps the last of a key written twice, so every reader does.
    void repeatedKeyKeepsItsLastValue() {
        const auto r = readAll(labelled("Label", ascii("y")).bytes());
        QVERIFY(r->plain && *r->plain && r->library && r->combined);
        for (const PlistValue* root : {*r->plain, r->library, r->combined}) {
            QCOMPARE(root->members.size(), 1);
            QCOMPARE(PropertyList::text(PropertyList::item(root, "Label")), u"y"_s);
        }
    }

    // What the rows above compare, shown once on values read by hand: the forms a wrong
    // reader would get wrong, against the values themselves.
    void valuesAsWritten() {
        Layout l;
        const quint64 k = l.add(ascii("k"));
        const quint64 small = l.add(integer(0xFF, 0));
        const quint64 negative = l.add(integer(~quint64(0), 3));
        const quint64 first = l.add(ascii("first"));
        const quint64 last = l.add(utf16({0x6653, 0xD83D, 0xDE00}));
        const quint64 list = l.add(l.array({small, negative}));
        l.top = l.add(l.dict({k, k, l.add(ascii("l"))}, {first, last, list}));
        PropertyList::Values values;
        const auto plain = readBinaryPlistPlain(l.bytes(), values);
        QVERIFY(plain && *plain);
        const PlistValue* top = *plain;
        QCOMPARE(top->members.size(), 2);
        QCOMPARE(PropertyList::text(top->members.value(u"k"_s)), u"晓😀"_s);
        const PlistValue* numbers = top->members.value(u"l"_s);
        QVERIFY(numbers && numbers->elements.size() == 2);
        QCOMPARE(numbers->elements[0]->integer, 255);
        QCOMPARE(numbers->elements[1]->integer, -1);
        QVERIFY(!numbers->elements[1]->beyondSigned);
    }
};

QTEST_GUILESS_MAIN(TestBinaryPlist)
#include "test_binary_plist.moc"
