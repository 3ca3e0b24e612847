#include "text/posix_zone.h"

namespace lanthorn::text {

namespace {

constexpr int kHour = 3600;
constexpr int kDaysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

struct Reader {
    QByteArrayView s;
    qsizetype at = 0;

    bool done() const { return at >= s.size(); }
    char peek() const { return done() ? '\0' : s[at]; }
    bool take(char c) {
        if (peek() != c)
            return false;
        ++at;
        return true;
    }
    static bool digit(char c) { return c >= '0' && c <= '9'; }
    static bool alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    // At most `digits` decimal digits, at least one.
    std::optional<int> number(int digits) {
        if (!digit(peek()))
            return std::nullopt;
        int v = 0;
        for (int n = 0; n < digits && digit(peek()); ++n)
            v = v * 10 + (s[at++] - '0');
        return v;
    }

    // A zone abbreviation: three or more letters, or "<...>" of letters, digits, '+' and '-'.
    bool name() {
        const qsizetype start = at;
        if (take('<')) {
            while (alpha(peek()) || digit(peek()) || peek() == '+' || peek() == '-')
                ++at;
            if (at - start - 1 < 3 || !take('>'))
                return false;
            return true;
        }
        while (alpha(peek()))
            ++at;
        return at - start >= 3;
    }

    // [+-]hh[:mm[:ss]] as seconds, at most `maxHours` hours either way.
    std::optional<int> clock(int maxHours, bool signAllowed) {
        int sign = 1;
        if (signAllowed) {
            if (take('-'))
                sign = -1;
            else
                take('+');
        }
        const auto h = number(3);
        if (!h || *h > maxHours)
            return std::nullopt;
        int v = *h * kHour;
        if (take(':')) {
            const auto m = number(2);
            if (!m || *m > 59)
                return std::nullopt;
            v += *m * 60;
            if (take(':')) {
                const auto sec = number(2);
                if (!sec || *sec > 59)
                    return std::nullopt;
                v += *sec;
            }
        }
        if (v > maxHours * kHour)
            return std::nullopt;
        return sign * v;
    }

    std::optional<PosixZone::Change> change() {
        PosixZone::Change c;
        if (take('M')) {
            const auto m = number(2);
            if (!m || *m < 1 || *m > 12 || !take('.'))
                return std::nullopt;
            const auto w = number(1);
            if (!w || *w < 1 || *w > 5 || !take('.'))
                return std::nullopt;
            const auto d = number(1);
            if (!d || *d > 6)
                return std::nullopt;
            c.month = *m;
            c.week = *w;
            c.weekday = *d;
        } else if (take('J')) {
            const auto n = number(3);
            if (!n || *n < 1 || *n > 365)
                return std::nullopt;
            int month = 1;
            while (kDaysBefore[month] < *n)
                ++month;
            c.month = month;
            c.day = *n - kDaysBefore[month - 1];
        } else {
            // The zero-based day counts February 29 and so moves within the calendar.
            return std::nullopt;
        }
        c.seconds = 2 * kHour;
        if (take('/')) {
            // The C library reads -167 to 167 hours; the calendar here keeps a change within
            // its day.
            const auto t = clock(167, true);
            if (!t || *t < 0 || *t > 24 * kHour)
                return std::nullopt;
            c.seconds = *t;
        }
        return c;
    }
};

} // namespace

std::optional<PosixZone> parsePosixZone(QByteArrayView text) {
    Reader r{text};
    PosixZone z;
    if (!r.name())
        return std::nullopt;
    const auto standard = r.clock(24, true);
    if (!standard)
        return std::nullopt;
    z.standardOffset = -*standard;
    if (r.done())
        return z;
    if (!r.name())
        return std::nullopt;
    PosixZone::Daylight d;
    d.offset = z.standardOffset + kHour;
    if (!r.done() && r.peek() != ',') {
        const auto offset = r.clock(24, true);
        if (!offset)
            return std::nullopt;
        d.offset = -*offset;
    }
    if (d.offset > 24 * kHour)
        return std::nullopt;
    if (r.take(',')) {
        const auto start = r.change();
        if (!start || !r.take(','))
            return std::nullopt;
        const auto end = r.change();
        if (!end)
            return std::nullopt;
        d.start = *start;
        d.end = *end;
    } else {
        // The C library's default when a rule names daylight time without saying when.
        d.start = PosixZone::Change{3, 2, 0, 0, 2 * kHour};
        d.end = PosixZone::Change{11, 1, 0, 0, 2 * kHour};
    }
    if (!r.done())
        return std::nullopt;
    z.daylight = d;
    return z;
}

} // namespace lanthorn::text
