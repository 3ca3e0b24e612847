#include "alerts/alert_cycle.h"

#include "presentation/alert_texts.h"

#include <QSet>

namespace lanthorn::alerts {

namespace {

alert_texts::Topic topic(Verdict v) {
    switch (v) {
    case Verdict::cannotStart:
        return alert_texts::Topic::cannotStart;
    case Verdict::failed:
        return alert_texts::Topic::failed;
    case Verdict::stopped:
        return alert_texts::Topic::stopped;
    case Verdict::missedRun:
        return alert_texts::Topic::missedRun;
    case Verdict::overdue:
        return alert_texts::Topic::overdue;
    case Verdict::overThreshold:
        return alert_texts::Topic::overThreshold;
    }
    return alert_texts::Topic::failed;
}

struct Change {
    const Entry* entry;
    std::optional<Verdict> to;
};

Notice told(const Change& c, const TaskMemory& m) {
    Notice n;
    n.task = c.entry->job.id;
    n.replaces = m.notice;
    const auto t = c.to ? topic(*c.to) : alert_texts::Topic::recovered;
    n.kind = c.to ? Notice::Kind::alert : Notice::Kind::recovery;
    n.title = alert_texts::title(*c.entry, t);
    n.body = alert_texts::body(*c.entry, t);
    return n;
}

Notice withdrawal(const QString& task, quint32 id) {
    Notice n;
    n.kind = Notice::Kind::withdraw;
    n.task = task;
    n.replaces = id;
    return n;
}

} // namespace

bool holding(const State& state, const QDateTime& now) {
    if (state.choices.snoozedUntil.isValid() && now < state.choices.snoozedUntil)
        return true;
    if (!state.choices.quiet)
        return false;
    const QTime local = now.toLocalTime().time();
    return state.choices.quiet->contains(local.hour() * 60 + local.minute());
}

Outcome observe(State& state, const Snapshot& snapshot, const QDateTime& now) {
    Outcome out;
    const QDateTime minuteAgo = now.addSecs(-60);
    state.sent.removeIf([&](const QDateTime& t) { return t <= minuteAgo || t > now; });
    if (state.choices.snoozedUntil.isValid() && now >= state.choices.snoozedUntil)
        state.choices.snoozedUntil = QDateTime();

    QList<Change> changes;
    QSet<QString> present;
    for (const Entry& entry : snapshot.entries) {
        const QString& id = entry.job.id;
        // A task this reading did not find is forgotten below like one that is gone.
        if (entry.check.is(Check::Case::missing) || present.contains(id))
            continue;
        present.insert(id);
        const bool muted = state.choices.muted.contains(id);
        const std::optional<Verdict> v = muted ? std::nullopt : verdict(entry);
        auto it = state.tasks.find(id);
        if (it == state.tasks.end()) {
            state.tasks.insert(id, TaskMemory{v, std::nullopt, {}, 0});
            out.unsettled = out.unsettled || v.has_value();
            continue;
        }
        TaskMemory& m = *it;
        if (muted) {
            if (m.notice)
                out.notices.append(withdrawal(id, m.notice));
            m = TaskMemory{};
            continue;
        }
        const bool agreed = m.seen == v;
        m.seen = v;
        if (!agreed) {
            out.unsettled = out.unsettled || v != m.told;
            continue;
        }
        if (v == m.told) {
            if (v && state.choices.daily && m.toldAt.isValid() && now >= m.toldAt.addDays(1))
                changes.append({&entry, v});
            continue;
        }
        changes.append({&entry, v});
    }
    for (auto it = state.tasks.begin(); it != state.tasks.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        if (it->notice)
            out.notices.append(withdrawal(it.key(), it->notice));
        it = state.tasks.erase(it);
    }

    if (holding(state, now)) {
        // Nothing is marked told, so each change is still a change when the hold ends.
        state.held = state.held || !changes.isEmpty();
        return out;
    }
    const bool released = state.held;
    state.held = false;
    if (changes.isEmpty())
        return out;

    const qsizetype budget = kPerMinute - state.sent.size();
    if (budget <= 0) {
        out.unsettled = true;
        return out;
    }
    const bool summed = (released && changes.size() > 1) || changes.size() > budget;
    const qsizetype single = summed ? (released ? 0 : budget - 1) : changes.size();
    QStringList lines;
    for (qsizetype i = 0; i < changes.size(); ++i) {
        const Change& c = changes.at(i);
        TaskMemory& m = state.tasks[c.entry->job.id];
        if (i < single) {
            out.notices.append(told(c, m));
            state.sent.append(now);
        } else {
            const Notice n = told(c, m);
            lines.append(n.title);
            // The summary tells it; an older notification of the task would contradict it.
            if (m.notice)
                out.notices.append(withdrawal(n.task, m.notice));
            m.notice = 0;
        }
        m.told = c.to;
        m.toldAt = c.to ? now : QDateTime();
    }
    if (!lines.isEmpty()) {
        Notice n;
        n.kind = Notice::Kind::summary;
        n.title = alert_texts::summaryTitle(lines.size());
        n.body = alert_texts::summaryBody(lines);
        n.replaces = state.summaryNotice;
        out.notices.append(n);
        state.sent.append(now);
    }
    return out;
}

void delivered(State& state, const Notice& notice, quint32 id) {
    switch (notice.kind) {
    case Notice::Kind::withdraw:
        return;
    case Notice::Kind::summary:
        state.summaryNotice = id;
        return;
    case Notice::Kind::alert:
    case Notice::Kind::recovery:
        if (auto it = state.tasks.find(notice.task); it != state.tasks.end())
            it->notice = id;
        return;
    }
}

QList<Notice> silence(State& state) {
    QList<Notice> out;
    for (auto it = state.tasks.cbegin(); it != state.tasks.cend(); ++it)
        if (it->notice)
            out.append(withdrawal(it.key(), it->notice));
    if (state.summaryNotice)
        out.append(withdrawal(QString(), state.summaryNotice));
    state.tasks.clear();
    state.sent.clear();
    state.summaryNotice = 0;
    state.held = false;
    return out;
}

void snooze(State& state, const QDateTime& until) {
    state.choices.snoozedUntil = until;
}

QDateTime endOfDay(const QDateTime& now) {
    const QDateTime local = now.toLocalTime();
    return QDateTime(local.date().addDays(1), QTime(0, 0)).toUTC();
}

} // namespace lanthorn::alerts
