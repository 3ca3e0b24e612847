#include "records/records.h"

#include "text/dates.h"
#include "text/unicode.h"

#include <cmath>

namespace lanthorn {

namespace {

bool sameOptional(const std::optional<QString>& a, const std::optional<QString>& b) {
    if (a.has_value() != b.has_value())
        return false;
    return !a || text::same(*a, *b);
}

} // namespace

QString sourceName(Source source) {
    switch (source) {
    case Source::launchAgent:
        return QStringLiteral("LaunchAgent");
    case Source::codex:
        return QStringLiteral("Codex");
    case Source::systemd:
        return QStringLiteral("systemd");
    case Source::cron:
        return QStringLiteral("cron");
    }
    return {};
}

QString idPrefix(Source source) {
    switch (source) {
    case Source::launchAgent:
        return QStringLiteral("launch:");
    case Source::codex:
        return QStringLiteral("codex:");
    case Source::systemd:
        return QStringLiteral("systemd:");
    case Source::cron:
        return QStringLiteral("cron:");
    }
    return {};
}

bool countsTokens(Source source) {
    switch (source) {
    case Source::launchAgent:
    case Source::systemd:
    case Source::cron:
        return false;
    case Source::codex:
        return true;
    }
    return false;
}

Source sourceOfKey(const QString& key) {
    for (const Source s : kSources)
        if (key.startsWith(idPrefix(s)))
            return s;
    return Source::launchAgent;
}

bool Job::operator==(const Job& o) const {
    return text::same(id, o.id) && text::same(title, o.title) && source == o.source &&
           active == o.active && pid == o.pid && cpu == o.cpu && rssBytes == o.rssBytes &&
           text::same(schedule, o.schedule) && sameOptional(file, o.file) &&
           sameOptional(folder, o.folder) && note == o.note && status == o.status &&
           lastExit == o.lastExit && calendar == o.calendar && programProblem == o.programProblem &&
           sameOptional(errorLog, o.errorLog) && sameOptional(outputLog, o.outputLog) &&
           keptAlive == o.keptAlive && nextRunAt == o.nextRunAt && lastRunAt == o.lastRunAt &&
           failed == o.failed && result == o.result && fingerprint == o.fingerprint &&
           calendarText == o.calendarText && journalUnit == o.journalUnit;
}

size_t qHash(const Job& j, size_t seed) {
    QtPrivate::QHashCombine combine;
    auto textHash = [&](const QString& s) { seed = combine(seed, text::canonical(s)); };
    auto optText = [&](const std::optional<QString>& s) {
        seed = combine(seed, s.has_value());
        if (s)
            textHash(*s);
    };
    textHash(j.id);
    textHash(j.title);
    seed = combine(seed, static_cast<int>(j.source));
    seed = combine(seed, j.active ? (*j.active ? 2 : 1) : 0);
    seed = combine(seed, j.pid.has_value());
    seed = combine(seed, j.pid.value_or(0));
    seed = combine(seed, j.cpu.has_value());
    // 0.0 and -0.0 are equal, so they must hash alike.
    seed = combine(seed, j.cpu ? (*j.cpu == 0.0 ? 0.0 : *j.cpu) : 0.0);
    seed = combine(seed, j.rssBytes.has_value());
    seed = combine(seed, j.rssBytes.value_or(0));
    textHash(j.schedule);
    optText(j.file);
    optText(j.folder);
    seed = combine(seed, static_cast<int>(j.note));
    seed = combine(seed, static_cast<int>(j.status));
    seed = combine(seed, j.lastExit.has_value());
    seed = combine(seed, j.lastExit.value_or(0));
    seed = combine(seed, j.calendar.size());
    seed = combine(seed, static_cast<int>(j.programProblem));
    optText(j.errorLog);
    optText(j.outputLog);
    seed = combine(seed, j.keptAlive);
    seed = combine(seed, j.nextRunAt ? j.nextRunAt->toMSecsSinceEpoch() : -1);
    seed = combine(seed, j.lastRunAt ? j.lastRunAt->toMSecsSinceEpoch() : -1);
    seed = combine(seed, j.failed);
    seed = combine(seed, j.result);
    seed = combine(seed, j.fingerprint);
    seed = combine(seed, j.calendarText);
    seed = combine(seed, j.journalUnit);
    return seed;
}

bool Registration::configured() const {
    return !project.isEmpty() || !purpose.isEmpty() ||
           !text::same(effect, QStringLiteral("待核对")) || !path.isEmpty() ||
           threshold.has_value();
}

const QStringList& Registration::effects() {
    static const QStringList list{QStringLiteral("待核对"), QStringLiteral("仅本机"),
                                  QStringLiteral("发送或发布"), QStringLiteral("同步或写入")};
    return list;
}

bool Registration::operator==(const Registration& o) const {
    return text::same(project, o.project) && text::same(purpose, o.purpose) &&
           text::same(effect, o.effect) && text::same(path, o.path) && minute == o.minute &&
           text::same(revision, o.revision) && threshold == o.threshold;
}

bool Registration::identical(const Registration& o) const {
    return project == o.project && purpose == o.purpose && effect == o.effect && path == o.path &&
           minute == o.minute && revision == o.revision && threshold == o.threshold;
}

QString Check::name() const {
    switch (m_case) {
    case Case::changed:
        return QStringLiteral("changed");
    case Case::none:
        return QStringLiteral("none");
    case Case::waiting:
        return QStringLiteral("waiting");
    case Case::overdue:
        return QStringLiteral("overdue");
    case Case::unavailable:
        return QStringLiteral("unavailable");
    case Case::review:
        return QStringLiteral("review");
    case Case::missing:
        return QStringLiteral("missing");
    }
    return {};
}

bool Check::operator==(const Check& o) const {
    if (m_case != o.m_case)
        return false;
    return m_case != Case::changed || m_date == o.m_date;
}

bool Receipt::operator==(const Receipt& o) const {
    return date == o.date && updated == o.updated && tokens == o.tokens;
}

} // namespace lanthorn
