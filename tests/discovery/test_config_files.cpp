/*
 * Tests the two steps that come before a configuration file is parsed: ConfigFiles::entries()
 * lists the names in a folder, and read() fetches one file within a size limit and a shared
 * budget. Listing is static and reports trouble through the Warnings object passed in, while
 * reading belongs to an instance whose budget shrinks with each successful read. The tests build
 * real files, links and pipes in a temporary home, because the rules depend on what the file
 * system reports. Limits are tested from both sides, with one case that just fits and one that
 * just does not.
 */
#include "discovery/config_files.h"
#include "support/temp_home.h"

#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

using namespace lanthorn;
using namespace Qt::StringLiterals;

namespace {

// A folder of files named by index, plus hidden ones and ones the listing refuses.
void fill(const test::TempHome& home, const QString& folder, int visible, int hidden, int refused) {
    // Created first, so the folder exists even when the counts are zero. Visible names are padded
    // to four digits, hidden ones start with a dot, and refused ones end in a space, which
    // entries() does not accept.
    home.mkdir(folder);
    for (int i = 0; i < visible; ++i)
        home.write(folder + u"/f%1"_s.arg(i, 4, 10, QChar(u'0')), "x");
    for (int i = 0; i < hidden; ++i)
        home.write(folder + u"/.h%1"_s.arg(i), "x");
    for (int i = 0; i < refused; ++i)
        home.write(folder + u"/bad %1 "_s.arg(i), "x");
}

} // namespace

class TestConfigFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A folder that does not exist is an ordinary state and gives no warning, unlike one that
    // exists in a form that cannot be used, as tested next.
    void missingFolderIsQuiet() {
        test::TempHome home;
        Warnings warnings;
        QVERIFY(ConfigFiles::entries(home.file(u"Library/LaunchAgents"_s), warnings).isEmpty());
        QVERIFY(warnings.isEmpty());
    }

    void unreachableFolder_data() {
        QTest::addColumn<QString>("layout");
        QTest::newRow("the folder is a link") << u"folder-link"_s;
        QTest::newRow("a middle component is a link") << u"middle-link"_s;
        QTest::newRow("the folder is a file") << u"file"_s;
    }

    void unreachableFolder() {
        QFETCH(QString, layout);
        test::TempHome home;
        // The real folder holds a file, so following a link by mistake would list a.plist and fail
        // the check for an empty result.
        home.write(u"real/Agents/a.plist"_s, "x");
        QString folder;
        if (layout == u"folder-link"_s) {
            home.symlink(home.file(u"real/Agents"_s), u"Library/Agents"_s);
            folder = home.file(u"Library/Agents"_s);
        } else if (layout == u"middle-link"_s) {
            // Here the last component is a true folder and the link sits above it, so checking the
            // last component alone would not be enough.
            home.symlink(home.file(u"real"_s), u"Library"_s);
            folder = home.file(u"Library/Agents"_s);
        } else {
            folder = home.file(u"real/Agents/a.plist"_s);
        }
        Warnings warnings;
        QVERIFY(ConfigFiles::entries(folder, warnings).isEmpty());
        QCOMPARE(warnings, Warnings{Warning::folderUnreachable});
    }

    void entryCap_data() {
        QTest::addColumn<int>("visible");
        QTest::addColumn<int>("hidden");
        QTest::addColumn<int>("refused");
        QTest::addColumn<int>("listed");
        QTest::addColumn<bool>("capped");

        // "." and ".." are entries too.
        QTest::newRow("1,022 files fill the 1,024 entries") << 1022 << 0 << 0 << 1022 << true;
        QTest::newRow("one file fewer stays under") << 1021 << 0 << 0 << 1021 << false;
        // Names that are not listed still use up the cap: 1000 + 20 + 2 + 2 is 1,024, and with 19
        // hidden ones it is 1,023.
        QTest::newRow("hidden and refused names count") << 1000 << 20 << 2 << 1000 << true;
        QTest::newRow("and one fewer of them stays under") << 1000 << 19 << 2 << 1000 << false;
        QTest::newRow("far more files stop at the cap") << 1100 << 0 << 0 << 1022 << true;
    }

    void entryCap() {
        QFETCH(int, visible);
        QFETCH(int, hidden);
        QFETCH(int, refused);
        QFETCH(int, listed);
        QFETCH(bool, capped);

        test::TempHome home;
        fill(home, u"dir"_s, visible, hidden, refused);
        Warnings warnings;
        const QStringList names = ConfigFiles::entries(home.file(u"dir"_s), warnings);
        QCOMPARE(names.size(), listed);
        QCOMPARE(warnings.contains(Warning::tooManyEntries), capped);
        // Which files survive the cap is not checked, since the order in which a folder hands out
        // its entries is not fixed. The names returned must still be sorted, and no hidden or
        // refused one may be among them.
        QVERIFY(std::is_sorted(names.begin(), names.end()));
        for (const QString& n : names)
            QVERIFY(n.startsWith(u'f'));
    }

    void refusedNames_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("listed");

        QTest::newRow("plain") << QByteArray("agent.plist") << true;
        QTest::newRow("trailing space") << QByteArray("agent.plist ") << false;
        // The literal is split because a hexadecimal escape in C++ takes in as many hex digits as
        // follow. Without the split, the a of agent would become part of the last byte; the same
        // holds for the b in the rows below.
        QTest::newRow("leading ideographic space") << QByteArray("\xE3\x80\x80"
                                                                 "agent")
                                                   << false;
        QTest::newRow("zero width joiner") << QByteArray("a\xE2\x80\x8D"
                                                         "b.plist")
                                           << false;
        QTest::newRow("right-to-left override") << QByteArray("a\xE2\x80\xAE"
                                                              "b.plist")
                                                << false;
        QTest::newRow("tab") << QByteArray("a\tb.plist") << false;
        QTest::newRow("line feed") << QByteArray("a\nb.plist") << false;
        QTest::newRow("not UTF-8") << QByteArray("a\xFF"
                                                 "b.plist")
                                   << false;
        // The bytes C0 AF are an overlong form of a slash. The file system sees two ordinary
        // bytes, but a lenient decoder would turn them into a path separator.
        QTest::newRow("overlong UTF-8 slash") << QByteArray("a\xC0\xAF"
                                                            "b")
                                              << false;
        // The file system's own limit is 255 bytes, so the 256-byte limit cannot be crossed here.
        QTest::newRow("255 bytes") << QByteArray(255, 'n') << true;
    }

    void refusedNames() {
        QFETCH(QByteArray, name);
        QFETCH(bool, listed);

        test::TempHome home;
        home.write(u"dir/ok"_s, "x");
        const QByteArray path = QFile::encodeName(home.file(u"dir"_s)) + '/' + name;
        // Created with the system call because a QString cannot carry bytes that are not valid
        // UTF-8. The test needs a file system that accepts such names.
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);

        Warnings warnings;
        const QStringList names = ConfigFiles::entries(home.file(u"dir"_s), warnings);
        // The file named ok is there in both cases, so a bad name must cost its own entry and not
        // the whole listing.
        QCOMPARE(names.size(), listed ? 2 : 1);
        QVERIFY(names.contains(u"ok"_s));
        QCOMPARE(warnings, listed ? Warnings{} : Warnings{Warning::badEntryName});
    }

    void namesSortByComposedScalars() {
        test::TempHome home;
        // Created out of order; "é" written decomposed sorts as the composed U+00E9, and a
        // surrogate pair after U+FF01 by its scalar value.
        const QString pair = QString::fromUcs4(U"\U0001F600");
        for (const QString& n : {pair, u"b"_s, u"e\u0301"_s, u"a"_s, u"\uFF01"_s, u"f"_s, u"C"_s,
                                 u"日"_s, u"10"_s, u"9"_s})
            home.write(u"dir/"_s + n, "x");
        Warnings warnings;
        const QStringList names = ConfigFiles::entries(home.file(u"dir"_s), warnings);
        // Digits compare one by one, so 10 comes before 9, and capital C (U+0043) comes before a
        // (U+0061). Decomposed, é would start with e and come before f; composed it comes after.
        // The pair starts with the unit D83D, which is below FF01, but its scalar value 1F600 is
        // above. The names come back in their original spelling.
        const QStringList expected{u"10"_s, u"9"_s,       u"C"_s,  u"a"_s,      u"b"_s,
                                   u"f"_s,  u"e\u0301"_s, u"日"_s, u"\uFF01"_s, pair};
        QCOMPARE(names, expected);
        QVERIFY(warnings.isEmpty());
    }

    void read_data() {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<qint64>("size"); // -1: refused

        QTest::newRow("small file") << u"files/small"_s << qint64(100);
        QTest::newRow("exactly 512 KiB") << u"files/largest"_s << qint64(524288);
        QTest::newRow("one byte over 512 KiB") << u"files/too-large"_s << qint64(-1);
        // Empty counts as refused, so a caller that gets bytes has at least one.
        QTest::newRow("empty file") << u"files/empty"_s << qint64(-1);
        // Either name of a hard-linked file is refused, because the link count belongs to the file
        // and not to the name.
        QTest::newRow("hard-linked file") << u"files/linked-once"_s << qint64(-1);
        QTest::newRow("its second name") << u"files/linked-twice"_s << qint64(-1);
        QTest::newRow("link to a good file") << u"files/link-to-small"_s << qint64(-1);
        QTest::newRow("good file behind a linked folder") << u"link-to-files/small"_s << qint64(-1);
        // Opening a pipe for reading normally waits for a writer. None exists here, so read() has
        // to come back without waiting.
        QTest::newRow("named pipe") << u"files/pipe"_s << qint64(-1);
        QTest::newRow("folder") << u"files"_s << qint64(-1);
        QTest::newRow("missing") << u"files/none"_s << qint64(-1);
    }

    void read() {
        QFETCH(QString, relative);
        QFETCH(qint64, size);

        // The whole layout is built for each row, so the links and their targets exist whichever
        // path is asked for.
        test::TempHome home;
        const QByteArray small(100, 's');
        home.write(u"files/small"_s, small);
        home.write(u"files/largest"_s, QByteArray(524288, 'l'));
        home.write(u"files/too-large"_s, QByteArray(524289, 't'));
        home.write(u"files/empty"_s, QByteArray());
        home.write(u"files/linked-once"_s, "two names");
        home.hardlink(u"files/linked-once"_s, u"files/linked-twice"_s);
        home.symlink(home.file(u"files/small"_s), u"files/link-to-small"_s);
        home.symlink(home.file(u"files"_s), u"link-to-files"_s);
        home.fifo(u"files/pipe"_s);

        ConfigFiles files;
        const auto bytes = files.read(home.file(relative));
        QCOMPARE(bytes.has_value(), size >= 0);
        if (bytes) {
            QCOMPARE(bytes->size(), size);
            if (relative == u"files/small"_s)
                QCOMPARE(*bytes, small);
            // A successful read costs exactly the size of the file, and a refused one costs
            // nothing, so bad files cannot use up the share of good ones.
            QCOMPARE(files.budget, ConfigFiles::kFolderBudget - size);
        } else {
            QCOMPARE(files.budget, ConfigFiles::kFolderBudget);
        }
    }

    void budgetBoundsEachRead() {
        test::TempHome home;
        home.write(u"a"_s, QByteArray(101, 'a'));
        home.write(u"b"_s, QByteArray(100, 'b'));
        ConfigFiles files;
        // Lowered so that the budget, not the limit per file, decides: 101 bytes do not fit and
        // leave it at 100, then exactly 100 bytes fit and leave 0, after which nothing more can be
        // read.
        files.budget = 100;
        QVERIFY(!files.read(home.file(u"a"_s)));
        QCOMPARE(files.budget, 100);
        QVERIFY(files.read(home.file(u"b"_s)));
        QCOMPARE(files.budget, 0);
        QVERIFY(!files.read(home.file(u"b"_s)));
        QCOMPARE(files.budget, 0);
    }

    void seventeenLargestFilesExceedTheBudget() {
        test::TempHome home;
        const QByteArray block(524288, 'z');
        // Two-digit numbers keep the sorted order equal to the order of creation, so the file left
        // over must be f16.
        for (int i = 0; i < 17; ++i)
            home.write(u"dir/f%1"_s.arg(i, 2, 10, QChar(u'0')), block);
        Warnings warnings;
        ConfigFiles files;
        int read = 0;
        const QStringList names = ConfigFiles::entries(home.file(u"dir"_s), warnings);
        QCOMPARE(names.size(), 17);
        for (const QString& n : names) {
            if (files.read(home.file(u"dir/"_s + n)))
                ++read;
            else
                QCOMPARE(n, u"f16"_s);
        }
        // Sixteen files of 524,288 bytes add up to 8,388,608, which is the entire starting budget;
        // the seventeenth finds nothing left.
        QCOMPARE(read, 16);
        QCOMPARE(files.budget, 0);
    }
};

// Runs the tests without a graphical session.
QTEST_GUILESS_MAIN(TestConfigFiles)
#include "test_config_files.moc"
