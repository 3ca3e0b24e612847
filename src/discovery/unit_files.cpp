/*
 * Reads systemd unit files without a manager and brings their values into the form the manager
 * reports, so that the same code can describe both. parse joins continued lines, tracks the
 * current section and hands each assignment to one lambda, which keeps the few settings a task
 * needs. Monotonic timer settings go through span on the way; calendar expressions are stored as
 * written, and the caller passes them to normalizedCalendar. Unknown sections and keys are passed
 * over without failing the file.
 */
#include "discovery/unit_files.h"

#include "text/unicode.h"

#include <array>
#include <cmath>
#include <limits>
#include <string_view>

namespace lanthorn::unit_files {

namespace {

using namespace Qt::StringLiterals;

bool blank(QChar c) {
    return c == u' ' || c == u'\t';
}

// The program of an ExecStart= line: its first word without the prefixes "@-:+!".
QString programOf(QStringView value) {
    value = value.trimmed();
    qsizetype i = 0;
    while (i < value.size() && QStringView(u"@-:+!").contains(value[i]))
        ++i;
    qsizetype end = i;
    while (end < value.size() && !blank(value[end]))
        ++end;
    return value.sliced(i, end - i).toString();
}

constexpr quint64 kSecond = 1000000;

// One spelling of a time unit and its length in microseconds. span compares whole names with case,
// so "M" is a month and "m" a minute. A month is a twelfth of the 31557600-second year, or 2629800
// seconds.
struct Unit {
    std::u16string_view name;
    quint64 usec;
};
// systemd.time's units, longest names first within each prefix.
constexpr std::array<Unit, 27> kUnits = {{
    {u"usec", 1},
    {u"us", 1},
    {u"μs", 1},
    {u"msec", 1000},
    {u"ms", 1000},
    {u"seconds", kSecond},
    {u"second", kSecond},
    {u"sec", kSecond},
    {u"s", kSecond},
    {u"minutes", 60 * kSecond},
    {u"minute", 60 * kSecond},
    {u"min", 60 * kSecond},
    {u"months", 2629800 * kSecond},
    {u"month", 2629800 * kSecond},
    {u"M", 2629800 * kSecond},
    {u"m", 60 * kSecond},
    {u"hours", 3600 * kSecond},
    {u"hour", 3600 * kSecond},
    {u"hr", 3600 * kSecond},
    {u"h", 3600 * kSecond},
    {u"days", 86400 * kSecond},
    {u"day", 86400 * kSecond},
    {u"d", 86400 * kSecond},
    {u"weeks", 604800 * kSecond},
    {u"week", 604800 * kSecond},
    {u"w", 604800 * kSecond},
    {u"y", 31557600 * kSecond},
}};

// Pads a lone digit only: "8" becomes "08", while "*" and "10" pass unchanged.
QString twoDigits(QStringView s) {
    return s.size() == 1 && s.front().isDigit() ? u"0"_s + s : s.toString();
}

// "8:30" to "08:30:00", "*:0/15" to "*:00/15:00"; nothing for a time it does not know.
std::optional<QString> normalizedTime(QStringView t) {
    QList<QStringView> parts = t.split(u':');
    if (parts.size() == 2)
        parts.append(u"00");
    if (parts.size() != 3)
        return std::nullopt;
    QStringList out;
    for (const QStringView p : parts) {
        if (p == u"*") {
            out.append(u"*"_s);
            continue;
        }
        const qsizetype slash = p.indexOf(u'/');
        // Only the part before the slash is checked and padded; the step is copied as written, so
        // "0/15" becomes "00/15". Lists and ranges such as "9..17" fail the check, and the caller
        // then keeps the original expression.
        const QStringView start = slash < 0 ? p : p.first(slash);
        if (start.isEmpty() || start.size() > 2 ||
            !std::all_of(start.begin(), start.end(), [](QChar c) { return c.isDigit(); }))
            return std::nullopt;
        out.append(twoDigits(start) + (slash < 0 ? QString() : p.mid(slash).toString()));
    }
    return out.join(u':');
}

} // namespace

// Adds up number and unit pairs. For "1h 30min" the turns add 3600000000 and 1800000000, giving
// 5400000000. Nothing is returned for an unknown unit or a missing number, rather than a partial
// sum.
std::optional<quint64> span(QStringView text) {
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    double total = 0;
    qsizetype i = 0;
    bool any = false;
    while (i < text.size()) {
        while (i < text.size() && blank(text[i]))
            ++i;
        if (i == text.size())
            break;
        const qsizetype start = i;
        while (i < text.size() && (text[i].isDigit() || text[i] == u'.'))
            ++i;
        bool ok = false;
        const double n = text.sliced(start, i - start).toDouble(&ok);
        // A word without a number in front, such as "infinity", leaves an empty slice that does
        // not convert, so the loop cannot go round without moving on.
        if (!ok || n < 0)
            return std::nullopt;
        while (i < text.size() && blank(text[i]))
            ++i;
        const qsizetype unitStart = i;
        // A digit ends the unit name, so "1h30min" reads like "1h 30min".
        while (i < text.size() && !blank(text[i]) && !text[i].isDigit())
            ++i;
        const QStringView name = text.sliced(unitStart, i - unitStart);
        // A number without a unit counts as seconds: "90" gives 90000000.
        quint64 unit = kSecond;
        if (!name.isEmpty()) {
            const auto found = std::find_if(kUnits.begin(), kUnits.end(), [&](const Unit& u) {
                return name == QStringView(u.name.data(), qsizetype(u.name.size()));
            });
            if (found == kUnits.end())
                return std::nullopt;
            unit = found->usec;
        }
        total += n * static_cast<double>(unit);
        any = true;
    }
    if (!any || !std::isfinite(total) || total >= 1.8e19)
        return std::nullopt;
    return static_cast<quint64>(std::llround(total));
}

// Rebuilds an expression as weekdays, date and time: "Mon 8:30" becomes "Mon *-*-* 08:30:00".
// Anything it does not recognize comes back trimmed but otherwise as written, so a caller gets a
// text in either case.
QString normalizedCalendar(QStringView expression) {
    const QString e = expression.trimmed().toString();
    static const QList<QPair<QString, QString>> shorthands = {
        {u"minutely"_s, u"*-*-* *:*:00"_s},     {u"hourly"_s, u"*-*-* *:00:00"_s},
        {u"daily"_s, u"*-*-* 00:00:00"_s},      {u"weekly"_s, u"Mon *-*-* 00:00:00"_s},
        {u"monthly"_s, u"*-*-01 00:00:00"_s},   {u"yearly"_s, u"*-01-01 00:00:00"_s},
        {u"annually"_s, u"*-01-01 00:00:00"_s},
    };
    // Shorthands must be tried before the split into words, where "daily" would be taken for a
    // weekday and leave no time.
    for (const auto& [name, form] : shorthands) {
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return form;
    }
    // These are views into e, which therefore has to stay alive and unmodified until the result is
    // built.
    QList<QStringView> words;
    for (const QStringView w : QStringView(e).tokenize(u' ', Qt::SkipEmptyParts))
        words.append(w);
    if (words.isEmpty() || words.size() > 3)
        return e;
    QString weekdays;
    if (words.front().front().isLetter())
        weekdays = words.takeFirst().toString();
    QString date = u"*-*-*"_s;
    // With two words left the first must be a date: "2030-1-5 8:30" becomes "2030-01-05 08:30:00".
    // In "8:30 UTC" the first word has no dashes, so the text is returned as it is.
    if (words.size() == 2) {
        const QList<QStringView> parts = words.takeFirst().split(u'-');
        if (parts.size() != 3)
            return e;
        date = parts[0] + u'-' + twoDigits(parts[1]) + u'-' + twoDigits(parts[2]);
    }
    if (words.size() != 1)
        return e;
    const auto time = normalizedTime(words.front());
    if (!time)
        return e;
    return (weekdays.isEmpty() ? QString() : weekdays + u' ') + date + u' ' + *time;
}

std::optional<UnitFile> parse(const QByteArray& bytes) {
    if (bytes.contains('\0'))
        return std::nullopt;
    bool ok = false;
    const QString text = text::decodeUtf8(bytes.constData(), bytes.size(), &ok);
    if (!ok)
        return std::nullopt;
    UnitFile f;
    QString section;
    QString pending;
    // Takes one complete line and copies what it keeps, because the line is a view into a text
    // that lives for only one turn of the loop below.
    const auto assign = [&](QStringView line) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            return;
        const QStringView key = line.first(eq).trimmed();
        const QStringView value = line.mid(eq + 1).trimmed();
        if (section == u"Unit" && key == u"Description") {
            f.description = value.toString();
        } else if (section == u"Install" && key == u"WantedBy") {
            if (value.isEmpty())
                f.wantedBy.clear();
            for (const QStringView w : value.tokenize(u' ', Qt::SkipEmptyParts))
                f.wantedBy.append(w.toString());
        } else if (section == u"Service" && key == u"ExecStart") {
            // The first command wins, and an empty assignment resets it: /a, then empty, then /b
            // leaves /b.
            if (f.program.isEmpty() || value.isEmpty())
                f.program = programOf(value);
        } else if (section == u"Timer") {
            if (key == u"OnCalendar") {
                if (value.isEmpty())
                    f.calendar.clear();
                else
                    f.calendar.append(value.toString());
            } else if (key == u"Unit") {
                f.unit = value.toString();
            } else if (key.startsWith(u"On") && key.endsWith(u"Sec")) {
                // "OnBootSec" is stored as "OnBootUSec" because its value is now in microseconds.
                // An empty value removes the entries of this setting only, and a span that cannot
                // be read is dropped.
                const QString base = key.chopped(3) + u"USec"_s;
                if (value.isEmpty()) {
                    f.monotonic.removeIf([&](const auto& m) { return m.first == base; });
                } else if (const auto usec = span(value)) {
                    f.monotonic.append({base, *usec});
                }
            }
        }
    };
    for (QStringView line : QStringView(text).tokenize(u'\n')) {
        // The carriage return has to go first, or a backslash before a CRLF ending would not be
        // seen as a continuation.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!pending.isEmpty()) {
            // Comment lines inside a continued line are skipped, as systemd does.
            const QStringView t = line.trimmed();
            if (t.startsWith(u'#') || t.startsWith(u';'))
                continue;
        }
        if (line.endsWith(u'\\')) {
            // The backslash becomes a space, so words on either side of the break stay apart.
            pending += line.chopped(1) + u' ';
            continue;
        }
        const QString whole = pending + line;
        pending.clear();
        const QStringView t = QStringView(whole).trimmed();
        if (t.isEmpty() || t.startsWith(u'#') || t.startsWith(u';'))
            continue;
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            section = t.sliced(1, t.size() - 2).toString();
            continue;
        }
        assign(t);
    }
    // A file whose last line ends with a backslash still has that line waiting here.
    if (!pending.isEmpty())
        assign(QStringView(pending).trimmed());
    return f;
}

} // namespace lanthorn::unit_files
