/*
 * Turns the TOML file in each automation folder into a job. The folder is listed first, and the
 * descriptor from that listing goes to the pool, whose workers parse and validate the files, each
 * filling only the slots of its own file. One loop then goes through the slots in listing order,
 * so jobs and refusals keep that order whichever worker finished first. The project folder cache
 * is shared by the workers.
 */
#include "discovery/codex_automations.h"

#include "discovery/config_files.h"
#include "discovery/display_text.h"
#include "discovery/file_pool.h"
#include "discovery/project_folder.h"
#include "discovery/schedule_sentence.h"
#include "records/records.h"

#include <vector>

namespace lanthorn::inventory {

namespace {

using namespace Qt::StringLiterals;

std::optional<QString> field(const FieldMap& fields, const QString& key) {
    const auto it = fields.constFind(key);
    if (it == fields.cend())
        return std::nullopt;
    return *it;
}

} // namespace

Automation automation(const FieldMap& fields, const QString& folderName, const QString& file,
                      const QString& home, Warnings& warnings, ProjectFolders* folders) {
    // The outcome starts as refused, so each early return below refuses the file unless it sets
    // something else first.
    Automation result;
    const auto version = field(fields, u"version"_s);
    const auto id = field(fields, u"id"_s);
    const auto name = field(fields, u"name"_s);
    // The id must name its own folder byte for byte: a copied file cannot pose as another.
    if (fields.isEmpty() || version != u"1"_s || !id || id->toUtf8() != folderName.toUtf8() ||
        !name || !displayable(*name, kNameLimit))
        return result;

    // An empty optional equals no string, so a missing status or environment passes the tests
    // below. Dropping comes before the environment check, since "cloud" would otherwise be refused
    // with a warning, and after the id check, so a deleted automation with a wrong id is still
    // refused.
    const auto status = field(fields, u"status"_s);
    const auto environment = field(fields, u"execution_environment"_s);
    if (status == u"DELETED"_s || fields.contains(u"remote_host"_s) || environment == u"cloud"_s) {
        result.outcome = Automation::Outcome::dropped;
        return result;
    }
    if (environment && *environment != u"local"_s && *environment != u"worktree"_s)
        return result;

    Job& job = result.job;
    // A missing or unknown status does not refuse the file: the job is still listed, with active
    // at its default and a warning added.
    if (status == u"ACTIVE"_s)
        job.active = true;
    else if (status == u"PAUSED"_s || status == u"COMPLETED"_s)
        job.active = false;
    else
        warnings.insert(Warning::codexStatus);
    if (status == u"COMPLETED"_s)
        job.status = Status::ended;
    job.note = Note::automation;
    job.id = idPrefix(Source::codex) + *id;
    job.title = *name;
    job.source = Source::codex;
    auto [sentence, calendar] = schedule::codex(field(fields, u"rrule"_s));
    job.schedule = std::move(sentence);
    job.calendar = std::move(calendar);
    job.file = file;
    job.folder = project(field(fields, u"cwds"_s), home, folders);
    result.outcome = Automation::Outcome::listed;
    return result;
}

QList<Job> codexAutomations(const QString& home, Warnings& warnings, int workers,
                            const std::function<void(const Job&)>& onListed,
                            QList<RefusedFile>* refused) {
    const QString folder = home + u"/.codex/automations"_s;
    ConfigFiles files;
    platform::Descriptor listed;
    const QStringList names = ConfigFiles::entries(folder, warnings, listed);
    QStringList inFolder;
    QStringList paths;
    inFolder.reserve(names.size());
    paths.reserve(names.size());
    for (const QString& name : names) {
        inFolder.append(name + u"/automation.toml"_s);
        paths.append(folder + u'/' + inFolder.last());
    }
    // Files are read and parsed side by side; what they hold is taken in listing order.
    // Nothing: the file could not be read or parsed.
    ProjectFolders folders;
    std::vector<std::optional<Automation>> read(static_cast<size_t>(paths.size()));
    // Each position is written by the one worker that took it; a read refused by the pool
    // keeps the pool's reason.
    std::vector<Refusal> why;
    FilePool::each(
        files, listed, folder, inFolder, warnings,
        [&](qsizetype i, const std::optional<QByteArray>& bytes, Warnings& own) {
            if (!bytes)
                return;
            const auto fields = AutomationToml::parse(*bytes);
            if (!fields) {
                // The vector is created empty, so this index relies on the pool having sized it to
                // the number of files before it runs the callback.
                why[static_cast<size_t>(i)] = Refusal::unparsable;
                return;
            }
            auto& found = read[static_cast<size_t>(i)];
            found = automation(*fields, names[i], paths[i], home, own, &folders);
            if (found->outcome == Automation::Outcome::refused)
                why[static_cast<size_t>(i)] = Refusal::unsupported;
            // The hook sees the job while it is still in its slot; the loop after the pool moves
            // it out, so a receiver that needs it longer must copy it.
            if (onListed && found->outcome == Automation::Outcome::listed)
                onListed(found->job);
        },
        workers, &why);

    QList<Job> jobs;
    for (size_t i = 0; i < read.size(); ++i) {
        auto& found = read[i];
        // An empty slot and a refused outcome are reported alike, with the reason left in why. A
        // dropped automation matches neither branch and leaves no trace.
        if (!found || found->outcome == Automation::Outcome::refused) {
            warnings.insert(Warning::codexUnreadable);
            if (refused)
                refused->append({inFolder[static_cast<qsizetype>(i)], why[i]});
        } else if (found->outcome == Automation::Outcome::listed) {
            jobs.append(std::move(found->job));
        }
    }
    return jobs;
}

SourceReading readCodexAutomations(const QString& home, int workers, const CodexHooks& hooks) {
    SourceReading reading;
    reading.jobs =
        codexAutomations(home, reading.warnings, workers, hooks.listed, &reading.refused);
    // Called even when the list is empty, and before the jobs are handed back, so the reference is
    // to the caller's final list.
    if (hooks.read)
        hooks.read(reading.jobs);
    return reading;
}

} // namespace lanthorn::inventory
