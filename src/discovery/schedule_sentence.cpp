#include "discovery/schedule_sentence.h"

#include "discovery/property_list.h"
#include "text/decimal.h"
#include "text/unicode.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace lanthorn::schedule {

namespace {

using namespace Qt::StringLiterals;

QString twoDigits(qint64 n) {
    return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

QString calendarPart(const PlistValue* value) {
    if (PropertyList::isDictionary(value) && value->members.size() == 2) {
        const auto hour = integer(PropertyList::item(value, "Hour"));
        const auto minute = integer(PropertyList::item(value, "Minute"));
        if (hour && minute && *hour >= 0 && *hour <= 23 && *minute >= 0 && *minute <= 59)
            return u"每天 "_s + twoDigits(*hour) + u':' + twoDigits(*minute);
    }
    return u"日历计划"_s;
}

std::optional<qint64> inRange(std::optional<QStringView> text, qint64 low, qint64 high) {
    if (!text)
        return std::nullopt;
    const auto n = text::decimalInteger(*text);
    if (!n || *n < low || *n > high)
        return std::nullopt;
    return n;
}

// The rule parts that are understood, in a fixed order; any other name gives the fallback.
enum Part { freqPart, byHourPart, byMinutePart, bySecondPart, byDayPart, intervalPart, partCount };
constexpr std::array<std::u16string_view, partCount> kPartNames = {
    u"FREQ", u"BYHOUR", u"BYMINUTE", u"BYSECOND", u"BYDAY", u"INTERVAL"};

// Day codes and their names, in the order of the week.
constexpr std::array<std::pair<std::u16string_view, char16_t>, 7> kDays = {{
    {u"MO", u'一'},
    {u"TU", u'二'},
    {u"WE", u'三'},
    {u"TH", u'四'},
    {u"FR", u'五'},
    {u"SA", u'六'},
    {u"SU", u'日'},
}};

std::optional<QString> codexSentence(QStringView rule,
                                     QList<text::CalendarRule>* calendar = nullptr) {
    if (text::utf8Length(rule) > 512)
        return std::nullopt;
    if (rule.startsWith(u"RRULE:"))
        rule = rule.mid(6);

    std::array<std::optional<QStringView>, partCount> fields;
    for (const QStringView piece : rule.tokenize(u';', Qt::SkipEmptyParts)) {
        std::array<QStringView, 2> parts;
        int count = 0;
        for (const QStringView p : piece.tokenize(u'=', Qt::SkipEmptyParts)) {
            if (count == 2)
                return std::nullopt;
            parts[static_cast<size_t>(count++)] = p;
        }
        if (count != 2)
            return std::nullopt;
        const auto known = std::find(kPartNames.begin(), kPartNames.end(), parts[0]);
        if (known == kPartNames.end())
            return std::nullopt;
        auto& slot = fields[static_cast<size_t>(known - kPartNames.begin())];
        if (slot)
            return std::nullopt;
        slot = parts[1];
    }
    const auto field = [&](Part p) { return fields[static_cast<size_t>(p)]; };

    const auto interval = inRange(field(intervalPart).value_or(u"1"), 1, 99999);
    if (!interval)
        return std::nullopt;
    const auto freq = field(freqPart);
    if (freq == u"HOURLY" || freq == u"MINUTELY") {
        if (field(byDayPart) || field(byHourPart) || field(byMinutePart))
            return std::nullopt;
        return u"每 "_s + QString::number(*interval) + u' ' +
               (freq == u"HOURLY" ? u"小时"_s : u"分钟"_s);
    }

    const auto second = field(bySecondPart);
    if (*interval != 1 || (second && *second != u"0"))
        return std::nullopt;
    QString start;
    if (freq == u"DAILY")
        start = u"每天"_s;
    else if (freq == u"WEEKLY")
        start = u"每周"_s;
    else
        return std::nullopt;

    QList<int> weekdays; // launchd numbering, Sunday 0
    if (const auto days = field(byDayPart)) {
        QString mapped;
        std::array<bool, kDays.size()> seen{};
        for (const QStringView code : days->tokenize(u',')) {
            const auto day = std::find_if(kDays.begin(), kDays.end(),
                                          [&](const auto& d) { return code == d.first; });
            if (day == kDays.end())
                return std::nullopt;
            bool& met = seen[static_cast<size_t>(day - kDays.begin())];
            if (met)
                return std::nullopt;
            met = true;
            weekdays.append(static_cast<int>(day - kDays.begin() + 1) % 7);
            if (!mapped.isEmpty())
                mapped += u'、';
            mapped += QChar(day->second);
        }
        start = *days == u"MO,TU,WE,TH,FR" ? u"周一至周五"_s : u"每周"_s + mapped;
    }

    const auto hour = inRange(field(byHourPart), 0, 23);
    const auto minute = inRange(field(byMinutePart), 0, 59);
    if (!hour || !minute)
        return std::nullopt;
    if (calendar) {
        const auto at = [&](std::optional<int> weekday) {
            return text::CalendarRule{std::nullopt, std::nullopt, weekday, static_cast<int>(*hour),
                                      static_cast<int>(*minute)};
        };
        for (const int d : weekdays)
            calendar->append(at(d));
        if (weekdays.isEmpty() && freq == u"DAILY")
            calendar->append(at(std::nullopt));
    }
    return start + u' ' + twoDigits(*hour) + u':' + twoDigits(*minute);
}

} // namespace

std::optional<qint64> integer(const PlistValue* value) {
    if (!value)
        return std::nullopt;
    switch (value->kind) {
    case PlistValue::Kind::integer:
        if (value->beyondSigned)
            return std::nullopt;
        return value->integer;
    case PlistValue::Kind::real: {
        const double d = value->real;
        // 2^63 is exact as a double; the signed range is [-2^63, 2^63).
        constexpr double kLimit = 9223372036854775808.0;
        if (!std::isfinite(d) || std::trunc(d) != d || d < -kLimit || d >= kLimit)
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    default:
        return std::nullopt;
    }
}

QString trigger(const PlistValue* definition) {
    QStringList parts;
    if (const auto seconds = integer(PropertyList::item(definition, "StartInterval"));
        seconds && *seconds > 0) {
        const qint64 n = *seconds;
        if (n % 3600 == 0)
            parts.append(u"每 "_s + QString::number(n / 3600) + u" 小时"_s);
        else if (n % 60 == 0)
            parts.append(u"每 "_s + QString::number(n / 60) + u" 分钟"_s);
        else
            parts.append(u"每 "_s + QString::number(n) + u" 秒"_s);
    }
    if (const PlistValue* calendar = PropertyList::item(definition, "StartCalendarInterval"))
        parts.append(calendarPart(calendar));
    const PlistValue* keepAlive = PropertyList::item(definition, "KeepAlive");
    if (PropertyList::isBooleanTrue(keepAlive))
        parts.append(u"持续保活"_s);
    else if (PropertyList::isDictionary(keepAlive))
        parts.append(u"按条件保活"_s);
    if (PropertyList::isBooleanTrue(PropertyList::item(definition, "RunAtLoad")))
        parts.append(u"加载时"_s);
    for (const char* key :
         {"WatchPaths", "QueueDirectories", "Sockets", "LaunchEvents", "MachServices"}) {
        if (PropertyList::item(definition, key)) {
            parts.append(u"事件触发"_s);
            break;
        }
    }
    if (parts.isEmpty())
        return u"触发方式待核对"_s;
    return parts.join(u" · "_s);
}

QList<text::CalendarRule> calendar(const PlistValue* definition) {
    const PlistValue* value = PropertyList::item(definition, "StartCalendarInterval");
    if (!value)
        return {};
    const auto one = [](const PlistValue* node) -> std::optional<text::CalendarRule> {
        if (!PropertyList::isDictionary(node))
            return std::nullopt;
        text::CalendarRule r;
        qsizetype known = 0;
        for (const auto& [key, slot] :
             {std::pair{"Month", &r.month}, std::pair{"Day", &r.day},
              std::pair{"Weekday", &r.weekday}, std::pair{"Hour", &r.hour},
              std::pair{"Minute", &r.minute}}) {
            const PlistValue* item = PropertyList::item(node, key);
            if (!item)
                continue;
            ++known;
            const auto n = integer(item);
            if (!n || *n < 0 || *n > 59)
                return std::nullopt;
            *slot = static_cast<int>(*n);
        }
        // Any other key would change when it fires in a way not read here.
        if (known != node->members.size() || !r.valid())
            return std::nullopt;
        return r;
    };
    QList<text::CalendarRule> rules;
    if (value->kind == PlistValue::Kind::array) {
        for (const PlistValue* element : value->elements) {
            const auto r = one(element);
            if (!r)
                return {};
            rules.append(*r);
        }
        return rules;
    }
    if (const auto r = one(value))
        rules.append(*r);
    return rules;
}

CodexSchedule codex(const std::optional<QString>& rule) {
    CodexSchedule schedule;
    std::optional<QString> sentence;
    if (rule)
        sentence = codexSentence(*rule, &schedule.calendar);
    if (!sentence)
        schedule.calendar.clear();
    schedule.sentence = sentence.value_or(u"按 Codex 计划"_s);
    return schedule;
}

} // namespace lanthorn::schedule
