/*
 * Turns the Library's readings into notifications and decides when further readings are needed. An
 * applied reading is compared with the remembered state, the resulting notices are shown or
 * withdrawn, and the state is saved. Three timers (a repeating one, a single confirmation, a
 * single deadline) do no checking themselves: they ask the Library to refresh, and the result
 * comes back through its signal. Nearly everything shares m_state, so a change to the choices is
 * saved first and the deadline is then worked out again from it.
 */
#include "model/alert_watch.h"

#include "alerts/alert_cycle.h"
#include "model/library.h"
#include "model/preferences.h"
#include "platform/notifications.h"
#include "presentation/alert_texts.h"
#include "presentation/detail_texts.h"
#include "text/run_health.h"

#include <QPointer>

namespace lanthorn {

using namespace std::chrono_literals;

QString AlertWatch::stateKey() {
#ifdef Q_OS_MACOS
    // Qt writes "/" as "." in macOS preferences.
    return QStringLiteral("alerts/v1");
#else
    return QStringLiteral("alerts.v1");
#endif
}

AlertWatch::AlertWatch(Library* library, QSettings* defaults,
                       platform::Notifications* notifications, Clock clock, QObject* parent)
    : QObject(parent)
    , m_library(library)
    , m_defaults(defaults)
    , m_notifications(notifications)
    , m_clock(std::move(clock)) {
    m_background.setInterval(5min);
    m_confirm.setSingleShot(true);
    m_confirm.setInterval(30s);
    m_deadline.setSingleShot(true);
    // Checks with the window closed are background work; a late tick costs nothing.
    m_background.setTimerType(Qt::VeryCoarseTimer);
    const auto ask = [this] { m_library->refresh(false); };
    QObject::connect(&m_background, &QTimer::timeout, this, ask);
    QObject::connect(&m_confirm, &QTimer::timeout, this, ask);
    // Clearing the moment keeps nextDeadline() from reporting one already past. Rescheduling here
    // keeps the chain of deadlines going even when the refresh brings no reading.
    QObject::connect(&m_deadline, &QTimer::timeout, this, [this] {
        m_deadlineAt = QDateTime();
        m_library->refresh(false);
        scheduleDeadline();
    });
    QObject::connect(library, &Library::readingApplied, this, &AlertWatch::observe);
    QObject::connect(library, &Library::demoChanged, this, &AlertWatch::demoChanged);
    if (m_notifications) {
        QObject::connect(m_notifications, &platform::Notifications::opened, this,
                         &AlertWatch::opened);
        QObject::connect(m_notifications, &platform::Notifications::snoozed, this,
                         &AlertWatch::snoozeHour);
    }
    // follow() needs the switch and the choices that reload() takes from the store, so the order
    // matters.
    reload();
    follow();
}

AlertWatch::~AlertWatch() = default;

QDateTime AlertWatch::now() const {
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

void AlertWatch::setIntervals(std::chrono::milliseconds background,
                              std::chrono::milliseconds confirm) {
    m_background.setInterval(background);
    m_confirm.setInterval(confirm);
}

// Replaces the state in memory as a whole. A stored value that cannot be decoded leaves the
// default state and an empty m_written, so persist() does not take that value for the current one.
void AlertWatch::reload() {
    m_enabled = m_defaults && preferences::isOn(m_defaults->value(switchKey()));
    m_state = alerts::State{};
    m_written.clear();
    if (!m_defaults)
        return;
    const QVariant stored = m_defaults->value(stateKey());
    if (stored.typeId() == QMetaType::QByteArray || stored.typeId() == QMetaType::QString) {
        if (const auto s = alerts::decode(stored.toByteArray())) {
            m_state = *s;
            m_written = stored.toByteArray();
        }
    }
}

// stateChanged goes out even when nothing is written, because listeners follow the state in
// memory. Comparing with m_written spares the store a write after a reading that changed nothing.
void AlertWatch::persist() {
    const QByteArray data = alerts::encode(m_state);
    Q_EMIT stateChanged();
    if (!m_defaults || data == m_written)
        return;
    preferences::Change change(*m_defaults);
    change.set(stateKey(), data);
    // A failed write is tried again with the next change; what was told stays in memory.
    if (change.commit())
        m_written = data;
}

// Brings the timers in line with the switch and the demonstration. A running background timer is
// left alone, since starting it again would put off its next tick.
void AlertWatch::follow() {
    const bool watch = m_enabled && !m_library->demo();
    if (watch && !m_background.isActive())
        m_background.start();
    else if (!watch)
        m_background.stop();
    if (!watch) {
        m_confirm.stop();
        m_deadline.stop();
        m_deadlineAt = QDateTime();
    } else {
        scheduleDeadline();
    }
}

// One timer serves every kind of set moment: the earliest candidate wins, and the next is found
// when this runs again. While alerts are off or the demonstration shows, it returns without
// touching the timer, which follow() stops.
void AlertWatch::scheduleDeadline() {
    if (!m_enabled || m_library->demo())
        return;
    const QDateTime at = now();
    const QDateTime local = at.toLocalTime();
    QDateTime next;
    const Registrations& registered = m_library->registrations();
    for (auto it = registered.cbegin(); it != registered.cend(); ++it) {
        const Registration& r = it.value();
        if (r.path.isEmpty() || r.minute < 0 || r.minute > 1439 ||
            m_state.choices.muted.contains(it.key()))
            continue;
        // The minute counts from local midnight: 510 gives 08:30 and 1439 gives 23:59. The range
        // check above matters because 1440 would give hour 24, an invalid QTime.
        const QTime deadline(static_cast<int>(r.minute / 60), static_cast<int>(r.minute % 60));
        QDateTime candidate(local.date(), deadline);
        // The timer fires a second after the minute, so the deadline just handled counts as passed
        // here and tomorrow's is taken.
        if (candidate <= local)
            candidate = QDateTime(local.date().addDays(1), deadline);
        if (!next.isValid() || candidate < next)
            next = candidate;
    }
    // What a hold kept back is told at its end, not at the next of the rhythm's readings.
    const auto sooner = [&next](const QDateTime& candidate) {
        if (!next.isValid() || candidate < next)
            next = candidate;
    };
    // A counted automation's due run can be called missed once its grace has passed.
    const text::Calendar cal = text::Calendar::current();
    const qint64 grace = std::chrono::seconds(text::kRunGrace).count();
    for (const Entry& e : m_library->snapshot().entries) {
        if (e.job.source != Source::codex || !e.runs || m_state.choices.muted.contains(e.job.id))
            continue;
        // The search starts one grace back because a run already due may still be within it. With
        // a grace of ten minutes, a 09:00 run looked at from 09:05 gives 09:10. Eight days ahead
        // take in every weekday.
        const auto fires = text::fireTimes(detail_texts::runningCalendar(e.job), at.addSecs(-grace),
                                           at.addDays(8), cal);
        for (const QDateTime& fire : fires) {
            if (fire.addSecs(grace) > at) {
                sooner(fire.addSecs(grace).toLocalTime());
                break;
            }
        }
    }
    const alerts::Choices& choices = m_state.choices;
    if (choices.snoozedUntil.isValid() && choices.snoozedUntil > at)
        sooner(choices.snoozedUntil.toLocalTime());
    if (choices.quiet &&
        choices.quiet->contains(local.time().hour() * 60 + local.time().minute())) {
        // If the quiet hours end at 07:00, a look at 23:30 finds today's end gone and takes
        // tomorrow's, while one at 06:00 takes today's.
        const QTime end(choices.quiet->to / 60, choices.quiet->to % 60);
        QDateTime candidate(local.date(), end);
        if (candidate <= local)
            candidate = QDateTime(local.date().addDays(1), end);
        sooner(candidate);
    }
    if (!next.isValid()) {
        m_deadline.stop();
        m_deadlineAt = QDateTime();
        return;
    }
    next = next.toUTC();
    if (next == m_deadlineAt && m_deadline.isActive())
        return;
    m_deadlineAt = next;
    // A second past the minute: the file check counts the deadline minute itself as late.
    m_deadline.start(std::chrono::milliseconds(at.msecsTo(next) + 1000));
}

// Readings that arrive while alerts are off or the demonstration shows are dropped, so they cannot
// alter the remembered state.
void AlertWatch::observe() {
    if (!m_enabled || m_library->demo())
        return;
    const alerts::Outcome out = alerts::observe(m_state, m_library->snapshot(), now());
    tell(out.notices);
    persist();
    // A confirmation already waiting is not restarted, so further unsettled readings cannot keep
    // pushing it back.
    if (out.unsettled && !m_confirm.isActive())
        m_confirm.start();
    scheduleDeadline();
}

// A withdrawal needs only the id it replaces. A recovery is shown quietly and without a snooze
// button; the other kinds offer one.
void AlertWatch::tell(const QList<alerts::Notice>& notices) {
    if (!m_notifications)
        return;
    for (const alerts::Notice& n : notices) {
        if (n.kind == alerts::Notice::Kind::withdraw) {
            m_notifications->withdraw(n.replaces);
            continue;
        }
        platform::Notifications::Message m;
        m.title = n.title;
        m.body = n.body;
        m.replaces = n.replaces;
        m.quiet = n.kind == alerts::Notice::Kind::recovery;
        m.openLabel = alert_texts::openAction();
        if (!m.quiet)
            m.snoozeLabel = alert_texts::snoozeAction();
        // The id may arrive after this object is gone or the list has been freed, hence the
        // guarded pointer and the copied notice.
        m_notifications->show(m, [self = QPointer(this), n](quint32 id) {
            if (!self)
                return;
            alerts::delivered(self->m_state, n, id);
            self->persist();
        });
    }
}

// Finds what a clicked notification was about by its id. Zero is turned away first, as it would
// match a task whose stored id is zero. An id that fits neither a task nor the summary is ignored.
void AlertWatch::opened(quint32 id) {
    if (id == 0)
        return;
    for (auto it = m_state.tasks.cbegin(); it != m_state.tasks.cend(); ++it) {
        if (it->notice == id) {
            Q_EMIT openRequested(it.key());
            return;
        }
    }
    if (id == m_state.summaryNotice)
        Q_EMIT openRequested(QString());
}

void AlertWatch::setEnabled(bool on) {
    if (on == m_enabled)
        return;
    if (m_defaults) {
        preferences::Change change(*m_defaults);
        change.set(switchKey(), on);
        // The switch and the silenced state go into the same Change, to be stored by one commit.
        // If that fails, m_enabled stays as it was and no signal is sent.
        if (!on) {
            // Forget what was told: turned on again, it starts from what it then sees.
            alerts::State quiet = m_state;
            tell(alerts::silence(quiet));
            m_state = quiet;
            change.set(stateKey(), alerts::encode(m_state));
        }
        if (!change.commit())
            return;
        m_written = alerts::encode(m_state);
    } else if (!on) {
        tell(alerts::silence(m_state));
    }
    // Set before follow(), which reads it to start or stop the timers.
    m_enabled = on;
    if (on && m_notifications)
        m_notifications->requestPermission();
    follow();
    Q_EMIT enabledChanged();
    Q_EMIT stateChanged();
}

// Only muted ids are kept, so a task never seen before has its alerts on.
bool AlertWatch::taskAlerts(const QString& id) const {
    return !m_state.choices.muted.contains(id);
}

void AlertWatch::setTaskAlerts(const QString& id, bool on) {
    if (on == taskAlerts(id))
        return;
    if (on)
        m_state.choices.muted.remove(id);
    else
        m_state.choices.muted.insert(id);
    persist();
    // Muted tasks add no deadlines, so the next moment may have changed.
    scheduleDeadline();
}

void AlertWatch::setQuietHours(const std::optional<alerts::QuietHours>& quiet) {
    m_state.choices.quiet = quiet;
    persist();
    scheduleDeadline();
}

// The deadline does not depend on this choice, so nothing is rescheduled.
void AlertWatch::setDaily(bool on) {
    m_state.choices.daily = on;
    persist();
}

// A snooze that has run out can leave its end time in the state, so a valid time alone is not
// enough.
bool AlertWatch::snoozed() const {
    return m_state.choices.snoozedUntil.isValid() && now() < m_state.choices.snoozedUntil;
}

void AlertWatch::setKeptNoticeShown() {
    m_state.keptNotice = true;
    persist();
}

void AlertWatch::snoozeHour() {
    alerts::snooze(m_state, now().addSecs(3600));
    persist();
    // The end of the snooze is itself a deadline, so a reading is asked for when it comes.
    scheduleDeadline();
}

void AlertWatch::snoozeToday() {
    alerts::snooze(m_state, alerts::endOfDay(now()));
    persist();
    scheduleDeadline();
}

// Works with alerts off too; observe() then ignores the reading.
void AlertWatch::checkNow() {
    m_library->refresh(false);
}

void AlertWatch::resume() {
    // Tests for a stored end, not snoozed(), so one that has already passed is cleared as well.
    if (!m_state.choices.snoozedUntil.isValid())
        return;
    alerts::snooze(m_state, QDateTime());
    persist();
    scheduleDeadline();
    if (m_enabled && !m_library->demo())
        m_library->refresh(false);
}

void AlertWatch::demoChanged() {
    if (m_library->demo()) {
        // Back to the demonstration (or everything erased): nothing of this machine stays on
        // screen, and what the store now holds is what counts.
        alerts::State shown = m_state;
        // Must come before reload(), which replaces the state these notices are drawn from. A copy
        // will do for the same reason.
        tell(alerts::silence(shown));
        reload();
        // The stored state is silenced too, its notices dropped because the withdrawals have just
        // gone out. Without the key nothing is saved, so an erased state is not written back.
        if (m_defaults && m_defaults->contains(stateKey())) {
            (void)alerts::silence(m_state);
            persist();
        }
        Q_EMIT enabledChanged();
    }
    follow();
}

} // namespace lanthorn
