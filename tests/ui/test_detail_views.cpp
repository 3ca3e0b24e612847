// Qt Quick Test of the detail pane and the sheets over the real Library, reading a fixed set
// of tasks whose definition files are real files in a temporary home, with registrations
// really stored in a temporary preferences file.
#include "glyphs.h"
#include "journal_view.h"
#include "library_singleton.h"
#include "platform/display_settings.h"
#include "quick_setup.h"
#include "registrations/registration_store.h"
#include "sampling/command_runner.h"
#include "shell.h"
#include "support/fake_desktop.h"
#include "support/temp_home.h"
#include "symbol_provider.h"
#include "views_fixture.h"

#include <QAccessible>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QSettings>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(LanthornPlugin)

using namespace lanthorn;
using namespace Qt::Literals::StringLiterals;

namespace {

Registration registered(const QString& project, const QString& effect = u"仅本机"_s) {
    Registration r;
    r.project = project;
    r.effect = effect;
    return r;
}

/// The tasks the detail and sheet tests read. Each one shows a case of the pane: a Codex
/// automation with a daily file, a threshold and three records (100, 50, none); a launch agent
/// with a process; a placeholder; agents stopped, of unknown load state, without a file and
/// with or without a registration; a Codex automation with a long title and zero counts. The
/// registrations are stored in the preferences before the model starts, as after a relaunch.
class Fixture : public QObject {
    Q_OBJECT
public:
    Fixture() {
        nightly = home.write(u".codex/automations/nightly/automation.toml"_s, "version = 1\n");
        zeros = home.write(u".codex/automations/zeros/automation.toml"_s, "version = 1\n");
        sync = home.write(u"Library/LaunchAgents/sync.plist"_s, "<plist/>");
        report = home.write(u"report.md"_s, "report");
        QByteArray err;
        for (int i = 1; i <= 25; ++i)
            err += "attempt " + QByteArray::number(i) + '\n';
        err += "Error: \x1b[31mpermission denied\x1b[0m\n";
        failingErr = home.write(u"Library/Logs/failing.err"_s, err);
        // What journalctl prints for the backup timer's service: more lines than are shown,
        // a boot between them, an escape sequence.
        QByteArray journal = "2027-01-03T08:30:00+0800 vm systemd[812]: Starting backup.service - "
                             "Backup...\n-- Boot 3f9c2d0e5b8a4c1f9e7d6b5a4c3b2a19 --\n";
        for (int i = 1; i <= 20; ++i)
            journal += "2027-01-04T08:30:" + QByteArray::number(10 + i) +
                       "+0800 vm backup[901]: copied file " + QByteArray::number(i) + '\n';
        journal += "2027-01-04T08:31:00+0800 vm backup[901]: \x1b[31mdisk full\x1b[0m\n";
        home.write(u"journal/backup.service"_s, journal);
        home.write(u"journal/none"_s, "-- No entries --\n");
        // journalctl is played by a real child that prints the unit's file, or no entries.
        JournalView::useCommand(
            [this](const QString& executable, const QStringList& arguments) {
                {
                    const QMutexLocker lock(&m_askedMutex);
                    m_asked = QStringList{executable} + arguments;
                }
                const QString unit = arguments.value(arguments.indexOf(u"--user-unit"_s) + 1);
                const QString file = home.file(u"journal/"_s + unit);
                return readSnapshot(
                    u"/bin/cat"_s, {QFileInfo::exists(file) ? file : home.file(u"journal/none"_s)});
            },
            u"/usr/bin/journalctl"_s);
        storeRegistrations();
        // Each reading takes the registrations from the store, not from the model's copy, so
        // that reset() also takes back what a test saved or removed.
        library = std::make_unique<Library>(
            prefs.get(), &desktop,
            [this, store = prefs.get()->fileName()](const Registrations&, bool) {
                return plain ? snapshot({}) : snapshot(storedRegistrations(store));
            });
        // Decodes the stored map; the switch "enabled" is off, so the demonstration stays.
        library->start();
        shell = std::make_unique<Shell>(library.get());
    }

