/*
 * Puts cron schedules, systemd calendar expressions and timer spans into a few words. cron and
 * calendar both reduce their input to a Times value, and sentence words it or gives up with
 * nothing. On giving up, cron answers with the calendarFallback phrase, whereas calendar returns
 * nothing and leaves the choice to its caller. monotonic and span stand apart and word timers that
 * count from an event.
 */
#include "presentation/schedule_texts.h"

#include <QStringList>

#include <array>

namespace lanthorn::schedule_texts {

namespace {

using namespace Qt::StringLiterals;

// Indexed by weekday number, with 0 as Sunday and 6 as Saturday.
constexpr std::array<char16_t, 7> kDayNames = {u'日', u'一', u'二', u'三', u'四', u'五', u'六'};
constexpr int kMostTimes = 4;

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

// "周一至周五", "周一", "周一、三、五"; Monday first, Sunday last.
QString days(const QList<int>& weekdays) {
    // The comparison includes the order, so only an ascending list gets the short form.
    if (weekdays == QList<int>{1, 2, 3, 4, 5})
        return u"周一至周五"_s;
    QString out = u"周"_s;
    bool first = true;
    // Sunday is 0 but is visited last: {0, 3} reads "周三、日".
    for (const int d : {1, 2, 3, 4, 5, 6, 0}) {
        if (!weekdays.contains(d))
            continue;
        if (!first)
            out += u'、';
        out += QChar(kDayNames[static_cast<size_t>(d)]);
        first = false;
    }
    return out;
}

// The day part and a list of times of day ("08:30、18:30"), or nothing beyond a few times.
std::optional<QString> atTimes(const QString& day, const QList<int>& hours,
                               const QList<int>& minutes) {
    // The limit counts pairs, since each hour meets each minute: two hours with two minutes give
    // four times and still fit.
    if (hours.isEmpty() || minutes.isEmpty() || hours.size() * minutes.size() > kMostTimes)
        return std::nullopt;
    QStringList times;
    for (const int h : hours) {
        for (const int m : minutes)
            times.append(twoDigits(h) + u':' + twoDigits(m));
    }
    return day + u' ' + times.join(u'、');
}

// What a schedule says, in the fields both tables share: every value of a field is an
// absent list.
struct Times {
    std::optional<QList<int>> weekdays;
    std::optional<int> month;
    std::optional<int> day;
    std::optional<QList<int>> hours;
    std::optional<QList<int>> minutes;
    int hourStep = 0;
    int minuteStep = 0;
};

std::optional<QString> sentence(const Times& t) {
    const bool everyDay = !t.weekdays && !t.month && !t.day;
    // Repetitions within the day.
    if (everyDay && !t.hours) {
        if (!t.minutes)
            return u"每 1 分钟"_s;
        // Only a divisor of 60 repeats evenly. A step of 15 reads "每 15 分钟", while 0, 7, ... 56
        // leaves a gap of four minutes before the next hour and gets no sentence.
        if (t.minuteStep > 0 && 60 % t.minuteStep == 0)
            return u"每 "_s + QString::number(t.minuteStep) + u" 分钟"_s;
        if (*t.minutes == QList<int>{0})
            return u"每 1 小时"_s;
        return std::nullopt;
    }
    // Hours 0, 6, 12, 18 at minute 0 read "每 6 小时"; at minute 30 they fall through and are listed
    // as four times.
    if (everyDay && t.hourStep > 0 && 24 % t.hourStep == 0 && t.minutes &&
        *t.minutes == QList<int>{0})
        return u"每 "_s + QString::number(t.hourStep) + u" 小时"_s;
    // From here on clock times are listed, so both fields must be restricted; every minute of hour
    // 8 gets no sentence.
    if (!t.hours || !t.minutes)
        return std::nullopt;
    QString day;
    if (t.weekdays && (t.month || t.day))
        return std::nullopt;
    if (t.weekdays)
        day = days(*t.weekdays);
    else if (t.month && t.day)
        day =
            u"每年 "_s + QString::number(*t.month) + u" 月 "_s + QString::number(*t.day) + u" 日"_s;
    else if (t.day)
        day = u"每月 "_s + QString::number(*t.day) + u" 日"_s;
    else if (t.month)
        return std::nullopt;
    else
        day = u"每天"_s;
    return atTimes(day, *t.hours, *t.minutes);
}

// A full field becomes an absent list, the form sentence expects. An empty one stays an empty
// list, which atTimes refuses for hours and minutes.
template <size_t N>
std::optional<QList<int>> values(const std::bitset<N>& bits, int low, int high) {
    QList<int> out;
    for (int v = low; v <= high; ++v) {
        if (bits.test(static_cast<size_t>(v)))
            out.append(v);
    }
    if (out.size() == high - low + 1)
        return std::nullopt;
    return out;
}

// The step of a field that holds exactly 0, n, 2n, ... up to its end, else 0.
int stepOf(const std::optional<QList<int>>& v, int high) {
    if (!v || v->size() < 2 || v->front() != 0)
        return 0;
    const int n = (*v)[1];
    for (int i = 0; i < v->size(); ++i) {
        if ((*v)[i] != i * n)
            return 0;
    }
    // The next value has to fall past the end, or the field stops early: with a high of 59, 0, 20,
    // 40 gives 20, but 0, 20 gives 0. Whether the step divides the field evenly is left to
    // sentence.
    return v->back() + n > high ? n : 0;
}

} // namespace

QString cron(const text::CronSchedule& s) {
    if (s.kind == text::CronSchedule::Kind::reboot)
        return u"开机时"_s;
    Times t;
    t.minutes = values(s.minutes, 0, 59);
    t.hours = values(s.hours, 0, 23);
    t.minuteStep = stepOf(t.minutes, 59);
    t.hourStep = stepOf(t.hours, 23);
    const auto months = values(s.months, 1, 12);
    auto days = values(s.days, 1, 31);
    auto weekdays = values(s.weekdays, 0, 6);
    // Without a "*" either field matching is enough, so one field that takes every value
    // makes every day match.
    if (!s.dayStar && !s.weekdayStar && (!days || !weekdays)) {
        // With days 1-31 and weekday 1 at 08:00, this gives "每天 08:00" instead of naming Monday.
        days.reset();
        weekdays.reset();
    }
    if (months) {
        if (months->size() != 1)
            return calendarFallback();
        t.month = months->front();
    }
    // Both day fields restricted: cron takes either, or both when one begins with "*";
    // neither has a few words.
    if (days && weekdays)
        return calendarFallback();
    if (days) {
        // Times holds a single day, so a list such as 1 and 15 gets the general phrase.
        if (days->size() != 1)
            return calendarFallback();
        t.day = days->front();
    }
    t.weekdays = weekdays;
    return sentence(t).value_or(calendarFallback());
}

std::optional<QString> calendar(QStringView normalized) {
    const auto c = text::parseSystemdCalendar(normalized);
    if (!c)
        return std::nullopt;
    Times t;
    // A list that names every value means the same as none, so it is made absent here; the steps
    // below are kept only where a list remains.
    t.weekdays = c->weekdays && c->weekdays->size() < 7 ? c->weekdays : std::nullopt;
    t.month = c->month;
    t.day = c->day;
    t.hours = c->hours && c->hours->size() < 24 ? c->hours : std::nullopt;
    t.minutes = c->minutes && c->minutes->size() < 60 ? c->minutes : std::nullopt;
    t.hourStep = t.hours ? c->hourStep : 0;
    t.minuteStep = t.minutes ? c->minuteStep : 0;
    return sentence(t);
}

QString span(quint64 usec) {
    const quint64 seconds = usec / 1000000;
    if (seconds == 0)
        return u"1 秒内"_s;
    // The largest unit that divides evenly wins: 5400 seconds read "90 分钟", 90 seconds "90 秒".
    // With a fraction of a second left the larger units are skipped and the fraction is cut, so
    // 60.5 seconds read "60 秒".
    if (usec % 1000000 == 0) {
        if (seconds % 86400 == 0)
            return QString::number(seconds / 86400) + u" 天"_s;
        if (seconds % 3600 == 0)
            return QString::number(seconds / 3600) + u" 小时"_s;
        if (seconds % 60 == 0)
            return QString::number(seconds / 60) + u" 分钟"_s;
    }
    return QString::number(seconds) + u" 秒"_s;
}

std::optional<QString> monotonic(QStringView base, quint64 usec) {
    // These two count from the unit's own last run and so repeat; the bases below count from one
    // event, which the text names.
    if (base == u"OnUnitActiveUSec" || base == u"OnUnitInactiveUSec")
        return u"每 "_s + span(usec);
    if (base == u"OnBootUSec")
        return u"开机后 "_s + span(usec);
    if (base == u"OnStartupUSec")
        return u"登录后 "_s + span(usec);
    if (base == u"OnActiveUSec")
        return u"启用后 "_s + span(usec);
    return std::nullopt;
}

QString service(bool atLogin) {
    return atLogin ? u"登录时"_s : u"按需"_s;
}

QString calendarFallback() {
    return u"日历计划"_s;
}

} // namespace lanthorn::schedule_texts
