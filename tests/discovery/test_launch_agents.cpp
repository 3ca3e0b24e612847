/*
 * Checks how launch agent property lists become labels and definitions, from a single number up to
 * a whole folder. definition() is given the bytes of one file and answers with a label and its
 * definition or with nothing; launchAgents() scans the agent folder of a home and adds the rules
 * that need a folder: which names count, links, sizes, duplicates, and the reason for each
 * refusal. Input comes from fixtures, inline XML and binary lists generated here, and folder scans
 * run in a temporary home of their own. The tests share only the helpers at the top and keep no
 * state between them.
 */
#include "discovery/config_files.h"
#include "discovery/launch_agents.h"
#include "discovery/project_folder.h"
#include "discovery/property_list.h"
#include "discovery/schedule_sentence.h"
#include "support/temp_home.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace lanthorn;
using namespace lanthorn::inventory;
using namespace Qt::StringLiterals;

// Makes the list of rules known to Qt's meta-type system, as the "rules" column of
// calendarRules_data() stores it in a test table. The macro specialises a global template, so it
// has to stand outside the namespaces.
Q_DECLARE_METATYPE(QList<lanthorn::text::CalendarRule>)

namespace {

// A file that cannot be opened gives the same empty array as an empty file. Where that could pass
// for a result, the caller checks first: in refusedFiles() a missing fixture would otherwise be
// refused as unparsable and look like a success.
QByteArray contents(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Copies committed fixture files into the temporary home's agent folder under new names.
void install(const test::TempHome& home, const QString& from, const QString& as) {
    home.write(u"Library/LaunchAgents/"_s + as, contents(test::fixture(from)));
}

const QString kAgents = u"Library/LaunchAgents"_s;

// Each level costs 15 bytes, 7 for the opening tag and 8 for the closing one, so the size of the
// result can be foreseen: 34,000 levels make 510,000 bytes plus the short frame, still under
// 524,288.
QByteArray deepXml(int levels) {
    return "<plist><dict><key>Label</key><string>test.deep</string><key>Deep</key>" +
           QByteArray("<array>").repeated(levels) + QByteArray("</array>").repeated(levels) +
           "</dict></plist>";
}

// A binary list whose top dictionary holds a chain of one-element arrays, levels long, around
// bottom (an empty array by default): two-byte references and three-byte offsets keep 65,000
// levels under 512 KiB.
QByteArray deepBinary(int levels, const QByteArray& bottom = QByteArray("\xA0", 1)) {
    // Object 0 is a dictionary of two entries: references to the keys 1 and 2, then to the values
    // 3 and 4. Label thus names "test.deep", and Deep names object 4, the first array of the chain
    // appended below. Each string follows a marker that holds its length, 5, 4 and 9. The markers
    // are literals of their own because a hex escape takes every hex digit after it, and would
    // swallow the "Dee" of "Deep".
    QList<QByteArray> objects{QByteArray::fromHex("d20001000200030004"),
                              "\x55"
                              "Label",
                              "\x54"
                              "Deep",
                              "\x59"
                              "test.deep"};
    // The array made in round i is object 4 + i and refers to object 5 + i, the next one; the last
    // round appends bottom instead. With three levels, object 4 refers to 5, 5 to 6, and 6 is
    // bottom. At least one level is needed, or the dictionary's reference to object 4 would point
    // at nothing. The highest reference is levels + 3 and must fit two bytes, which 65,000 levels
    // do with 65,003.
    for (int i = 0; i < levels; ++i) {
        QByteArray o = i == levels - 1 ? bottom : QByteArray("\xA1", 1);
        if (i != levels - 1) {
            const int next = 5 + i;
            // References are stored high byte first: 300 becomes 0x01 0x2C.
            o += char(next >> 8);
            o += char(next & 0xFF);
        }
        objects.append(o);
    }
    QByteArray data = "bplist00";
    QList<qsizetype> offsets;
    for (const QByteArray& o : objects) {
        // Offsets count from the start of the file, header included, so the size is taken before
        // the object is added; object 0 lies at offset 8, right after "bplist00".
        offsets.append(data.size());
        data += o;
    }
    const qsizetype table = data.size();
    // Three bytes an entry, high byte first. Two would not reach: 65,000 arrays of up to three
    // bytes take about 195,000 bytes, far past 65,535. The table costs about as much again, which
    // brings the file to some 390,000 bytes.
    for (const qsizetype off : offsets) {
        data += char((off >> 16) & 0xFF);
        data += char((off >> 8) & 0xFF);
        data += char(off & 0xFF);
    }
    // The format ends in a trailer of 32 bytes by which a reader finds everything else. Byte 6
    // gives the width of an offset and byte 7 that of a reference, and both must match what was
    // written above; then come three 64-bit numbers: the count of objects, the index of the top
    // object and the start of the offset table.
    QByteArray trailer(32, '\0');
    trailer[6] = 3;
    trailer[7] = 2;
    // Writes v into eight bytes with the lowest one last, walking backwards while v is shifted
    // down. For 65,004 objects, 0xFDEC, the last two bytes are 0xFD and 0xEC and the six before
    // them stay zero.
    const auto put = [&](int at, quint64 v) {
        for (int k = 7; k >= 0; --k, v >>= 8)
            trailer[at + k] = char(v & 0xFF);
    };
    put(8, quint64(objects.size()));
    put(16, 0);
    put(24, quint64(table));
    return data + trailer;
}

} // namespace

class TestLaunchAgents : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void triggerSentence_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("sentence");

