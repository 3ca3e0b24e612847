/*
 * Runs a private systemd user manager for a test and takes it down again. The constructor lays out
 * a home and a runtime folder under one temporary root, and unit files go below that same root.
 * start() launches an optional bus daemon, then a shell in a new mount namespace that becomes the
 * manager, and polls until it answers. systemctl() and show() find that manager through the
 * variables environment() sets, not through a stored handle. The destructor ends the journal
 * daemon, the manager and the bus, and then removes the cgroups.
 */
#include "support/user_manager.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace lanthorn::test {

namespace {

const QString kSystemd = QStringLiteral("/lib/systemd/systemd");

} // namespace

UserManager::UserManager()
    : UserManager(Options{}) {}

UserManager::UserManager(Options options)
    : m_options(options) {
    // mkpath creates the parents too, so this also makes home() itself. writeUnit() creates no
    // folder and relies on this one.
    QDir().mkpath(home() + QStringLiteral("/.config/systemd/user"));
    QDir().mkpath(runtime());
    // The XDG base directory specification wants the runtime folder open to its owner alone, mode
    // 0700.
    QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

UserManager::~UserManager() {
    // The journal's daemon is the namespace's own child, not ours: it is ended by its id.
    QFile pidFile(m_root.path() + QStringLiteral("/journald.pid"));
    // The file exists only if the journal part of the start script ran; otherwise the open fails
    // and this step is skipped.
    if (pidFile.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const qint64 pid = pidFile.readAll().trimmed().toLongLong(&ok);
        // kill() gives small numbers a special meaning: 0 signals the caller's whole process
        // group, -1 nearly every process, and 1 is init. Text that is no number leaves ok false.
        if (ok && pid > 1)
            ::kill(static_cast<pid_t>(pid), SIGTERM);
    }
    // The manager is stopped before the bus, so its bus is still there while it shuts down its
    // units. Each process gets five seconds after SIGTERM, then SIGKILL and two more.
    for (QProcess* p : {&m_manager, &m_bus}) {
        if (p->state() == QProcess::NotRunning)
            continue;
        p->terminate();
        if (!p->waitForFinished(5000)) {
            p->kill();
            p->waitForFinished(2000);
        }
    }
    // The manager's cgroups, deepest first, once their processes are gone.
    for (const char* hierarchy : {"systemd", "unified"}) {
        QDirIterator it(QStringLiteral("/sys/fs/cgroup/") + QLatin1StringView(hierarchy),
                        QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        // Paths are gathered first and removed afterwards, so the iterator does not walk a tree
        // that is changing under it.
        QStringList mine;
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(cgroupName()))
                mine.append(path);
        }
        // A child's path begins with its parent's and is therefore longer, so sorting by falling
        // length puts children first. rmdir refuses a cgroup that still has child groups.
        std::sort(mine.begin(), mine.end(),
                  [](const QString& a, const QString& b) { return a.size() > b.size(); });
        for (const QString& path : mine)
            ::rmdir(QFile::encodeName(path).constData());
    }
}

// The process id keeps test runs apart and the object's address keeps managers within one process
// apart: process 4242 with an object at 0x7f10 gives lanthorn-test-4242-7f10. The destructor must
// compute the same name that start() used, which holds because the class cannot be copied.
QString UserManager::cgroupName() const {
    return QStringLiteral("lanthorn-test-") + QString::number(QCoreApplication::applicationPid()) +
           u'-' + QString::number(reinterpret_cast<quintptr>(this), 16);
}

QString UserManager::writeUnit(const QString& name, const QByteArray& text) const {
    return writeFile(home() + QStringLiteral("/.config/systemd/user/") + name, text);
}

QString UserManager::writePackagedUnit(const QString& name, const QByteArray& text) const {
    // This folder is made on demand. environment() names its "packages" parent in XDG_DATA_DIRS,
    // and the manager looks for systemd/user below that.
    QDir().mkpath(m_root.path() + QStringLiteral("/packages/systemd/user"));
    return writeFile(m_root.path() + QStringLiteral("/packages/systemd/user/") + name, text);
}

