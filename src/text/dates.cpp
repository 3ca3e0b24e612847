#include "text/dates.h"

#include "platform/system_zone.h"
#include "text/icu_bridge.h"
#include "text/locale_text.h"
#include "text/posix_zone.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <QMutex>
#include <QMutexLocker>
#include <QTimeZone>
#include <atomic>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace lanthorn::text {

namespace {

// Written only by setDefaultZone; read under the lock only when a thread's copy is stale.
QMutex g_zoneMutex;
QByteArray g_zoneOverride;
std::atomic<int> g_zoneGeneration{0};

icu::UnicodeString icuText(const QByteArray& s) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(s.constData(), static_cast<int32_t>(s.size())));
}

void changeOf(const PosixZone::Change& c, int8_t& month, int8_t& day, int8_t& weekday,
              int32_t& millis) {
    month = static_cast<int8_t>(c.month - 1);
    if (c.week == 0) {
        day = static_cast<int8_t>(c.day);
        weekday = 0; // a fixed day of the month
    } else {
        day = static_cast<int8_t>(c.week == 5 ? -1 : c.week);
        weekday = static_cast<int8_t>(c.weekday + 1);
    }
    millis = c.seconds * 1000;
}

// A POSIX rule as a zone with one yearly rule; nothing when ICU cannot hold it.
std::unique_ptr<icu::TimeZone> ruleZone(const QByteArray& text) {
    const auto z = parsePosixZone(text);
    if (!z)
        return nullptr;
    const icu::UnicodeString id = icuText(text);
    if (!z->daylight || z->daylight->offset == z->standardOffset)
        return std::make_unique<icu::SimpleTimeZone>(z->standardOffset * 1000, id);
    int8_t sm = 0, sd = 0, sw = 0, em = 0, ed = 0, ew = 0;
    int32_t st = 0, et = 0;
    changeOf(z->daylight->start, sm, sd, sw, st);
    changeOf(z->daylight->end, em, ed, ew, et);
    UErrorCode status = U_ZERO_ERROR;
    // Both changes at local wall time, as the C library reads them.
    auto zone = std::make_unique<icu::SimpleTimeZone>(
        z->standardOffset * 1000, id, sm, sd, sw, st, icu::SimpleTimeZone::WALL_TIME, em, ed, ew,
        et, icu::SimpleTimeZone::WALL_TIME, (z->daylight->offset - z->standardOffset) * 1000,
        status);
    if (U_FAILURE(status))
        return nullptr;
    return zone;
}

std::unique_ptr<icu::TimeZone> zoneOf(const Calendar& cal) {
    if (cal.zone.isEmpty())
        return std::unique_ptr<icu::TimeZone>(icu::TimeZone::detectHostTimeZone());
    const icu::UnicodeString id = icuText(cal.zone);
    // A zone of the tz database, as the C library finds its file first; ICU's own custom ids
    // ("GMT+5") are not among them, and read as POSIX rules with the opposite sign.
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString canonicalId;
    UBool system = false;
    icu::TimeZone::getCanonicalID(id, canonicalId, system, status);
    if (U_SUCCESS(status) && system)
        return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(id));
    if (auto rule = ruleZone(cal.zone))
        return rule;
    // Neither: UTC, as the C library reads a TZ it cannot understand.
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::getGMT()->clone());
}

std::unique_ptr<icu::Calendar> newCalendar(const Calendar& cal) {
    UErrorCode status = U_ZERO_ERROR;
    auto c = std::make_unique<icu::GregorianCalendar>(zoneOf(cal).release(), status);
    if (U_FAILURE(status))
        return nullptr;
    c->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    c->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    c->setLenient(true);
    return c;
}

