#include "text/dates.h"

#include "text/locale_text.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <QMutex>
#include <QMutexLocker>
#include <QTimeZone>
#include <charconv>
#include <cmath>
#include <memory>

namespace lanthorn::text {

namespace {

QMutex g_zoneMutex;
QByteArray g_zoneOverride;

QString fromIcu(const icu::UnicodeString& u) {
    return QString(reinterpret_cast<const QChar*>(u.getBuffer()), u.length());
}

std::unique_ptr<icu::TimeZone> zoneOf(const Calendar& cal) {
    if (cal.zone.isEmpty())
        return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
    return std::unique_ptr<icu::TimeZone>(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(cal.zone.constData())));
}

std::unique_ptr<icu::Calendar> calendarOf(const Calendar& cal) {
    UErrorCode status = U_ZERO_ERROR;
    auto c = std::make_unique<icu::GregorianCalendar>(zoneOf(cal).release(), status);
    if (U_FAILURE(status))
        return nullptr;
    c->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    c->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    c->setLenient(true);
    return c;
}

UDate toUDate(const QDateTime& t) {
    return static_cast<UDate>(t.toMSecsSinceEpoch());
}

QDateTime fromUDate(UDate d) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(d)), QTimeZone::utc());
}

QString formatWithSkeleton(const QDateTime& t, const icu::Locale& loc, const char* skeleton,
                           const Calendar& cal) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> gen(
        icu::DateTimePatternGenerator::createInstance(loc, status));
    if (U_FAILURE(status) || !gen)
        return {};
    const icu::UnicodeString pattern = gen->getBestPattern(icu::UnicodeString::fromUTF8(skeleton),
                                                           UDATPG_MATCH_HOUR_FIELD_LENGTH, status);
    if (U_FAILURE(status))
        return {};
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
    QMutexLocker lock(&g_zoneMutex);
    return Calendar{g_zoneOverride};
}

void setDefaultZone(const QByteArray& zone) {
    QMutexLocker lock(&g_zoneMutex);
    g_zoneOverride = zone;
}

std::optional<QDateTime> dayAt(const QDateTime& t, int hour, int minute, int second,
                               const Calendar& cal) {
    if (!t.isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 59)
        return std::nullopt;
    auto c = calendarOf(cal);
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

std::optional<QDateTime> startOfDay(const QDateTime& t, const Calendar& cal) {
    return dayAt(t, 0, 0, 0, cal);
}

bool sameDay(const QDateTime& a, const QDateTime& b, const Calendar& cal) {
    auto c = calendarOf(cal);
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
    // Fixed notation in the range of real time stamps, as the home platform prints them.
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
