// The application itself telling a real notification server: dunst on an X server, a session
// bus and a runtime folder of the test's own (never the desktop's, never an autolaunched bus).
// What the server then holds is what a person would read.
#include "alerts/alert_state.h"
#include "model/alert_watch.h"
#include "model/library.h"
#include "platform/notifications.h"
#include "registrations/registration_store.h"
#include "support/temp_home.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <memory>

using namespace lanthorn;
using namespace Qt::StringLiterals;

namespace {

void stop(QProcess& p) {
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished();
    }
}

// A child ended with its scope, however the test leaves it.
struct Running {
    QProcess process;
    Running() = default;
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    ~Running() { stop(process); }
};

// The first line a child writes to its standard output (a display number, a bus address).
QByteArray firstLine(QProcess& p) {
    QByteArray out;
    while (!out.contains('\n') && p.waitForReadyRead(10000))
        out += p.readAllStandardOutput();
    return out.left(out.indexOf('\n')).trimmed();
}

// An X server, a session bus and dunst on both, each ended with the fixture.
class Desktop {
public:
    Desktop() {
        m_runtime = m_home.mkdir(u"run"_s);
        QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Its own settings, not the machine's: nothing expires while the test looks.
        m_home.write(u".config/dunst/dunstrc"_s, "[global]\nhistory_length = 20\n"
                                                 "[urgency_low]\ntimeout = 0\n"
                                                 "[urgency_normal]\ntimeout = 0\n"
                                                 "[urgency_critical]\ntimeout = 0\n");
    }
    ~Desktop() {
        stop(m_dunst);
        stop(m_bus);
        stop(m_x);
    }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // Empty when everything runs, else why not.
    QString start() {
        m_x.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"800x600x24"_s,
                              u"-nolisten"_s, u"tcp"_s});
        m_display = u":"_s + QString::fromLatin1(firstLine(m_x));
        if (m_display.size() < 2)
            return u"Xvfb did not start"_s;
        m_bus.start(u"dbus-daemon"_s,
                    {u"--session"_s, u"--nofork"_s, u"--nopidfile"_s,
                     u"--address=unix:path="_s + m_runtime + u"/bus"_s, u"--print-address=1"_s});
        m_address = QString::fromUtf8(firstLine(m_bus));
        if (m_address.isEmpty())
            return u"dbus-daemon did not start"_s;
        m_dunst.setProcessEnvironment(environment());
        m_dunst.start(u"dunst"_s, {});
        // Named after its bus: a name once used keeps its first connection.
        const QDBusConnection probe = QDBusConnection::connectToBus(m_address, m_address);
        for (int i = 0; i < 100 && m_dunst.state() != QProcess::NotRunning; ++i) {
            if (probe.interface()->isServiceRegistered(u"org.freedesktop.Notifications"_s))
                return {};
            QTest::qWait(100);
        }
        return u"dunst did not take org.freedesktop.Notifications: "_s +
               QString::fromLocal8Bit(m_dunst.readAllStandardError());
    }

    // What a person's session holds, and nothing of this machine's own.
    QProcessEnvironment environment() const {
        QProcessEnvironment env;
        env.insert(u"PATH"_s, qEnvironmentVariable("PATH"));
        env.insert(u"HOME"_s, m_home.path());
        env.insert(u"XDG_CONFIG_HOME"_s, m_home.file(u".config"_s));
        env.insert(u"XDG_DATA_HOME"_s, m_home.file(u".local/share"_s));
        env.insert(u"XDG_CACHE_HOME"_s, m_home.file(u".cache"_s));
        env.insert(u"XDG_RUNTIME_DIR"_s, m_runtime);
        env.insert(u"DISPLAY"_s, m_display);
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_address);
        env.insert(u"LANG"_s, qEnvironmentVariable("LANG", u"C.UTF-8"_s));
        for (const char* kept : {"TZ", "ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
            if (qEnvironmentVariableIsSet(kept))
                env.insert(QString::fromLatin1(kept), qEnvironmentVariable(kept));
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        return env;
    }

    // `dunstctl` against this server: its standard output, or nothing when it failed.
    std::optional<QByteArray> dunstctl(const QStringList& arguments) const {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(u"dunstctl"_s, arguments);
        if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0)
            return std::nullopt;
        return p.readAllStandardOutput();
    }

    [[nodiscard]] const test::TempHome& home() const { return m_home; }
    [[nodiscard]] QString runtime() const { return m_runtime; }

    // The notifications on screen ("displayed") or kept after closing ("history").
    QByteArray count(const QString& which) const {
        return dunstctl({u"count"_s, which}).value_or("?").trimmed();
    }
    // What the server's history holds, newest first.
    QJsonArray history() const {
        const auto out = dunstctl({u"history"_s});
        if (!out)
            return {};
        return QJsonDocument::fromJson(*out).object().value(u"data"_s).toArray().at(0).toArray();
    }

private:
    test::TempHome m_home;
    QString m_runtime;
    QString m_display;
    QString m_address;
    QProcess m_x;
    QProcess m_bus;
    QProcess m_dunst;
};

