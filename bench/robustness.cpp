// lanthorn-robustness: hostile homes and children, outside CI. Each case runs real scans and
// then checks that nothing hung, that no descriptor is left open (/proc/self/fd) and that no
// child is left in the process table. Prints one line per case; exits 1 if any case failed.
#include "home_generator.h"
#include "model/scan.h"
#include "sampling/command_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace lanthorn;

namespace {

QStringList openDescriptors() {
    QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot);
    fds.sort();
    return fds;
}

// Processes whose parent is this one (our children, alive or not yet reaped).
int children() {
    int n = 0;
    const QString self = QString::number(::getpid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const auto close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 1 && QString::fromLatin1(fields[1]) == self)
            ++n;
    }
    return n;
}

// Processes anywhere whose command line holds marker (stragglers of a killed child).
int running(const QByteArray& marker) {
    int n = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmd.open(QIODevice::ReadOnly) && cmd.readAll().contains(marker))
            ++n;
    }
    return n;
}

bool g_failed = false;

void verdict(const char* name, bool ok, const QString& detail) {
    std::printf("%-44s %s  %s\n", name, ok ? "ok  " : "FAIL", detail.toUtf8().constData());
    std::fflush(stdout);
    g_failed = g_failed || !ok;
}

struct Guard {
    QStringList fds = openDescriptors();
    [[nodiscard]] QString leaks() const {
        const QStringList now = openDescriptors();
        QString out;
        if (now != fds)
            out += QStringLiteral(" descriptors %1 -> %2").arg(fds.size()).arg(now.size());
        if (const int c = children())
            out += QStringLiteral(" children left %1").arg(c);
        return out;
    }
};

void wideAndDeepHome() {
    QTemporaryDir dir;
    bench::HomeShape shape;
    shape.extraFiles = 10000;
    shape.depth = 400;
    const bench::GeneratedHome home(dir.path(), shape);
    const Guard guard;
    QElapsedTimer t;
    t.start();
    const Snapshot s = snapshot::scan(home.registrations(64), true, home.home(), home.spawning());
    const qint64 ms = t.elapsed();
    const QString leaks = guard.leaks();
    verdict("10,000 extra files per folder, 400-deep trees",
            home.isValid() && leaks.isEmpty() && ms < 5000 && !s.entries.isEmpty(),
            QStringLiteral("%1 ms, %2 entries, %3 warnings%4")
                .arg(ms)
                .arg(s.entries.size())
                .arg(s.warnings.size())
                .arg(leaks));
}

