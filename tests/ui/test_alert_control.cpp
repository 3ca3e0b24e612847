// The status icon, closing into it, the notification's click and starting at login, over the
// real model: the desktop's notification service and status-icon watcher are stand-ins on a
// private session bus, played by this program started again with --stand-in.
#include "alert_control.h"
#include "editor_view.h"
#include "forms_view.h"
#include "model/alert_watch.h"
#include "model/library.h"
#include "platform/login_item.h"
#include "platform/notifications.h"
#include "presentation/alert_texts.h"
#include "support/settings_file.h"
#include "support/stand_in_desktop.h"
#include "text/dates.h"
#include "text/locale_text.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDirIterator>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <cstring>

using namespace lanthorn;
using namespace Qt::Literals::StringLiterals;

namespace {

bool g_display = false;

// Both exit codes used below, 1 and 0, give a task that needs checking, which is why the tooltip
// counts 2.
Entry unknown(const QString& name, qint64 exit) {
    Entry e;
    e.job.id = u"launch:"_s + name;
    e.job.title = name;
    e.job.source = Source::launchAgent;
    e.job.lastExit = exit; // and no load state: it needs checking
    return e;
}

// Every file under a folder, by relative path.
QStringList files(const QString& root) {
    // Without the Hidden flag the walk would pass over .config, and a login entry written there
    // would go unnoticed. Sorting makes the list independent of the order in which the file system
    // returns names.
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(root).relativeFilePath(it.next()));
    out.sort();
    return out;
}

// A logged call is its name and arguments joined by bars. The body is the fifth argument of
// Notify, hence index 5 after the name; a shorter record yields an empty string instead of
// failing.
QStringList bodies(const QStringList& calls) {
    QStringList out;
    for (const QString& c : calls)
        if (c.startsWith(u"Notify|"))
            out.append(c.split(u'|').value(5));
    return out;
}

// Members are built in declaration order and destroyed in reverse, so the library outlives the
// alerts and control that point to it, and the control goes before its window. Keep that order
// when adding a member.
struct App {
    // The reader is a lambda returning the same two tasks each time, so nothing on the machine is
    // scanned. It holds its own copy of the path because it is called long after the constructor
    // has returned.
    explicit App(QSettings* prefs, const QString& definition = {})
        : library(prefs, nullptr,
                  [definition](const Registrations&, bool) {
                      Snapshot s;
                      s.entries = {unknown(u"备份"_s, 1), unknown(u"同步"_s, 0)};
                      if (!definition.isEmpty())
                          s.entries.first().job.file = definition;
                      s.sampled = QDateTime::currentDateTimeUtc();
                      return s;
                  })
        , notifications(platform::Notifications::desktop(u"晓灯簿"_s, u"org.lanthorn.Lanthorn"_s))
        , alerts(&library, prefs, notifications.get())
        , control(&library, &alerts) {
        control.setWindow(&window);
        library.start();
    }
    // Returns false if no reading is applied within 5 seconds, so callers wrap it in QVERIFY. The
    // wait runs the event loop, which also lets queued signals and bus traffic through.
    bool read() {
        QSignalSpy applied(&library, &Library::readingApplied);
        library.refresh(false);
        return applied.wait(5000);
    }
    Library library;
    std::unique_ptr<platform::Notifications> notifications;
    AlertWatch alerts;
    QWindow window;
    AlertControl control;
};

} // namespace

