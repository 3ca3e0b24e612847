// lanthorn-scan --prom end to end, as a real child on a temporary home: the file a textfile
// collector reads is accepted by promtool, is only ever seen whole, and is never written
// through a link or into a folder that is not there.
#include "records/records.h"
#include "registrations/registration_store.h"
#include "support/temp_home.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <atomic>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace lanthorn;
using namespace Qt::Literals::StringLiterals;

namespace {

// The default exit code of -1 marks a child that did not start or finish in time, so a comparison
// with 0 or 2 fails instead of passing by accident.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs one child to its end and collects what it printed. A null input leaves standard input open
// and unwritten; a non-null one, even if empty, is written and then closed so that the child sees
// end of file.
Run run(const QString& program, const QStringList& args, const QString& home,
        const QByteArray& input = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"TZ"_s, u"Asia/Shanghai"_s);
    // Configuration is looked up under the temporary home, so settings of the account that runs
    // the tests cannot change the result.
    env.insert(u"XDG_CONFIG_HOME"_s, home + u"/.config"_s);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!input.isNull()) {
        p.write(input);
        p.closeWriteChannel();
    }
    // The limit is 60 seconds. A program that cannot be started also ends up here, because
    // waitForFinished returns false for it too.
    if (!p.waitForFinished(60000)) {
        p.kill();
        // The killed child is waited for before p is destroyed, since a QProcess must not go away
        // while its process still runs.
        p.waitForFinished();
        return Run{};
    }
    return Run{p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

Run scan(const QStringList& args, const QString& home) {
    return run(QStringLiteral(LANTHORN_SCAN_TOOL), args, home);
}

// Registrations whose tasks are not found become entries of their own, under the ids exactly
// as stored: the way to give the report ids no discovery would produce.
QString hostileRegistrations(const test::TempHome& home, int extra = 0) {
    Registrations rules;
    // The ids hold a quote, a backslash, a line feed, text outside ASCII, a mix of escapes, and
    // one that would close the label set and begin a TYPE line if it were written unescaped.
    for (const QString& id :
         {u"launch:quote\"d"_s, u"launch:back\\slash"_s, u"codex:line\nfeed"_s,
          u"codex:晓灯簿 ✅ naïve"_s, u"launch:all \\\"\n\\n"_s, u"launch:} 1\n# TYPE x"_s}) {
        Registration r;
        // The project and the path both hold the word "private", which acceptedByPromtool then
        // looks for in the metrics: neither field may reach the file.
        r.project = u"a private project"_s;
        r.path = u"/Users/me/private.md"_s;
        rules.insert(id, r);
    }
    for (int i = 0; i < extra; ++i) {
        Registration r;
        r.purpose = u"filler"_s;
        // The number is padded to four digits, so i = 7 gives launch:com.example.filler.0007 and
        // each filler has its own id.
        rules.insert(u"launch:com.example.filler.%1"_s.arg(i, 4, 10, QChar(u'0')), r);
    }
    return home.write(u"regs.json"_s, registrations::encode(rules));
}

// A file that cannot be opened reads as empty, so the checks on its last line fail rather than
// stop the test.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList entriesOf(const QString& folder) {
    // Hidden is needed to notice a leftover temporary file with a leading dot, and System to list
    // a link whose target does not exist.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot |
                                  QDir::System);
}

} // namespace

class TestPromFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void acceptedByPromtool_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("hostile ids") << u"hostile"_s;
        QTest::newRow("generated home") << u"generated"_s;
    }
    void acceptedByPromtool() {
        QFETCH(QString, kind);
        const QString promtool = QStandardPaths::findExecutable(u"promtool"_s);
        if (promtool.isEmpty())
            QSKIP("promtool is missing (Debian package prometheus)");
        test::TempHome home;
        QStringList args;
        if (kind == u"hostile") {
            args = {u"--home"_s, home.path(), u"--registrations"_s, hostileRegistrations(home)};
        } else {
#ifdef LANTHORN_BENCH_HOME_TOOL
            // The benchmark tool fills the folder "generated" with a home and a matching
            // registrations.json, and the scan below is pointed at both.
            const Run made = run(QStringLiteral(LANTHORN_BENCH_HOME_TOOL),
                                 {home.file(u"generated"_s)}, home.path());
            QCOMPARE(made.exitCode, 0);
            args = {u"--home"_s, home.file(u"generated/home"_s), u"--usage"_s, u"--registrations"_s,
                    home.file(u"generated/registrations.json"_s)};
#else
            QSKIP("the generated home needs the benchmarks built (LANTHORN_BENCH)");
#endif
        }
        const QString file = home.file(u"metrics/lanthorn.prom"_s);
        // The folder has to exist before the scan, which refuses a target in a missing folder, as
        // refused() checks.
        QDir().mkpath(home.file(u"metrics"_s));
        const Run r = scan(args + QStringList{u"--prom"_s, file}, home.path());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QByteArray()); // nothing else is printed
        const QByteArray written = contents(file);
        // This line closes the report, so finding it at the end shows that the file was written to
        // its end.
        QVERIFY(written.endsWith("lanthorn_scan_success 1\n"));
        QVERIFY(!written.contains("private"));
        // Only the file itself is left in the folder.
        QCOMPARE(entriesOf(home.file(u"metrics"_s)), QStringList{u"lanthorn.prom"_s});
        // promtool check metrics reads the text from standard input, hence the file's bytes are
        // passed as input.
        const Run checked = run(promtool, {u"check"_s, u"metrics"_s}, home.path(), written);
        QVERIFY2(checked.exitCode == 0, QByteArray(checked.out + checked.err).constData());
        if (kind == u"hostile") {
            // In the file the line feed is the two characters backslash and n, the quote and the
            // backslash each gain a backslash, and text outside ASCII stays as it is.
            QVERIFY(written.contains("id=\"codex:line\\nfeed\""));
            QVERIFY(written.contains("id=\"launch:quote\\\"d\""));
            QVERIFY(written.contains("id=\"launch:back\\\\slash\""));
            QVERIFY(written.contains("id=\"codex:晓灯簿 ✅ naïve\""));
        } else {
            // Every task the home holds (the listing stops at 1,024 entries per folder).
            QCOMPARE(written.count("lanthorn_task_info{source=\"launchd\""), 1022);
            QCOMPARE(written.count("lanthorn_task_info{source=\"codex\""), 1022);
        }
    }

    // A collector polling the file sees either no file or a whole one, however often the
    // report replaces it.
    void replacedWhole() {
        test::TempHome home;
        // The 600 fillers push the report past 100,000 bytes, more than the poller's buffer of
        // 65,536, so each look at the file takes several reads during which a replacement can
        // happen.
        const QString regs = hostileRegistrations(home, 600);
        const QString file = home.file(u"lanthorn.prom"_s);
        // The path is turned into bytes before the thread starts, so the thread only reads it.
        const QByteArray path = file.toUtf8();
        std::atomic<bool> stop = false;
        std::atomic<int> reads = 0;
        std::atomic<int> partial = 0;
        std::thread poller([&] {
            char buffer[1 << 16];
            while (!stop) {
                const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
                // Before the first report there is no file yet. That is allowed and counts neither
                // as a read nor as partial.
                if (fd < 0)
                    continue;
                QByteArray seen;
                ssize_t n;
                // All reads of one look use the same descriptor. If the report is swapped in under
                // the name, this still yields the old file whole; if it were rewritten in place,
                // the text could be cut or mixed.
                while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
                    seen.append(buffer, n);
                ::close(fd);
                ++reads;
                if (!seen.startsWith("# HELP lanthorn_task_info") ||
                    !seen.endsWith("lanthorn_scan_success 1\n"))
                    ++partial;
            }
        });
        // The first run creates the file and the other eleven replace it while the poller keeps
        // reading.
        for (int i = 0; i < 12; ++i)
            QCOMPARE(scan({u"--home"_s, home.path(), u"--registrations"_s, regs, u"--prom"_s, file},
                          home.path())
                         .exitCode,
                     0);
        // The flag must be set before the join, which would otherwise wait for a loop that does
        // not end.
        stop = true;
        poller.join();
        // Without at least one successful read, a partial count of 0 would prove nothing.
        QVERIFY(reads > 0);
        QCOMPARE(partial.load(), 0);
        QVERIFY(contents(file).size() > 100'000);
    }

    void refused_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("complaint");
        QTest::newRow("file is a link") << u"link.prom"_s << u"symbolic link"_s;
        QTest::newRow("file is a link to nothing") << u"dangling.prom"_s << u"symbolic link"_s;
        QTest::newRow("file is a folder") << u"folder.prom"_s << u"not a regular file"_s;
        QTest::newRow("folder missing") << u"missing/lanthorn.prom"_s << u"folder"_s;
        QTest::newRow("folder is a file") << u"kept.prom/lanthorn.prom"_s << u"folder"_s;
        QTest::newRow("no file name") << u"metrics/.."_s << u""_s;
    }
    void refused() {
        QFETCH(QString, target);
        QFETCH(QString, complaint);
        test::TempHome home;
        home.write(u"metrics/kept.prom"_s, "# kept\n");
        home.symlink(home.file(u"metrics/kept.prom"_s), u"metrics/link.prom"_s);
        // none.prom is never created. Writing through this link would create it, and the
        // comparison of folder listings would show the new name.
        home.symlink(home.file(u"metrics/none.prom"_s), u"metrics/dangling.prom"_s);
        home.mkdir(u"metrics/folder.prom"_s);
        // The listing is taken once the folder is set up and before the scan, so any difference
        // afterwards comes from the scan.
        const QStringList before = entriesOf(home.file(u"metrics"_s));
        const Run r =
            scan({u"--home"_s, home.path(), u"--prom"_s, home.file(u"metrics/"_s + target)},
                 home.path());
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.startsWith("lanthorn-scan: ") && r.err.contains(complaint.toUtf8()),
                 r.err.constData());
        QCOMPARE(r.out, QByteArray());
        // Nothing written, nothing replaced, nothing left behind.
        QCOMPARE(entriesOf(home.file(u"metrics"_s)), before);
        // A write through link.prom would leave the list of names unchanged, so the content of its
        // target is compared as well.
        QCOMPARE(contents(home.file(u"metrics/kept.prom"_s)), "# kept\n"_ba);
        QVERIFY(!QFileInfo::exists(home.file(u"metrics/missing"_s)));
    }

    // With --json too, the JSON report still goes to standard output.
    void withJson() {
        test::TempHome home;
        const QString file = home.file(u"lanthorn.prom"_s);
        const Run r = scan({u"--home"_s, home.path(), u"--json"_s, u"--prom"_s, file}, home.path());
        QCOMPARE(r.exitCode, 0);
        // With --prom alone standard output stays empty, as acceptedByPromtool checks; here it has
        // to hold the JSON object while the metrics still go to the file.
        QVERIFY(r.out.startsWith("{"));
        QVERIFY(contents(file).endsWith("lanthorn_scan_success 1\n"));
    }
};

QTEST_GUILESS_MAIN(TestPromFile)
#include "test_prom_file.moc"
