// Alerts end to end, short of a window: the real Library over a real preferences file reads a
// scripted machine, and the desktop's notification service is played by this same program
// started again with --server on a private session bus, recording every call it gets.
#include "model/alert_watch.h"
#include "model/library.h"
#include "model/preferences.h"
#include "platform/notifications.h"
#include "registrations/registration_store.h"
#include "support/entries.h"
#include "support/settings_file.h"
#include "support/stand_in_desktop.h"
#include "text/dates.h"
#include "text/locale_text.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QMutex>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <unistd.h>

using namespace lanthorn;
using namespace Qt::Literals::StringLiterals;

namespace {

using test::kNotifyService;

QDBusMessage serverCall(const QString& method, const QVariantList& args = {}) {
    return test::standInCall(method, args);
}

QStringList recorded() {
    return test::standInCalls();
}

Entry agent(const QString& name, qint64 exit) {
    Entry e = test::agent();
    e.job.id = u"launch:"_s + name;
    e.job.title = name;
    e.job.active = true;
    e.job.lastExit = exit;
    return e;
}

// A machine the test changes between readings, and a clock it moves.
struct Machine {
    QMutex lock;
    QList<Entry> entries;
    int scans = 0;
    QDateTime at{QDate(2027, 1, 4), QTime(10, 0)};

    void set(QList<Entry> e) {
        const QMutexLocker hold(&lock);
        entries = std::move(e);
    }
    Library::Scanner scanner() {
        return [this](const Registrations&, bool) {
            const QMutexLocker hold(&lock);
            ++scans;
            Snapshot s;
            s.entries = entries;
            s.sampled = at;
            return s;
        };
    }
    AlertWatch::Clock clock() {
        return [this] {
            const QMutexLocker hold(&lock);
            return at;
        };
    }
    void pass(int seconds) {
        const QMutexLocker hold(&lock);
        at = at.addSecs(seconds);
    }
};

// One run of the application: the model reading the machine, alerts over the stand-in.
struct Run {
    Run(QSettings* prefs, Machine& m)
        : library(prefs, nullptr, m.scanner(), m.clock())
        , notifications(platform::Notifications::desktop(u"晓灯簿"_s, u"org.lanthorn.Lanthorn"_s))
        , watch(&library, prefs, notifications.get(), m.clock()) {
        library.start();
    }
    // One reading, as a timer tick asks for it.
    bool read(Machine& m, int after = 30) {
        m.pass(after);
        QSignalSpy applied(&library, &Library::readingApplied);
        library.refresh(false);
        return applied.wait(5000);
    }
    Library library;
    std::unique_ptr<platform::Notifications> notifications;
    AlertWatch watch;
};

} // namespace

class TestAlertWatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        text::setUserLocale("zh_CN");
        text::setDefaultZone("Asia/Shanghai");
        if (qEnvironmentVariableIsEmpty("LANTHORN_PRIVATE_BUS"))
            QSKIP("needs a private session bus (dbus-run-session is missing)");
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY2(bus.isConnected(), "no session bus");
        m_server.setProcessChannelMode(QProcess::ForwardedChannels);
        m_server.start(QCoreApplication::applicationFilePath(), {u"--server"_s});
        QVERIFY(m_server.waitForStarted());
        QTRY_VERIFY(bus.interface()->isServiceRegistered(kNotifyService));
    }

    void init() {
        m_prefs = std::make_unique<test::SettingsFile>();
        m_prefs->get()->setValue(Library::scanKey(), true);
        m_prefs->get()->setValue(AlertWatch::switchKey(), true);
        m_before = recorded().size();
    }

    void toldOncePerChangeAndWithdrawn() {
        Machine m;
        m.set({agent(u"备份"_s, 0)});
        {
            Run run(m_prefs->get(), m);
            QVERIFY(run.read(m));
            m.set({agent(u"备份"_s, 78)});
            QVERIFY(run.read(m));
            QVERIFY(fresh().isEmpty()); // one reading is not enough
            QVERIFY(run.read(m));
            QTRY_COMPARE(fresh().size(), 1);
            const QStringList first = fresh().first().split(u'|');
            QCOMPARE(
                first.mid(0, 9),
                (QStringList{u"Notify"_s, u"晓灯簿"_s, u"0"_s, u"org.lanthorn.Lanthorn"_s,
                             u"备份：上次运行失败"_s, u"退出码 78 配置错误"_s,
                             u"default;打开晓灯簿;snooze;暂停提醒 1 小时"_s, u"1"_s, u"-1"_s}));
            const QString id = first.at(9);
            for (int i = 0; i < 3; ++i)
                QVERIFY(run.read(m));
            QTRY_COMPARE(run.watch.state().tasks.value(u"launch:备份"_s).notice, id.toUInt());
            QCOMPARE(fresh().size(), 1);

            // Recovered: the same notification now says so.
            m.set({agent(u"备份"_s, 0)});
            QVERIFY(run.read(m));
            QVERIFY(run.read(m));
            QTRY_COMPARE(fresh().size(), 2);
            const QStringList recovery = fresh().at(1).split(u'|');
            QCOMPARE(recovery.at(2), id);
            QCOMPARE(recovery.at(4), u"备份：已恢复"_s);
            QCOMPARE(recovery.at(7), u"0"_s);

            // Bad again, then alerts off: the notification is withdrawn.
            m.set({agent(u"备份"_s, 1)});
            QVERIFY(run.read(m));
            QVERIFY(run.read(m));
            QTRY_COMPARE(fresh().size(), 3);
            run.watch.setEnabled(false);
            QTRY_COMPARE(fresh().size(), 4);
            QCOMPARE(fresh().at(3), u"Close|"_s + id);
            QVERIFY(!run.watch.watching());
            QVERIFY(!preferences::isOn(m_prefs->reopen()->value(AlertWatch::switchKey())));
        }
    }

    void aRestartNeitherRepeatsNorLoses() {
        Machine m;
        m.set({agent(u"甲"_s, 1), agent(u"乙"_s, 0)});
        QString id;
        {
            Run run(m_prefs->get(), m);
            QVERIFY(run.read(m));
            QVERIFY(run.read(m));
            QTRY_COMPARE(fresh().size(), 1);
            QTRY_VERIFY(run.watch.state().tasks.value(u"launch:甲"_s).notice != 0);
            id = QString::number(run.watch.state().tasks.value(u"launch:甲"_s).notice);
            // 乙 fails in the last reading before the restart.
            m.set({agent(u"甲"_s, 1), agent(u"乙"_s, 2)});
            QVERIFY(run.read(m));
        }
        const auto prefs = m_prefs->reopen();
        Run again(prefs.get(), m);
        QVERIFY(again.read(m, 600));
        QTRY_COMPARE(fresh().size(), 2);
        QVERIFY(fresh().at(1).contains(u"乙：上次运行失败"_s));
        // 甲 is not told again; when it recovers its notification from before is replaced.
        m.set({agent(u"甲"_s, 0), agent(u"乙"_s, 2)});
        QVERIFY(again.read(m));
        QVERIFY(again.read(m));
        QTRY_COMPARE(fresh().size(), 3);
        QCOMPARE(fresh().at(2).split(u'|').mid(2, 3),
                 (QStringList{id, u"org.lanthorn.Lanthorn"_s, u"甲：已恢复"_s}));
    }

    void itsActionsOpenTheTaskAndSnooze() {
        Machine m;
        m.set({agent(u"备份"_s, 0), agent(u"同步"_s, 1)});
        Run run(m_prefs->get(), m);
        QVERIFY(run.read(m));
        QVERIFY(run.read(m));
        QTRY_VERIFY(run.watch.state().tasks.value(u"launch:同步"_s).notice != 0);
        const uint id = run.watch.state().tasks.value(u"launch:同步"_s).notice;

        QSignalSpy open(&run.watch, &AlertWatch::openRequested);
        serverCall(u"Click"_s, {id, u"default"_s});
        QVERIFY(open.wait(3000));
        QCOMPARE(open.first().first().toString(), u"launch:同步"_s);

        serverCall(u"Click"_s, {id, u"snooze"_s});
        QTRY_VERIFY(run.watch.snoozed());
        m.set({agent(u"备份"_s, 1), agent(u"同步"_s, 1)});
        QVERIFY(run.read(m));
        QVERIFY(run.read(m, 1800));
        QCOMPARE(fresh().size(), 1);
        // An hour later the change held back is told.
        QVERIFY(run.read(m, 1800));
        QTRY_COMPARE(fresh().size(), 2);
        QVERIFY(fresh().at(1).contains(u"备份：上次运行失败"_s));
    }

    void readsWithoutAWindow() {
        // No window and no shell: the watch alone keeps the readings coming, and a reading
        // that needs confirming is followed by one soon after.
        Machine m;
        m.set({agent(u"备份"_s, 0)});
        Run run(m_prefs->get(), m);
        run.watch.setIntervals(std::chrono::milliseconds(200), std::chrono::milliseconds(50));
        QTRY_VERIFY(run.watch.watching());
        QTRY_VERIFY_WITH_TIMEOUT(m.scans >= 3, 5000);
        m.set({agent(u"备份"_s, 9)});
        QTRY_COMPARE_WITH_TIMEOUT(fresh().size(), 1, 5000);

        // The demonstration reads nothing of the machine.
        run.library.tryDemo();
        QVERIFY(!run.watch.watching());
    }

    void aDeadlineIsReadAtItsMinute() {
        Machine m;
        Entry report = agent(u"日报"_s, 0);
        Registrations rules;
        Registration r;
        r.project = u"日报"_s;
        r.path = u"/home/u/daily.md"_s;
        r.minute = 10 * 60 + 30;
        rules.insert(report.job.id, r);
        m_prefs->get()->setValue(Library::registrationsKey(), registrations::encode(rules));
        m.set({report});
        Run run(m_prefs->get(), m);
        QVERIFY(run.read(m));
        QCOMPARE(run.watch.nextDeadline().toLocalTime(),
                 QDateTime(QDate(2027, 1, 4), QTime(10, 30)));
        m.pass(3600);
        QVERIFY(run.read(m));
        QCOMPARE(run.watch.nextDeadline().toLocalTime(),
                 QDateTime(QDate(2027, 1, 5), QTime(10, 30)));
        // Alerts off for the task: no reading waits for its deadline.
        run.watch.setTaskAlerts(report.job.id, false);
        QVERIFY(!run.watch.nextDeadline().isValid());
    }

    // What a snooze or quiet hours hold back is read for at their end, not at the next
    // five-minute reading; the earliest of the two ends and any deadline comes first.
    void aHoldIsReadAtItsEnd() {
        Machine m;
        m.set({agent(u"同步"_s, 0)});
        Run run(m_prefs->get(), m);
        QVERIFY(run.read(m));
        QVERIFY(!run.watch.nextDeadline().isValid());
        run.watch.snoozeHour();
        QCOMPARE(run.watch.nextDeadline().toLocalTime(),
                 QDateTime(QDate(2027, 1, 4), QTime(11, 0, 30)));
        run.watch.setQuietHours(alerts::QuietHours{9 * 60, 10 * 60 + 45});
        QCOMPARE(run.watch.nextDeadline().toLocalTime(),
                 QDateTime(QDate(2027, 1, 4), QTime(10, 45)));
        // Quiet hours that begin later hold nothing yet.
        run.watch.setQuietHours(alerts::QuietHours{22 * 60, 8 * 60});
        QCOMPARE(run.watch.nextDeadline().toLocalTime(),
                 QDateTime(QDate(2027, 1, 4), QTime(11, 0, 30)));
        QVERIFY(run.read(m, 3600));
        QVERIFY(!run.watch.snoozed());
        QVERIFY(!run.watch.nextDeadline().isValid());
        // Inside quiet hours that end tomorrow morning.
        m.pass(12 * 3600);
        QVERIFY(run.read(m));
        QCOMPARE(run.watch.nextDeadline().toLocalTime(), QDateTime(QDate(2027, 1, 5), QTime(8, 0)));
    }

    // A daily automation whose runs are counted is read for as soon as a run it was due can
    // count as missed (its grace after the fire time ended), so a miss is told within the
    // minute; muted, or paused, it is not waited for.
    void aMissedRunIsReadForAtItsGracesEnd() {
        Machine m;
        Entry daily = test::codex();
        daily.job.id = u"codex:日报"_s;
        daily.job.active = true;
        daily.job.calendar = {text::CalendarRule{{}, {}, {}, 10, 30}};
        daily.runs = text::RunHealth{7, 7, {}, 0};
        m.set({daily});
        Run run(m_prefs->get(), m);
        QVERIFY(run.read(m));
        // 10:30 in the reading's zone (Asia/Shanghai), and its half hour of grace.
        QCOMPARE(run.watch.nextDeadline(), QDateTime(QDate(2027, 1, 5), QTime(3, 0), Qt::UTC));
        run.watch.setTaskAlerts(daily.job.id, false);
        QVERIFY(!run.watch.nextDeadline().isValid());
        run.watch.setTaskAlerts(daily.job.id, true);
        daily.job.active = false;
        m.set({daily});
        QVERIFY(run.read(m));
        QVERIFY(!run.watch.nextDeadline().isValid());
    }

    void nothingWhereNoBusIsAnnounced() {
        const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        QTemporaryDir empty;
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(empty.path()));
        auto none = platform::Notifications::desktop(u"晓灯簿"_s, u"x"_s);
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        qputenv("XDG_RUNTIME_DIR", runtime);
        quint32 shown = 1;
        platform::Notifications::Message message;
        message.title = u"t"_s;
        none->show(message, [&](quint32 id) { shown = id; });
        QCOMPARE(shown, 0U);
        QCOMPARE(recorded().size(), m_before);
    }

    void cleanupTestCase() {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.kill();
        m_server.waitForFinished();
    }

private:
    // The calls since this test began.
    QStringList fresh() const { return recorded().mid(m_before); }

    QProcess m_server;
    std::unique_ptr<test::SettingsFile> m_prefs;
    qsizetype m_before = 0;
};

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--server") == 0)
        return test::runStandIn(argc, argv, false);
    QCoreApplication app(argc, argv);
    TestAlertWatch test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_alert_watch.moc"