class TestAlertControl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        text::setUserLocale("zh_CN");
        text::setDefaultZone("Asia/Shanghai");
        // A skip here skips every test in the class, so none of them touches the user's own
        // session bus or home.
        if (qEnvironmentVariableIsEmpty("LANTHORN_PRIVATE_BUS"))
            QSKIP("needs a private session bus (dbus-run-session is missing)");
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
        // A set XDG_CONFIG_HOME would take precedence over HOME and lead the login entry out of
        // the temporary folder.
        qunsetenv("XDG_CONFIG_HOME");
        m_standIn.setProcessChannelMode(QProcess::ForwardedChannels);
        m_standIn.start(QCoreApplication::applicationFilePath(), {u"--stand-in"_s});
        QVERIFY(m_standIn.waitForStarted());
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        // A started process has not necessarily claimed its names yet; an App built too early
        // would find no notification service or watcher.
        QTRY_VERIFY(bus->isServiceRegistered(test::kNotifyService) &&
                    bus->isServiceRegistered(test::kWatcherService));
    }

    // Runs before each test, so a switch or a "said once" mark stored by one test does not reach
    // the next. Reading and alerts are both switched on in advance.
    void init() {
        m_prefs = std::make_unique<test::SettingsFile>();
        m_prefs->get()->setValue(Library::scanKey(), true);
        m_prefs->get()->setValue(AlertWatch::switchKey(), true);
    }

    void theIconFollowsTheAlerts() {
        if (!g_display)
            QSKIP("needs Xvfb for a display with a status icon");
        App app(m_prefs->get());
        QVERIFY(app.read());
        QTRY_VERIFY(app.control.trayShown());
        QTRY_VERIFY(test::standInCalls().join(u'\n').contains(u"RegisterItem|"_s));
        QCOMPARE(app.control.tooltip(), u"晓灯簿：2 项需检查"_s);
        QStringList items;
        // Separators are left out of this list of texts, but the trigger below indexes the raw
        // actions. A separator placed above the pause command would shift it away from position 2.
        for (const QAction* a : app.control.menu()->actions())
            if (!a->isSeparator())
                items.append(a->text());
        QCOMPARE(items, (QStringList{u"打开晓灯簿"_s, u"立即核对"_s, u"暂停提醒 1 小时"_s,
                                     u"今天不再提醒"_s, u"退出"_s}));
        // With the icon shown, closing the last window must not end the application; once the
        // switch goes off below, it must again.
        QVERIFY(!QGuiApplication::quitOnLastWindowClosed());

        // "Pause for an hour" from the menu.
        app.control.menu()->actions().at(2)->trigger();
        QVERIFY(app.alerts.snoozed());

        app.control.setEnabled(false);
        QVERIFY(!app.control.trayShown());
        QVERIFY(QGuiApplication::quitOnLastWindowClosed());
        QCOMPARE(app.control.switchNote(), alert_texts::switchNote(true));
    }

    void closingTheWindowSaysOnceThatItStays() {
        if (!g_display)
            QSKIP("needs Xvfb for a display with a status icon");
        // The log runs on through all tests, so only calls after this point count.
        const qsizetype before = test::standInCalls().size();
        {
            // The inner block destroys this App before the next is built on the same settings,
            // which is how a restart is played.
            App app(m_prefs->get());
            QVERIFY(app.read());
            QTRY_VERIFY(app.control.trayShown());
            app.window.show();
            app.window.close();
            // The application announces its last window only from its event loop.
            QMetaObject::invokeMethod(qApp, "lastWindowClosed");
            // Waiting for the first notice before sending the signal again makes the second signal
            // a real repeat.
            QTRY_VERIFY(
                bodies(test::standInCalls().mid(before)).contains(alert_texts::keptNotice()));
            QMetaObject::invokeMethod(qApp, "lastWindowClosed");
        }
        // Nor after a restart.
        App again(m_prefs->get());
        QVERIFY(again.read());
        QTRY_VERIFY(again.control.trayShown());
        QMetaObject::invokeMethod(qApp, "lastWindowClosed");
        // The absence of a call cannot be polled for, so a wrong second notice is given 200 ms to
        // arrive.
        QTest::qWait(200);
        // Three signals were sent, two before the restart and one after, and they must add up to
        // one notice.
        QCOMPARE(bodies(test::standInCalls().mid(before)).count(alert_texts::keptNotice()), 1);
    }

    void aClickOpensTheWindowAtTheTask() {
        App app(m_prefs->get());
        QVERIFY(app.read());
        QVERIFY(app.read());
        // The notice id stays 0 until one has been recorded for the task; the click below needs
        // the real id.
        QTRY_VERIFY(app.alerts.state().tasks.value(u"launch:备份"_s).notice != 0);
        const uint id = app.alerts.state().tasks.value(u"launch:备份"_s).notice;
        // Selecting the other task first means that only the click can bring the selection to this
        // one.
        app.library.setSelected(u"launch:同步"_s);
        QVERIFY(!app.window.isVisible());
        test::standInCall(u"Click"_s, {id, u"default"_s});
        QTRY_COMPARE(app.library.selected(), std::optional<QString>(u"launch:备份"_s));
        QVERIFY(app.window.isVisible());
    }

    void theEditorsSwitchIsStoredWithTheRegistration() {
        QTemporaryDir dir;
        const QString definition = dir.filePath(u"backup.plist"_s);
        QFile f(definition);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<plist/>");
        f.close();
        App app(m_prefs->get(), definition);
        // The editor reaches the control through this instance. It is cleared at the end because
        // the control lives on this test's stack.
        AlertControl::setInstance(&app.control);
        QVERIFY(app.read());
        const QString id = u"launch:备份"_s;

        // Cancelled: nothing changes.
        app.library.edit(id);
        QVERIFY(app.control.taskAlerts());
        // While the editor is open the switch is only a draft: closing without saving leaves the
        // stored value on, and only the save further down turns it off.
        app.control.setTaskAlerts(false);
        app.library.setSheet(Library::Panel::none);
        app.library.clearEditor();
        QVERIFY(app.alerts.taskAlerts(id));

        app.library.edit(id);
        QVERIFY(app.control.taskAlerts());
        app.control.setTaskAlerts(false);
        app.library.setDraftProject(u"备份"_s);
        app.library.save(false);
        // The sheet closes on a successful save, so this tells a refused save apart from a lost
        // switch.
        QCOMPARE(app.library.sheet(), Library::Panel::none);
        QVERIFY(!app.alerts.taskAlerts(id));
        app.library.edit(id);
        QVERIFY(!app.control.taskAlerts());
        AlertControl::setInstance(nullptr);
    }

    void theNotesSayWhatIsOn() {
        App app(m_prefs->get());
        AlertControl::setInstance(&app.control);
        FormsView forms(&app.library);
        EditorView editor(&app.library);
        QSignalSpy notes(&forms, &FormsView::changed);
        // The text with alerts off serves as the baseline, so the later comparison covers the
        // whole note and not just a phrase.
        const QString today = formsFace(false, {}).guideNotes.at(1);
        QVERIFY(forms.face().guideNotes.at(1).contains(u"已开启后台提醒"_s));
        QVERIFY(editor.face().fileNote.contains(u"已开启后台提醒"_s));
        app.control.setEnabled(false);
        QVERIFY(!notes.isEmpty());
        QCOMPARE(forms.face().guideNotes.at(1), today);
        QVERIFY(today.contains(u"不创建登录项"_s));
        QVERIFY(editor.face().fileNote.endsWith(u"应用退出后不检查，未开启后台提醒。"_s));
        app.control.setStartAtLogin(true);
        QVERIFY(forms.face().guideNotes.at(1).contains(u"已开启登录时启动"_s));
        // Switching off removes the entry from the shared home, which the next test expects to
        // find empty.
        app.control.setStartAtLogin(false);
        AlertControl::setInstance(nullptr);
    }

    void startingAtLoginWritesOneFileOnly() {
        App app(m_prefs->get());
        QCOMPARE(files(m_home.path()), QStringList());
        QVERIFY(!app.control.startAtLogin());

        app.control.setStartAtLogin(true);
        const QString entry = u".config/autostart/org.lanthorn.Lanthorn.desktop"_s;
        QCOMPARE(files(m_home.path()), QStringList{entry});
        QVERIFY(app.control.startAtLogin());
        QCOMPARE(app.control.loginNote(), QString());
        QFile f(m_home.filePath(entry));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(),
                 platform::login_item::entryText(QCoreApplication::applicationFilePath()));
        f.close();

        // The desktop's own settings switch it off by adding Hidden=true.
        QVERIFY(f.open(QIODevice::Append));
        // The spaces around the equals sign are deliberate: the state must be read as off in this
        // spelling too.
        f.write("Hidden = true\n");
        f.close();
        QCOMPARE(platform::login_item::state(), platform::login_item::State::off);

        // The entry already counts as off, yet switching off must still delete the file.
        app.control.setStartAtLogin(false);
        QCOMPARE(files(m_home.path()), QStringList());
        QVERIFY(!app.control.startAtLogin());
    }

    void theEntryQuotesItsProgram_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << u"/usr/bin/lanthorn"_s << u"Exec=/usr/bin/lanthorn"_s;
        QTest::newRow("space") << u"/opt/My Apps/lanthorn"_s << u"Exec=\"/opt/My Apps/lanthorn\""_s;
        // Two layers of escaping apply. Inside quotes, $ and " each take a backslash, and the
        // entry file's own string rules double it, so a$b becomes a\\$b in the file. A percent
        // sign would start a field code, so 100% becomes 100%%.
        QTest::newRow("reserved") << u"/opt/a$b\"c/100%/x"_s
                                  << u"Exec=\"/opt/a\\\\$b\\\\\"c/100%%/x\""_s;
    }

    void theEntryQuotesItsProgram() {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        const QStringList lines =
            QString::fromUtf8(platform::login_item::entryText(program)).split(u'\n');
        QVERIFY2(lines.contains(exec), qPrintable(lines.join(u'\n')));
    }

    void cleanupTestCase() {
        if (m_standIn.state() == QProcess::NotRunning)
            return;
        m_standIn.kill();
        m_standIn.waitForFinished();
    }