QString UserManager::writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    // WriteOnly truncates, so writing the same name again replaces the unit. The path is returned
    // even when the open fails.
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
    return path;
}

QProcessEnvironment UserManager::environment() const {
    // Starts empty instead of from the test's own environment, so a variable such as
    // XDG_CONFIG_HOME cannot lead the manager to another unit folder.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/sbin:/usr/bin:/sbin:/bin"));
    env.insert(QStringLiteral("HOME"), home());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // The manager keeps the test's zone, so times agree.
    if (qEnvironmentVariableIsSet("TZ"))
        env.insert(QStringLiteral("TZ"), qEnvironmentVariable("TZ"));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), m_root.path() + QStringLiteral("/packages"));
    // Empty until start() has read the address, so the bus daemon itself is launched without this
    // variable.
    if (!m_busAddress.isEmpty())
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    return env;
}

bool UserManager::start() {
    if (geteuid() != 0) {
        m_why = QStringLiteral("a private systemd --user needs root here");
        return false;
    }
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty() || !QFileInfo(kSystemd).isExecutable()) {
        m_why = QStringLiteral("systemd or unshare is not installed");
        return false;
    }
    if (m_options.sessionBus) {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            m_why = QStringLiteral("dbus-daemon is not installed");
            return false;
        }
        m_bus.setProcessEnvironment(environment());
        // --nofork keeps the daemon a direct child, which the destructor can then terminate.
        m_bus.start(daemon,
                    {QStringLiteral("--session"), QStringLiteral("--nofork"),
                     QStringLiteral("--address=unix:path=") + runtime() + QStringLiteral("/bus"),
                     QStringLiteral("--print-address=1")});
        // The daemon prints its address once it listens, so the first output also shows that the
        // bus can take connections.
        if (!m_bus.waitForStarted(5000) || !m_bus.waitForReadyRead(5000)) {
            m_why = QStringLiteral("dbus-daemon did not start");
            return false;
        }
        m_busAddress = QString::fromUtf8(m_bus.readLine()).trimmed();
    }
    // environment() is built afresh here because it now includes the bus address.
    m_manager.setProcessEnvironment(environment());
    m_manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_manager.setStandardOutputFile(QProcess::nullDevice());
    // A cgroup of its own first: managers started side by side (by other test runs too)
    // would otherwise share one and take each other's units. Then /run/systemd/system, by
    // which the manager learns it runs under systemd.
    const QString script =
        QStringLiteral("for h in systemd unified; do "
                       "case $h in systemd) k=name=systemd:;; *) k=:;; esac; "
                       "c=$(sed -n \"s/^[0-9]*:$k//p\" /proc/self/cgroup); "
                       "d=/sys/fs/cgroup/$h$c/") +
        cgroupName() +
        QStringLiteral("; mkdir -p \"$d\" 2>/dev/null && echo $$ > \"$d/cgroup.procs\" "
                       "2>/dev/null; done; "
                       "mount -t tmpfs tmpfs /run/systemd 2>/dev/null || "
                       "{ mkdir -p /run/systemd && mount -t tmpfs tmpfs /run/systemd; } "
                       "&& mkdir /run/systemd/system && ") +
        (m_options.journal ? journalScript() : QString()) + QStringLiteral("exec ") + kSystemd +
        (m_options.journal ? QStringLiteral(" --user --log-target=journal")
                           : QStringLiteral(" --user --log-target=null"));
    // unshare, the shell and systemd replace one another by exec, so m_manager's process id is the
    // manager's own; inside() and the destructor depend on that. Private propagation keeps the
    // script's mounts from showing up on the host.
    m_manager.start(unshare, {QStringLiteral("-m"), QStringLiteral("--propagation"),
                              QStringLiteral("private"), QStringLiteral("/bin/sh"),
                              QStringLiteral("-c"), script});
    if (!m_manager.waitForStarted(5000)) {
        m_why = QStringLiteral("unshare did not start");
        return false;
    }
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        // Checked first in each round, so a manager that has died is reported at once and not
        // after the full ten seconds.
        if (m_manager.state() == QProcess::NotRunning) {
            m_why = QStringLiteral("systemd --user ended at once (no private mount namespace?)");
            return false;
        }
        // The cheap file check comes first and spares starting systemctl too early.
        // is-system-running exits non-zero while the manager is still starting or degraded, so any
        // exit code passes and only -1 counts as no answer. The property text then shows that the
        // manager really replies.
        if (QFileInfo::exists(privateSocket()) &&
            systemctl({QStringLiteral("is-system-running")}) >= 0 &&
            !show(QStringLiteral("default.target"), QStringLiteral("ActiveState")).isEmpty()) {
            m_running = true;
            return true;
        }
        QThread::msleep(20);
    }
    m_why = QStringLiteral("systemd --user did not answer within 10 seconds");
    return false;
}

