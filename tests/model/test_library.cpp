#include "model/library.h"
#include "model/preferences.h"
#include "platform/desktop.h"
#include "platform/thread_priority.h"
#include "registrations/registration_store.h"
#include "support/read_only_store.h"
#include "support/settings_file.h"
#include "text/dates.h"
#include "text/locale_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <array>
#include <atomic>
#include <memory>
#include <sys/stat.h>
#include <thread>

using namespace lanthorn;

namespace {

/// A scanner whose scans wait until the test lets them go, each returning one job named by
/// the order in which it was released.
struct GatedScanner {
    std::array<QSemaphore, 16> gates;
    std::atomic<int> releases{0};
    /// Lets the next scan (in start order) finish.
    void releaseNext() { gates[static_cast<size_t>(releases++)].release(); }
    /// Lets scan number n (from 1) finish.
    void release(int n) { gates[static_cast<size_t>(n - 1)].release(); }
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    QList<Entry> entries;

    Library::Scanner scanner() {
        return [this](const Registrations&, bool) {
            const int n = ++started;
            gates[static_cast<size_t>(n - 1)].acquire();
            Snapshot s;
            s.entries = entries;
            Job j;
            j.id = QStringLiteral("launch:scan%1").arg(n);
            j.title = QStringLiteral("scan %1").arg(n);
            j.source = Source::launchAgent;
            j.active = true;
            s.entries.append(Entry{j, {}, Check::of(Check::Case::none), {}, {}});
            s.sampled = QDateTime::currentDateTimeUtc();
            ++finished;
            return s;
        };
    }
};

Entry entry(const QString& id, const QString& project) {
    Entry e;
    e.job.id = id;
    e.job.title = id;
    e.job.source = Source::launchAgent;
    e.job.active = true;
    e.registration.project = project;
    return e;
}

} // namespace

