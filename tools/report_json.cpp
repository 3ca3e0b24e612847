#include "tools/report_json.h"

#include "alerts/verdict.h"
#include "presentation/detail_texts.h"
#include "presentation/entry_fields.h"
#include "presentation/entry_texts.h"
#include "presentation/reading_texts.h"
#include "text/iso_local_dates.h"
#include "text/next_run.h"

#include <QByteArray>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

namespace lanthorn::report {

namespace {

// Flushed to the sink whenever it grows past this, so memory stays flat however many entries.
constexpr size_t kChunk = 64 * 1024;

// Output bytes without the zero fill and the checks of std::string's resize and append:
// room(n) makes space for n more bytes and says where they go, and done() where they end.
class Buffer {
public:
    explicit Buffer(size_t capacity) { grow(capacity); }

    char* room(size_t n) {
        if (m_size + n > m_capacity)
            grow(std::max(m_size + n, 2 * m_capacity));
        return m_data.get() + m_size;
    }
    void done(const char* end) { m_size = static_cast<size_t>(end - m_data.get()); }

    void append(std::string_view s) {
        char* out = room(s.size());
        std::memcpy(out, s.data(), s.size());
        m_size += s.size();
    }
    void append(size_t n, char c) {
        std::memset(room(n), c, n);
        m_size += n;
    }
    void append(char c) {
        *room(1) = c;
        ++m_size;
    }

    [[nodiscard]] size_t size() const { return m_size; }
    [[nodiscard]] bool empty() const { return m_size == 0; }
    [[nodiscard]] std::string_view view() const { return {m_data.get(), m_size}; }
    void clear() { m_size = 0; }

private:
    void grow(size_t capacity) {
        // Left uninitialized: every byte is written before it is read.
        std::unique_ptr<char[]> data(new char[capacity]);
        if (m_size)
            std::memcpy(data.get(), m_data.get(), m_size);
        m_data = std::move(data);
        m_capacity = capacity;
    }

    std::unique_ptr<char[]> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

class Writer {
public:
    explicit Writer(const Sink& sink)
        : m_sink(sink)
        , m_out(kChunk + 4096) {}

    void flushIfLarge() {
        if (m_out.size() >= kChunk)
            flush();
    }
    void flush() {
        if (!m_out.empty())
            m_sink(m_out.view());
        m_out.clear();
    }

    void raw(std::string_view s) { m_out.append(s); }
    void indent(int depth) { m_out.append(static_cast<size_t>(depth) * 4, ' '); }

    // Opens the next member of an object or array: a separator after the previous one, then
    // the indentation and, for objects, the key.
    void key(int depth, bool& first, std::string_view name) {
        const auto spaces = static_cast<size_t>(depth) * 4;
        char* out = m_out.room(spaces + name.size() + 6);
        if (!first)
            *out++ = ',';
        first = false;
        *out++ = '\n';
        out = std::fill_n(out, spaces, ' ');
        *out++ = '"';
        out = std::copy(name.begin(), name.end(), out);
        *out++ = '"';
        *out++ = ':';
        *out++ = ' ';
        m_out.done(out);
    }
    void element(int depth, bool& first) {
        m_out.append(first ? "\n" : ",\n");
        first = false;
        indent(depth);
    }
    // Closes an object or array opened at depth; an empty one still spans two lines.
    void close(int depth, char bracket) {
        m_out.append('\n');
        indent(depth);
        m_out.append(bracket);
    }

