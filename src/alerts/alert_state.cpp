/*
 * Turns the alerting state into compact JSON and back. encode and decode must agree on the same
 * keys, and values pass through small helpers: times as UTC text or null, verdicts by name, ids as
 * plain numbers. Reading is the stricter side: its helpers check kind and range and fall back to
 * an empty value, so decode returns nothing only when the bytes do not parse to an object.
 */
#include "alerts/alert_state.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace lanthorn::alerts {

using namespace Qt::StringLiterals;

bool QuietHours::contains(int minute) const {
    // Equal ends mean no quiet time at all, not a whole day.
    if (from == to)
        return false;
    if (from < to)
        return minute >= from && minute < to;
    // Wraps past midnight: with 1320 to 480 (22:00–08:00), 1380 passes the first test and 479 the
    // second, while 480 is already outside.
    return minute >= from || minute < to;
}

namespace {

QJsonValue time(const QDateTime& t) {
    if (!t.isValid())
        return QJsonValue::Null;
    return t.toUTC().toString(Qt::ISODateWithMs);
}

QDateTime readTime(const QJsonValue& v) {
    if (!v.isString())
        return {};
    QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    return t.isValid() ? t.toUTC() : QDateTime();
}

QJsonValue verdictValue(const std::optional<Verdict>& v) {
    return v ? QJsonValue(name(*v)) : QJsonValue::Null;
}

std::optional<Verdict> readVerdict(const QJsonValue& v) {
    return v.isString() ? fromName(v.toString()) : std::nullopt;
}

// Zero stands for no notification, so whatever is not a number in the quint32 range becomes 0. The
// range is tested before the cast, since converting a double that does not fit is undefined.
quint32 readId(const QJsonValue& v) {
    const double d = v.toDouble(0);
    return d >= 0 && d <= 4294967295.0 ? static_cast<quint32>(d) : 0;
}

std::optional<int> readMinute(const QJsonValue& v) {
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // The range tests come first so that the cast is defined; the cast then catches fractions:
    // 90.5 becomes 90, differs and is refused.
    if (d < 0 || d > 1439 || d != static_cast<int>(d))
        return std::nullopt;
    return static_cast<int>(d);
}

} // namespace

QByteArray encode(const State& state) {
    QJsonObject tasks;
    for (auto it = state.tasks.cbegin(); it != state.tasks.cend(); ++it) {
        QJsonObject t;
        t.insert(u"seen"_s, verdictValue(it->seen));
        t.insert(u"told"_s, verdictValue(it->told));
        t.insert(u"at"_s, time(it->toldAt));
        t.insert(u"notice"_s, static_cast<qint64>(it->notice));
        tasks.insert(it.key(), t);
    }
    QStringList muted(state.choices.muted.cbegin(), state.choices.muted.cend());
    // A QSet has no fixed order; sorting makes equal choices encode to the same bytes.
    std::sort(muted.begin(), muted.end());
    QJsonArray sent;
    for (const QDateTime& t : state.sent)
        sent.append(time(t));
    QJsonObject o;
    o.insert(u"tasks"_s, tasks);
    o.insert(u"muted"_s, QJsonArray::fromStringList(muted));
    o.insert(u"snoozed"_s, time(state.choices.snoozedUntil));
    if (state.choices.quiet)
        o.insert(u"quiet"_s, QJsonObject{{u"from"_s, state.choices.quiet->from},
                                         {u"to"_s, state.choices.quiet->to}});
    else
        o.insert(u"quiet"_s, QJsonValue::Null);
    o.insert(u"daily"_s, state.choices.daily);
    o.insert(u"sent"_s, sent);
    o.insert(u"summary"_s, static_cast<qint64>(state.summaryNotice));
    o.insert(u"held"_s, state.held);
    o.insert(u"kept"_s, state.keptNotice);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<State> decode(const QByteArray& data) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    State s;
    const QJsonObject tasks = o.value(u"tasks"_s).toObject();
    for (auto it = tasks.constBegin(); it != tasks.constEnd(); ++it) {
        const QJsonObject t = it->toObject();
        TaskMemory m;
        m.seen = readVerdict(t.value(u"seen"_s));
        m.told = readVerdict(t.value(u"told"_s));
        m.toldAt = readTime(t.value(u"at"_s));
        m.notice = readId(t.value(u"notice"_s));
        s.tasks.insert(it.key(), m);
    }
    for (const QJsonValue& v : o.value(u"muted"_s).toArray())
        if (v.isString())
            s.choices.muted.insert(v.toString());
    s.choices.snoozedUntil = readTime(o.value(u"snoozed"_s));
    const QJsonObject quiet = o.value(u"quiet"_s).toObject();
    const auto from = readMinute(quiet.value(u"from"_s));
    const auto to = readMinute(quiet.value(u"to"_s));
    // Half a range is no range: with one end missing or out of bounds, quiet hours stay unset
    // instead of borrowing the default for that end.
    if (from && to)
        s.choices.quiet = QuietHours{*from, *to};
    s.choices.daily = o.value(u"daily"_s).toBool(false);
    for (const QJsonValue& v : o.value(u"sent"_s).toArray())
        if (const QDateTime t = readTime(v); t.isValid())
            s.sent.append(t);
    s.summaryNotice = readId(o.value(u"summary"_s));
    s.held = o.value(u"held"_s).toBool(false);
    s.keptNotice = o.value(u"kept"_s).toBool(false);
    return s;
}

} // namespace lanthorn::alerts
