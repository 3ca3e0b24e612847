#include "discovery/schedule_sentence.h"

#include "discovery/property_list.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <cmath>
#include <limits>

namespace lanthorn::Schedule {

namespace {

using namespace Qt::StringLiterals;

// libplist 2.3 added plist_int_val_is_negative; 2.2 stores every integer as a uint whose bits
// are read as two's complement. Where the real function exists it wins overload resolution
// over this stand-in, which answers "unknown".
namespace fallback {
template <typename Node> int plist_int_val_is_negative(Node) {
    return -1;
}
} // namespace fallback

int integerSign(plist_t node) {
    using namespace fallback;
    return plist_int_val_is_negative(node);
}

QString twoDigits(qint64 n) {
    return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

QString calendarPart(plist_t value) {
    if (PropertyList::isDictionary(value) && plist_dict_get_size(value) == 2) {
        const auto hour = integer(PropertyList::item(value, "Hour"));
        const auto minute = integer(PropertyList::item(value, "Minute"));
        if (hour && minute && *hour >= 0 && *hour <= 23 && *minute >= 0 && *minute <= 59)
            return u"每天 "_s + twoDigits(*hour) + u':' + twoDigits(*minute);
    }
    return u"日历计划"_s;
}

// A decimal integer as a plain number reading takes it: an optional sign, then ASCII digits.
std::optional<qint64> decimal(QStringView s) {
    qsizetype i = 0;
    bool negative = false;
    if (!s.isEmpty() && (s.front() == u'+' || s.front() == u'-')) {
        negative = s.front() == u'-';
        i = 1;
    }
    if (i == s.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        if (value > (std::numeric_limits<qint64>::max() - (c - u'0')) / 10)
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return negative ? -value : value;
}

std::optional<qint64> inRange(const std::optional<QString>& text, qint64 low, qint64 high) {
    if (!text)
        return std::nullopt;
    const auto n = decimal(*text);
    if (!n || *n < low || *n > high)
        return std::nullopt;
    return n;
}

const QHash<QString, QString>& dayNames() {
    static const QHash<QString, QString> names = {
        {u"MO"_s, u"一"_s}, {u"TU"_s, u"二"_s}, {u"WE"_s, u"三"_s}, {u"TH"_s, u"四"_s},
        {u"FR"_s, u"五"_s}, {u"SA"_s, u"六"_s}, {u"SU"_s, u"日"_s},
    };
    return names;
}

const QSet<QString>& ruleNames() {
    static const QSet<QString> names = {u"FREQ"_s,     u"BYHOUR"_s, u"BYMINUTE"_s,
                                        u"BYSECOND"_s, u"BYDAY"_s,  u"INTERVAL"_s};
    return names;
}

std::optional<QString> codexSentence(const QString& rule) {
    if (rule.toUtf8().size() > 512)
        return std::nullopt;
    QStringView body(rule);
    if (body.startsWith(u"RRULE:"))
        body = body.mid(6);

    QHash<QString, QString> fields;
    for (const QStringView piece : body.split(u';', Qt::SkipEmptyParts)) {
        const auto parts = piece.split(u'=', Qt::SkipEmptyParts);
        if (parts.size() != 2)
            return std::nullopt;
        const QString name = parts[0].toString();
        if (!ruleNames().contains(name) || fields.contains(name))
            return std::nullopt;
        fields.insert(name, parts[1].toString());
    }
    const auto field = [&](const QString& name) -> std::optional<QString> {
        const auto it = fields.constFind(name);
        if (it == fields.cend())
            return std::nullopt;
        return *it;
    };

    const auto interval = inRange(field(u"INTERVAL"_s).value_or(u"1"_s), 1, 99999);
    if (!interval)
        return std::nullopt;
    const auto freq = field(u"FREQ"_s);
    if (freq == u"HOURLY"_s || freq == u"MINUTELY"_s) {
        if (fields.contains(u"BYDAY"_s) || fields.contains(u"BYHOUR"_s) ||
            fields.contains(u"BYMINUTE"_s))
            return std::nullopt;
        return u"每 "_s + QString::number(*interval) + u' ' +
               (freq == u"HOURLY"_s ? u"小时"_s : u"分钟"_s);
    }

    const auto second = field(u"BYSECOND"_s);
    if (*interval != 1 || (second && *second != u"0"_s))
        return std::nullopt;
    QString start;
    if (freq == u"DAILY"_s)
        start = u"每天"_s;
    else if (freq == u"WEEKLY"_s)
        start = u"每周"_s;
    else
        return std::nullopt;

    if (const auto days = field(u"BYDAY"_s)) {
        QStringList mapped;
        QSet<QString> seen;
        for (const QString& code : days->split(u',')) {
            const auto it = dayNames().constFind(code);
            if (it == dayNames().cend() || seen.contains(code))
                return std::nullopt;
            seen.insert(code);
            mapped.append(*it);
        }
        start = *days == u"MO,TU,WE,TH,FR"_s ? u"周一至周五"_s : u"每周"_s + mapped.join(u"、"_s);
    }

    const auto hour = inRange(field(u"BYHOUR"_s), 0, 23);
    const auto minute = inRange(field(u"BYMINUTE"_s), 0, 59);
    if (!hour || !minute)
        return std::nullopt;
    return start + u' ' + twoDigits(*hour) + u':' + twoDigits(*minute);
}

} // namespace

std::optional<qint64> integer(plist_t value) {
    if (!value)
        return std::nullopt;
    switch (plist_get_node_type(value)) {
    case PLIST_UINT: {
        uint64_t bits = 0;
        plist_get_uint_val(value, &bits);
        // Known to be non-negative yet above the signed range: it does not fit.
        if (integerSign(value) == 0 &&
            bits > static_cast<uint64_t>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(bits);
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(value, &d);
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

QString trigger(plist_t definition) {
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
    if (const plist_t calendar = PropertyList::item(definition, "StartCalendarInterval"))
        parts.append(calendarPart(calendar));
    const plist_t keepAlive = PropertyList::item(definition, "KeepAlive");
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

QString codex(const std::optional<QString>& rule) {
    if (!rule)
        return u"按 Codex 计划"_s;
    return codexSentence(*rule).value_or(u"按 Codex 计划"_s);
}

} // namespace lanthorn::Schedule