    void string(const QString& s) {
        // Room for the longest spelling (a six-byte escape per unit, the two quotes), written
        // through a pointer and cut back to what was written.
        char* out = m_out.room(6 * static_cast<size_t>(s.size()) + 2);
        *out++ = '"';
        const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
        const char16_t* const end = p + s.size();
        while (p != end) {
            const char16_t u = *p++;
            if (u < 0x80 && u >= 0x20 && u != u'"' && u != u'\\') {
                *out++ = static_cast<char>(u); // most units: written as they are
            } else if (u < 0x80) {
                out = ascii(out, u);
            } else if (u < 0x800) {
                *out++ = static_cast<char>(0xc0 | (u >> 6));
                *out++ = static_cast<char>(0x80 | (u & 0x3f));
            } else if (QChar::isHighSurrogate(u) && p != end && QChar::isLowSurrogate(*p)) {
                const char32_t c = QChar::surrogateToUcs4(u, *p++);
                *out++ = static_cast<char>(0xf0 | (c >> 18));
                *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3f));
                *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3f));
                *out++ = static_cast<char>(0x80 | (c & 0x3f));
            } else if (QChar::isSurrogate(u)) {
                // A lone surrogate has no UTF-8 form: spelled as its escape instead.
                out = hexEscape(out, u);
            } else {
                *out++ = static_cast<char>(0xe0 | (u >> 12));
                *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3f));
                *out++ = static_cast<char>(0x80 | (u & 0x3f));
            }
        }
        *out++ = '"';
        m_out.done(out);
    }

    void integer(qint64 v) {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        m_out.append(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
    }
    void number(double d) {
        if (!std::isfinite(d)) {
            m_out.append("null");
            return;
        }
        const QByteArray b = QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        m_out.append(std::string_view(b.constData(), static_cast<size_t>(b.size())));
    }
    void date(const QDateTime& t) {
        m_date.clear();
        m_dates.append(m_date, t);
        m_out.append('"');
        m_out.append(m_date);
        m_out.append('"');
    }
    void boolean(bool b) { m_out.append(b ? "true" : "false"); }
    void null() { m_out.append("null"); }

private:
    static char* ascii(char* out, char16_t u) {
        char escaped = 0;
        switch (u) {
        case u'"':
            escaped = '"';
            break;
        case u'\\':
            escaped = '\\';
            break;
        case u'\b':
            escaped = 'b';
            break;
        case u'\f':
            escaped = 'f';
            break;
        case u'\n':
            escaped = 'n';
            break;
        case u'\r':
            escaped = 'r';
            break;
        case u'\t':
            escaped = 't';
            break;
        default:
            if (u < 0x20)
                return hexEscape(out, u);
            *out++ = static_cast<char>(u);
            return out;
        }
        *out++ = '\\';
        *out++ = escaped;
        return out;
    }
    static char* hexEscape(char* out, char16_t u) {
        static constexpr char kHex[] = "0123456789abcdef";
        *out++ = '\\';
        *out++ = 'u';
        for (int shift = 12; shift >= 0; shift -= 4)
            *out++ = kHex[(u >> shift) & 0xf];
        return out;
    }

    const Sink& m_sink;
    Buffer m_out;
    std::string m_date; // reused for each date's text
    const text::IsoLocalDates m_dates;
};

// An ISO date with milliseconds and the local offset, or null.
void date(Writer& w, const std::optional<Date>& d) {
    if (!d || !d->isValid())
        w.null();
    else
        w.date(*d);
}

template <typename T> void optional(Writer& w, const std::optional<T>& v) {
    if (!v)
        w.null();
    else if constexpr (std::is_same_v<T, bool>)
        w.boolean(*v);
    else if constexpr (std::is_same_v<T, double>)
        w.number(*v);
    else if constexpr (std::is_base_of_v<QString, T>)
        w.string(*v);
    else
        w.integer(*v);
}

void registration(Writer& w, const Registration& r, int depth) {
    bool first = true;
    w.raw("{");
    w.key(depth + 1, first, "effect");
    w.string(r.effect);
    w.key(depth + 1, first, "minute");
    w.integer(r.minute);
    w.key(depth + 1, first, "path");
    w.string(r.path);
    w.key(depth + 1, first, "project");
    w.string(r.project);
    w.key(depth + 1, first, "purpose");
    w.string(r.purpose);
    w.key(depth + 1, first, "revision");
    w.string(r.revision);
    if (r.threshold) {
        w.key(depth + 1, first, "threshold");
        w.integer(*r.threshold);
    }
    w.close(depth, '}');
}

void check(Writer& w, const Check& c, int depth) {
    bool first = true;
    w.raw("{");
    w.key(depth + 1, first, "case");
    w.string(c.name());
    if (c.is(Check::Case::changed)) {
        w.key(depth + 1, first, "date");
        date(w, c.date());
    }
    w.close(depth, '}');
}

void records(Writer& w, const QList<Receipt>& receipts, int depth) {
    bool first = true;
    w.raw("[");
    for (const Receipt& r : receipts) {
        w.element(depth + 1, first);
        bool inner = true;
        w.raw("{");
        w.key(depth + 2, inner, "date");
        date(w, r.date);
        w.key(depth + 2, inner, "tokens");
        optional(w, r.tokens);
        w.key(depth + 2, inner, "updated");
        date(w, r.updated);
        w.close(depth + 1, '}');
    }
    w.close(depth, ']');
}

// The last exit status (launchd's, or a systemd unit's) with its words, or null.
void lastExit(Writer& w, const Job& j, int depth) {
    const QString words = detail_texts::lastExit(j);
    if (words.isEmpty()) {
        w.null();
        return;
    }
    bool first = true;
    w.raw("{");
    w.key(depth + 1, first, "code");
    if (j.lastExit)
        w.integer(*j.lastExit);
    else
        w.null();
    w.key(depth + 1, first, "text");
    w.string(words);
    w.close(depth, '}');
}

void refused(Writer& w, const QList<RefusedFile>& files, int depth) {
    bool first = true;
    w.raw("[");
    for (const RefusedFile& f : files) {
        w.element(depth + 1, first);
        bool inner = true;
        w.raw("{");
        w.key(depth + 2, inner, "file");
        w.string(f.file);
        w.key(depth + 2, inner, "reason");
        w.string(reading_texts::refusal(f.reason));
        w.close(depth + 1, '}');
    }
    w.close(depth, ']');
}

