/*
 * Chooses which log files of a job to show and words the result of reading each one. logPaths
 * gives the paths; block takes one of them with its outcome, lines and modification time, and
 * finished adds the joined and spoken text. The current time is passed in, which keeps the "today"
 * wording repeatable.
 */
#include "presentation/output_texts.h"

#include "text/unicode.h"

#include <algorithm>

namespace lanthorn::output_texts {

using namespace Qt::Literals::StringLiterals;

QString title() {
    return u"最近输出"_s;
}

QStringList logPaths(const Job& job) {
    QStringList paths;
    switch (job.source) {
    case Source::launchAgent:
        break;
    case Source::codex:
    case Source::systemd:
    case Source::cron:
        return paths;
    }
    for (const std::optional<text::CanonicalText>& path : {job.errorLog, job.outputLog}) {
        // Both streams are often sent to one file; it is shown once.
        if (path && !path->isEmpty() &&
            std::none_of(paths.cbegin(), paths.cend(),
                         [&](const QString& p) { return text::same(p, *path); }))
            paths.append(*path);
    }
    return paths;
}

LineBlock block(const QString& path, Reading reading, const QStringList& lines,
                const std::optional<Date>& modified, const Date& now, const text::Calendar& cal) {
    LineBlock b;
    const qsizetype slash = path.lastIndexOf(u'/');
    // "/tmp/a.log" gives "a.log". A path without a slash, or with one at its end, is kept whole,
    // so a trailing slash does not leave the title empty.
    b.title = slash >= 0 && slash + 1 < path.size() ? path.mid(slash + 1) : path;
    // While the reading is pending there is no caption, even if a time is already known.
    if (modified && modified->isValid() && reading != Reading::pending) {
        b.caption = text::sameDay(*modified, now, cal)
                        ? u"更新于 今天 "_s + text::hourText(*modified, cal)
                        : u"更新于 "_s + text::dayHourText(*modified, cal);
    }
    switch (reading) {
    case Reading::pending:
        b.notice = u"正在读取…"_s;
        break;
    case Reading::lines:
        b.lines = lines;
        break;
    case Reading::missing:
        b.notice = u"文件不存在"_s;
        break;
    case Reading::refused:
        b.notice = u"无法读取"_s;
        break;
    case Reading::empty:
        b.notice = u"没有输出"_s;
        break;
    }
    return finished(std::move(b));
}

} // namespace lanthorn::output_texts