    /// Back to the demonstration with nothing open and nothing typed, and the registrations
    /// stored at the start.
    Q_INVOKABLE void reset() {
        storeRegistrations();
        library->setSheet(Library::Panel::none);
        library->clearEditor();
        // Also clears both demonstration switches and selects the first sample task.
        library->tryDemo();
        library->setViewInspector(true);
        plain = false;
        display(false, false);
    }
    /// What the desktop reports for less motion and more contrast.
    Q_INVOKABLE static void display(bool reduceMotion, bool increasedContrast) {
        platform::DisplaySettings::system()->setReduceMotion(reduceMotion);
        platform::DisplaySettings::system()->setIncreasedContrast(increasedContrast);
    }
    /// Reads the fixture as this Mac; "plain" reads the same tasks with no registration.
    Q_INVOKABLE void read(const QString& name) {
        plain = name == u"plain";
        if (library->demo())
            library->turnReadingOn();
        else
            library->refresh(true);
    }
    /// The last journalctl call, its program followed by its arguments.
    Q_INVOKABLE QStringList journalAsked() {
        const QMutexLocker lock(&m_askedMutex);
        return m_asked;
    }
    /// The file the next file panel returns.
    Q_INVOKABLE void pickNext(const QString& path) { desktop.nextFile = path; }
    Q_INVOKABLE QString file(const QString& name) const { return home.file(name); }
    /// A symbolic link in the home folder to one of its files.
    Q_INVOKABLE QString link(const QString& target, const QString& name) const {
        return QFileInfo::exists(home.file(name)) ? home.file(name)
                                                  : home.symlink(home.file(target), name);
    }
    /// The stored switches and registrations, as a second reader of the file sees them.
    Q_INVOKABLE bool storedUsage() const {
        return prefs.reopen()->value(Library::usageKey()).toBool();
    }
    Q_INVOKABLE bool hasStoredRegistrations() const {
        return prefs.reopen()->contains(Library::registrationsKey());
    }
    Q_INVOKABLE bool stored(const QString& id) const {
        const auto rules =
            registrations::decode(prefs.reopen()->value(Library::registrationsKey()).toByteArray());
        return rules && rules->contains(id);
    }
    /// Performs the accessibility press action on an item, as a screen reader does.
    Q_INVOKABLE bool press(QObject* item) const {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(item);
        if (!a || !a->actionInterface())
            return false;
        const QString press = QAccessibleActionInterface::pressAction();
        if (!a->actionInterface()->actionNames().contains(press))
            return false;
        a->actionInterface()->doAction(press);
        return true;
    }
    /// What a screen reader hears for an item: its name and its description (the value).
    /// Performs a named accessibility action ("Increase", "Press", …) if the item offers it.
    Q_INVOKABLE bool act(QObject* item, const QString& action) const {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(item);
        if (!a || !a->actionInterface() || !a->actionInterface()->actionNames().contains(action))
            return false;
        a->actionInterface()->doAction(action);
        return true;
    }
    /// The states a screen reader is told of, among those the views set themselves.
    Q_INVOKABLE QStringList spokenStates(QObject* item) const {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(item);
        if (!a)
            return {u"no interface"_s};
        const QAccessible::State s = a->state();
        QStringList out;
        if (s.disabled)
            out << u"disabled"_s;
        if (s.expandable)
            out << u"expandable"_s;
        if (s.expanded)
            out << u"expanded"_s;
        if (s.collapsed)
            out << u"collapsed"_s;
        return out;
    }
    Q_INVOKABLE QString spokenName(QObject* item) const {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(item);
        return a ? a->text(QAccessible::Name) : QString();
    }
    Q_INVOKABLE QString spokenValue(QObject* item) const {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(item);
        return a ? a->text(QAccessible::Description) : QString();
    }
    /// The visible buttons and fields under root that have no accessible name.
    Q_INVOKABLE QStringList unnamedControls(QQuickItem* root) const {
        QStringList out;
        walk(root, out);
        return out;
    }

    test::TempHome home;
    test::SettingsFile prefs;
    test::FakeDesktop desktop;
    std::unique_ptr<Library> library;
    std::unique_ptr<Shell> shell;

private:
    void storeRegistrations() {
        Registrations rules;
        Registration n = registered(u"周报"_s);
        n.purpose = u"每晚汇总收件箱，写入日报。"_s;
        n.path = report;
        n.minute = 510;
        n.threshold = 120;
        n.revision = registrations::revision(nightly);
        rules.insert(u"codex:nightly"_s, n);
        Registration s = registered(u"周报"_s, u"同步或写入"_s);
        s.revision = registrations::revision(sync);
        rules.insert(u"launch:sync"_s, s);
        Registration g = registered(u"周报"_s, u"发送或发布"_s);
        g.purpose = u"已经删掉的任务。"_s;
        rules.insert(u"launch:gone"_s, g);
        rules.insert(u"launch:stopped"_s, registered(u"周报"_s));
        rules.insert(u"launch:unknown"_s, registered(u"周报"_s));
        rules.insert(u"launch:kept"_s, registered(u"孤岛"_s));
        prefs.get()->setValue(Library::registrationsKey(), registrations::encode(rules));
        prefs.get()->sync();
    }

    // Read on the reading's own thread, through its own reader of the file.
    static Registrations storedRegistrations(const QString& store) {
        const QSettings settings(store, QSettings::IniFormat);
        return registrations::decode(settings.value(Library::registrationsKey()).toByteArray())
            .value_or(Registrations{});
    }

    static Entry job(const QString& id, const QString& title, Source source,
                     std::optional<bool> active) {
        Entry e;
        e.job.id = id;
        e.job.title = title;
        e.job.source = source;
        e.job.active = active;
        e.job.schedule = u"每天 08:30"_s;
        e.job.note = Note::automation;
        e.check = Check::of(Check::Case::none);
        return e;
    }