// Why this test cannot run here, or nothing.
QString missingTool() {
    for (const char* tool : {"Xvfb", "dbus-daemon", "dunst", "dunstctl"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return u"needs %1 for a real notification server"_s.arg(QString::fromLatin1(tool));
    return {};
}

// The string of one member of a notification in `dunstctl history` ({"type": "s", "data": ...}).
QString member(const QJsonObject& n, const QString& name) {
    return n.value(name).toObject().value(u"data"_s).toString();
}

} // namespace

class TestNotificationServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A daily file missed at its deadline, seen so once before a restart: the first reading of
    // the new start agrees, and exactly one notification reaches the server, in its words.
    void aMissedDeadlineReachesTheServer() {
        if (const QString why = missingTool(); !why.isEmpty())
            QSKIP(qPrintable(why));
        Desktop desktop;
        const QString why = desktop.start();
        if (!why.isEmpty())
            QSKIP(qPrintable(why));

        const test::TempHome& home = desktop.home();
        home.write(u".codex/automations/nightly/automation.toml"_s,
                   "version = 1\nid = \"nightly\"\nkind = \"cron\"\nname = \"夜间报告\"\n"
                   "status = \"ACTIVE\"\nrrule = \"FREQ=DAILY;BYHOUR=9;BYMINUTE=30\"\n"
                   "execution_environment = \"local\"\n");
        const QString report = home.write(u"reports/日报.md"_s, "yesterday\n");
        home.touch(u"reports/日报.md"_s,
                   static_cast<double>(QDateTime::currentSecsSinceEpoch() - 3 * 86400));

        Registration r;
        r.project = u"报告"_s;
        r.path = report;
        r.minute = 0; // every moment of the day is past it
        r.revision = registrations::revision(
            std::optional(home.file(u".codex/automations/nightly/automation.toml"_s)));
        alerts::State state;
        state.tasks.insert(u"codex:nightly"_s,
                           alerts::TaskMemory{alerts::Verdict::overdue, {}, {}, 0});
        {
            QSettings prefs(home.file(u".config/Lanthorn/Lanthorn.conf"_s), QSettings::IniFormat);
            prefs.setValue(Library::scanKey(), true);
            prefs.setValue(AlertWatch::switchKey(), true);
            prefs.setValue(Library::registrationsKey(),
                           QString::fromUtf8(registrations::encode({{u"codex:nightly"_s, r}})));
            prefs.setValue(AlertWatch::stateKey(), alerts::encode(state));
            prefs.sync();
            QCOMPARE(prefs.status(), QSettings::NoError);
        }

        Running running;
        QProcess& app = running.process;
        app.setProcessEnvironment(desktop.environment());
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(QStringLiteral(LANTHORN_APP), {});
        QVERIFY(app.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(desktop.count(u"displayed"_s), QByteArray("1"), 30000);
        QCOMPARE(app.state(), QProcess::Running);

        // Closed, it moves to the server's history, which says what it held.
        QVERIFY(desktop.dunstctl({u"close-all"_s}));
        QTRY_COMPARE(desktop.count(u"displayed"_s), QByteArray("0"));
        const QJsonArray shown = desktop.history();
        QCOMPARE(shown.size(), 1);
        const QJsonObject n = shown.at(0).toObject();
        QCOMPARE(member(n, u"appname"_s), u"晓灯簿"_s);
        QCOMPARE(member(n, u"summary"_s), u"夜间报告：到点未更新"_s);
        QCOMPARE(member(n, u"body"_s), u"截止 00:00，日报.md 今天还没有更新。"_s);
        // Clicking it opens the window at the task.
        QCOMPARE(member(n, u"default_action_name"_s), u"default"_s);
    }

    // What the notifications rely on, as this server does it: a replaced notification stays
    // one, under its id, with the new words; markup-like text in a task's name reaches the
    // screen as written; a withdrawn one leaves the screen. Through the runtime folder's bus,
    // as a session that announces no address has it.
    void replacedAndWithdrawnAtTheServer() {
        if (const QString why = missingTool(); !why.isEmpty())
            QSKIP(qPrintable(why));
        Desktop desktop;
        const QString why = desktop.start();
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(desktop.runtime()));
        const auto notifications =
            platform::Notifications::desktop(u"晓灯簿"_s, u"org.lanthorn.Lanthorn"_s);
        if (!address.isNull())
            qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        if (runtime.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", runtime);

        platform::Notifications::Message m;
        m.title = u"R&D <备份>：上次运行失败"_s;
        m.body = u"退出码 78 配置错误"_s;
        m.openLabel = u"打开晓灯簿"_s;
        m.snoozeLabel = u"暂停提醒 1 小时"_s;
        quint32 first = 0;
        notifications->show(m, [&](quint32 id) { first = id; });
        QTRY_VERIFY(first != 0);
        QTRY_COMPARE(desktop.count(u"displayed"_s), QByteArray("1"));

        m.title = u"R&D <备份>：已恢复"_s;
        m.body = u"<b>已加载</b> & 正常退出"_s;
        m.replaces = first;
        m.quiet = true;
        m.snoozeLabel.clear();
        quint32 second = 0;
        notifications->show(m, [&](quint32 id) { second = id; });
        QTRY_VERIFY(second != 0);
        QCOMPARE(second, first);
        QCOMPARE(desktop.count(u"displayed"_s), QByteArray("1"));

        notifications->withdraw(second);
        QTRY_COMPARE(desktop.count(u"displayed"_s), QByteArray("0"));
        const QJsonArray shown = desktop.history();
        QCOMPARE(shown.size(), 1);
        const QJsonObject n = shown.at(0).toObject();
        QCOMPARE(member(n, u"summary"_s), u"R&D <备份>：已恢复"_s);
        // dunst reads markup in a body though it announces only hyperlinks: what it lays out
        // ("message") must show the angle brackets, not make the words bold.
        QCOMPARE(
            member(n, u"message"_s),
            u"<b>R&amp;D &lt;备份&gt;：已恢复</b>\n&lt;b&gt;已加载&lt;/b&gt; &amp; 正常退出"_s);
    }
};

QTEST_GUILESS_MAIN(TestNotificationServer)
#include "test_notification_server.moc"
