#include "alert_control.h"

#include "platform/login_item.h"
#include "presentation/alert_texts.h"
#include "presentation/editor_rules.h"
#include "presentation/shell_face.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QQmlEngine>
#include <QSystemTrayIcon>

namespace lanthorn {

namespace {

AlertControl* g_control = nullptr;

} // namespace

AlertControl::AlertControl(Library* library, AlertWatch* alerts, QObject* parent)
    : QObject(parent)
    , m_library(library)
    , m_alerts(alerts) {
    if (!m_library)
        return;
    const auto state = platform::login_item::state();
    m_login = state == platform::login_item::State::on ||
              state == platform::login_item::State::needsApproval;
    m_loginNote =
        alert_texts::loginNote(state == platform::login_item::State::needsApproval, false);
    if (m_alerts) {
        QObject::connect(m_alerts, &AlertWatch::enabledChanged, this, &AlertControl::update);
        QObject::connect(m_alerts, &AlertWatch::openRequested, this, &AlertControl::open);
        // A snooze begun from the icon or a notification, or ended by its time.
        QObject::connect(m_alerts, &AlertWatch::stateChanged, this, [this] {
            const QDateTime until = m_alerts->snoozedUntil();
            if (until != m_shownSnooze) {
                m_shownSnooze = until;
                Q_EMIT changed();
            }
        });
    }
    if (m_library) {
        QObject::connect(m_library, &Library::demoChanged, this, &AlertControl::update);
        QObject::connect(m_library, &Library::snapshotChanged, this, &AlertControl::update);
        // The editor's switch starts from what is stored for its task.
        QObject::connect(m_library, &Library::editorChanged, this, [this] {
            // Closing the editor (on save too) leaves the switch as it was until it is stored.
            const auto& e = m_library->forEdit();
            if (!e)
                return;
            m_taskDraft = !m_alerts || m_alerts->taskAlerts(e->job.id);
            Q_EMIT changed();
        });
        QObject::connect(m_library, &Library::saved, this, [this](const QString& id) {
            if (m_alerts)
                m_alerts->setTaskAlerts(id, m_taskDraft);
        });
    }
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(app, &QGuiApplication::lastWindowClosed, this,
                         &AlertControl::lastWindowClosed);
    update();
}

AlertControl::~AlertControl() {
    if (g_control == this)
        g_control = nullptr;
}

AlertControl* AlertControl::create(QQmlEngine*, QJSEngine*) {
    // Views loaded without the application (tests) get a control over nothing.
    static AlertControl* const idle = new AlertControl(nullptr, nullptr);
    AlertControl* c = g_control ? g_control : idle;
    QJSEngine::setObjectOwnership(c, QJSEngine::CppOwnership);
    return c;
}

void AlertControl::setInstance(AlertControl* control) {
    g_control = control;
}

AlertControl* AlertControl::current() {
    return g_control;
}

bool AlertControl::quietHours() const {
    return m_alerts && m_alerts->state().choices.quiet.has_value();
}

void AlertControl::setQuietHours(bool on) {
    if (!m_alerts)
        return;
    if (!on && m_alerts->state().choices.quiet)
        m_quiet = *m_alerts->state().choices.quiet;
    m_alerts->setQuietHours(on ? std::optional(m_quiet) : std::nullopt);
    Q_EMIT changed();
}

alerts::QuietHours AlertControl::quietRange() const {
    if (m_alerts && m_alerts->state().choices.quiet)
        return *m_alerts->state().choices.quiet;
    return m_quiet;
}

void AlertControl::setQuietRange(const alerts::QuietHours& range) {
    m_quiet = range;
    if (m_alerts && m_alerts->state().choices.quiet && *m_alerts->state().choices.quiet != range)
        m_alerts->setQuietHours(range);
    Q_EMIT changed();
}

void AlertControl::setQuietFrom(int hour, int minute) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return;
    alerts::QuietHours range = quietRange();
    range.from = hour * 60 + minute;
    setQuietRange(range);
}

void AlertControl::setQuietTo(int hour, int minute) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return;
    alerts::QuietHours range = quietRange();
    range.to = hour * 60 + minute;
    setQuietRange(range);
}

QString AlertControl::quietPickerName(bool end, bool minute) {
    return alert_texts::quietPickerName(end, minute);
}

QString AlertControl::quietFromLabel() {
    return alert_texts::quietFromLabel();
}

QString AlertControl::quietToLabel() {
    return alert_texts::quietToLabel();
}

QString AlertControl::quietRangeNote() const {
    const alerts::QuietHours range = quietRange();
    return range.from == range.to ? alert_texts::quietEmptyNote() : QString();
}

QStringList AlertControl::hourChoices() {
    return editor_rules::hourChoices();
}

QStringList AlertControl::minuteChoices() {
    return editor_rules::minuteChoices();
}

QString AlertControl::quietTitle() {
    return alert_texts::quietTitle();
}

QString AlertControl::quietNote() {
    return alert_texts::quietNote();
}

QString AlertControl::snoozeNote() const {
    if (!m_alerts || !m_alerts->enabled())
        return {};
    const QDateTime until = m_alerts->snoozedUntil();
    return until.isValid() ? alert_texts::snoozeNote(until, QDateTime::currentDateTimeUtc())
                           : QString();
}

QString AlertControl::resumeTitle() {
    return alert_texts::resumeAction();
}

void AlertControl::resume() {
    if (m_alerts)
        m_alerts->resume();
}