    Snapshot snapshot(const Registrations& rules) const {
        Snapshot s;
        s.sampled = QDateTime::currentDateTimeUtc();
        const QDateTime day = QDateTime::fromSecsSinceEpoch(1766370600); // 2025-12-22 10:30 +8

        Entry n = job(u"codex:nightly"_s, u"Nightly report"_s, Source::codex, true);
        n.job.file = nightly;
        n.job.folder = home.path() + u"/projects/site"_s;
        n.receipts = {Receipt{day, day.addSecs(340), 100}, Receipt{day.addDays(-1), {}, 50},
                      Receipt{day.addDays(-2), {}, std::nullopt}};
        n.check = Check::of(Check::Case::overdue);

        Entry y = job(u"launch:sync"_s, u"sync"_s, Source::launchAgent, true);
        y.job.file = sync;
        y.job.pid = 4021;
        y.job.cpu = 3.46;
        y.job.rssBytes = 50LL * 1024 * 1024;
        y.job.lastExit = 78;
        text::CalendarRule at1500;
        at1500.hour = 15;
        at1500.minute = 0;
        y.job.calendar = {at1500};

        Entry stopped = job(u"launch:stopped"_s, u"stopped"_s, Source::launchAgent, false);
        stopped.job.lastExit = -9;
        stopped.job.programProblem = platform::ProgramProblem::missing;
        Entry unknown = job(u"launch:unknown"_s, u"unknown"_s, Source::launchAgent, std::nullopt);
        Entry bare = job(u"launch:bare"_s, u"bare"_s, Source::launchAgent, true);
        Entry kept = job(u"launch:kept"_s, u"kept"_s, Source::launchAgent, true);

        Entry z = job(u"codex:zeros"_s,
                      u"一个标题很长很长的自动化任务，用来确认详情的标题会换行而不是被截断"_s,
                      Source::codex, true);
        z.job.file = zeros;
        z.receipts = {Receipt{day, {}, 0}, Receipt{day.addDays(-1), {}, 0}};

        Entry quiet = job(u"codex:quiet"_s, u"quiet"_s, Source::codex, false);

        // An agent that last failed, whose error log tells why and whose output log is gone.
        Entry failing = job(u"launch:failing"_s, u"failing"_s, Source::launchAgent, true);
        failing.job.lastExit = 1;
        failing.job.errorLog = failingErr;
        failing.job.outputLog = home.file(u"Library/Logs/failing.out"_s);

        // A timer whose service last failed, and a service the journal keeps nothing of.
        Entry backup = job(u"systemd:backup.timer"_s, u"Backup"_s, Source::systemd, true);
        backup.job.note = Note::none;
        backup.job.failed = true;
        backup.job.result = u"exit-code"_s;
        backup.job.lastExit = 3;
        backup.job.journalUnit = u"backup.service"_s;
        Entry helper = job(u"systemd:helper.service"_s, u"helper"_s, Source::systemd, true);
        helper.job.note = Note::none;
        helper.job.journalUnit = u"helper.service"_s;

        s.entries = {n, y, stopped, unknown, bare, kept, z, quiet, failing, backup, helper};
        for (Entry& e : s.entries)
            e.registration = rules.value(e.id());
        for (auto it = rules.begin(); it != rules.end(); ++it) {
            const bool found = std::any_of(s.entries.begin(), s.entries.end(),
                                           [&](const Entry& e) { return e.id() == it.key(); });
            if (found)
                continue;
            Entry p = job(it.key(), it.key().section(u':', 1), Source::launchAgent, std::nullopt);
            p.job.schedule = u"保留登记"_s;
            p.registration = it.value();
            p.check = Check::of(Check::Case::missing);
            s.entries.append(p);
        }
        return s;
    }

    static void walk(QQuickItem* item, QStringList& out) {
        if (!item || !item->isVisible())
            return;
        const bool picker = item->inherits("QQuickComboBox");
        if (picker || item->inherits("QQuickAbstractButton") || item->inherits("QQuickTextField")) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(item);
            if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
                out.append(item->objectName().isEmpty()
                               ? QString::fromLatin1(item->metaObject()->className())
                               : item->objectName());
        }
        // A picker speaks for the text field inside it.
        if (picker)
            return;
        for (QQuickItem* child : item->childItems())
            walk(child, out);
    }

    QString nightly;
    QString zeros;
    QString sync;
    QString report;
    QString failingErr;
    bool plain = false;
    QMutex m_askedMutex;
    QStringList m_asked;
};

} // namespace

class Setup : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable() { test::prepareQuickApplication(); }
    void qmlEngineAvailable(QQmlEngine* engine) {
        m_fixture = std::make_unique<Fixture>();
        test::prepareQuickEngine(engine, m_fixture->library.get(), m_fixture->shell.get());
        qmlRegisterSingletonInstance("LanthornTest", 1, 0, "Fixture", m_fixture.get());
    }
    void cleanupTestCase() { m_fixture.reset(); }

private:
    std::unique_ptr<Fixture> m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(test_detail_views, Setup)
#include "test_detail_views.moc"