        // An interval is told in the largest unit that divides it evenly: 300 seconds are 5
        // minutes and 7200 are 2 hours, but 5400 stay 90 minutes and 90 stay seconds. An interval
        // that is not a positive whole number counts as no trigger, while a calendar that cannot
        // be told as a daily time still gives the general calendar wording. Several triggers are
        // joined by " · " in a fixed order: interval, calendar, keep-alive, load, event.
        const QList<std::pair<const char*, QString>> cases = {
            {"interval-300", u"每 5 分钟"_s},
            {"interval-7200", u"每 2 小时"_s},
            {"interval-90", u"每 90 秒"_s},
            {"interval-5400", u"每 90 分钟"_s},
            {"interval-zero", u"触发方式待核对"_s},
            {"interval-negative", u"触发方式待核对"_s},
            {"interval-text", u"触发方式待核对"_s},
            {"interval-real", u"每 5 分钟"_s},
            {"interval-fraction", u"触发方式待核对"_s},
            {"interval-boolean", u"触发方式待核对"_s},
            {"calendar-0805", u"每天 08:05"_s},
            {"calendar-minute-only", u"日历计划"_s},
            {"calendar-third-key", u"日历计划"_s},
            {"calendar-list", u"日历计划"_s},
            {"calendar-hour-24", u"日历计划"_s},
            {"calendar-hour-text", u"日历计划"_s},
            {"calendar-hour-real", u"每天 09:00"_s},
            {"calendar-text", u"日历计划"_s},
            {"run-at-load-hourly", u"每 1 小时 · 加载时"_s},
            {"all-triggers", u"每 1 小时 · 每天 09:00 · 持续保活 · 加载时 · 事件触发"_s},
            {"keep-alive-false", u"触发方式待核对"_s},
            {"keep-alive-conditions", u"按条件保活"_s},
            {"keep-alive-integer", u"触发方式待核对"_s},
            {"run-at-load-false", u"触发方式待核对"_s},
            {"run-at-load-integer", u"触发方式待核对"_s},
            {"watch-paths-empty", u"事件触发"_s},
            {"queue-directories", u"事件触发"_s},
            {"sockets-and-mach-services", u"事件触发"_s},
            {"launch-events-false", u"事件触发"_s},
            {"no-triggers", u"触发方式待核对"_s},
        };
        // How a number is spelled exists only in the XML form.
        const QList<std::pair<const char*, QString>> spellings = {
            {"interval-leading-zero", u"每 10 分钟"_s},  {"interval-signed-spaced", u"每 5 分钟"_s},
            {"interval-hexadecimal", u"每 5 分钟"_s},    {"interval-real-exponent", u"每 5 分钟"_s},
            {"calendar-leading-zeros", u"每天 09:05"_s},
        };
        // The same sentences are expected of both formats, so each name needs a fixture in both
        // folders, except the spellings, which need only the XML one. Comparing with "xml"_L1
        // compares text; two plain character pointers would compare addresses.
        for (const char* format : {"xml", "binary"}) {
            for (const auto& [name, sentence] : format == "xml"_L1 ? cases + spellings : cases) {
                QTest::addRow("%s %s", format, name)
                    << u"launchagents/%1/%2.plist"_s.arg(QLatin1StringView(format),
                                                         QLatin1StringView(name))
                    << sentence;
            }
        }
    }

    // Each file's label ends in ".café", so the text must have been decoded as declared.
    void textEncodings_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"utf8-mark", "utf16le-mark", "utf16be-mark", "utf32le-mark",
                                 "latin1-declared", "windows1252-declared"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void textEncodings() {
        QFETCH(QString, name);
        const QString path = test::fixture(u"launchagents/encodings/"_s + name + u".plist"_s);
        const auto read = definition(contents(path), path, u"/nonexistent-home"_s);
        QVERIFY(read);
        // For "utf8-mark" the label must be "test.utf8-mark.café". The accented letter is what
        // tells encodings apart: its two UTF-8 bytes read as Latin-1 would come out as "Ã©", while
        // the ASCII part would look right either way.
        QCOMPARE(read->first, u"test.%1.caf\u00e9"_s.arg(name));
        QCOMPARE(read->second.schedule, u"加载时"_s);
    }

    void triggerSentence() {
        QFETCH(QString, fixture);
        QFETCH(QString, sentence);

        const QString path = test::fixture(fixture);
        const QByteArray bytes = contents(path);
        QVERIFY(!bytes.isEmpty());
        const auto read = definition(bytes, path, u"/nonexistent-home"_s);
        QVERIFY(read);
        // Each of these fixtures is labelled after its own file, so interval-300.plist must give
        // "test.interval-300"; a fixture copied without changing its label is noticed here.
        QCOMPARE(read->first, u"test."_s + QFileInfo(path).completeBaseName());
        QCOMPARE(read->second.schedule, sentence);
        QCOMPARE(read->second.file, path);
        QCOMPARE(read->second.folder, std::nullopt);
    }

    // A byte the declared encoding does not define refuses the file; it never becomes a
    // replacement character in a label.
    void undefinedBytesRefuse_data() {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("label"); // as bytes in that encoding
        QTest::addColumn<bool>("read");
        // The control row: the frame and a byte above 0x7F are read when the declared encoding
        // defines that byte, so the refusals below come from the byte and not from the document
        // around it.
        QTest::newRow("windows-1252, defined")
            << QByteArray("windows-1252") << QByteArray("caf\xe9") << true;
        QTest::newRow("ISO-8859-8, 0xA1 undefined")
            << QByteArray("ISO-8859-8") << QByteArray("caf\xa1") << false;
        QTest::newRow("US-ASCII, a byte above 0x7F")
            << QByteArray("US-ASCII") << QByteArray("caf\xe9") << false;
        QTest::newRow("UTF-8 declared, a lone continuation byte")
            << QByteArray("UTF-8") << QByteArray("caf\x80") << false;
        // The byte that follows 0x81 in the document is the "<" of the closing tag, 0x3C. A
        // Shift_JIS trail byte is 0x40 or above, so the pair is invalid and must not swallow the
        // tag.
        QTest::newRow("Shift_JIS, a lead byte without its trail")
            << QByteArray("Shift_JIS") << QByteArray("caf\x81") << false;
    }

    void undefinedBytesRefuse() {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, label);
        QFETCH(bool, read);
        // Joined as bytes, without passing through QString, so that the label reaches the parser
        // exactly as the row spells it.
        const QByteArray bytes = "<?xml version=\"1.0\" encoding=\"" + encoding +
                                 "\"?>\n<plist version=\"1.0\"><dict><key>Label</key><string>" +
                                 label + "</string></dict></plist>\n";
        const auto found = definition(bytes, u"/x.plist"_s, u"/nonexistent-home"_s);
        QCOMPARE(found.has_value(), read);
        if (read)
            QCOMPARE(found->first, u"caf\u00e9"_s);
    }

    void refusedFiles_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<Refusal>("reason");
        // The rows come from the folder itself, so a broken file added there is tested without a
        // change here. Its name then carries the expected reason: one that contains "label" must
        // be refused as noLabel, any other as unparsable.
        const QDir broken(test::fixture(u"launchagents/broken"_s));
        for (const QString& name : broken.entryList(QDir::Files, QDir::Name))
            QTest::newRow(name.toUtf8().constData())
                << broken.filePath(name)
                << (name.contains(u"label"_s) ? Refusal::noLabel : Refusal::unparsable);
        QTest::newRow("random bytes") << QString() << Refusal::unparsable;
    }

    void refusedFiles() {
        QFETCH(QString, fixture);
        QFETCH(Refusal, reason);
        // The length is given because the first byte is zero: without it the constructor would
        // stop there and yield an empty array. Three control bytes and the seven letters of
        // "garbage" make 10.
        const QByteArray bytes =
            fixture.isEmpty() ? QByteArray("\x00\x01\x02garbage", 10) : contents(fixture);
        QVERIFY(!bytes.isEmpty());
        QCOMPARE(definition(bytes, fixture, u"/home/none"_s), std::nullopt);

        test::TempHome home;
        home.write(kAgents + u"/broken.plist"_s, bytes);
        // A readable agent beside the broken one shows that a refusal concerns one file and the
        // scan goes on.
        install(home, u"launchagents/xml/interval-300.plist"_s, u"good.plist"_s);
        Warnings warnings;
        const LaunchAgents found = launchAgents(home.path(), warnings);
        QCOMPARE(found.labels.keys(), QStringList{u"test.interval-300"_s});
        QCOMPARE(warnings, Warnings{Warning::agentUnreadable});
        QCOMPARE(found.refused, (QList<RefusedFile>{{u"broken.plist"_s, reason}}));
    }

    void refusalReasonsInFolderOrder() {
        test::TempHome home;
        const QString good = u"launchagents/xml/interval-300.plist"_s;
        install(home, good, u"a-good.plist"_s);
        // The target is a readable agent in the same folder, so the link is refused for being a
        // link and not for what it leads to.
        home.symlink(home.file(kAgents + u"/a-good.plist"_s), kAgents + u"/b-link.plist"_s);
        home.fifo(kAgents + u"/c-pipe.plist"_s);
        home.mkdir(kAgents + u"/d-folder.plist"_s);
        install(home, u"launchagents/xml/interval-90.plist"_s, u"e-linked.plist"_s);
        // A second name outside the agent folder for the same file. With two links to it, the file
        // counts as notRegular although it is an ordinary, readable plist.
        home.hardlink(kAgents + u"/e-linked.plist"_s, u"outside.plist"_s);
        home.write(kAgents + u"/f-empty.plist"_s, {});
        // One byte over 512 KiB, the largest size read; the j files below have exactly that size
        // and get as far as the parser.
        home.write(kAgents + u"/g-huge.plist"_s, QByteArray(524289, ' '));
        // The same content as a-good.plist, so the label "test.interval-300" comes a second time.
        // The later name is the one listed; duplicateLabels() checks which definition stays.
        install(home, good, u"h-same-label.plist"_s);
        install(home, u"launchagents/broken/no-label.plist"_s, u"i-no-label.plist"_s);
        // Sixteen files of 512 KiB: the last one no longer fits the 8 MiB budget.
        for (int i = 0; i < 16; ++i)
            home.write(kAgents + u"/j-%1.plist"_s.arg(i, 2, 10, QChar(u'0')),
                       QByteArray(524288, ' '));
        Warnings warnings;
        const LaunchAgents found = launchAgents(home.path(), warnings);

        QList<RefusedFile> expected{
            {u"b-link.plist"_s, Refusal::symbolicLink},
            {u"c-pipe.plist"_s, Refusal::notRegular},
            {u"d-folder.plist"_s, Refusal::notRegular},
            {u"e-linked.plist"_s, Refusal::notRegular},
            {u"f-empty.plist"_s, Refusal::unparsable},
            {u"g-huge.plist"_s, Refusal::tooLarge},
            {u"h-same-label.plist"_s, Refusal::duplicateLabel},
            {u"i-no-label.plist"_s, Refusal::noLabel},
        };
        // Sixteen times 524,288 bytes are 8 MiB exactly, but the small files before them have used
        // some of it, so fifteen fit and j-15 does not. The count also shows that g-huge.plist is
        // not charged: its 524,289 bytes would already push j-14 over. The files hold only spaces,
        // hence unparsable.
        for (int i = 0; i < 15; ++i)
            expected.append({u"j-%1.plist"_s.arg(i, 2, 10, QChar(u'0')), Refusal::unparsable});
        expected.append({u"j-15.plist"_s, Refusal::budgetSpent});
        QCOMPARE(found.refused, expected);
        // Each kind of warning is there once, however many files caused it; the reasons per file
        // are in refused alone.
        QCOMPARE(warnings, (Warnings{Warning::agentUnreadable, Warning::agentDuplicate}));
    }

    void unreadableFile() {
        if (::geteuid() == 0)
            QSKIP("permissions do not bind the superuser");
        test::TempHome home;
        const QString path = home.write(kAgents + u"/locked.plist"_s, "x");
        QCOMPARE(::chmod(path.toUtf8().constData(), 0), 0);
        Warnings warnings;
        const LaunchAgents found = launchAgents(home.path(), warnings);
        // The content is no property list either. Expecting unreadable and not unparsable shows
        // that the reason is the failed opening, before a parser sees anything.
        QCOMPARE(found.refused, (QList<RefusedFile>{{u"locked.plist"_s, Refusal::unreadable}}));
    }

    void calendarRules_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QList<text::CalendarRule>>("rules");
        using R = text::CalendarRule;
        // Builds a rule with only the hour and minute given; the other fields stay unset. An empty
        // optional stands for a key the plist does not have, so hm({}, 30) is minute 30 of
        // whatever hour.
        const auto hm = [](std::optional<int> h, std::optional<int> m) {
            R r;
            r.hour = h;
            r.minute = m;
            return r;
        };
        R monday = hm(8, 5);
        monday.weekday = 1;
        QTest::newRow("hour and minute") << u"calendar-0805"_s << QList<R>{hm(8, 5)};
        QTest::newRow("minute only") << u"calendar-minute-only"_s << QList<R>{hm({}, 30)};
        QTest::newRow("with a weekday") << u"calendar-third-key"_s << QList<R>{monday};
        QTest::newRow("a list") << u"calendar-list"_s << QList<R>{hm(8, 5)};
        QTest::newRow("whole-number real") << u"calendar-hour-real"_s << QList<R>{hm(9, 0)};
        // An hour outside the day gives no rule at all, although triggerSentence_data() expects
        // the general calendar wording for the same file. A reader of the empty list cannot tell
        // this from "no calendar" further down.
        QTest::newRow("hour 24") << u"calendar-hour-24"_s << QList<R>{};
        QTest::newRow("hour as text") << u"calendar-hour-text"_s << QList<R>{};
        QTest::newRow("not a dictionary") << u"calendar-text"_s << QList<R>{};
        QTest::newRow("no calendar") << u"interval-300"_s << QList<R>{};
    }

    void calendarRules() {
        QFETCH(QString, fixture);
        QFETCH(QList<text::CalendarRule>, rules);
        for (const char* format : {"xml", "binary"}) {
            const QString path = test::fixture(
                u"launchagents/%1/%2.plist"_s.arg(QLatin1StringView(format), fixture));
            const auto read = definition(contents(path), path, u"/nonexistent-home"_s);
            QVERIFY(read);
            QCOMPARE(read->second.calendar, rules);
        }
    }

    void programProblems_data() {
        using P = platform::ProgramProblem;
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<P>("problem");
        QTest::newRow("neither key") << QByteArray() << P::unspecified;
        QTest::newRow("Program not text")
            << QByteArray("<key>Program</key><integer>1</integer>") << P::unspecified;
        QTest::newRow("empty argument list")
            << QByteArray("<key>ProgramArguments</key><array/>") << P::unspecified;
        QTest::newRow("relative Program")
            << QByteArray("<key>Program</key><string>bin/x</string>") << P::relative;
        QTest::newRow("tilde in the arguments")
            << QByteArray("<key>ProgramArguments</key><array><string>~/x</string></array>")
            << P::tilde;
        QTest::newRow("missing") << QByteArray("<key>Program</key><string>/nonexistent/x</string>")
                                 << P::missing;
        // The arguments name a program that would pass, so missing can only come from the Program
        // key.
        QTest::newRow("Program wins over the arguments")
            << QByteArray("<key>Program</key><string>/nonexistent/x</string>"
                          "<key>ProgramArguments</key><array><string>/bin/sh</string></array>")
            << P::missing;
        QTest::newRow("not executable")
            << QByteArray("<key>Program</key><string>/etc/passwd</string>") << P::notExecutable;
        QTest::newRow("fine") << QByteArray("<key>ProgramArguments</key><array>"
                                            "<string>/bin/sh</string><string>-c</string></array>")
                              << P::none;
        // A name without a slash is not called relative, unlike "bin/x" above.
        QTest::newRow("bare name in the arguments")
            << QByteArray("<key>ProgramArguments</key><array><string>sh</string></array>")
            << P::none;
        // The path is joined to the working folder before it is checked: "/usr" and "bin/true"
        // give /usr/bin/true. The row after this gives /usr/bin/nonexistent by the same rule,
        // which is missing and not relative.
        QTest::newRow("relative path from the working folder")
            << QByteArray("<key>ProgramArguments</key><array><string>bin/true</string></array>"
                          "<key>WorkingDirectory</key><string>/usr</string>")
            << P::none;
        QTest::newRow("relative path missing from the working folder")
            << QByteArray("<key>Program</key><string>bin/nonexistent</string>"
                          "<key>WorkingDirectory</key><string>/usr</string>")
            << P::missing;
        // The path is relative to a bundle whose place the plist does not tell, so no problem is
        // reported although nothing was found.
        QTest::newRow("program in an application's bundle")
            << QByteArray("<key>BundleProgram</key><string>Contents/MacOS/helper</string>")
            << P::none;
        // A folder usually carries execute permission, so a check of that permission alone would
        // let it pass as a program.
        QTest::newRow("a folder") << QByteArray("<key>Program</key><string>/usr/bin</string>")
                                  << P::notFile;
    }

    void programProblems() {
        QFETCH(QByteArray, keys);
        QFETCH(platform::ProgramProblem, problem);
        const QByteArray bytes =
            "<plist><dict><key>Label</key><string>test.program</string>" + keys + "</dict></plist>";
        const auto read = definition(bytes, u"/x.plist"_s, u"/nonexistent-home"_s);
        QVERIFY(read);
        QCOMPARE(read->second.programProblem, problem);
        // Read from a folder on several threads, the checks answered after the files are read.
        test::TempHome home;
        // Twelve copies whose labels end in 0 to 11. Without the replaced label they would be
        // duplicates of one another and only one would be left to compare.
        for (int i = 0; i < 12; ++i)
            home.write(u"Library/LaunchAgents/test.program%1.plist"_s.arg(i),
                       QByteArray(bytes).replace(
                           "test.program", QByteArray("test.program" + QByteArray::number(i))));
        Warnings warnings;
        const LaunchAgents found = launchAgents(home.path(), warnings, 3);
        QCOMPARE(found.labels.size(), 12);
        for (const Definition& d : found.labels)
            QCOMPARE(d.programProblem, problem);
    }

    // The log paths are kept as written, whatever they name: the pane judges them when the
    // user opens them, so a "~" or a relative path can be said to be unreadable.
    void logPathsKeptAsWritten() {
        const auto read =
            definition("<plist><dict><key>Label</key><string>test.logs</string>"
                       "<key>StandardErrorPath</key><string>~/err.log</string>"
                       "<key>StandardOutPath</key><string>/tmp/out.log</string></dict></plist>",
                       u"/x.plist"_s, u"/nonexistent-home"_s);
        QVERIFY(read);
        QCOMPARE(read->second.errorLog, std::optional(u"~/err.log"_s));
        QCOMPARE(read->second.outputLog, std::optional(u"/tmp/out.log"_s));
        // A path that is not text counts as absent: the file is still read, and the log is simply
        // not there.
        const auto none =
            definition("<plist><dict><key>Label</key><string>test.logs</string>"
                       "<key>StandardErrorPath</key><integer>2</integer></dict></plist>",
                       u"/x.plist"_s, u"/nonexistent-home"_s);
        QVERIFY(none);
        QCOMPARE(none->second.errorLog, std::nullopt);
        QCOMPARE(none->second.outputLog, std::nullopt);
    }

    void realFilesReadInPlace_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("sentence");

        QTest::newRow("santa: services, load, keep-alive")
            << u"google_santa__com.google.santad.plist"_s << u"com.google.santad"_s
            << u"持续保活 · 加载时 · 事件触发"_s;
        QTest::newRow("nudge: list of calendar intervals, comments")
            << u"macadmins_nudge__com.github.macadmins.Nudge.plist"_s
            << u"com.github.macadmins.Nudge"_s << u"日历计划 · 加载时"_s;
        QTest::newRow("munki: sockets, no final newline")
            << u"munki_munki__com.googlecode.munki.authrestartd.plist"_s
            << u"com.googlecode.munki.authrestartd"_s << u"事件触发"_s;
        QTest::newRow("munki: hourly interval")
            << u"munki_munki__com.googlecode.munki.managedsoftwareupdate-check.plist"_s
            << u"com.googlecode.munki.managedsoftwareupdate-check"_s << u"每 1 小时"_s;
        QTest::newRow("munki: conditional keep-alive")
            << u"munki_munki__com.googlecode.munki.managedsoftwareupdate-install.plist"_s
            << u"com.googlecode.munki.managedsoftwareupdate-install"_s << u"按条件保活"_s;
        QTest::newRow("node exporter: keep-alive false, working folder outside home")
            << u"prometheus_node_exporter__io.prometheus.node_exporter.plist"_s
            << u"io.prometheus.node_exporter"_s << u"加载时"_s;
        // The label is taken as it stands, with its own ".plist" ending, not shortened like a file
        // name.
        QTest::newRow("daily report: calendar dictionary, label ending in .plist")
            << u"rtrouton_rtrouton_scripts__com.company.daily_report.plist"_s
            << u"com.company.daily_report.plist"_s << u"每天 23:00"_s;
        QTest::newRow("xpc handler: launch events")
            << u"smaddock_xpc_set_event_stream_handler__com.github.smaddock.xpc_handler.plist"_s
            << u"com.github.smaddock.xpc_handler"_s << u"事件触发"_s;
        QTest::newRow("syncthing: comment before the plist element")
            << u"syncthing_syncthing__syncthing.plist"_s << u"net.syncthing.syncthing"_s
            << u"持续保活"_s;
        QTest::newRow("dotfiles: label differs from the file name")
            << u"tobbbe_dotfiles__local.test.plist"_s << u"local.Safari.keepAlive"_s
            << u"持续保活"_s;
    }

    void realFilesReadInPlace() {
        QFETCH(QString, file);
        QFETCH(QString, label);
        QFETCH(QString, sentence);
        const QString shared = test::sharedFixtures();
        if (shared.isEmpty())
            QSKIP("the shared real fixtures are not available");
        const QString path = shared + u"/launchagents/"_s + file;
        ConfigFiles files;
        // Read through ConfigFiles rather than contents(), so these files also have to pass its
        // limits.
        const auto bytes = files.read(path);
        QVERIFY(bytes);
        const auto read = definition(*bytes, path, u"/home/nobody"_s);
        QVERIFY(read);
        QCOMPARE(read->first, label);
        QCOMPARE(read->second.schedule, sentence);
        // Kept alive outright exactly where the sentence says so; a condition is not.
        QCOMPARE(read->second.keptAlive, sentence.split(u" · "_s).contains(u"持续保活"_s));
        QCOMPARE(read->second.folder, std::nullopt);
    }

    void realFolderScan() {
        const QString shared = test::sharedFixtures();
        if (shared.isEmpty())
            QSKIP("the shared real fixtures are not available");
        test::TempHome home;
        const QDir real(shared + u"/launchagents"_s);
        for (const QString& name : real.entryList({u"*.plist"_s}, QDir::Files))
            home.write(kAgents + u'/' + name, contents(real.filePath(name)));
        Warnings warnings;
        const LaunchAgents found = launchAgents(home.path(), warnings);
        // The ten files of realFilesReadInPlace_data(), this time scanned as one folder. The
        // number is fixed, so a plist added to the shared fixtures has to be counted here too.
        QCOMPARE(found.labels.size(), 10);
        QVERIFY(found.duplicates.isEmpty());
        QVERIFY(warnings.isEmpty());
        QCOMPARE(found.labels.value(u"local.Safari.keepAlive"_s).file,
                 home.file(kAgents + u"/tobbbe_dotfiles__local.test.plist"_s));
    }

    void duplicateLabels() {
        test::TempHome home;
        const QDir dir(test::fixture(u"launchagents/duplicates"_s));
        for (const QString& name : dir.entryList(QDir::Files))
            home.write(kAgents + u'/' + name, contents(dir.filePath(name)));
        Warnings warnings;
        const LaunchAgents found = launchAgents(home.path(), warnings);

        // Composed and decomposed spellings are one label, kept in the spelling met first.
        const QString cafe = u"test.caf\u00e9"_s;
        // The three are "test.duplicate", "test.café" and "test.single"; only the first two come
        // from more than one file. The comparison with the composed spelling below also fixes
        // which of the two forms of "é" was met first.
        QCOMPARE(found.labels.size(), 3);
        QCOMPARE(found.duplicates, (QSet<QString>{u"test.duplicate"_s, cafe}));
        QVERIFY(found.labels.contains(cafe));
        QCOMPARE(warnings, Warnings{Warning::agentDuplicate});
        QCOMPARE(found.labels.value(u"test.single"_s).schedule, u"每 10 分钟"_s);
        // The later file takes the place of the earlier one.
        QCOMPARE(found.labels.value(u"test.duplicate"_s).file,
                 home.file(kAgents + u"/c-third.plist"_s));
    }

    void onlyPlistNamesAreRead() {
        test::TempHome home;
        // All four copies carry the same label, so reading any of the other three would add a
        // duplicate warning; the empty warnings at the end rule that out. The ending is matched
        // with its case, and a name that starts with a dot is passed over.
        const QString source = u"launchagents/binary/interval-300.plist"_s;
        install(home, source, u"agent.plist.bak"_s);
        install(home, source, u"agent.PLIST"_s);
        install(home, source, u"agent.plist"_s);
        install(home, source, u".hidden.plist"_s);
        home.write(kAgents + u"/notes.txt"_s, "not a property list");
        Warnings warnings;
        const LaunchAgents found = launchAgents(home.path(), warnings);
        QCOMPARE(found.labels.keys(), QStringList{u"test.interval-300"_s});
        QCOMPARE(found.labels.value(u"test.interval-300"_s).file,
                 home.file(kAgents + u"/agent.plist"_s));
        QVERIFY(warnings.isEmpty());
    }

    void linkedAndOversizedFilesAreRefused() {
        test::TempHome home;
        install(home, u"launchagents/xml/interval-90.plist"_s, u"good.plist"_s);
        // Were the link followed, the label of good.plist would come twice and a duplicate warning
        // would join the one expected below.
        home.symlink(home.file(kAgents + u"/good.plist"_s), kAgents + u"/link.plist"_s);
        home.write(kAgents + u"/huge.plist"_s, QByteArray(524289, ' '));
        Warnings warnings;
        const LaunchAgents found = launchAgents(home.path(), warnings);
        QCOMPARE(found.labels.size(), 1);
        QCOMPARE(warnings, Warnings{Warning::agentUnreadable});
    }

    void missingFolderFindsNothing() {
        test::TempHome home;
        Warnings warnings;
        // The fresh home has no Library/LaunchAgents. That is an ordinary state, not a failure, so
        // it gives no warning.
        const LaunchAgents found = launchAgents(home.path(), warnings);
        QVERIFY(found.labels.isEmpty());
        QVERIFY(warnings.isEmpty());
    }

    void workingDirectory_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("folder"); // relative to home; empty: none

        QTest::newRow("inside home") << u"inside-home"_s << u"projects/site"_s;
        QTest::newRow("inside home, trailing slash")
            << u"inside-home-trailing-slash"_s << u"projects/site"_s;
        QTest::newRow("home itself") << u"home-itself"_s << QString();
        QTest::newRow("home with a slash") << u"home-with-slash"_s << QString();
        QTest::newRow("outside home") << u"outside-home"_s << QString();
        // "user-other" starts with "user", so comparing the paths as plain text would take it for
        // a folder inside home; the match has to end at a slash.
        QTest::newRow("sibling whose name starts like home") << u"sibling-of-home"_s << QString();
        QTest::newRow("inside a hidden folder") << u"hidden-folder"_s << QString();
        QTest::newRow("through a dot-dot piece") << u"dot-dot"_s << QString();
        QTest::newRow("missing folder") << u"missing-folder"_s << QString();
        QTest::newRow("through a link") << u"through-link"_s << QString();
        QTest::newRow("a file, not a folder") << u"a-file"_s << QString();
        QTest::newRow("not text") << u"not-text"_s << QString();
    }

    void workingDirectory() {
        QFETCH(QString, fixture);
        QFETCH(QString, folder);

        test::TempHome root;
        // The home is one level below the temporary root, which leaves room beside it for the
        // sibling and for paths outside home.
        const QString home = root.mkdir(u"user"_s);
        root.mkdir(u"user/projects/site"_s);
        root.mkdir(u"user/.config/site"_s);
        root.mkdir(u"user-other/site"_s);
        root.write(u"user/projects/notes.txt"_s, "x");
        // Leads to the real projects folder, so a path through it does reach an existing site
        // folder and is turned down only because of the link.
        root.symlink(root.file(u"user/projects"_s), u"user/linked"_s);

        QByteArray bytes =
            contents(test::fixture(u"launchagents/working-directory/"_s + fixture + u".plist"_s));
        // The temporary home has a new path on each run, so the fixtures hold a mark in its place.
        // Where a fixture does not use the mark, nothing is replaced.
        bytes.replace("@HOME@", QFile::encodeName(home));
        root.write(u"user/"_s + kAgents + u"/agent.plist"_s, bytes);

        Warnings warnings;
        const LaunchAgents found = launchAgents(home, warnings);
        // A working folder that does not qualify is no fault of the file: the agent is still
        // found, only without a folder.
        QVERIFY(warnings.isEmpty());
        QCOMPARE(found.labels.size(), 1);
        const Definition d = found.labels.value(u"test."_s + fixture);
        QCOMPARE(d.folder, folder.isEmpty() ? std::nullopt : std::optional(home + u'/' + folder));
    }

    void projectEdges() {
        test::TempHome home;
        QCOMPARE(project(std::nullopt, home.path()), std::nullopt);
        home.mkdir(u"spaced /x"_s);
        // A space at the end of the whole path is refused, while the same space at the end of an
        // inner piece, in the next line, is kept as it is.
        QCOMPARE(project(home.file(u"spaced "_s), home.path()), std::nullopt);
        QCOMPARE(project(home.file(u"spaced /x"_s), home.path()), home.file(u"spaced /x"_s));

        // No read or search permission on the folder itself: held for identity only.
        const QString closed = home.mkdir(u"closed"_s);
        QVERIFY(::chmod(QFile::encodeName(closed).constData(), 0) == 0);
        QCOMPARE(project(closed, home.path()), closed);
        ::chmod(QFile::encodeName(closed).constData(), 0700);

        // Five pieces of 250 bytes: a real folder whose path is over 1,024 bytes.
        QString deep = home.path();
        // Each piece stays under the 255 bytes a file name may have, so the folder can be created;
        // only the sum is too long. Five slashes and 5 times 250 letters give 1,255 bytes before
        // the home's own path is counted.
        for (int i = 0; i < 5; ++i)
            deep += u'/' + QString(250, QChar(u'a' + i));
        QVERIFY(QDir().mkpath(deep));
        QVERIFY(QFile::encodeName(deep).size() > 1024);
        QCOMPARE(project(deep, home.path()), std::nullopt);
    }

    void nestingDepth_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("read");
        QTest::newRow("XML, 256 levels") << u"xml-256"_s << true;
        QTest::newRow("XML, 257 levels") << u"xml-257"_s << false;
        QTest::newRow("binary, 256 levels") << u"binary-256"_s << true;
        QTest::newRow("binary, 257 levels") << u"binary-257"_s << false;
        // A cycle has no deepest level, so it must be refused instead of followed without end.
        QTest::newRow("binary reference cycle") << u"binary-cycle"_s << false;
        // Closing tags inside a comment of the internal DTD subset are no closing tags.
        QTest::newRow("XML, 257 levels behind a DTD comment") << u"xml-doctype-257"_s << false;
        // Arrays that refer to the next one twice: 2^16 values once expanded, then 2^23.
        QTest::newRow("binary, shared references within the budget")
            << u"binary-shared-16"_s << true;
        QTest::newRow("binary, shared references beyond the budget")
            << u"binary-shared-23"_s << false;
    }

    void nestingDepth() {
        QFETCH(QString, fixture);
        QFETCH(bool, read);
        const QString path = test::fixture(u"launchagents/nesting/"_s + fixture + u".plist"_s);
        const auto got = definition(contents(path), path, u"/home/none"_s);
        QCOMPARE(got.has_value(), read);
        if (got)
            QCOMPARE(got->second.schedule, u"加载时"_s);
    }

    // Hostile files within 512 KiB, read on a thread with a small stack (as secondary threads
    // have on macOS): they are refused instead of overflowing the stack.
    void deepFilesDoNotExhaustTheStack() {
        const QByteArray xml = deepXml(34000);
        const QByteArray binary = deepBinary(65000);
        // The nesting hidden behind closing tags in a DTD comment, as deep as 512 KiB allows.
        const QByteArray hidden = "<!DOCTYPE plist [ <!-- " +
                                  QByteArray("</array>").repeated(21000) + " --> ]>" +
                                  deepXml(21000);
        const QByteArray shared =
            contents(test::fixture(u"launchagents/nesting/binary-shared-23.plist"_s));
        // Within the nesting limit, but ending in a value only the library reads (a UID), so
        // both binary readers go all the way down.
        const QByteArray library = deepBinary(255, QByteArray::fromHex("8001"));
        const QList<QByteArray> files{xml, binary, hidden, shared, library};
        test::TempHome home;
        for (qsizetype i = 0; i < files.size(); ++i) {
            // A larger file would be refused for its size before any parsing, and the test would
            // say nothing about depth.
            QVERIFY(files[i].size() <= ConfigFiles::kLargestFile);
            home.write(kAgents + u"/hostile-%1.plist"_s.arg(i), files[i]);
        }
        install(home, u"launchagents/xml/interval-300.plist"_s, u"good.plist"_s);
        // A whole folder scan on the smallest stack a scan or file thread has (secondary threads
        // on macOS); one worker, so every file is read on that thread.
        LaunchAgents found;
        Warnings warnings;
        // The closure writes to found and warnings by reference, which works because both are
        // declared before the thread and are read only after wait() has returned true.
        std::unique_ptr<QThread> thread(
            QThread::create([&] { found = launchAgents(home.path(), warnings, 1); }));
        // The stack size has to be set before start(); a running thread keeps the one it has.
        thread->setStackSize(512 * 1024);
        thread->start();
        QVERIFY(thread->wait(30000));
        QStringList labels = found.labels.keys();
        labels.sort();
        // All the generated files use the label "test.deep", and the one that is read is the last,
        // with 255 levels. The missing duplicate warning below confirms that no other of them got
        // through. The keys are sorted first so that the comparison does not depend on the order
        // of the container.
        QCOMPARE(labels, (QStringList{u"test.deep"_s, u"test.interval-300"_s}));
        QCOMPARE(warnings, Warnings{Warning::agentUnreadable});
        // The generated binary list is well formed: shallow, it is read.
        QVERIFY(definition(deepBinary(3), u"/b.plist"_s, u"/home/none"_s));
    }

    void integerKeepsKindsApart_data() {
        QTest::addColumn<QByteArray>("value"); // one XML value element
        QTest::addColumn<bool>("present");
        QTest::addColumn<qint64>("number");

        QTest::newRow("integer") << QByteArray("<integer>300</integer>") << true << qint64(300);
        QTest::newRow("negative integer")
            << QByteArray("<integer>-5</integer>") << true << qint64(-5);
        QTest::newRow("largest integer") << QByteArray("<integer>9223372036854775807</integer>")
                                         << true << std::numeric_limits<qint64>::max();
        QTest::newRow("smallest integer") << QByteArray("<integer>-9223372036854775808</integer>")
                                          << true << std::numeric_limits<qint64>::min();
        // 2^63, one more than a qint64 holds. It is refused, neither wrapped to a negative number
        // nor clamped to the maximum.
        QTest::newRow("above the signed maximum")
            << QByteArray("<integer>9223372036854775808</integer>") << false << qint64(0);
        QTest::newRow("unsigned maximum")
            << QByteArray("<integer>18446744073709551615</integer>") << false << qint64(0);
        // Read as octal, 0012 would be 10.
        QTest::newRow("leading zeros are decimal")
            << QByteArray("<integer>0012</integer>") << true << qint64(12);
        QTest::newRow("zeros only") << QByteArray("<integer>-000</integer>") << true << qint64(0);
        QTest::newRow("negative hexadecimal")
            << QByteArray("<integer>-0x7fffffffffffffff</integer>") << true
            << -std::numeric_limits<qint64>::max();
        QTest::newRow("whole real") << QByteArray("<real>3.0</real>") << true << qint64(3);
        QTest::newRow("negative whole real") << QByteArray("<real>-7</real>") << true << qint64(-7);
        QTest::newRow("fractional real") << QByteArray("<real>3.5</real>") << false << qint64(0);
        // The reference &#51; is the digit 3, so the text is "3e2", which is 300. References have
        // to be resolved before the number is read.
        QTest::newRow("real with a reference")
            << QByteArray("<real>&#51;e2</real>") << true << qint64(300);
        QTest::newRow("real word, any case")
            << QByteArray("<real>-INFINITY</real>") << false << qint64(0);
        QTest::newRow("real beyond the double range")
            << QByteArray("<real>1e400</real>") << false << qint64(0);
        // Finite and whole, yet above 2^63, about 9.22e18; the range must be checked before the
        // conversion, which is undefined in C++ for a value that does not fit.
        QTest::newRow("real beyond 64 bits")
            << QByteArray("<real>1e19</real>") << false << qint64(0);
        // 2^63 is exact as a double, but the largest qint64, 2^63 - 1, is not and rounds up to it.
        // A check for "at most the maximum" made in doubles would let this value through.
        QTest::newRow("real at 2^63")
            << QByteArray("<real>9223372036854775808</real>") << false << qint64(0);
        // A boolean is not taken for 1 or 0, which is why a trigger given as a boolean where a
        // number belongs has no interval.
        QTest::newRow("true") << QByteArray("<true/>") << false << qint64(0);
        QTest::newRow("false") << QByteArray("<false/>") << false << qint64(0);
        QTest::newRow("text") << QByteArray("<string>300</string>") << false << qint64(0);
        QTest::newRow("date") << QByteArray("<date>2024-01-01T00:00:00Z</date>") << false
                              << qint64(0);
        QTest::newRow("data") << QByteArray("<data>AAE=</data>") << false << qint64(0);
        QTest::newRow("list") << QByteArray("<array><integer>1</integer></array>") << false
                              << qint64(0);
        QTest::newRow("dictionary") << QByteArray("<dict/>") << false << qint64(0);
    }

    void integerKeepsKindsApart() {
        QFETCH(QByteArray, value);
        QFETCH(bool, present);
        QFETCH(qint64, number);

        const QByteArray xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
            "<key>v</key>" +
            value + "</dict></plist>";
        const PropertyList plist = PropertyList::parse(xml);
        // The document must parse in every row, so an absent number is the judgement of
        // schedule::integer() on the value and not a refused file.
        QVERIFY(plist);
        const PlistValue* node = PropertyList::item(plist.root(), "v");
        QVERIFY(node);
        QCOMPARE(schedule::integer(node), present ? std::optional(number) : std::nullopt);
        // No node gives no number, so a lookup that finds nothing needs no check of its own before
        // the call.
        QCOMPARE(schedule::integer(nullptr), std::nullopt);
    }
};

// Runs with a core application, so no display is needed. The .moc file is included because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLaunchAgents)
#include "test_launch_agents.moc"