bool AlertControl::dailyReminder() const {
    return m_alerts && m_alerts->state().choices.daily;
}

void AlertControl::setDailyReminder(bool on) {
    if (!m_alerts)
        return;
    m_alerts->setDaily(on);
    Q_EMIT changed();
}

QString AlertControl::dailyTitle() {
    return alert_texts::dailyTitle();
}

void AlertControl::setTaskAlerts(bool on) {
    if (on == m_taskDraft)
        return;
    m_taskDraft = on;
    Q_EMIT changed();
}

QString AlertControl::taskTitle() {
    return alert_texts::taskTitle();
}

void AlertControl::setWindow(QWindow* window) {
    m_window = window;
}

bool AlertControl::enabled() const {
    return m_alerts && m_alerts->enabled();
}

void AlertControl::setEnabled(bool on) {
    if (m_alerts)
        m_alerts->setEnabled(on);
    Q_EMIT changed();
}

QString AlertControl::switchTitle() {
    return alert_texts::switchTitle();
}

QString AlertControl::switchNote() const {
    return alert_texts::switchNote(QSystemTrayIcon::isSystemTrayAvailable());
}

QString AlertControl::loginTitle() {
    return alert_texts::loginTitle();
}

bool AlertControl::startAtLogin() const {
    return m_login;
}

void AlertControl::setStartAtLogin(bool on) {
    using platform::login_item::State;
    if (!m_library)
        return;
    const State now = platform::login_item::set(on);
    m_login = now == State::on || now == State::needsApproval;
    m_loginNote = alert_texts::loginNote(now == State::needsApproval,
                                         now == State::unavailable || (on && now == State::off));
    Q_EMIT changed();
}

bool AlertControl::trayShown() const {
    return m_tray && m_tray->isVisible();
}

QString AlertControl::tooltip() const {
    return m_tray ? m_tray->toolTip() : QString();
}

void AlertControl::open(const QString& task) {
    // A notification only ever shows its task (a summary: the tasks to check).
    if (m_library) {
        if (task.isEmpty()) {
            m_library->choosePage(Library::Page::review);
        } else if (m_library->entry(task)) {
            m_library->choose(Library::Page::all, QString());
            m_library->setSelected(task);
        }
    }
    showWindow();
}

void AlertControl::showWindow() {
    if (!m_window)
        return;
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

QIcon AlertControl::icon(qsizetype count) const {
    QPixmap pixmap = QGuiApplication::windowIcon().pixmap(64, 64);
    if (pixmap.isNull()) {
        pixmap = QPixmap(64, 64);
        pixmap.fill(Qt::transparent);
    }
    if (count > 0) {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF badge(26, 26, 38, 38);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xd9, 0x3b, 0x2f));
        p.drawEllipse(badge);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(count > 9 ? 20 : 26);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(badge, Qt::AlignCenter, count > 99 ? u"99+"_qs : QString::number(count));
    }
    return QIcon(pixmap);
}

void AlertControl::update() {
    const bool wanted = m_alerts && m_library && m_alerts->enabled() && !m_library->demo() &&
                        QSystemTrayIcon::isSystemTrayAvailable();
    if (!wanted) {
        if (m_tray)
            m_tray->hide();
        // Without an icon to come back through, closing the window quits as it always did.
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            app->setQuitOnLastWindowClosed(true);
        Q_EMIT changed();
        return;
    }
    if (!m_tray) {
        m_menu = std::make_unique<QMenu>();
        QObject::connect(m_menu->addAction(alert_texts::openAction()), &QAction::triggered, this,
                         [this] { showWindow(); });
        QObject::connect(m_menu->addAction(alert_texts::checkNowAction()), &QAction::triggered,
                         m_alerts, &AlertWatch::checkNow);
        QObject::connect(m_menu->addAction(alert_texts::snoozeAction()), &QAction::triggered,
                         m_alerts, &AlertWatch::snoozeHour);
        QObject::connect(m_menu->addAction(alert_texts::quietTodayAction()), &QAction::triggered,
                         m_alerts, &AlertWatch::snoozeToday);
        m_menu->addSeparator();
        QObject::connect(m_menu->addAction(alert_texts::quitAction()), &QAction::triggered,
                         QCoreApplication::instance(), &QCoreApplication::quit,
                         Qt::QueuedConnection);
        m_tray = std::make_unique<QSystemTrayIcon>();
        m_tray->setContextMenu(m_menu.get());
        QObject::connect(m_tray.get(), &QSystemTrayIcon::activated, this,
                         [this](QSystemTrayIcon::ActivationReason why) {
                             if (why == QSystemTrayIcon::Trigger ||
                                 why == QSystemTrayIcon::DoubleClick)
                                 showWindow();
                         });
    }
    const qsizetype count = m_library->count(Library::Page::review);
    if (count != m_drawn) {
        m_drawn = count;
        m_tray->setIcon(icon(count));
        m_tray->setToolTip(alert_texts::trayTooltip(count));
    }
    if (!m_tray->isVisible())
        m_tray->show();
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        app->setQuitOnLastWindowClosed(false);
    Q_EMIT changed();
}

void AlertControl::lastWindowClosed() {
    if (!trayShown() || !m_alerts || m_alerts->keptNoticeShown())
        return;
    m_alerts->setKeptNoticeShown();
    m_tray->showMessage(applicationName(), alert_texts::keptNotice(), m_tray->icon(), 8000);
}

} // namespace lanthorn
