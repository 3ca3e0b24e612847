// The application started as a person starts it, on a home holding what once froze it or kept
// it from starting: a FIFO as an icon theme's index and as the preferences store, an icon
// cache naming one folder 250,000 times, a FIFO where the one-window lock belongs; and on an X
// display of its own in a session that announces no message bus, where what a start writes is
// looked at.
#include "support/temp_home.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace lanthorn;
using namespace Qt::StringLiterals;

namespace {

// A name cache of version 1.0 with an empty hash and 250,000 folders that all name "x".
QByteArray crowdedCache() {
    constexpr quint32 kFolders = 250000;
    QByteArray b;
    const auto put = [&](quint32 v) {
        for (int i = 3; i >= 0; --i)
            b.append(char((v >> (8 * i)) & 0xff));
    };
    b.append("\0\1\0\0", 4);
    put(12);          // hash
    put(20);          // folder list
    put(1);           // one bucket
    put(0xffffffffu); // empty
    put(kFolders);
    const quint32 name = 24 + 4 * kFolders;
    for (quint32 i = 0; i < kFolders; ++i)
        put(name);
    b.append("x\0\0\0", 4);
    return b;
}

struct Hostile {
    test::TempHome home;
    QString runtime = home.mkdir(u"run"_s);

    Hostile() {
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        home.mkdir(u".icons/Adwaita"_s);
        home.fifo(u".icons/Adwaita/index.theme"_s);
        home.write(u".local/share/icons/Adwaita/index.theme"_s,
                   "[Icon Theme]\nName=Adwaita\nDirectories=x\n\n[x]\nSize=16\n");
        home.write(u".local/share/icons/Adwaita/icon-theme.cache"_s, crowdedCache());
        home.mkdir(u".config/Lanthorn"_s);
        home.fifo(u".config/Lanthorn/Lanthorn.conf"_s);
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, home.path());
        env.insert(u"XDG_RUNTIME_DIR"_s, runtime);
        env.insert(u"XDG_CONFIG_HOME"_s, home.file(u".config"_s));
        env.insert(u"XDG_DATA_HOME"_s, home.file(u".local/share"_s));
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        return env;
    }

    void start(QProcess& p) const {
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral(LANTHORN_APP), {});
    }

    QString lock() const { return runtime + u"/Lanthorn/lanthorn-offscreen.lock"_s; }

    // Whether a live process holds the one-window lock.
    bool held() const {
        const int fd =
            ::open(QFile::encodeName(lock()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        return busy;
    }
};

// A virtual X server of the test's own, on a display number it picks itself; stopped with the
// object.
struct OwnDisplay {
    QProcess xvfb;
    QString name; // ":N", empty where Xvfb is missing or did not start

    OwnDisplay() {
        if (QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty())
            return;
        xvfb.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1280x900x24"_s,
                               u"-nolisten"_s, u"tcp"_s});
        if (!xvfb.waitForStarted(5000))
            return;
        QByteArray number;
        while (!number.contains('\n') && xvfb.waitForReadyRead(10000))
            number += xvfb.readAllStandardOutput();
        if (!number.trimmed().isEmpty())
            name = u':' + QString::fromLatin1(number.trimmed());
    }
    ~OwnDisplay() {
        if (xvfb.state() == QProcess::NotRunning)
            return;
        xvfb.terminate();
        if (!xvfb.waitForFinished(5000))
            xvfb.kill();
        xvfb.waitForFinished();
    }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;
};

QStringList filesUnder(const QString& folder) {
    QStringList files;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        files << it.next();
    files.sort();
    return files;
}

void stop(QProcess& p) {
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished();
    }
}

} // namespace

