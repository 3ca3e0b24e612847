#include "text/run_health.h"

#include <algorithm>

namespace lanthorn::text {

QList<QDateTime> fireTimes(const QList<CalendarRule>& rules, const QDateTime& from,
                           const QDateTime& to, const Calendar& cal) {
    QList<QDateTime> times;
    // nextRun looks strictly after its instant; a millisecond back lets `from` itself count.
    QDateTime after = from.addMSecs(-1);
    // A week of a rule for every minute is the most a daily or weekly schedule can give.
    for (int guard = 0; guard < 7 * 24 * 60 * 4; ++guard) {
        const auto next = nextRun(rules, after, cal);
        if (!next || *next > to)
            break;
        times.append(*next);
        after = *next;
    }
    return times;
}

std::optional<RunHealth> runHealth(const QList<CalendarRule>& rules, QList<QDateTime> runs,
                                   const std::optional<QDateTime>& firstRun, const QDateTime& now,
                                   const Calendar& cal, int days) {
    if (rules.isEmpty() || !now.isValid() ||
        std::any_of(rules.cbegin(), rules.cend(),
                    [](const CalendarRule& r) { return !r.hour || !r.valid(); }))
        return std::nullopt;
    QDateTime from = now.addDays(-days);
    if (firstRun && firstRun->isValid() && *firstRun > from)
        from = *firstRun;
    const qint64 grace = std::chrono::milliseconds(kRunGrace).count();
    // Only times whose grace period is over can have been missed.
    const QList<QDateTime> expected = fireTimes(rules, from, now.addMSecs(-grace), cal);

    std::sort(runs.begin(), runs.end());
    RunHealth health;
    health.expected = int(expected.size());
    const auto inWindow = [&](const QDateTime& r) { return r >= from && r <= now; };
    health.observed = int(std::count_if(runs.cbegin(), runs.cend(), inWindow));
    QList<bool> met(expected.size(), false);
    qsizetype next = 0; // the first run not yet used
    for (qsizetype i = 0; i < expected.size(); ++i) {
        while (next < runs.size() && runs[next] < expected[i])
            ++next;
        if (next < runs.size() &&
            runs[next].toMSecsSinceEpoch() <= expected[i].toMSecsSinceEpoch() + grace) {
            met[i] = true;
            ++next;
        }
    }
    bool streaking = true;
    for (qsizetype i = expected.size() - 1; i >= 0; --i) {
        if (met[i]) {
            streaking = false;
            continue;
        }
        if (streaking)
            ++health.streak;
        if (health.missed.size() < 5)
            health.missed.append(expected[i]);
    }
    return health;
}

} // namespace lanthorn::text
