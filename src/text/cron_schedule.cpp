/*
 * Turns the schedule at the start of a crontab line into sets of matching values, then searches
 * forward for the first time that fits them. Parsing cuts the line into words and fills one bitset
 * per field; the "@" words fill the same bitsets directly, except the reboot form, which has no
 * times. The search steps from day to day at noon, tests each date against the month and day sets,
 * and tries the hours and minutes of a matching day in ascending order.
 */
#include "text/cron_schedule.h"

#include <array>
#include <string_view>

namespace lanthorn::text {

namespace {

// Eight years of days, because 29 February can be that far apart: 2096 is a leap year, 2100 is
// not, and the next one is 2104.
constexpr int kDaysSearched = 8 * 366 + 2;
constexpr qint64 kDaySeconds = 24 * 60 * 60;

constexpr std::array<std::u16string_view, 12> kMonthNames = {
    u"jan", u"feb", u"mar", u"apr", u"may", u"jun", u"jul", u"aug", u"sep", u"oct", u"nov", u"dec"};
constexpr std::array<std::u16string_view, 7> kDayNames = {u"sun", u"mon", u"tue", u"wed",
                                                          u"thu", u"fri", u"sat"};

bool blank(QChar c) {
    return c == u' ' || c == u'\t';
}

QStringView skipBlanks(QStringView s) {
    qsizetype i = 0;
    while (i < s.size() && blank(s[i]))
        ++i;
    return s.mid(i);
}

// The next blank-separated word of s, leaving s after it.
QStringView word(QStringView& s) {
    // When nothing is left the word is empty, and field() refuses empty text, so a line with fewer
    // than five fields fails there.
    s = skipBlanks(s);
    qsizetype i = 0;
    while (i < s.size() && !blank(s[i]))
        ++i;
    const QStringView w = s.first(i);
    s = s.mid(i);
    return w;
}

struct Field {
    int low;
    int high;
    const std::u16string_view* names; ///< three-letter names from `low` on, or null
    int nameCount;
};

std::optional<int> number(QStringView s, const Field& f) {
    if (s.isEmpty())
        return std::nullopt;
    // A name's value is its index plus the low end: "mar" has index 2 in a field starting at 1 and
    // gives 3.
    if (f.names && s.size() == 3) {
        for (int i = 0; i < f.nameCount; ++i) {
            if (s.compare(QStringView(f.names[i].data(), 3), Qt::CaseInsensitive) == 0)
                return f.low + i;
        }
    }
    int v = 0;
    for (const QChar c : s) {
        // Testing v before it grows keeps it at 1000 * 10 + 9 at most, so a long run of digits
        // cannot overflow.
        if (c < u'0' || c > u'9' || v > 1000)
            return std::nullopt;
        v = v * 10 + (c.unicode() - u'0');
    }
    if (v < f.low || v > f.high)
        return std::nullopt;
    return v;
}

// One field: a comma-separated list of "*", "n" or "n-m", each with an optional "/step".
template <size_t N> bool field(QStringView text, const Field& f, std::bitset<N>& out) {
    if (text.isEmpty())
        return false;
    for (const QStringView element : text.tokenize(u',')) {
        QStringView range = element;
        int step = 1;
        if (const qsizetype slash = element.indexOf(u'/'); slash >= 0) {
            range = element.first(slash);
            // The lower bound of 1 matters: a step of 0 would keep the loop below from ever
            // ending.
            const auto s = number(element.mid(slash + 1), Field{1, f.high, nullptr, 0});
            if (!s)
                return false;
            step = *s;
        }
        int first = f.low;
        int last = f.high;
        if (range != u"*") {
            const qsizetype dash = range.indexOf(u'-');
            const auto a = number(dash < 0 ? range : range.first(dash), f);
            if (!a)
                return false;
            first = last = *a;
            if (dash >= 0) {
                const auto b = number(range.mid(dash + 1), f);
                if (!b || *b < *a)
                    return false;
                last = *b;
            } else if (step != 1) {
                // "n/step" runs from n to the end of the range, as cron reads it.
                last = f.high;
            }
        }
        // In the hour field "8-18/4" sets 8, 12 and 16; in the minute field "10/15" sets 10, 25,
        // 40 and 55.
        for (int v = first; v <= last; v += step)
            out.set(static_cast<size_t>(v));
    }
    return true;
}

bool dayMatches(const CronSchedule& s, const WallDay& d) {
    if (!s.months.test(static_cast<size_t>(d.month)))
        return false;
    const bool byDay = s.days.test(static_cast<size_t>(d.day));
    const bool byWeekday = s.weekdays.test(static_cast<size_t>(d.weekday));
    if (s.dayStar || s.weekdayStar)
        return byDay && byWeekday;
    return byDay || byWeekday;
}

} // namespace

std::optional<CronSchedule> parseCronSchedule(QStringView line, QStringView* rest) {
    CronSchedule s;
    QStringView left = line;
    const QStringView first = word(left);
    if (first.startsWith(u'@')) {
        const QStringView name = first.mid(1);
        // A negative argument selects the whole range of its field. The star flags must follow it:
        // for @monthly all weekdays are set, and without weekdayStar the either-field rule would
        // match every day.
        const auto set = [&](int minute, int hour, int day, int month, int weekday) {
            const auto put = [](auto& bits, int v, int low, int high) {
                if (v < 0) {
                    for (int i = low; i <= high; ++i)
                        bits.set(static_cast<size_t>(i));
                } else {
                    bits.set(static_cast<size_t>(v));
                }
            };
            put(s.minutes, minute, 0, 59);
            put(s.hours, hour, 0, 23);
            put(s.days, day, 1, 31);
            put(s.months, month, 1, 12);
            put(s.weekdays, weekday, 0, 6);
            s.dayStar = day < 0;
            s.weekdayStar = weekday < 0;
        };
        if (name == u"reboot")
            s.kind = CronSchedule::Kind::reboot;
        else if (name == u"yearly" || name == u"annually")
            set(0, 0, 1, 1, -1);
        else if (name == u"monthly")
            set(0, 0, 1, -1, -1);
        else if (name == u"weekly")
            set(0, 0, -1, -1, 0);
        else if (name == u"daily" || name == u"midnight")
            set(0, 0, -1, -1, -1);
        else if (name == u"hourly")
            set(0, -1, -1, -1, -1);
        else
            return std::nullopt;
    } else {
        // A braced list is evaluated left to right, so the word() calls take the fields in their
        // written order.
        const std::array<QStringView, 5> fields = {first, word(left), word(left), word(left),
                                                   word(left)};
        // One bit more than the result has, since 7 is also Sunday: "5-7" sets 5, 6 and 7 here and
        // ends up as 5, 6 and 0.
        std::bitset<8> weekdays;
        if (!field(fields[0], Field{0, 59, nullptr, 0}, s.minutes) ||
            !field(fields[1], Field{0, 23, nullptr, 0}, s.hours) ||
            !field(fields[2], Field{1, 31, nullptr, 0}, s.days) ||
            !field(fields[3], Field{1, 12, kMonthNames.data(), 12}, s.months) ||
            !field(fields[4], Field{0, 7, kDayNames.data(), 7}, weekdays))
            return std::nullopt;
        for (size_t i = 0; i < 7; ++i)
            s.weekdays.set(i, weekdays.test(i));
        if (weekdays.test(7))
            s.weekdays.set(0);
        s.dayStar = fields[2].startsWith(u'*');
        s.weekdayStar = fields[4].startsWith(u'*');
    }
    // The schedule ends at a blank; "* * * * *x" is not one.
    if (!left.isEmpty() && !blank(left.front()))
        return std::nullopt;
    if (rest)
        *rest = skipBlanks(left);
    return s;
}

std::optional<QDateTime> nextCronRun(const CronSchedule& s, const QDateTime& after,
                                     const Calendar& cal) {
    // Empty minutes must be turned away here, or the countdown below would run past bit 0.
    if (s.kind != CronSchedule::Kind::times || !after.isValid() || s.minutes.none() ||
        s.hours.none())
        return std::nullopt;
    int lastMinute = 59;
    while (!s.minutes.test(static_cast<size_t>(lastMinute)))
        --lastMinute;
    // Noon stays inside its day through every daylight-saving change.
    std::optional<QDateTime> noon = dayAt(after, 12, 0, 0, cal);
    for (int i = 0; i < kDaysSearched && noon; ++i) {
        // Where the clock shifts by an hour, 24 hours after noon is 11:00 or 13:00 of the next
        // day; dayAt sets it back to 12:00 so the shift does not add up.
        if (i > 0)
            noon = dayAt(noon->addSecs(kDaySeconds), 12, 0, 0, cal);
        const std::optional<WallDay> date = noon ? wallDay(*noon, cal) : std::nullopt;
        if (!date)
            return std::nullopt;
        if (!dayMatches(s, *date))
            continue;
        for (int h = 0; h < 24; ++h) {
            if (!s.hours.test(static_cast<size_t>(h)))
                continue;
            // The whole hour is past: no minute of it can be the answer.
            if (i == 0) {
                // For a start at 14:30 and minutes 0 and 15, the last run of hour 14 is 14:15, so
                // the hour is skipped without trying each minute.
                const auto end = dayAt(*noon, h, lastMinute, 0, cal);
                if (end && *end <= after)
                    continue;
            }
            for (int m = 0; m < 60; ++m) {
                if (!s.minutes.test(static_cast<size_t>(m)))
                    continue;
                const auto at = dayAt(*noon, h, m, 0, cal);
                // The comparison is strict: an hourly entry asked at exactly 12:00 gives 13:00.
                if (at && *at > after)
                    return at;
            }
        }
    }
    return std::nullopt;
}

} // namespace lanthorn::text