// One calendar of the zone asked for last, kept per thread: making one resolves the default
// locale's week data and loads the zone, which costs far more than the arithmetic asked of it.
// Every use starts with setTime, which clears whatever fields the previous use set. Without
// a zone name the host zone is detected again each time, as it may have changed.
class CalendarSlot {
public:
    icu::Calendar* get(const Calendar& cal) {
        if (cal.zone.isEmpty()) {
            m_fresh = newCalendar(cal);
            return m_fresh.get();
        }
        if (!m_kept || m_zone != cal.zone) {
            m_kept = newCalendar(cal);
            m_zone = m_kept ? cal.zone : QByteArray();
        }
        return m_kept.get();
    }

private:
    QByteArray m_zone;
    std::unique_ptr<icu::Calendar> m_kept;
    std::unique_ptr<icu::Calendar> m_fresh;
};

icu::Calendar* calendarOf(const Calendar& cal) {
    thread_local CalendarSlot slot;
    return slot.get(cal);
}

UDate toUDate(const QDateTime& t) {
    return static_cast<UDate>(t.toMSecsSinceEpoch());
}

QDateTime fromUDate(UDate d) {
    static const QTimeZone utc = QTimeZone::utc();
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(d)), utc);
}

QString formatWithSkeleton(const QDateTime& t, const icu::Locale& loc, const char* skeleton,
                           const Calendar& cal) {
    UErrorCode status = U_ZERO_ERROR;
    // A pattern generator loads the locale's whole date data (about as much work as a
    // hundred formats), and its answer for one locale and skeleton never changes.
    thread_local std::map<std::string, icu::UnicodeString> patterns;
    const std::string key = std::string(loc.getName()) + '|' + skeleton;
    auto known = patterns.find(key);
    if (known == patterns.end()) {
        std::unique_ptr<icu::DateTimePatternGenerator> gen(
            icu::DateTimePatternGenerator::createInstance(loc, status));
        if (U_FAILURE(status) || !gen)
            return {};
        const icu::UnicodeString best = gen->getBestPattern(icu::UnicodeString::fromUTF8(skeleton),
                                                            UDATPG_MATCH_HOUR_FIELD_LENGTH, status);
        if (U_FAILURE(status))
            return {};
        known = patterns.emplace(key, best).first;
    }
    const icu::UnicodeString& pattern = known->second;
    icu::SimpleDateFormat fmt(pattern, loc, status);
    if (U_FAILURE(status))
        return {};
    fmt.adoptTimeZone(zoneOf(cal).release());
    icu::UnicodeString out;
    fmt.format(toUDate(t), out);
    return fromIcu(out);
}

} // namespace

Calendar Calendar::current() {
    thread_local int generation = -1;
    thread_local QByteArray zone;
    const int gen = g_zoneGeneration.load(std::memory_order_acquire);
    if (generation != gen) {
        QMutexLocker lock(&g_zoneMutex);
        zone = g_zoneOverride;
        generation = gen;
    }
    // ICU learns the host zone once per process; the system's setting is read at every call,
    // so a changed zone counts from the next scan on.
    return Calendar{zone.isEmpty() ? platform::systemZone() : zone};
}

void setDefaultZone(const QByteArray& zone) {
    {
        QMutexLocker lock(&g_zoneMutex);
        g_zoneOverride = zone;
    }
    g_zoneGeneration.fetch_add(1, std::memory_order_release);
}

std::optional<QDateTime> dayAt(const QDateTime& t, int hour, int minute, int second,
                               const Calendar& cal) {
    if (!t.isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 59)
        return std::nullopt;
    icu::Calendar* const c = calendarOf(cal);
    if (!c)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    c->setTime(toUDate(t), status);
    if (U_FAILURE(status))
        return std::nullopt;
    c->set(UCAL_HOUR_OF_DAY, hour);
    c->set(UCAL_MINUTE, minute);
    c->set(UCAL_SECOND, second);
    c->set(UCAL_MILLISECOND, 0);
    const UDate d = c->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return fromUDate(d);
}

