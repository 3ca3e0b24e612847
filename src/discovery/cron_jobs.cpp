#include "discovery/cron_jobs.h"

#include "discovery/crontab.h"
#include "presentation/schedule_texts.h"

#include <QDateTime>

namespace lanthorn::inventory {

SourceReading readCrontab(const CommandRunner& command, const QString& program) {
    SourceReading reading;
    const auto table = crontab::read(command, program);
    // No table is no tasks: `crontab -l` fails for a user who has none.
    if (!table)
        return reading;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const text::Calendar mine = text::Calendar::current();
    QSet<QString> seen;
    // Entries that share a schedule and a zone share their next run.
    QHash<QPair<QString, QByteArray>, std::optional<QDateTime>> nextRuns;
    for (const crontab::Entry& e : *table) {
        Job job;
        job.id = idPrefix(Source::cron) + e.line;
        if (seen.contains(job.id))
            continue;
        seen.insert(job.id);
        job.source = Source::cron;
        job.title = e.label.value_or(e.command);
        if (job.title.isEmpty())
            job.title = e.line.trimmed();
        job.schedule = schedule_texts::cron(e.schedule);
        job.active = true;
        job.note = Note::cronEntry;
        const text::CronSchedule& c = e.schedule;
        const QString fields =
            QString::number(c.minutes.to_ullong()) + u'/' + QString::number(c.hours.to_ulong()) +
            u'/' + QString::number(c.days.to_ulong()) + u'/' +
            QString::number(c.months.to_ulong()) + u'/' + QString::number(c.weekdays.to_ulong()) +
            u'/' + QString::number(int(c.kind) * 4 + c.dayStar * 2 + c.weekdayStar);
        const auto key = qMakePair(fields, e.zone);
        auto known = nextRuns.find(key);
        if (known == nextRuns.end())
            known = nextRuns.insert(
                key, text::nextCronRun(e.schedule, now,
                                       e.zone.isEmpty() ? mine : text::Calendar{e.zone}));
        job.nextRunAt = *known;
        job.fingerprint = e.line + u'\x1e' + QString::fromUtf8(e.zone);
        reading.jobs.append(std::move(job));
    }
    return reading;
}

} // namespace lanthorn::inventory
