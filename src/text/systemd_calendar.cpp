#include "text/systemd_calendar.h"

#include <array>
#include <string_view>

namespace lanthorn::text {

namespace {

// In systemd's order of the week, Monday first; the value is Sunday-based.
constexpr std::array<std::pair<std::u16string_view, int>, 7> kWeekdays = {{
    {u"Mon", 1},
    {u"Tue", 2},
    {u"Wed", 3},
    {u"Thu", 4},
    {u"Fri", 5},
    {u"Sat", 6},
    {u"Sun", 0},
}};

std::optional<int> twoDigits(QStringView s, int low, int high) {
    if (s.size() != 2 || !s[0].isDigit() || !s[1].isDigit())
        return std::nullopt;
    const int v = (s[0].unicode() - u'0') * 10 + (s[1].unicode() - u'0');
    if (v < low || v > high)
        return std::nullopt;
    return v;
}

int weekdayIndex(QStringView name) {
    for (size_t i = 0; i < kWeekdays.size(); ++i) {
        if (name == kWeekdays[i].first)
            return static_cast<int>(i);
    }
    return -1;
}

// "Mon", "Mon..Fri", "Mon,Wed,Fri", "Mon..Wed,Sat": systemd's order, Monday first.
std::optional<QList<int>> weekdays(QStringView s) {
    std::array<bool, 7> set{};
    for (const QStringView part : s.tokenize(u',')) {
        const qsizetype dots = part.indexOf(u"..");
        const int a = weekdayIndex(dots < 0 ? part : part.first(dots));
        const int b = dots < 0 ? a : weekdayIndex(part.mid(dots + 2));
        if (a < 0 || b < a)
            return std::nullopt;
        for (int i = a; i <= b; ++i)
            set[static_cast<size_t>(i)] = true;
    }
    QList<int> out;
    for (int d = 0; d < 7; ++d) {
        // Sunday first in the result.
        const size_t i = d == 0 ? 6 : static_cast<size_t>(d - 1);
        if (set[i])
            out.append(d);
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

// "*", "08", "08,18", "08..10", "00/15" (a repetition from 0).
bool timeField(QStringView s, int high, std::optional<QList<int>>& out, int& step) {
    if (s == u"*") {
        out.reset();
        return true;
    }
    QList<int> values;
    if (const qsizetype slash = s.indexOf(u'/'); slash >= 0) {
        if (s.first(slash) != u"00")
            return false;
        bool ok = false;
        const int n = s.mid(slash + 1).toInt(&ok);
        if (!ok || n < 1 || n > high || s.mid(slash + 1).startsWith(u'0'))
            return false;
        for (int v = 0; v <= high; v += n)
            values.append(v);
        step = n;
        out = values;
        return true;
    }
    std::array<bool, 60> set{};
    for (const QStringView part : s.tokenize(u',')) {
        const qsizetype dots = part.indexOf(u"..");
        const auto a = twoDigits(dots < 0 ? part : part.first(dots), 0, high);
        const auto b = dots < 0 ? a : twoDigits(part.mid(dots + 2), 0, high);
        if (!a || !b || *b < *a)
            return false;
        for (int v = *a; v <= *b; ++v)
            set[static_cast<size_t>(v)] = true;
    }
    for (int v = 0; v <= high; ++v) {
        if (set[static_cast<size_t>(v)])
            values.append(v);
    }
    out = values;
    return !values.isEmpty();
}

} // namespace

std::optional<SystemdCalendar> parseSystemdCalendar(QStringView normalized) {
    QList<QStringView> words;
    for (const QStringView w : normalized.tokenize(u' ', Qt::SkipEmptyParts))
        words.append(w);
    SystemdCalendar c;
    if (words.size() == 3) {
        c.weekdays = weekdays(words.takeFirst());
        if (!c.weekdays)
            return std::nullopt;
    }
    if (words.size() != 2)
        return std::nullopt;

    const QList<QStringView> date = words[0].split(u'-');
    if (date.size() != 3 || date[0] != u"*")
        return std::nullopt;
    if (date[1] != u"*") {
        c.month = twoDigits(date[1], 1, 12);
        if (!c.month)
            return std::nullopt;
    }
    if (date[2] != u"*") {
        c.day = twoDigits(date[2], 1, 31);
        if (!c.day)
            return std::nullopt;
    }

    const QList<QStringView> time = words[1].split(u':');
    if (time.size() != 3 || time[2] != u"00")
        return std::nullopt;
    if (!timeField(time[0], 23, c.hours, c.hourStep) ||
        !timeField(time[1], 59, c.minutes, c.minuteStep))
        return std::nullopt;
    return c;
}

QList<CalendarRule> calendarRules(const SystemdCalendar& c) {
    QList<CalendarRule> rules;
    if (c.day && c.weekdays)
        return rules;
    const auto each = [](const std::optional<QList<int>>& values) {
        QList<std::optional<int>> out;
        if (!values)
            out.append(std::nullopt);
        else
            out.append(QList<std::optional<int>>(values->begin(), values->end()));
        return out;
    };
    for (const auto weekday : each(c.weekdays)) {
        for (const auto hour : each(c.hours)) {
            for (const auto minute : each(c.minutes))
                rules.append(CalendarRule{c.month, c.day, weekday, hour, minute});
        }
    }
    return rules;
}

} // namespace lanthorn::text