QList<QDateTime> wallTimes(const QDateTime& t, int hour, int minute, const Calendar& cal) {
    if (!t.isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return {};
    icu::Calendar* const c = calendarOf(cal);
    if (!c)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    const auto at = [&](UCalendarWallTimeOption repeated) -> std::optional<UDate> {
        c->setRepeatedWallTimeOption(repeated);
        c->setTime(toUDate(t), status);
        c->set(UCAL_HOUR_OF_DAY, hour);
        c->set(UCAL_MINUTE, minute);
        c->set(UCAL_SECOND, 0);
        c->set(UCAL_MILLISECOND, 0);
        const UDate d = c->getTime(status);
        c->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
        if (U_FAILURE(status))
            return std::nullopt;
        return d;
    };
    const auto first = at(UCAL_WALLTIME_FIRST);
    if (!first)
        return {};
    // A skipped time comes back as the first valid time after the gap, which shows another
    // time on the clock.
    c->setTime(*first, status);
    if (U_FAILURE(status) || c->get(UCAL_HOUR_OF_DAY, status) != hour ||
        c->get(UCAL_MINUTE, status) != minute || U_FAILURE(status))
        return {};
    QList<QDateTime> out{fromUDate(*first)};
    const auto last = at(UCAL_WALLTIME_LAST);
    if (last && *last != *first)
        out.append(fromUDate(*last));
    return out;
}

std::optional<WallDay> wallDay(const QDateTime& t, const Calendar& cal) {
    icu::Calendar* const c = calendarOf(cal);
    if (!c || !t.isValid())
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    c->setTime(toUDate(t), status);
    WallDay d;
    d.month = c->get(UCAL_MONTH, status) + 1;
    d.day = c->get(UCAL_DATE, status);
    d.weekday = c->get(UCAL_DAY_OF_WEEK, status) - UCAL_SUNDAY;
    d.hour = c->get(UCAL_HOUR_OF_DAY, status);
    d.minute = c->get(UCAL_MINUTE, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return d;
}

std::optional<QDateTime> startOfDay(const QDateTime& t, const Calendar& cal) {
    return dayAt(t, 0, 0, 0, cal);
}

bool sameDay(const QDateTime& a, const QDateTime& b, const Calendar& cal) {
    icu::Calendar* const c = calendarOf(cal);
    if (!c)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    c->setTime(toUDate(a), status);
    const int ya = c->get(UCAL_EXTENDED_YEAR, status);
    const int da = c->get(UCAL_DAY_OF_YEAR, status);
    c->setTime(toUDate(b), status);
    const int yb = c->get(UCAL_EXTENDED_YEAR, status);
    const int db = c->get(UCAL_DAY_OF_YEAR, status);
    return U_SUCCESS(status) && ya == yb && da == db;
}

QString hourText(const QDateTime& t, const Calendar& cal) {
    return formatWithSkeleton(t, icu::Locale(userLocale().constData()), "HHmm", cal);
}

QString dayHourText(const QDateTime& t, const Calendar& cal) {
    return formatWithSkeleton(t, icu::Locale("zh_CN"), "MMddHHmm", cal);
}

QString shortestSeconds(double seconds) {
    char buf[64];
    // Fixed notation from 1e-4 up to 1e16 (every real time stamp), the shortest form beyond.
    const bool fixed = std::isfinite(seconds) && std::fabs(seconds) < 1e16 &&
                       (seconds == 0.0 || std::fabs(seconds) >= 1e-4);
    const auto r = fixed ? std::to_chars(buf, buf + sizeof buf, seconds, std::chars_format::fixed)
                         : std::to_chars(buf, buf + sizeof buf, seconds);
    QString s = QString::fromLatin1(buf, r.ptr - buf);
    if (!s.contains(u'.') && !s.contains(u'e') && !s.contains(u'n') && !s.contains(u'i'))
        s += QStringLiteral(".0");
    return s;
}

} // namespace lanthorn::text
