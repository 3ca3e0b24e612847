#include "text/next_run.h"

#include <algorithm>

namespace lanthorn::text {

namespace {

// Eight years cover a 29 February rule across a century year that is not a leap year.
constexpr int kDaysSearched = 8 * 366 + 2;
constexpr qint64 kDaySeconds = 24 * 60 * 60;
constexpr qint64 kLongestShift = 4 * 60 * 60;

bool dayMatches(const CalendarRule& r, int month, int day, int weekday) {
    if (r.month && *r.month != month)
        return false;
    const bool byDay = r.day.has_value();
    const bool byWeekday = r.weekday.has_value();
    const bool dayOk = byDay && *r.day == day;
    const bool weekdayOk = byWeekday && *r.weekday % 7 == weekday;
    if (byDay && byWeekday)
        return dayOk || weekdayOk;
    if (byDay)
        return dayOk;
    if (byWeekday)
        return weekdayOk;
    return true;
}

QList<int> values(const std::optional<int>& field, int last) {
    QList<int> out;
    if (field) {
        out.append(*field);
        return out;
    }
    for (int v = 0; v <= last; ++v)
        out.append(v);
    return out;
}

// The rule's first time after `after` on the day of noon. A rule with its hour set fires once
// at that wall time, a skipped one at the next valid time, a repeated one at its first pass.
// A rule without one fires whenever the clock shows its minute: in both passes of a repeated
// hour, and never in a skipped one.
std::optional<QDateTime> firstOnDay(const CalendarRule& r, const QDateTime& noon,
                                    const QDateTime& after, const Calendar& cal) {
    std::optional<QDateTime> found;
    for (const int h : values(r.hour, 23)) {
        for (const int m : values(r.minute, 59)) {
            // First passes rise with the wall time, and a second pass comes later still, so
            // nothing after a first pass beyond what was found can come earlier.
            const auto first = dayAt(noon, h, m, 0, cal);
            if (!first)
                continue;
            if (found && *first >= *found)
                return found;
            if (r.hour) {
                if (*first > after)
                    return first;
                continue;
            }
            // No clock is set back by more than a few hours: a second pass of a time that
            // long before `after` is past as well.
            if (*first <= after.addSecs(-kLongestShift))
                continue;
            for (const QDateTime& at : wallTimes(noon, h, m, cal)) {
                if (at > after) {
                    if (!found || at < *found)
                        found = at;
                    break;
                }
            }
        }
    }
    return found;
}

} // namespace

bool CalendarRule::valid() const {
    const auto in = [](const std::optional<int>& v, int low, int high) {
        return !v || (*v >= low && *v <= high);
    };
    return in(month, 1, 12) && in(day, 1, 31) && in(weekday, 0, 7) && in(hour, 0, 23) &&
           in(minute, 0, 59);
}

size_t qHash(const CalendarRule& r, size_t seed) {
    // An unset field hashes apart from every value it could hold.
    const auto v = [](const std::optional<int>& f) { return f ? *f : -1; };
    return qHashMulti(seed, v(r.month), v(r.day), v(r.weekday), v(r.hour), v(r.minute));
}

std::optional<QDateTime> nextRun(const QList<CalendarRule>& rules, const QDateTime& after,
                                 const Calendar& cal) {
    if (rules.isEmpty() || !after.isValid() ||
        !std::all_of(rules.begin(), rules.end(), [](const auto& r) { return r.valid(); }))
        return std::nullopt;
    // Noon stays inside its day through every daylight-saving change, so a day later is
    // always the next date.
    std::optional<QDateTime> noon = dayAt(after, 12, 0, 0, cal);
    for (int i = 0; i < kDaysSearched && noon; ++i) {
        if (i > 0)
            noon = dayAt(noon->addSecs(kDaySeconds), 12, 0, 0, cal);
        const std::optional<WallDay> date = noon ? wallDay(*noon, cal) : std::nullopt;
        if (!date)
            return std::nullopt;
        std::optional<QDateTime> best;
        for (const CalendarRule& r : rules) {
            if (!dayMatches(r, date->month, date->day, date->weekday))
                continue;
            if (const auto found = firstOnDay(r, *noon, after, cal))
                if (!best || *found < *best)
                    best = found;
        }
        if (best)
            return best;
    }
    return std::nullopt;
}

NextRuns::NextRuns(const QDateTime& after, const Calendar& cal)
    : m_after(after)
    , m_cal(cal) {}

std::optional<QDateTime> NextRuns::of(const QList<CalendarRule>& rules) {
    if (rules.isEmpty())
        return std::nullopt;
    auto known = m_known.find(rules);
    if (known == m_known.end())
        known = m_known.insert(rules, nextRun(rules, m_after, m_cal));
    return *known;
}

} // namespace lanthorn::text
