#include "text/iso_local_dates.h"

#include <ctime>

namespace lanthorn::text {

namespace {

// QDateTime's own text, for what the plain path below does not cover.
void appendQt(std::string& out, const QDateTime& t) {
    const QDateTime local = t.toLocalTime();
    out += local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs).toStdString();
}

} // namespace

IsoLocalDates::IsoLocalDates() {
    // localtime_r, unlike mktime and localtime, does not look at the zone again by itself.
    tzset();
}

void IsoLocalDates::append(std::string& out, const QDateTime& t) const {
    if (!t.isValid())
        return;
    const qint64 msecs = t.toMSecsSinceEpoch();
    qint64 secs = msecs / 1000;
    int millis = static_cast<int>(msecs % 1000);
    if (millis < 0) {
        millis += 1000;
        --secs;
    }
    const auto whole = static_cast<std::time_t>(secs);
    std::tm tm{};
    if (whole != secs || !localtime_r(&whole, &tm)) {
        appendQt(out, t);
        return;
    }
    const long offset = tm.tm_gmtoff;
    const int year = tm.tm_year + 1900;
    // Years QDateTime does not write in four digits, and offsets of whole seconds (old local
    // mean times), are left to it.
    if (year < 0 || year > 9999 || offset % 60 != 0 || offset > 14 * 3600 || offset < -14 * 3600) {
        appendQt(out, t);
        return;
    }
    char buf[32];
    char* p = buf;
    const auto digits = [&p](long v, int width) {
        for (int i = width - 1; i >= 0; --i, v /= 10)
            p[i] = static_cast<char>('0' + v % 10);
        p += width;
    };
    digits(year, 4);
    *p++ = '-';
    digits(tm.tm_mon + 1, 2);
    *p++ = '-';
    digits(tm.tm_mday, 2);
    *p++ = 'T';
    digits(tm.tm_hour, 2);
    *p++ = ':';
    digits(tm.tm_min, 2);
    *p++ = ':';
    digits(tm.tm_sec, 2);
    *p++ = '.';
    digits(millis, 3);
    if (offset == 0) {
        *p++ = 'Z';
    } else {
        const long minutes = (offset < 0 ? -offset : offset) / 60;
        *p++ = offset < 0 ? '-' : '+';
        digits(minutes / 60, 2);
        *p++ = ':';
        digits(minutes % 60, 2);
    }
    out.append(buf, static_cast<size_t>(p - buf));
}

std::string IsoLocalDates::text(const QDateTime& t) const {
    std::string out;
    append(out, t);
    return out;
}

} // namespace lanthorn::text
