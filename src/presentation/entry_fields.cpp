/*
 * Keeps one compile-time table of entry fields and derives from it the lookup by field, the order
 * of the JSON report, the pane's labels and the man page's member list. Lookup uses the
 * enumerator's value as an index, so the table must follow the order of Field, which a
 * static_assert enforces when compiling. The report's order is a separate list of pointers into
 * the same table, sorted by name, while the man page keeps the table's own order. Nothing is
 * changed after it is built, so the spans and references handed out stay valid for the whole run.
 */
#include "presentation/entry_fields.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace lanthorn::entry_fields {

namespace {

using enum Field;

// The man page's paragraphs are troff: a line starting with a dot is a request.
constexpr std::array kRows{
    Row{id, "id", true,
        "\\(lqcodex:\\(rq followed by the automation id, \\(lqlaunch:\\(rq followed by the agent "
        "label,\n\\(lqsystemd:\\(rq followed by the unit name (a timer's, for a timer and the "
        "service it starts),\nor \\(lqcron:\\(rq followed by the crontab line as written.",
        Place::none, u"", false, false},
    Row{title, "title", true, "The title shown.", Place::none, u"", false, false},
    Row{source, "source", true,
        "\\(lqCodex\\(rq, \\(lqLaunchAgent\\(rq, \\(lqsystemd\\(rq or \\(lqcron\\(rq.", Place::none,
        u"", false, false},
    Row{active, "active", true,
        "Whether the task is switched on (launchd has the agent loaded; the systemd timer waits "
        "or\nthe service is loaded; always for a crontab entry).",
        Place::none, u"", false, false},
    Row{schedule, "schedule", true, "The trigger as a short Chinese sentence.", Place::source,
        u"触发", true, true},
    Row{nextRun, "nextRun", true,
        "When the task runs next after the reading: from its calendar, from the systemd "
        "manager's own\nelapse, or by cron's rules in the zone its table names; null when not "
        "known, and for a task\nthat will not run: a paused or ended automation, or an agent "
        "that is disabled or not loaded.",
        Place::source, u"下次运行", true, false},
    Row{effect, "effect", false, "", Place::source, u"影响", false, true},
    Row{pid, "pid", true, "Its main process.", Place::source, u"进程编号", true, false},
    Row{lastExit, "lastExit", true,
        "How the last run ended: an object with\n.B code\n(the exit status, or minus the signal "
        "number; null for an end that has none, such as a\nsystemd timeout) and\n.B text\n(in "
        "words), or null (for an automation, and when its source has not said).",
        Place::source, u"上次退出", true, false},
    Row{folder, "folder", true, "The absolute path of the project folder.", Place::source,
        u"工作目录", false, false},
    Row{cpu, "cpu", true, "Its main process's CPU share in per cent.", Place::cost, u"CPU", false,
        false},
    Row{rssBytes, "rssBytes", true,
        "Its main process's resident memory in bytes (for a systemd service, the manager's\nown "
        "accounting where it keeps one).",
        Place::none, u"", false, false},
    Row{note, "note", true, "A note on what could not be read.", Place::none, u"", false, false},
    Row{file, "file", true, "The absolute path of the definition file.", Place::none, u"", false,
        false},
    Row{programProblem, "programProblem", true,
        "Why its program cannot start, in Chinese words (that the file does not exist, for\n"
        "instance); null when nothing is known against it.",
        Place::none, u"", false, false},
    Row{registration, "registration", true,
        "An object with\n.BR project \", \" purpose \", \" effect ,\n.B path\n(the daily file),"
        "\n.B minute\n(its deadline in minutes after midnight),\n.B revision\n(the fingerprint "
        "of the definition it was saved against) and, when one is set,\n.BR threshold\n"
        "(tokens).",
        Place::none, u"", false, false},
    Row{check, "check", true,
        "The verdict on the daily file:\n.B case\nis one of\n.BR changed \", \" none \", \" "
        "waiting \", \" overdue \", \" unavailable \", \" review \" or \" missing ,\nwith\n.B "
        "date\n(the file's change time) for\n.BR changed .",
        Place::none, u"", false, false},
    Row{checkLabel, "checkLabel", true, "The verdict as the window shows it.", Place::none, u"",
        false, false},
    Row{records, "records", true,
        "Up to five recent runs, each with\n.BR date \", \" updated \" and \" tokens .",
        Place::none, u"", false, false},
    Row{runs, "runs", true,
        "For a daily or weekly Codex automation while run records are read\n.RB ( \\-\\-usage ),"
        "\nits last seven days: an object with\n.B expected\n(the times its rule fired, from the "
        "later of seven days ago and its first run on record,\nleaving out one still within its "
        "30 minutes),\n.B observed\n(the runs created in that time),\n.B missed\n(the expected "
        "times no run met within 30 minutes, newest first, at most five) and\n.B streak\n(how "
        "many of the newest expected times in a row were missed);\nnull otherwise, and for a "
        "paused or ended automation.",
        Place::none, u"", false, false},
    Row{state, "state", true, "The state word the window shows.", Place::none, u"", false, false},
    Row{icon, "icon", true, "The name of the symbol the window shows for it.", Place::none, u"",
        false, false},
    Row{memoryText, "memoryText", true, "Its memory as the window shows it.", Place::cost,
        u"内存 RSS", false, false},
    Row{tokenText, "tokenText", true, "Its tokens as the window shows them.", Place::cost, u"Token",
        false, false},
    Row{shortCost, "shortCost", true, "Its cost in the list's few words.", Place::none, u"", false,
        false},
    Row{statusLine, "statusLine", true, "The status line under its title in the list.", Place::none,
        u"", false, false},
    Row{attention, "attention", true, "Whether the task needs checking.", Place::none, u"", false,
        false},
    Row{overThreshold, "overThreshold", true, "Whether its tokens passed its threshold.",
        Place::none, u"", false, false},
    Row{alert, "alert", true,
        "What the window's alerts would tell about the task, by name:\n.BR cannotStart \" (its "
        "program cannot start), \" failed \" (its last exit was not 0, or a user unit's last run "
        "did not end in success), \"\n.BR stopped \" (kept "
        "alive but without a process), \" missedRun \" (a run it was due has no record),\"\n.BR "
        "overdue \" (its daily file is late) "
        "or \" overThreshold ;\nnull while none holds. When several hold, the first in this list "
        "is given.",
        Place::none, u"", false, false},
};

// Every field has its row, at the place of its enumerator.
constexpr bool complete() {
    // Checks that the row at place i describes the enumerator with value i, which catches rows
    // that are swapped, doubled or left out in the middle.
    for (std::size_t i = 0; i < kRows.size(); ++i)
        if (static_cast<std::size_t>(kRows[i].field) != i)
            return false;
    // The loop alone would accept a table cut short at its end, since the remaining rows still
    // match. Comparing the last row closes that gap, and it holds only while alert is the last
    // enumerator: a field added after it has to be named here instead.
    return kRows.back().field == alert;
}
// Turns a misplaced row into a compile error; otherwise row() would quietly return another field's
// name and label.
static_assert(complete(), "one row for each field, in the order of Field");

} // namespace

