#include "tools/report_prom.h"

#include "presentation/detail_texts.h"
#include "presentation/entry_texts.h"
#include "text/next_run.h"

#include <QSet>

#include <charconv>
#include <functional>
#include <optional>

namespace lanthorn::report {

namespace {

void appendNumber(std::string& out, double value) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

void appendNumber(std::string& out, qint64 value) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

void family(std::string& out, const char* name, const char* help) {
    out += "# HELP ";
    out += name;
    out += ' ';
    out += help;
    out += "\n# TYPE ";
    out += name;
    out += " gauge\n";
}

// A series' name and labels, up to the space before its value.
void series(std::string& out, const char* name, const Entry& e, const char* state = nullptr) {
    out += name;
    out += "{source=\"";
    out += promSource(e.job.source);
    out += "\",id=";
    appendLabelValue(out, e.job.id);
    if (state) {
        out += ",state=\"";
        out += state;
        out += '"';
    }
    out += "} ";
}

// The file check's state label; none for a task without a daily file or one to review.
const char* checkState(const Check& check) {
    switch (check.kind()) {
    case Check::Case::changed:
        return "updated";
    case Check::Case::waiting:
        return "waiting";
    case Check::Case::overdue:
        return "overdue";
    case Check::Case::unavailable:
        return "unavailable";
    case Check::Case::missing:
        return "missing";
    case Check::Case::none:
    case Check::Case::review:
        break;
    }
    return nullptr;
}

} // namespace

const char* promSource(Source source) {
    switch (source) {
    case Source::launchAgent:
        return "launchd";
    case Source::codex:
        return "codex";
    case Source::systemd:
        return "systemd";
    case Source::cron:
        return "cron";
    }
    return "unknown";
}

void appendLabelValue(std::string& out, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    out += '"';
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    out += '"';
}

std::string prometheus(const Snapshot& s) {
    // A family holds each label set once: a second entry under the same source and id (which
    // discovery never gives) would make the whole file unreadable to the collector.
    QList<const Entry*> entries;
    entries.reserve(s.entries.size());
    QSet<QPair<int, QString>> seen;
    for (const Entry& e : s.entries) {
        if (!seen.contains({int(e.job.source), e.job.id})) {
            seen.insert({int(e.job.source), e.job.id});
            entries.append(&e);
        }
    }

    std::string out;
    out.reserve(size_t(entries.size()) * 900 + 2048);
    const auto each = [&](const char* name, const char* help,
                          const std::function<void(const Entry&)>& write) {
        family(out, name, help);
        for (const Entry* e : entries)
            write(*e);
    };
    const auto flag = [&](const char* name, const Entry& e, bool on) {
        series(out, name, e);
        out += on ? "1\n" : "0\n";
    };

    each("lanthorn_task_info",
         "A background task of this account (1 for every task found, and "
         "for every registration whose task was not found).",
         [&](const Entry& e) {
             series(out, "lanthorn_task_info", e);
             out += "1\n";
         });
    each("lanthorn_task_running", "1 while the task's main process runs, else 0.",
         [&](const Entry& e) { flag("lanthorn_task_running", e, e.job.pid.has_value()); });
    each("lanthorn_task_attention",
         "1 when the task needs checking (the window's attention page), else 0.",
         [&](const Entry& e) { flag("lanthorn_task_attention", e, entry_texts::attention(e)); });
    each("lanthorn_task_last_exit_code",
         "The task's last exit status as launchd or systemd reports it (negative: ended by that "
         "signal).",
         [&](const Entry& e) {
             if (!e.job.lastExit)
                 return;
             series(out, "lanthorn_task_last_exit_code", e);
             appendNumber(out, *e.job.lastExit);
             out += '\n';
         });
    text::NextRuns nextRuns(s.sampled, text::Calendar::current());
    each("lanthorn_task_next_run_timestamp_seconds",
         "When the task's schedule next fires, in seconds since 1970, where it can be known.",
         [&](const Entry& e) {
             const auto next = e.job.nextRunAt ? detail_texts::nextRunTime(e.job, s.sampled, {})
                                               : nextRuns.of(detail_texts::runningCalendar(e.job));
             if (!next)
                 return;
             series(out, "lanthorn_task_next_run_timestamp_seconds", e);
             appendNumber(out, next->toSecsSinceEpoch());
             out += '\n';
         });
    each("lanthorn_task_cpu_percent",
         "The CPU share of the task's main process in per cent (can pass 100), where sampled.",
         [&](const Entry& e) {
             if (!e.job.cpu)
                 return;
             series(out, "lanthorn_task_cpu_percent", e);
             appendNumber(out, *e.job.cpu);
             out += '\n';
         });
    each("lanthorn_task_resident_bytes",
         "The resident memory of the task's main process in bytes, where sampled.",
         [&](const Entry& e) {
             if (!e.job.rssBytes)
                 return;
             series(out, "lanthorn_task_resident_bytes", e);
             appendNumber(out, *e.job.rssBytes);
             out += '\n';
         });
    each("lanthorn_task_tokens",
         "The token count of the conversation of the task's newest run, read only with --usage.",
         [&](const Entry& e) {
             if (e.receipts.isEmpty() || !e.receipts.constFirst().tokens)
                 return;
             series(out, "lanthorn_task_tokens", e);
             appendNumber(out, *e.receipts.constFirst().tokens);
             out += '\n';
         });
    each("lanthorn_file_check",
         "1 for the verdict on the task's daily file (waiting, updated, overdue, unavailable, "
         "missing); no series without a daily file or while its registration is to be reviewed.",
         [&](const Entry& e) {
             if (const char* state = checkState(e.check)) {
                 series(out, "lanthorn_file_check", e, state);
                 out += "1\n";
             }
         });
    family(out, "lanthorn_refused_files",
           "Definition files this reading left out (unreadable, too large, linked, unparsable).");
    out += "lanthorn_refused_files ";
    appendNumber(out, qint64(s.refused.size()));
    out += '\n';
    family(out, "lanthorn_scan_timestamp_seconds",
           "When this reading was taken, in seconds since 1970.");
    out += "lanthorn_scan_timestamp_seconds ";
    appendNumber(out, double(s.sampled.toMSecsSinceEpoch()) / 1000.0);
    out += '\n';
    family(out, "lanthorn_scan_success",
           "1: the reading completed (the file is only replaced by a complete reading).");
    out += "lanthorn_scan_success 1\n";
    return out;
}

} // namespace lanthorn::report