class TestApplicationStart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first window comes up and answers; a second start brings it forward, says so in one
    // line and leaves; the first quits when asked.
    void secondStartBringsTheFirstForward() {
        Hostile h;
        QProcess first;
        h.start(first);
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(h.held() || first.state() == QProcess::NotRunning, 20000);
        QCOMPARE(first.state(), QProcess::Running);
        QProcess second;
        h.start(second);
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(
            second.readAllStandardError(),
            QByteArray("lanthorn: already open on this display; brought its window forward\n"));
        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        QVERIFY(first.waitForFinished(5000));
    }

    // With no display at all the start says how to run it under a virtual one, naming the
    // program as it was started (here a path with a space in it), not a name that may not be
    // on the PATH.
    void noDisplayNamesTheCommandUsed() {
        Hostile h;
        const QString program = h.home.mkdir(u"my apps"_s) + u"/lanthorn"_s;
        QVERIFY(QFile::link(QStringLiteral(LANTHORN_APP), program));
        QProcessEnvironment env = h.environment();
        for (const QString& name : {u"QT_QPA_PLATFORM"_s, u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s})
            env.remove(name);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, {});
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 1);
        QCOMPARE(p.readAllStandardError(),
                 "lanthorn: no display found; run it under a desktop session or with: xvfb-run "
                 "-a -s \"-screen 0 1280x900x24\" '" +
                     QFile::encodeName(program) + "'\n");
    }

    // With no lock to be had, the window opens anyway and says why.
    void aLockThatIsNoFileKeepsNoWindowFromOpening() {
        Hostile h;
        h.home.mkdir(u"run/Lanthorn"_s);
        h.home.fifo(u"run/Lanthorn/lanthorn-offscreen.lock"_s);
        QProcess p;
        h.start(p);
        QVERIFY(p.waitForStarted());
        p.setReadChannel(QProcess::StandardError);
        QTRY_VERIFY_WITH_TIMEOUT(p.canReadLine() || p.state() == QProcess::NotRunning, 20000);
        QCOMPARE(p.readLine(), QByteArray("lanthorn: " + QFile::encodeName(h.lock()) +
                                          " is not a regular file; opening the window without the "
                                          "one-window check\n"));
        QCOMPARE(p.state(), QProcess::Running);
        stop(p);
    }

    // A session with no message bus gets none from the window: the D-Bus library would start a
    // bus of its own for the X display (dbus-launch's autolaunch) and note it in the home.
    void startsNoSessionBus() {
        if (QStandardPaths::findExecutable(u"dbus-launch"_s).isEmpty())
            QSKIP("needs dbus-launch, the program an unannounced session bus is started with");
        const OwnDisplay x;
        if (x.name.isEmpty())
            QSKIP("needs Xvfb for a display of the test's own");
        const QString& display = x.name;
        test::TempHome home;
        const QString runtime = home.mkdir(u"run"_s);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DBUS_STARTER_ADDRESS",
                                 "AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY", "QT_QPA_PLATFORMTHEME"})
            env.remove(QString::fromLatin1(name));
        env.insert(u"HOME"_s, home.path());
        env.insert(u"XDG_RUNTIME_DIR"_s, runtime);
        env.insert(u"XDG_CONFIG_HOME"_s, home.file(u".config"_s));
        env.insert(u"XDG_DATA_HOME"_s, home.file(u".local/share"_s));
        env.insert(u"DISPLAY"_s, display);
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        QProcess first;
        first.setProcessEnvironment(env);
        first.start(QStringLiteral(LANTHORN_APP), {});
        QVERIFY(first.waitForStarted());
        // A second start is answered from the first one's event loop, which runs only once
        // its window is built: by then everything that asks for a bus at start has asked.
        const QString socket =
            runtime + u"/Lanthorn/lanthorn-x11-_"_s + display.mid(1) + u".socket"_s;
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket) || first.state() != QProcess::Running,
                                 20000);
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(LANTHORN_APP), {});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(
            second.readAllStandardError(),
            QByteArray("lanthorn: already open on this display; brought its window forward\n"));
        QCOMPARE(first.state(), QProcess::Running);
        stop(first);
        QCOMPARE(QDir(home.file(u".dbus"_s)).exists(), false);
    }

    void writesOnlyInTheCacheFolder_data() {
        QTest::addColumn<QString>("cacheHome");
        QTest::addColumn<QString>("cacheFolder");
        QTest::newRow("named") << u"caches"_s << u"caches"_s;
        // The base folders' rule: a relative one is ignored, as Qt does; the graphics
        // driver would take it as it stands, beneath the folder the program started in.
        QTest::newRow("relative") << u"rel"_s << u".cache"_s;
        QTest::newRow("unset") << QString() << u".cache"_s;
    }

    // A start on a real display keeps its compiled shaders, and writes them in the cache
    // folder; nothing else in the home is written, and nothing where it was started.
    void writesOnlyInTheCacheFolder() {
        QFETCH(QString, cacheHome);
        QFETCH(QString, cacheFolder);
        OwnDisplay display;
        if (display.name.isEmpty())
            QSKIP("no X server to start (Xvfb)");
        test::TempHome home;
        const QString runtime = home.mkdir(u"run"_s);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString startedIn = home.mkdir(u"work"_s);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& name :
             {u"QT_QPA_PLATFORM"_s, u"XDG_CACHE_HOME"_s, u"MESA_SHADER_CACHE_DIR"_s,
              u"MESA_SHADER_CACHE_DISABLE"_s, u"QT_DISABLE_SHADER_DISK_CACHE"_s,
              u"WAYLAND_DISPLAY"_s, u"DBUS_SESSION_BUS_ADDRESS"_s})
            env.remove(name);
        env.insert(u"HOME"_s, home.path());
        env.insert(u"XDG_RUNTIME_DIR"_s, runtime);
        env.insert(u"XDG_CONFIG_HOME"_s, home.file(u".config"_s));
        env.insert(u"XDG_DATA_HOME"_s, home.file(u".local/share"_s));
        env.insert(u"XDG_STATE_HOME"_s, home.file(u".local/state"_s));
        env.insert(u"DISPLAY"_s, display.name);
        if (cacheHome == u"caches"_s)
            env.insert(u"XDG_CACHE_HOME"_s, home.file(cacheHome));
        else if (!cacheHome.isEmpty())
            env.insert(u"XDG_CACHE_HOME"_s, cacheHome);
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(startedIn);
        p.start(QStringLiteral(LANTHORN_APP), {});
        QVERIFY(p.waitForStarted());
        const QString cache = home.file(cacheFolder);
        // Compiled shaders are written as the first frame is drawn.
        QTRY_VERIFY2_WITH_TIMEOUT(!filesUnder(cache).isEmpty() || p.state() == QProcess::NotRunning,
                                  qPrintable(filesUnder(home.path()).join(u' ')), 30000);
        QCOMPARE(p.state(), QProcess::Running);
        QVERIFY2(!filesUnder(cache).isEmpty(), "no shader was kept");
        stop(p);
        QStringList elsewhere;
        for (const QString& file : filesUnder(home.path()))
            if (!file.startsWith(cache + u'/') && !file.startsWith(runtime + u'/'))
                elsewhere << file;
        QVERIFY2(elsewhere.isEmpty(), qPrintable(elsewhere.join(u' ')));
    }
};

QTEST_GUILESS_MAIN(TestApplicationStart)
#include "test_application_start.moc"
