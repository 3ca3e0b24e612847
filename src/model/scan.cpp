#include "model/scan.h"

#include "codexdb/observed_runs.h"
#include "codexdb/receipts.h"
#include "discovery/inventory.h"
#include "platform/file_paths.h"
#include "presentation/detail_texts.h"
#include "presentation/reading_texts.h"
#include "registrations/file_check.h"
#include "registrations/registration_store.h"
#include "sampling/command_runner.h"
#include "text/dates.h"
#include "text/unicode.h"

#include <QSet>
#include <vector>

namespace lanthorn::snapshot {

namespace {

// The title of a placeholder: the key split at colons into at most two non-empty pieces.
QString placeholderTitle(const QString& key) {
    qsizetype i = 0;
    while (i < key.size() && key.at(i) == u':')
        ++i;
    const qsizetype colon = key.indexOf(u':', i);
    const QString first = key.mid(i, colon < 0 ? -1 : colon - i);
    const QString second = colon < 0 ? QString() : key.mid(colon + 1);
    if (!second.isEmpty())
        return second;
    if (!first.isEmpty())
        return first;
    return QStringLiteral("未匹配的任务");
}

Entry placeholder(const QString& key, const Registration& registration) {
    Entry e;
    e.job.id = key;
    e.job.title = placeholderTitle(key);
    e.job.source = sourceOfKey(key);
    e.job.schedule = QStringLiteral("保留登记");
    e.job.note = Note::notRead;
    e.registration = registration;
    e.check = Check::of(Check::Case::missing);
    return e;
}

} // namespace

Snapshot scan(const Registrations& registered, bool showUsage) {
    return scan(registered, showUsage, platform::homeFolder(), readSnapshot,
                inventory::Machine::current());
}

Snapshot scan(const Registrations& registered, bool showUsage, const QString& home,
              const CommandRunner& command, const inventory::Machine& machine) {
    const QString root = home + QStringLiteral("/.codex");
    const auto idsOf = [](const QList<Job>& jobs) {
        QStringList ids;
        ids.reserve(jobs.size());
        for (const Job& j : jobs)
            ids.append(j.id);
        return ids;
    };
    // Only Codex ids are looked up, so the run records are read on a thread of their own:
    // the databases are opened once some automation is listed, and read once all are known,
    // while the agents are read, sampled and everything is ordered; unless the final order
    // could change the answer.
    std::optional<receipts::Prefetch> prefetch;
    inventory::CodexHooks hooks;
    if (showUsage) {
        prefetch.emplace(root);
        hooks.listed = [&prefetch](const Job& job) {
            if (receipts::isCandidate(job.id))
                prefetch->expect();
        };
        hooks.read = [&](const QList<Job>& codex) { prefetch->ask(idsOf(codex)); };
    }
    inventory::Result found = inventory::scan(home, command, inventory::kWorkers, hooks, machine);

    Snapshot s;
    // Task ids are joined by canonical equality: a stored key spelled in another
    // normalisation form still names the same task.
    const Registrations byId = registrations::canonicalKeys(registered);
    QSet<QString> matched; // the stored keys that name a discovered task
    const qsizetype discovered = found.jobs.size();
    s.entries.reserve(discovered + byId.size());
    // Everything but the verdicts judged at the time stamp and the run records is made while
    // the records may still be read.
    std::vector<bool> review(static_cast<size_t>(discovered), false);
    for (qsizetype i = 0; i < discovered; ++i) {
        Job& job = found.jobs[i];
        Entry e;
        // Without stored registrations there is nothing to join.
        if (!byId.isEmpty()) {
            const QString id = text::canonical(job.id);
            const auto stored = byId.constFind(id);
            if (stored != byId.cend()) {
                e.registration = stored.value();
                matched.insert(id);
            }
        }
        const Registration& r = e.registration;
        if (r.configured() &&
            (r.revision.isEmpty() || !text::same(r.revision, registrations::revision(job)))) {
            e.check = Check::of(Check::Case::review);
            review[static_cast<size_t>(i)] = true;
        }
        e.job = std::move(job);
        s.entries.append(std::move(e));
    }

    QHash<QString, QList<Receipt>> runs;
    if (auto early = prefetch ? prefetch->answer() : std::nullopt) {
        runs = std::move(*early);
    } else if (showUsage) {
        QStringList ids;
        ids.reserve(discovered);
        for (qsizetype i = 0; i < discovered; ++i)
            ids.append(s.entries[i].job.id);
        runs = receipts::fetch(ids, root);
    }

    // The runs each daily or weekly automation was due, beside the runs it made.
    std::optional<QHash<QString, QList<Date>>> observed;
    if (showUsage) {
        QStringList ids;
        for (qsizetype i = 0; i < discovered; ++i)
            if (s.entries[i].job.source == Source::codex)
                ids.append(s.entries[i].job.id);
        observed = receipts::observedRuns(ids, root);
    }

    // One time stamp after discovery and run records: every verdict is judged at it.
    s.sampled = QDateTime::currentDateTimeUtc();
    const text::Calendar calendar = text::Calendar::current();
    for (qsizetype i = 0; i < discovered; ++i) {
        Entry& e = s.entries[i];
        if (!review[static_cast<size_t>(i)])
            e.check = registrations::evaluate(e.registration, s.sampled, calendar);
        e.receipts = runs.value(e.job.id);
        if (observed && observed->contains(e.job.id)) {
            const QList<Date>& times = (*observed)[e.job.id];
            // The oldest time read is the first run on record (the statement always gives it).
            const std::optional<Date> first =
                times.isEmpty() ? std::nullopt : std::optional(times.constLast());
            e.runs = text::runHealth(detail_texts::runningCalendar(e.job), times, first, s.sampled,
                                     calendar);
        }
    }
    for (auto it = byId.cbegin(); it != byId.cend(); ++it) {
        if (!matched.contains(it.key()))
            s.entries.append(placeholder(it.key(), it.value()));
    }
    s.warnings = reading_texts::warningLines(found.warnings);
    s.refused = found.refused;
    return s;
}

} // namespace lanthorn::snapshot