// A shell fragment placed after /run/systemd is mounted, so the configuration lands in the private
// tmpfs, and ended with "; " because exec follows directly. The daemon's id goes to m_root for the
// destructor. The wait for the socket lasts at most 250 rounds of 0.02 seconds, about five
// seconds, and then the script goes on regardless.
QString UserManager::journalScript() const {
    // Kept in memory only, and nothing read from the kernel or passed on: the journal holds
    // this manager's units alone.
    return QStringLiteral(
               "mkdir -p /run/systemd/journald.conf.d && "
               "printf '[Journal]\\nStorage=volatile\\nReadKMsg=no\\n"
               "ForwardToSyslog=no\\nForwardToWall=no\\n' "
               "> /run/systemd/journald.conf.d/test.conf && "
               "mkdir -p /run/log && mount -t tmpfs tmpfs /run/log && "
               "{ [ ! -d /var/log/journal ] || mount -t tmpfs tmpfs /var/log/journal; } && "
               "{ /lib/systemd/systemd-journald & echo $! > ") +
           m_root.path() +
           QStringLiteral("/journald.pid; } && i=0; "
                          "while [ ! -S /run/systemd/journal/socket ] && [ $i -lt 250 ]; do "
                          "sleep 0.02; i=$((i+1)); done; ");
}

// Needs a running manager, since QProcess gives 0 as the id of a process that is not running.
QStringList UserManager::inside(const QString& program, const QStringList& arguments) const {
    return QStringList{QStringLiteral("-t"), QString::number(m_manager.processId()),
                       QStringLiteral("-m"), QStringLiteral("--"), program} +
           arguments;
}

int UserManager::systemctl(const QStringList& arguments) const {
    QProcess p;
    QProcessEnvironment env = environment();
    // systemctl finds the manager by its private socket without a bus.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(QStringLiteral("systemctl"), QStringList{QStringLiteral("--user")} + arguments);
    // A systemctl that cannot be started, hangs for ten seconds or crashes gives -1, which no
    // normal exit code can be.
    if (!p.waitForFinished(10000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Failures come back as an empty string, so a caller cannot tell them from a property that is
// empty.
QString UserManager::show(const QString& unit, const QString& property) const {
    QProcess p;
    QProcessEnvironment env = environment();
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("systemctl"),
            {QStringLiteral("--user"), QStringLiteral("show"), QStringLiteral("-p"), property,
             QStringLiteral("--value"), unit});
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

bool UserManager::waitFor(const QString& unit, const QString& property, const QString& value,
                          int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    // With a timeout of 0 the deadline has already passed, so the result is false without a single
    // query.
    while (!deadline.hasExpired()) {
        if (show(unit, property) == value)
            return true;
        QThread::msleep(20);
    }
    return false;
}

} // namespace lanthorn::test