// A small binary definition that names one long string many times over: copied out at every
// use it would take gigabytes, so the reader must refuse it at once.
void sharedLongString() {
    QTemporaryDir dir;
    bench::HomeShape shape;
    shape.agents = 2;
    shape.automations = 2;
    const bench::GeneratedHome home(dir.path(), shape);
    constexpr int kUses = 20000;
    constexpr int kLength = 400000;
    QByteArray b("bplist00");
    QList<quint32> offsets;
    const auto big = [&b](quint64 v, int size) {
        for (int i = size - 1; i >= 0; --i)
            b.append(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    const auto ascii = [&](const QByteArray& text) {
        offsets.append(static_cast<quint32>(b.size()));
        b.append(char(0x5f));
        b.append(char(0x12));
        big(static_cast<quint64>(text.size()), 4);
        b.append(text);
    };
    offsets.append(static_cast<quint32>(b.size())); // 0: the dictionary
    b.append(char(0xd2));
    big(1, 2); // keys: 1, 2
    big(2, 2);
    big(3, 2); // values: 3, 4
    big(4, 2);
    ascii("Label");                                 // 1
    ascii("ProgramArguments");                      // 2
    ascii("com.example.shared-long-string");        // 3
    offsets.append(static_cast<quint32>(b.size())); // 4: the array
    b.append(char(0xaf));
    b.append(char(0x12));
    big(kUses, 4);
    for (int i = 0; i < kUses; ++i)
        big(5, 2);
    ascii(QByteArray(kLength, 'x')); // 5
    const quint64 table = static_cast<quint64>(b.size());
    for (const quint32 at : offsets)
        big(at, 4);
    b.append(QByteArray(6, '\0'));
    b.append(char(4));
    b.append(char(2));
    big(static_cast<quint64>(offsets.size()), 8);
    big(0, 8);
    big(table, 8);
    QFile file(home.home() + QStringLiteral("/Library/LaunchAgents/shared-long-string.plist"));
    if (!home.isValid() || !file.open(QIODevice::WriteOnly) || file.write(b) != b.size()) {
        verdict("one long string used 20,000 times", false, QStringLiteral("set-up failed"));
        return;
    }
    file.close();
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    const Guard guard;
    QElapsedTimer t;
    t.start();
    const Snapshot s = snapshot::scan(home.registrations(0), false, home.home(), home.scripted());
    const qint64 ms = t.elapsed();
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    const long grownMiB = (after.ru_maxrss - before.ru_maxrss) / 1024;
    const QString leaks = guard.leaks();
    verdict("one long string used 20,000 times", ms < 2000 && grownMiB < 256 && leaks.isEmpty(),
            QStringLiteral("%1 ms, peak memory +%2 MiB, %3 bytes on disk, %4 warnings%5")
                .arg(ms)
                .arg(grownMiB)
                .arg(b.size())
                .arg(s.warnings.size())
                .arg(leaks));
}

enum class Swap { linkAndFifo, linkAndSecondName };

// A definition replaced again and again, between the listing and the read, by a link to a
// valid file and a FIFO (refused whatever the timing), or by a link and a second name of a
// valid file (a link count is only true at the moment it is asked for).
void swappedDefinitions(Swap forms, const char* name) {
    QTemporaryDir dir;
    bench::HomeShape shape;
    shape.agents = 64;
    shape.automations = 64;
    const bench::GeneratedHome home(dir.path(), shape);
    const QString agents = home.home() + QStringLiteral("/Library/LaunchAgents/");
    const QString victim = agents + QStringLiteral("com.example.bench.agent0003.plist");
    const QString toml =
        home.home() + QStringLiteral("/.codex/automations/automation-0005/automation.toml");
    const QByteArray v = QFile::encodeName(victim);
    const QByteArray tv = QFile::encodeName(toml);
    // Valid copies outside the folders: the targets of the links and of the second names.
    const QString originalPath = dir.path() + QStringLiteral("/original.plist");
    const QString originalTomlPath = dir.path() + QStringLiteral("/original.toml");
    const QByteArray original = QFile::encodeName(originalPath);
    const QByteArray originalToml = QFile::encodeName(originalTomlPath);
    if (!QFile::copy(victim, originalPath) || !QFile::copy(toml, originalTomlPath)) {
        verdict(name, false, QStringLiteral("set-up failed"));
        return;
    }
    std::atomic<bool> stop{false};
    std::atomic<long> swaps{0};
    std::thread swapper([&] {
        const QByteArray tmp = v + ".tmp";
        const QByteArray ttmp = tv + ".tmp";
        for (int k = 0; !stop.load(); ++k) {
            ::unlink(tmp.constData());
            ::unlink(ttmp.constData());
            switch (forms == Swap::linkAndFifo ? k % 2 : (k % 2) * 2) {
            case 0:
                (void)!::symlink(original.constData(), tmp.constData());
                (void)!::symlink(originalToml.constData(), ttmp.constData());
                break;
            case 1:
                ::mkfifo(tmp.constData(), 0600);
                ::mkfifo(ttmp.constData(), 0600);
                break;
            default:
                (void)!::link(original.constData(), tmp.constData());
                (void)!::link(originalToml.constData(), ttmp.constData());
                break;
            }
            ::rename(tmp.constData(), v.constData());
            ::rename(ttmp.constData(), tv.constData());
            ++swaps;
        }
    });
    // From the first swap on, the folder never again holds the plain file.
    while (swaps.load() == 0)
        std::this_thread::yield();
    const Guard guard;
    QElapsedTimer t;
    t.start();
    int scans = 0;
    int listed = 0;
    qint64 slowest = 0;
    while (t.elapsed() < 5000) {
        QElapsedTimer one;
        one.start();
        const Snapshot s = snapshot::scan({}, false, home.home(), home.scripted());
        slowest = std::max(slowest, one.elapsed());
        for (const Entry& e : s.entries)
            listed += e.job.id == QStringLiteral("launch:com.example.bench.agent0003") ||
                              e.job.id == QStringLiteral("codex:automation-0005")
                          ? 1
                          : 0;
        ++scans;
    }
    stop = true;
    swapper.join();
    const QString leaks = guard.leaks();
    // A link or a FIFO is never read; a second name can vanish between open and status.
    verdict(name, leaks.isEmpty() && slowest < 2000 && (forms != Swap::linkAndFifo || listed == 0),
            QStringLiteral("%1 scans, %2 swaps, listed %3 times, slowest %4 ms%5")
                .arg(scans)
                .arg(swaps.load())
                .arg(listed)
                .arg(slowest)
                .arg(leaks));
}

void stubbornChild() {
    const Guard guard;
    QElapsedTimer t;
    t.start();
    const auto out = readSnapshot(QStringLiteral("/bin/sh"),
                                  {QStringLiteral("-c"), QStringLiteral("trap '' TERM; echo x; "
                                                                        "exec sleep 7.31")});
    const qint64 ms = t.elapsed();
    QThread::msleep(50);
    const QString leaks = guard.leaks();
    const int left = running(QByteArrayLiteral("7.31"));
    verdict("child that ignores SIGTERM", !out && ms < 2600 && leaks.isEmpty() && left == 0,
            QStringLiteral("none after %1 ms, %2 left running%3").arg(ms).arg(left).arg(leaks));
}

// A child that exits at once but leaves a grandchild holding its output open: its own
// (empty) output counts, at once, and the grandchild is ended with its process group.
void orphanedGrandchild() {
    const Guard guard;
    QElapsedTimer t;
    t.start();
    const auto out = readSnapshot(QStringLiteral("/bin/sh"),
                                  {QStringLiteral("-c"), QStringLiteral("sleep 7.32 & exit 0")});
    const qint64 ms = t.elapsed();
    const QString leaks = guard.leaks();
    const int left = running(QByteArrayLiteral("7.32"));
    verdict("grandchild holding the output",
            out && out->isEmpty() && ms < 2600 && leaks.isEmpty() && left == 0,
            QStringLiteral("%1 after %2 ms, grandchildren still running: %3%4")
                .arg(out ? QStringLiteral("output") : QStringLiteral("none"))
                .arg(ms)
                .arg(left)
                .arg(leaks));
}

// Another process holds an exclusive lock on the run database (and then on the conversation
// database) for the whole scan.
void lockedDatabase(const char* file, const char* name) {
    QTemporaryDir dir;
    bench::HomeShape shape;
    shape.indexed = true;
    const bench::GeneratedHome home(dir.path(), shape);
    const QByteArray path =
        QFile::encodeName(home.home() + QStringLiteral("/.codex/") + QString::fromLatin1(file));
    const QByteArray script =
        "import sqlite3,sys,time\nc=sqlite3.connect(sys.argv[1],isolation_level=None)\n"
        "c.execute('BEGIN EXCLUSIVE')\nprint('locked',flush=True)\ntime.sleep(30)\n";
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char python[] = "python3";
    char dashC[] = "-c";
    char* argv[] = {python, dashC, const_cast<char*>(script.constData()),
                    const_cast<char*>(path.constData()), nullptr};
    pid_t holder = -1;
    const int spawned = ::posix_spawnp(&holder, "python3", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    char buffer[16] = {};
    const bool locked = spawned == 0 && ::read(fds[0], buffer, sizeof buffer) > 0;
    ::close(fds[0]);

    const Guard guard;
    QElapsedTimer t;
    t.start();
    const Snapshot s = snapshot::scan({}, true, home.home(), home.scripted());
    const qint64 ms = t.elapsed();
    int withRuns = 0;
    int withTokens = 0;
    for (const Entry& e : s.entries) {
        withRuns += e.receipts.isEmpty() ? 0 : 1;
        withTokens += !e.receipts.isEmpty() && e.receipts.first().tokens ? 1 : 0;
    }
    const QString fdLeaks =
        openDescriptors() == guard.fds ? QString() : QStringLiteral(" descriptors leaked");
    if (holder > 0) {
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
    }
    verdict(name, locked && ms < 2000 && fdLeaks.isEmpty() && children() == 0,
            QStringLiteral("%1 ms, %2 tasks with runs, %3 with tokens%4")
                .arg(ms)
                .arg(withRuns)
                .arg(withTokens)
                .arg(fdLeaks));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    wideAndDeepHome();
    sharedLongString();
    swappedDefinitions(Swap::linkAndFifo, "definitions swapped for links and FIFOs");
    swappedDefinitions(Swap::linkAndSecondName, "definitions swapped for links, second names");
    stubbornChild();
    orphanedGrandchild();
    lockedDatabase("sqlite/codex.db", "run database locked for the whole scan");
    lockedDatabase("state_5.sqlite", "conversation database locked for the scan");
    return g_failed ? 1 : 0;
}