private:
    QTemporaryDir m_home;
    QProcess m_standIn;
    std::unique_ptr<test::SettingsFile> m_prefs;
};

namespace {

// Status icons exist only on a real display server: a virtual one of the test's own, on a
// display number it picks itself. Nothing where Xvfb is missing (the icon tests then skip).
std::unique_ptr<QProcess> ownDisplay() {
    auto xvfb = std::make_unique<QProcess>();
    // With -displayfd 1 the server picks a free display and writes its number to standard output,
    // so parallel runs do not collide.
    xvfb->start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"640x480x24"_s,
                            u"-nolisten"_s, u"tcp"_s, u"-terminate"_s});
    if (!xvfb->waitForStarted(5000))
        return nullptr;
    QByteArray number;
    // The number may arrive in pieces and is complete only at its line feed. The loop also ends
    // when nothing comes for 10 seconds or the server exits.
    while (!number.contains('\n') && xvfb->waitForReadyRead(10000))
        number += xvfb->readAllStandardOutput();
    if (number.trimmed().isEmpty())
        return nullptr;
    // An output of "99" and a line feed becomes ":99". The platform is forced to xcb and the
    // Wayland variable removed so that Qt connects to this server and not to the user's desktop.
    qputenv("DISPLAY", ":" + number.trimmed());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("WAYLAND_DISPLAY");
    return xvfb;
}

} // namespace

int main(int argc, char** argv) {
    // Checked before anything else, so the child neither starts a display of its own nor runs the
    // tests again.
    if (argc > 1 && std::strcmp(argv[1], "--stand-in") == 0)
        return test::runStandIn(argc, argv, true);
    const auto display =
        qEnvironmentVariableIsEmpty("LANTHORN_PRIVATE_BUS") ? nullptr : ownDisplay();
    g_display = display != nullptr;
    // Qt chooses its platform and display when this object is built, so the environment must be
    // set by then. The status icon's menu is a widget, which needs QApplication.
    QApplication app(argc, argv);
    TestAlertControl test;
    const int code = QTest::qExec(&test, argc, argv);
    if (display) {
        display->terminate();
        display->waitForFinished(3000);
    }
    return code;
}

#include "test_alert_control.moc"
