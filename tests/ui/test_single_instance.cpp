#include "no_locks.h"
#include "single_instance.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lanthorn;
using namespace Qt::StringLiterals;

namespace {

const QString kDisplay = u"x11-:7"_s;

QString lockFile(const QTemporaryDir& runtime, const QString& display = kDisplay) {
    return runtime.filePath(u"Lanthorn/lanthorn-"_s + QString(display).replace(u':', u'_') +
                            u".lock");
}

// claim() on a thread of its own, so that a lock that would block fails the test, not the run.
std::optional<bool> claimWithin(ui::SingleInstance& instance, int ms) {
    bool claimed = false;
    std::unique_ptr<QThread> t(QThread::create([&] { claimed = instance.claim(); }));
    t->start();
    if (!t->wait(ms)) {
        t->terminate();
        t->wait();
        return std::nullopt;
    }
    return claimed;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aLaterStartWakesTheFirst() {
        QTemporaryDir runtime;
        const QString folder = runtime.filePath(u"Lanthorn"_s);
        ui::SingleInstance first(folder, kDisplay);
        QVERIFY(first.claim());
        QVERIFY(first.problem().isEmpty());
        QSignalSpy woken(&first, &ui::SingleInstance::wakeRequested);
        // The answer comes from this thread's event loop, so the later start asks from another.
        bool answered = false;
        std::unique_ptr<QThread> later(QThread::create([&] {
            ui::SingleInstance second(folder, kDisplay);
            if (!second.claim())
                answered = second.wakeFirst();
        }));
        later->start();
        QTRY_VERIFY(later->isFinished());
        QVERIFY(answered);
        QCOMPARE(woken.size(), 1);
        // The folder is the application's own and private.
        QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
    }

    // Two desktops of one user, or two virtual displays: each gets a window.
    void eachDisplayHasItsOwn() {
        QTemporaryDir runtime;
        const QString folder = runtime.filePath(u"Lanthorn"_s);
        ui::SingleInstance one(folder, u"x11-:0"_s);
        ui::SingleInstance other(folder, u"x11-:99"_s);
        ui::SingleInstance wayland(folder, u"wayland-wayland-0"_s);
        QVERIFY(one.claim());
        QVERIFY(other.claim());
        QVERIFY(wayland.claim());
        ui::SingleInstance again(folder, u"x11-:99"_s);
        QVERIFY(!again.claim());
    }

    // A lock file is only a name for the system's lock: what a crash left in it, or a socket
    // file left beside it, keeps no later start from opening its window.
    void leftBehindByACrash_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbled") << QByteArray("x\nnot a lock\n");
        QTest::newRow("a process that is gone") << QByteArray("999999\nlanthorn\nhost\n");
    }
    void leftBehindByACrash() {
        QFETCH(QByteArray, contents);
        QTemporaryDir runtime;
        QVERIFY(QDir().mkdir(runtime.filePath(u"Lanthorn"_s)));
        QFile stale(lockFile(runtime));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(contents);
        stale.close();
        QFile socket(runtime.filePath(u"Lanthorn/lanthorn-x11-_7.socket"_s));
        QVERIFY(socket.open(QIODevice::WriteOnly));
        socket.close();
        ui::SingleInstance next(runtime.filePath(u"Lanthorn"_s), kDisplay);
        QVERIFY(next.claim());
        QVERIFY(next.problem().isEmpty());
        ui::SingleInstance later(runtime.filePath(u"Lanthorn"_s), kDisplay);
        QVERIFY(!later.claim());
    }

    // A live holder whose socket does not answer: the later start hears nothing within its
    // patience and may open its own window.
    void aHolderThatDoesNotAnswer() {
        QTemporaryDir runtime;
        QVERIFY(QDir().mkdir(runtime.filePath(u"Lanthorn"_s)));
        const int held = ::open(QFile::encodeName(lockFile(runtime)).constData(),
                                O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
        ui::SingleInstance later(runtime.filePath(u"Lanthorn"_s), kDisplay);
        QVERIFY(!later.claim());
        QVERIFY(!later.wakeFirst());
        ::close(held);
    }

    // What stands where the lock or its folder belongs is refused at once, and so is a folder
    // that cannot be made or a file system that keeps no locks: the window opens without the
    // one-window check, saying why.
    void lockThatIsNoFile_data() {
        QTest::addColumn<QString>("form");
        QTest::newRow("FIFO") << u"fifo"_s;
        QTest::newRow("folder") << u"folder"_s;
        QTest::newRow("link") << u"link"_s;
        QTest::newRow("folder that is a file") << u"file-folder"_s;
        QTest::newRow("folder that cannot be made") << u"no-parent"_s;
        QTest::newRow("file system without locks") << u"no-locks"_s;
    }
    void lockThatIsNoFile() {
        QFETCH(QString, form);
        QTemporaryDir runtime;
        const QString name = form == u"no-parent" ? u"gone/Lanthorn"_s : u"Lanthorn"_s;
        const QString folder = runtime.filePath(name);
        std::optional<test::NoLocks> noLocks;
        if (form == u"no-locks")
            noLocks.emplace();
        if (form == u"no-parent" || form == u"no-locks") {
            // Nothing to lay out.
        } else if (form == u"file-folder") {
            QFile f(folder);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QDir().mkdir(folder));
        }
        const QByteArray lock = QFile::encodeName(lockFile(runtime));
        if (form == u"fifo")
            QCOMPARE(::mkfifo(lock.constData(), 0600), 0);
        else if (form == u"folder")
            QCOMPARE(::mkdir(lock.constData(), 0700), 0);
        else if (form == u"link")
            QCOMPARE(::symlink(QFile::encodeName(runtime.filePath(u"elsewhere"_s)).constData(),
                               lock.constData()),
                     0);
        ui::SingleInstance instance(folder, kDisplay);
        QCOMPARE(claimWithin(instance, 5000), std::optional<bool>(true));
        QVERIFY(!instance.problem().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