// A daily or weekly automation's last seven days; null without them (usage off, another kind
// of schedule, paused, or not a Codex automation).
void runs(Writer& w, const Entry& e, int depth) {
    if (!e.runs || e.job.source != Source::codex) {
        w.null();
        return;
    }
    bool first = true;
    w.raw("{");
    w.key(depth + 1, first, "expected");
    w.raw(std::to_string(e.runs->expected));
    w.key(depth + 1, first, "missed");
    bool inner = true;
    w.raw("[");
    for (const Date& d : e.runs->missed) {
        w.element(depth + 2, inner);
        date(w, d);
    }
    w.close(depth + 1, ']');
    w.key(depth + 1, first, "observed");
    w.raw(std::to_string(e.runs->observed));
    w.key(depth + 1, first, "streak");
    w.raw(std::to_string(e.runs->streak));
    w.close(depth, '}');
}

// One member's value; the members, their keys and their order come from the table of fields.
void value(Writer& w, entry_fields::Field field, const Entry& e, text::NextRuns& nextRuns, int d) {
    using entry_fields::Field;
    const Job& j = e.job;
    switch (field) {
    case Field::active:
        optional(w, j.active);
        return;
    case Field::alert: {
        const auto alert = alerts::verdict(e);
        optional(w, alert ? std::optional<QString>(alerts::name(*alert)) : std::nullopt);
        return;
    }
    case Field::attention:
        w.boolean(entry_texts::attention(e));
        return;
    case Field::check:
        check(w, e.check, d);
        return;
    case Field::checkLabel:
        w.string(entry_texts::checkLabel(e.check));
        return;
    case Field::cpu:
        optional(w, j.cpu);
        return;
    case Field::file:
        optional(w, j.file);
        return;
    case Field::folder:
        optional(w, j.folder);
        return;
    case Field::icon:
        w.string(entry_texts::icon(e));
        return;
    case Field::id:
        w.string(j.id);
        return;
    case Field::lastExit:
        lastExit(w, j, d);
        return;
    case Field::memoryText:
        w.string(entry_texts::memoryText(e));
        return;
    case Field::nextRun:
        if (j.nextRunAt)
            date(w, j.active == false ? std::nullopt : j.nextRunAt);
        else
            date(w, nextRuns.of(detail_texts::runningCalendar(j)));
        return;
    case Field::note:
        w.string(entry_texts::note(j));
        return;
    case Field::overThreshold:
        w.boolean(entry_texts::overThreshold(e));
        return;
    case Field::pid:
        optional(w, j.pid);
        return;
    case Field::programProblem: {
        const QString problem =
            detail_texts::programNote(j).isEmpty() ? QString() : detail_texts::programProblem(j);
        optional(w, problem.isEmpty() ? std::nullopt : std::optional<QString>(problem));
        return;
    }
    case Field::records:
        records(w, e.receipts, d);
        return;
    case Field::registration:
        registration(w, e.registration, d);
        return;
    case Field::rssBytes:
        optional(w, j.rssBytes);
        return;
    case Field::runs:
        runs(w, e, d);
        return;
    case Field::schedule:
        w.string(j.schedule);
        return;
    case Field::shortCost:
        w.string(entry_texts::shortCost(e));
        return;
    case Field::source:
        w.string(sourceName(j.source));
        return;
    case Field::state:
        w.string(entry_texts::state(e));
        return;
    case Field::statusLine:
        w.string(entry_texts::statusLine(e));
        return;
    case Field::title:
        w.string(j.title);
        return;
    case Field::tokenText:
        w.string(entry_texts::tokenText(e));
        return;
    case Field::effect: // written inside the registration
        w.null();
        return;
    }
}

void entry(Writer& w, const Entry& e, text::NextRuns& nextRuns, int depth) {
    const int d = depth + 1;
    bool first = true;
    w.raw("{");
    for (const entry_fields::Row* row : entry_fields::reportOrder()) {
        w.key(d, first, row->name);
        value(w, row->field, e, nextRuns, d);
    }
    w.close(depth, '}');
}

} // namespace

void writeJson(const Snapshot& s, const Sink& sink) {
    Writer w(sink);
    // One zone for the whole report, as for its dates.
    text::NextRuns nextRuns(s.sampled, text::Calendar::current());
    bool first = true;
    w.raw("{");
    w.key(1, first, "entries");
    bool firstEntry = true;
    w.raw("[");
    for (const Entry& e : s.entries) {
        w.element(2, firstEntry);
        entry(w, e, nextRuns, 2);
        w.flushIfLarge();
    }
    w.close(1, ']');
    w.key(1, first, "refused");
    refused(w, s.refused, 1);
    w.key(1, first, "sampled");
    date(w, s.sampled);
    w.key(1, first, "warnings");
    bool firstWarning = true;
    w.raw("[");
    for (const QString& line : s.warnings) {
        w.element(2, firstWarning);
        w.string(line);
    }
    w.close(1, ']');
    w.close(0, '}');
    w.raw("\n");
    w.flush();
}

std::string json(const Snapshot& s) {
    std::string out;
    writeJson(s, [&](std::string_view piece) { out.append(piece); });
    return out;
}

} // namespace lanthorn::report
