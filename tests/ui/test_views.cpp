// Qt Quick Test of the real views over the real Library on a temporary preferences file.
#include "alert_control.h"
#include "alerts/alert_state.h"
#include "glyphs.h"
#include "library_singleton.h"
#include "platform/display_settings.h"
#include "quick_setup.h"
#include "shell.h"
#include "symbol_provider.h"
#include "views_fixture.h"

#include <QAccessible>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QSemaphore>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>
#include <atomic>

Q_IMPORT_QML_PLUGIN(LanthornPlugin)

using namespace lanthorn;
using namespace Qt::Literals::StringLiterals;

namespace {

/// What the QML tests drive: which reading the scans return, holding a scan in flight, and
/// the accessibility interface a screen reader would use.
class Harness : public QObject {
    Q_OBJECT
public:
    Harness() {
        m_state->snapshot = test::sampleReading();
        auto state = m_state;
        library =
            std::make_unique<Library>(prefs.get(), nullptr, [state](const Registrations&, bool) {
                if (state->holding)
                    state->gate.acquire();
                std::lock_guard lock(state->mutex);
                return state->snapshot;
            });
        shell = std::make_unique<Shell>(library.get());
        // Alerts over the same store, shown nowhere: the reading settings' switches act.
        alerts = std::make_unique<AlertWatch>(library.get(), prefs.get(), nullptr);
        control = std::make_unique<AlertControl>(library.get(), alerts.get());
        AlertControl::setInstance(control.get());
    }
    ~Harness() override {
        AlertControl::setInstance(nullptr);
        m_state->holding = false;
        m_state->gate.release(100);
    }

    /// Back to the demonstration with nothing open and nothing typed.
    Q_INVOKABLE void reset() {
        release();
        library->setSheet(Library::Panel::none);
        library->clearEditor();
        library->tryDemo();
        library->setViewInspector(true);
        library->setSidebarVisible(true);
        display(false, false);
    }
    /// Reads "sample", "empty", "warnings", "refused" (two agent files left out), "many" (the
    /// sample and 2,000 more tasks without project) or "markup" (the sample and a task whose
    /// title, project and purpose look like markup) or "units" (the sample, two systemd units
    /// and a crontab entry) as this machine (turning reading on if needed).
    Q_INVOKABLE void read(const QString& name) {
        Snapshot s = name == u"empty" ? Snapshot{} : test::sampleReading();
        if (name == u"warnings")
            s.warnings = {u"甲文件无法读取。"_s, u"乙文件过大。"_s};
        if (name == u"refused") {
            s.warnings = {u"部分启动项不可读、过大或格式不受支持，清单可能不完整。"_s};
            s.refused = {{u"a-link.plist"_s, Refusal::symbolicLink},
                         {u"b-empty.plist"_s, Refusal::unparsable}};
        }
        if (name == u"markup") {
            Entry e =
                test::task(u"codex:<b>粗</b>&amp;细"_s, Source::codex, true, u"<i>项目</i>&lt;"_s);
            e.registration.purpose = u"<u>用途</u>&gt;"_s;
            s.entries.append(e);
        }
        if (name == u"units") {
            s.entries.append(test::task(u"systemd:backup.timer"_s, Source::systemd, true));
            s.entries.append(test::task(u"systemd:sync.service"_s, Source::systemd, false));
            s.entries.append(test::task(u"cron:30 2 * * * report"_s, Source::cron, true));
        }
        for (int i = 0; name == u"many" && i < 2000; ++i)
            s.entries.append(test::task(u"launch:bulk%1"_s.arg(i), Source::launchAgent, true));
        s.sampled = QDateTime::currentDateTimeUtc();
        {
            std::lock_guard lock(m_state->mutex);
            m_state->snapshot = s;
        }
        if (library->demo())
            library->turnReadingOn();
        else
            library->refresh(true);
    }
    /// Scans started from now on wait until release().
    Q_INVOKABLE void hold() { m_state->holding = true; }
    Q_INVOKABLE void release() {
        if (m_state->holding.exchange(false))
            m_state->gate.release(100);
    }
    /// Performs the accessibility press action on an item, as a screen reader does.
    Q_INVOKABLE bool press(QObject* item) const {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(item);
        if (!a || !a->actionInterface())
            return false;
        if (!a->actionInterface()->actionNames().contains(
                QAccessibleActionInterface::pressAction()))
            return false;
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        return true;
    }
    /// What the desktop reports for less motion and more contrast.
    Q_INVOKABLE static void display(bool reduceMotion, bool increasedContrast) {
        platform::DisplaySettings::system()->setReduceMotion(reduceMotion);
        platform::DisplaySettings::system()->setIncreasedContrast(increasedContrast);
    }
    /// The stored reading switch, as a second reader of the preferences file sees it.
    Q_INVOKABLE bool storedEnabled() const {
        return prefs.reopen()->value(Library::scanKey()).toBool();
    }
    /// The stored quiet hours as "from-to" in minutes after midnight, as a second reader of
    /// the preferences file sees them; empty while they are off.
    Q_INVOKABLE QString storedQuiet() const {
        const auto state =
            alerts::decode(prefs.reopen()->value(AlertWatch::stateKey()).toByteArray());
        if (!state || !state->choices.quiet)
            return {};
        return QString::number(state->choices.quiet->from) + u'-' +
               QString::number(state->choices.quiet->to);
    }
    /// A snooze of an hour, as the status icon's menu or a notification begins it.
    Q_INVOKABLE void snoozeHour() { alerts->snoozeHour(); }
    /// Whether the stored state holds a snooze, as a second reader of the file sees it.
    Q_INVOKABLE bool storedSnooze() const {
        const auto state =
            alerts::decode(prefs.reopen()->value(AlertWatch::stateKey()).toByteArray());
        return state && state->choices.snoozedUntil.isValid();
    }
    /// The controls under root that a screen reader would find without a name.
    Q_INVOKABLE QStringList unnamedControls(QQuickItem* root) const {
        QStringList out;
        walk(root, out);
        return out;
    }

    test::SettingsFile prefs;
    std::unique_ptr<Library> library;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<AlertWatch> alerts;
    std::unique_ptr<AlertControl> control;

private:
    static void walk(QQuickItem* item, QStringList& out) {
        if (!item || !item->isVisible())
            return;
        const bool control =
            item->inherits("QQuickAbstractButton") || item->inherits("QQuickTextField");
        if (control) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(item);
            if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
                out.append(item->objectName().isEmpty()
                               ? QString::fromLatin1(item->metaObject()->className())
                               : item->objectName());
        }
        for (QQuickItem* child : item->childItems())
            walk(child, out);
    }

    struct State {
        std::mutex mutex;
        Snapshot snapshot;
        std::atomic<bool> holding{false};
        QSemaphore gate;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace

class Setup : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable() { test::prepareQuickApplication(); }
    void qmlEngineAvailable(QQmlEngine* engine) {
        // One model per test file, as the application has one per process.
        m_harness = std::make_unique<Harness>();
        test::prepareQuickEngine(engine, m_harness->library.get(), m_harness->shell.get());
        qmlRegisterSingletonInstance("LanthornTest", 1, 0, "Harness", m_harness.get());
    }
    void cleanupTestCase() { m_harness.reset(); }

private:
    std::unique_ptr<Harness> m_harness;
};

QUICK_TEST_MAIN_WITH_SETUP(test_views, Setup)
#include "test_views.moc"
