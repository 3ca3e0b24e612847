/*
 * Picks the unit whose journal a job shows and words the outcome of reading it as a LineBlock. The
 * Reading states are shared with output_texts, and finished fills the derived fields last.
 */
#include "presentation/journal_texts.h"

namespace lanthorn::journal_texts {

using namespace Qt::Literals::StringLiterals;

QString title() {
    return u"最近日志"_s;
}

QString unit(const Job& job) {
    // There is no default label, so a compiler that checks enum switches can point here when a
    // Source is added.
    switch (job.source) {
    case Source::systemd:
        return job.journalUnit;
    case Source::launchAgent:
    case Source::codex:
    case Source::cron:
        break;
    }
    return {};
}

LineBlock block(const QString& unit, output_texts::Reading reading, const QStringList& lines) {
    LineBlock b;
    b.title = unit;
    switch (reading) {
    case output_texts::Reading::pending:
        b.notice = u"正在读取…"_s;
        break;
    case output_texts::Reading::lines:
        b.lines = lines;
        break;
    case output_texts::Reading::empty:
        b.notice = u"没有日志记录（日志可能未持久保存）"_s;
        break;
    case output_texts::Reading::missing:
    case output_texts::Reading::refused:
        b.notice = u"无法读取"_s;
        break;
    }
    return finished(std::move(b));
}

} // namespace lanthorn::journal_texts