class TestLibrary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        text::setUserLocale("zh_CN");
        text::setDefaultZone("Asia/Shanghai");
    }

    void startsInDemonstration() {
        test::SettingsFile prefs;
        Library l(prefs.get());
        QVERIFY(l.demo());
        QCOMPARE(l.snapshot().entries.size(), 6);
        QCOMPARE(l.selected(), std::optional<QString>(QStringLiteral("report")));
        QCOMPARE(l.current()->id(), QStringLiteral("report"));
        QCOMPARE(l.heading(), QStringLiteral("全部任务"));
        l.start();
        QVERIFY(l.demo());
        QVERIFY(l.message().isEmpty());
    }

    void demonstrationRefreshHonoursSwitchesEvenWithASheet() {
        test::SettingsFile prefs;
        Library l(prefs.get());
        l.setSheet(Library::Panel::guide);
        l.setPaused(true);
        l.setFileUpdated(true);
        l.refresh(false);
        QCOMPARE(l.generation(), 0);
        QVERIFY(!l.working());
        const auto retry = l.entry(QStringLiteral("retry"));
        QCOMPARE(retry->job.active, std::optional<bool>(false));
        QVERIFY(l.entry(QStringLiteral("report"))->check.is(Check::Case::changed));
    }

    void undecodableRegistrationsKeepTheDemonstration() {
        test::SettingsFile prefs;
        prefs.get()->setValue(Library::registrationsKey(), QByteArray("{not json"));
        prefs.get()->setValue(Library::scanKey(), true);
        GatedScanner gated;
        Library l(prefs.get(), nullptr, gated.scanner());
        l.start();
        QCOMPARE(l.message(),
                 QStringLiteral("旧版登记无法读取。请先备份偏好设置，或在使用说明里清除登记。"));
        QVERIFY(l.demo());
        QVERIFY(l.registrations().isEmpty());
        QCOMPARE(gated.started.load(), 0);
        QCOMPARE(prefs.get()->value(Library::registrationsKey()).toByteArray(),
                 QByteArray("{not json"));
    }

    void storedSwitches_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("on");
        QTest::newRow("text true") << QVariant(QStringLiteral("true")) << true;
        QTest::newRow("boolean true") << QVariant(true) << true;
        QTest::newRow("number 1") << QVariant(1) << true;
        QTest::newRow("text 1") << QVariant(QStringLiteral("1")) << true;
        QTest::newRow("text TRUE") << QVariant(QStringLiteral("TRUE")) << false;
        QTest::newRow("text True") << QVariant(QStringLiteral("True")) << false;
        QTest::newRow("text true with a space") << QVariant(QStringLiteral("true ")) << false;
        QTest::newRow("yes") << QVariant(QStringLiteral("yes")) << false;
        QTest::newRow("no") << QVariant(QStringLiteral("no")) << false;
        QTest::newRow("off") << QVariant(QStringLiteral("off")) << false;
        QTest::newRow("text 0") << QVariant(QStringLiteral("0")) << false;
        QTest::newRow("number 2") << QVariant(2) << false;
        QTest::newRow("empty") << QVariant(QString()) << false;
        QTest::newRow("list") << QVariant(QStringList{QStringLiteral("true"), QStringLiteral("1")})
                              << false;
    }
    // "enabled" decides whether start reads and "usage" what a scan reads; start rewrites
    // neither.
    void storedSwitches() {
        QFETCH(QVariant, value);
        QFETCH(bool, on);
        std::atomic<int> seen{-1};
        const Library::Scanner scanner = [&](const Registrations&, bool usage) {
            seen = usage ? 1 : 0;
            return Snapshot{};
        };
        {
            test::SettingsFile prefs;
            prefs.get()->setValue(Library::scanKey(), value);
            const auto store = prefs.reopen();
            const QVariant stored = store->value(Library::scanKey());
            Library l(store.get(), nullptr, scanner);
            l.start();
            QCOMPARE(l.demo(), !on);
            QTRY_VERIFY(!l.working());
            QCOMPARE(prefs.reopen()->value(Library::scanKey()), stored);
        }
        {
            test::SettingsFile prefs;
            prefs.get()->setValue(Library::scanKey(), true);
            prefs.get()->setValue(Library::usageKey(), value);
            const auto store = prefs.reopen();
            const QVariant stored = store->value(Library::usageKey());
            Library l(store.get(), nullptr, scanner);
            l.start();
            QVERIFY(!l.demo());
            QCOMPARE(l.showUsage(), on);
            QTRY_VERIFY(!l.working());
            QCOMPARE(seen.load(), on ? 1 : 0);
            QCOMPARE(prefs.reopen()->value(Library::usageKey()), stored);
        }
    }

    void unreadableStoreFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray head = "[General]\nenabled=true\nreview.v1=@ByteArray({})\n";
        QTest::newRow("syntax error") << head + "[broken\nx=1\n";
        // Kept escaped inside the store, text beyond ASCII would grow it past its bound.
        QByteArray notes;
        for (int i = 0; i < 1000; ++i)
            notes += "note" + QByteArray::number(i) + "=" + QString(100, u'晓').toUtf8() + "\n";
        QTest::newRow("syntax error among Chinese text") << head + notes + "[broken\n";
        QTest::newRow("over 1 MiB") << head + "padding=" + QByteArray(1024 * 1024, 'x') + "\n";
    }
    // Treated like undecodable registrations: the first write keeps the old bytes beside the
    // store, once and exactly, and the store it leaves is read at the next start.
    void unreadableStoreFile() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.ini"));
        const auto raw = [](const QString& file) {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        GatedScanner gated;
        const preferences::FileState state = preferences::fileState(path);
        const auto store = preferences::openStore(path, state);
        Library l(store.get(), nullptr, gated.scanner());
        if (!store)
            l.refuseStoreFile(path, state);
        l.start();
        QCOMPARE(l.message(),
                 QStringLiteral("旧版登记无法读取。请先备份偏好设置，或在使用说明里清除登记。"));
        QVERIFY(l.demo());
        QCOMPARE(gated.started.load(), 0);
        QCOMPARE(raw(path), bytes);

        // Two writes: the first keeps the old bytes, the second keeps nothing more.
        for (int write = 0; write < 2; ++write) {
            l.turnReadingOn();
            QVERIFY(!l.demo());
            gated.releaseNext();
            QTRY_VERIFY(!l.working());
            l.tryDemo();
        }
        const QString kept =
            QSettings(path, QSettings::IniFormat).value(Library::keptKey()).toString();
        QCOMPARE(raw(kept), bytes);
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.unreadable*")}).size(), 1);
        QVERIFY(QFileInfo(path).size() <= preferences::kLargestStore);
        {
            // The next start reads what the writes left: no notice.
            QCOMPARE(preferences::fileState(path), preferences::FileState::usable);
            const auto reread = preferences::openStore(path, preferences::FileState::usable);
            Library next(reread.get(), nullptr, gated.scanner());
            next.start();
            QVERIFY(next.message().isEmpty());
        }
        l.erase();
        const QSettings after(path, QSettings::IniFormat);
        for (const QString& key : {Library::registrationsKey(), Library::keptKey(),
                                   Library::scanKey(), Library::usageKey()})
            QVERIFY2(!after.contains(key), qPrintable(key));
    }

    // A write that fails keeps the unparsable file's bytes owed: the next write that succeeds
    // still puts them aside before it rewrites the file.
    void unreadableStoreKeptThroughAFailedWrite() {
        if (!test::ReadOnlyStore::possible())
            QSKIP("a read-only store cannot be made for root here");
        const QByteArray bytes = "[General]\nenabled=true\n[broken\nx=1\n";
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.ini"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        GatedScanner gated;
        const preferences::FileState state = preferences::fileState(path);
        const auto store = preferences::openStore(path, state);
        Library l(store.get(), nullptr, gated.scanner());
        if (!store)
            l.refuseStoreFile(path, state);
        l.start();
        QVERIFY(l.demo());
        {
            test::ReadOnlyStore locked(path, test::ReadOnlyStore::What::file, {dir.path()});
            l.turnReadingOn();
            QCOMPARE(l.message(), QStringLiteral("无法写入本机偏好设置，下次启动仍会显示演示。"));
            gated.releaseNext();
            QTRY_VERIFY(!l.working());
            l.tryDemo();
        }
        l.turnReadingOn();
        gated.releaseNext();
        QTRY_VERIFY(!l.working());
        const QString kept =
            QSettings(path, QSettings::IniFormat).value(Library::keptKey()).toString();
        QVERIFY(!kept.isEmpty());
        QFile f(kept);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);
    }

    // Whatever stands at the store's path is looked at without blocking; anything but a
    // regular file is refused with a notice, and no write claims to have reached it.
    void storeThatIsNoFile_data() {
        QTest::addColumn<QString>("form");
        QTest::newRow("FIFO") << QStringLiteral("fifo");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("endless device behind a link") << QStringLiteral("device");
    }
    void storeThatIsNoFile() {
        QFETCH(QString, form);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.ini"));
        if (form == u"fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (form == u"folder")
            QVERIFY(QDir().mkdir(path));
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        const preferences::FileState state = preferences::fileState(path);
        QCOMPARE(state, preferences::FileState::notRegular);
        QVERIFY(!preferences::openStore(path, state));
        GatedScanner gated;
        Library l(nullptr, nullptr, gated.scanner());
        l.refuseStoreFile(path, state);
        l.start();
        QCOMPARE(l.message(),
                 QStringLiteral("偏好设置文件不是普通文件，登记无法读取，也无法保存。"));
        QVERIFY(l.demo());
        l.turnReadingOn();
        QVERIFY(!l.demo());
        QCOMPARE(l.message(), QStringLiteral("无法写入本机偏好设置，下次启动仍会显示演示。"));
        gated.releaseNext();
        QTRY_VERIFY(!l.working());
        QCOMPARE(preferences::fileState(path), preferences::FileState::notRegular);
    }

    void startWithReadingOnScansOnceAndSelectsTheFirstRow() {
        test::SettingsFile prefs;
        Registrations rules;
        Registration r;
        r.project = QStringLiteral("经营日报");
        rules.insert(QStringLiteral("launch:x"), r);
        prefs.get()->setValue(Library::registrationsKey(), registrations::encode(rules));
        prefs.get()->setValue(Library::scanKey(), true);
        prefs.get()->setValue(Library::usageKey(), true);
        GatedScanner gated;
        Library l(prefs.get(), nullptr, gated.scanner());
        l.start();
        l.start();
        QVERIFY(!l.demo());
        QVERIFY(l.showUsage());
        QCOMPARE(l.registrations().size(), 1);
        QVERIFY(l.working());
        QVERIFY(l.snapshot().entries.isEmpty());
        QVERIFY(!l.selected());
        gated.releaseNext();
        QTRY_VERIFY(!l.working());
        QCOMPARE(gated.started.load(), 1);
        QCOMPARE(l.selected(), std::optional<QString>(QStringLiteral("launch:scan1")));

        // Later results keep the selection, even one that is gone.
        l.setSelectedId(QStringLiteral("launch:gone"));
        l.refresh(false);
        gated.releaseNext();
        QTRY_VERIFY(!l.working());
        QCOMPARE(l.selected(), std::optional<QString>(QStringLiteral("launch:gone")));
        QVERIFY(!l.current());
    }

    void refreshRegistrationsWhileReading() {
        test::SettingsFile prefs;
        GatedScanner gated;
        Library l(prefs.get(), nullptr, gated.scanner());
        l.turnReadingOn();
        QCOMPARE(l.generation(), 1);
        // Gates follow the order in which scans start, and the pool may start two queued
        // scans in either order: let the first one take gate 1 before the second exists.
        QTRY_COMPARE(gated.started.load(), 1);
        // Not forced while working: nothing.
        l.refresh(false);
        QCOMPARE(l.generation(), 1);
        // Forced: a second scan supersedes the first.
        l.refresh(true);
        QCOMPARE(l.generation(), 2);
        QTRY_COMPARE(gated.started.load(), 2);
        gated.release(1);
        QTRY_COMPARE(gated.finished.load(), 1);
        QTest::qWait(50);
        QVERIFY(l.working());
        QVERIFY(l.snapshot().entries.isEmpty());
        gated.release(2);
        QTRY_VERIFY(!l.working());
        QCOMPARE(l.snapshot().entries.size(), 1);

        // Any open sheet blocks a scan, even a forced one.
        l.setSheet(Library::Panel::guide);
        l.refresh(true);
        QCOMPARE(l.generation(), 2);
        QVERIFY(!l.working());
    }

    void demonstrationDropsALateResult() {
        test::SettingsFile prefs;
        GatedScanner gated;
        Library l(prefs.get(), nullptr, gated.scanner());
        l.turnReadingOn();
        QVERIFY(l.working());
        l.tryDemo();
        QVERIFY(!l.working());
        QVERIFY(l.demo());
        gated.releaseNext();
        QTRY_COMPARE(gated.finished.load(), 1);
        QTest::qWait(50);
        QCOMPARE(l.snapshot().entries.size(), 6);
        QCOMPARE(l.selected(), std::optional<QString>(QStringLiteral("report")));
        QVERIFY(!prefs.get()->contains(Library::scanKey()));
    }

    void vanishedProjectResetsTheView() {
        test::SettingsFile prefs;
        GatedScanner gated;
        gated.entries = {entry(QStringLiteral("launch:a"), QStringLiteral("甲"))};
        Library l(prefs.get(), nullptr, gated.scanner());
        l.turnReadingOn();
        gated.releaseNext();
        QTRY_VERIFY(!l.working());
        l.choose(Library::Page::all, QStringLiteral("甲"));
        QCOMPARE(l.heading(), QStringLiteral("甲"));
        gated.entries = {entry(QStringLiteral("launch:a"), QStringLiteral("乙"))};
        l.refresh(false);
        gated.releaseNext();
        QTRY_VERIFY(!l.working());
        QVERIFY(l.project().isEmpty());
        QCOMPARE(l.page(), Library::Page::all);
    }

    void scansRunAtBackgroundPriority() {
        test::SettingsFile prefs;
        std::atomic<int> nice{-100};
        const int before = platform::threadNice();
        Library l(prefs.get(), nullptr, [&](const Registrations&, bool) {
            nice = platform::threadNice();
            return Snapshot{};
        });
        l.turnReadingOn();
        QTRY_VERIFY(!l.working());
#if defined(__linux__)
        QVERIFY2(nice.load() >= platform::BackgroundPriority::kBackgroundNice,
                 qPrintable(QString::number(nice.load())));
#endif
        QCOMPARE(platform::threadNice(), before);
    }

    void aStuckScanIsNamedAndNeverHoldsQuitting() {
        test::SettingsFile prefs;
        const auto gate = std::make_shared<QSemaphore>();
        const Library::Scanner stuck = [gate](const Registrations&, bool) {
            gate->acquire();
            gate->release();
            return Snapshot{};
        };
        {
            Library l(prefs.get(), nullptr, stuck);
            l.setPatience(std::chrono::milliseconds(50));
            l.turnReadingOn();
            QTRY_COMPARE(l.message(), Library::slowText());
            QVERIFY(l.working());
            QVERIFY(l.scanInFlight());
            // Nothing the application waits for when it ends holds the scan.
            QVERIFY(QThreadPool::globalInstance()->waitForDone(0));
        }
        {
            Library l(prefs.get(), nullptr, stuck);
            l.setPatience(std::chrono::milliseconds(50));
            l.turnReadingOn();
            QTRY_COMPARE(l.message(), Library::slowText());
            gate->release();
            QTRY_VERIFY(!l.working());
            QVERIFY(l.message().isEmpty());
        }
    }

    // Quitting lets go of a stuck scan after a moment: a scan that is let go only well after
    // that moment is still stuck when the model is gone.
    void quittingWaitsOnlyAMomentForAStuckScan() {
        test::SettingsFile prefs;
        const auto gate = std::make_shared<QSemaphore>();
        const auto returned = std::make_shared<std::atomic<bool>>(false);
        QSemaphore finished;
        std::thread letGo([&] {
            (void)finished.tryAcquire(1, 5000);
            gate->release();
        });
        {
            Library l(prefs.get(), nullptr, [gate, returned](const Registrations&, bool) {
                gate->acquire();
                *returned = true;
                return Snapshot{};
            });
            l.turnReadingOn();
            QTRY_VERIFY(l.scanInFlight());
        }
        const bool stillStuck = !*returned;
        finished.release();
        letGo.join();
        QVERIFY(stillStuck);
    }

    // A scan that ends before its patience runs out is never called slow afterwards.
    void aFinishedScanIsNotCalledSlow() {
        test::SettingsFile prefs;
        Library l(prefs.get(), nullptr, [](const Registrations&, bool) { return Snapshot{}; });
        l.setPatience(std::chrono::milliseconds(100));
        QSignalSpy messages(&l, &Library::messageChanged);
        l.turnReadingOn();
        QTRY_VERIFY(!l.working());
        // Past the patience, with the events it set off delivered.
        QTest::qWait(250);
        QVERIFY(l.message().isEmpty());
        QCOMPARE(messages.count(), 0);
    }

    void usageSwitchIsReadFromTheStore() {
        test::SettingsFile prefs;
        std::atomic<int> seen{-1};
        Library l(prefs.get(), nullptr, [&](const Registrations&, bool usage) {
            seen = usage ? 1 : 0;
            return Snapshot{};
        });
        l.turnReadingOn();
        QTRY_VERIFY(!l.working());
        QCOMPARE(seen.load(), 0);
        // Flipping the sheet's toggle without confirming changes nothing a scan reads.
        l.setShowUsage(true);
        l.refresh(false);
        QTRY_VERIFY(!l.working());
        QCOMPARE(seen.load(), 0);
        l.turnReadingOn();
        QTRY_VERIFY(!l.working());
        QCOMPARE(seen.load(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLibrary)
#include "test_library.moc"