std::span<const Row> rows() {
    // The array has static storage, so the span may outlive the call.
    return kRows;
}

std::span<const Row* const> reportOrder() {
    // Built on the first call and kept; the language makes this initialisation happen once even
    // with several threads. The static is also what the returned span points into, so it must not
    // become an ordinary local.
    static const auto order = [] {
        // Sized for every row because the number of reported ones is counted only while filling;
        // the places from n on stay null.
        std::array<const Row*, kRows.size()> all{};
        std::size_t n = 0;
        for (const Row& r : kRows)
            if (r.reported)
                all[n++] = &r;
        // Sorts only the filled part, since the comparison would dereference the null pointers
        // behind it. Names compare by character code and a prefix comes first, so "check" stands
        // before "checkLabel".
        std::sort(all.begin(), all.begin() + n,
                  [](const Row* a, const Row* b) { return a->name < b->name; });
        return std::pair{all, n};
    }();
    // The length is the counted n, not the array's size: with effect alone unreported, that is 28
    // of 29 places.
    return {order.first.data(), order.second};
}

const Row& row(Field field) {
    // Indexes without a search or a bounds check, so the argument has to be a real enumerator, not
    // a number cast to Field.
    return kRows[static_cast<std::size_t>(field)];
}

QString label(Field field) {
    const std::u16string_view l = row(field).label;
    // QChar has the size and layout of char16_t, which is what the cast relies on. The length is
    // passed along because a view need not end in a null, and the constructor copies the
    // characters.
    return QString(reinterpret_cast<const QChar*>(l.data()), static_cast<qsizetype>(l.size()));
}

QString manual() {
    QStringList out;
    for (const Row& r : kRows) {
        // An unreported row has no place in the report's description; effect, for one, carries an
        // empty paragraph.
        if (!r.reported)
            continue;
        // In the man macros .TP takes the next line as the tag and what follows as the indented
        // body, so these three pieces must stay in this order and on lines of their own.
        out.append(QStringLiteral(".TP"));
        out.append(QStringLiteral(".B ") +
                   QLatin1String(r.name.data(), static_cast<qsizetype>(r.name.size())));
        // Goes out as raw troff, without escaping. A paragraph may hold several lines, and a
        // request such as ".B code" works only at the start of one, so the line breaks inside the
        // text matter.
        out.append(QString::fromUtf8(r.manual.data(), static_cast<qsizetype>(r.manual.size())));
    }
    // Puts breaks between the pieces but none after the last, so whoever adds text behind the list
    // has to begin a new line.
    return out.join(u'\n');
}

} // namespace lanthorn::entry_fields
