#include "discovery/launch_agent_jobs.h"

#include "discovery/joined_thread.h"
#include "discovery/launch_agents.h"
#include "sampling/process_snapshot.h"

#include <optional>
#include <system_error>

namespace lanthorn::inventory {

namespace {

const QString kConflict = QStringLiteral("配置冲突");

Job duplicateJob(const QString& label) {
    Job job;
    job.id = idPrefix(Source::launchAgent) + label;
    job.title = label;
    job.source = Source::launchAgent;
    job.schedule = kConflict;
    job.note = Note::labelConflict;
    return job;
}

// What the definition says; addSampling adds what the process snapshot says.
Job agentJob(const QString& label, const Definition& definition) {
    Job job;
    job.id = idPrefix(Source::launchAgent) + label;
    job.title = label;
    job.source = Source::launchAgent;
    job.schedule = definition.schedule;
    job.file = definition.file;
    job.folder = definition.folder;
    job.calendar = definition.calendar;
    job.programProblem = definition.programProblem;
    job.errorLog = definition.errorLog;
    job.outputLog = definition.outputLog;
    job.keptAlive = definition.keptAlive;
    return job;
}

void addSampling(Job& job, const ProcessSnapshot::Entry* entry) {
    if (entry) {
        job.lastExit = entry->lastExit;
        job.active = entry->loaded;
        job.pid = entry->pid;
        job.cpu = entry->cpu;
        job.rssBytes = entry->rss;
        job.note = entry->note;
    } else {
        job.note = Note::loadPending;
    }
}

} // namespace

SourceReading readLaunchAgents(const QString& home, const CommandRunner& command, int workers) {
    SourceReading reading;
    LaunchAgents agents = launchAgents(home, reading.warnings, workers);
    reading.refused = std::move(agents.refused);
    // A duplicated label cannot be tied to one file, so it is not sampled either.
    QSet<QString> sampled;
    for (auto it = agents.labels.cbegin(); it != agents.labels.cend(); ++it)
        if (!agents.duplicates.contains(it.key()))
            sampled.insert(it.key());
    // The children run on a thread of their own, which mostly waits on them, while the jobs
    // are made here from the definitions.
    Warnings sampling;
    std::optional<ProcessSnapshot> snapshot;
    {
        const auto sample = [&] { snapshot.emplace(sampled, command, sampling); };
        Joined sampler;
        if (workers > 1 && !sampled.isEmpty()) {
            try {
                sampler.thread = std::thread(sample);
            } catch (const std::system_error&) {
                // No thread to be had: sampled below, after the jobs.
            }
        }
        reading.jobs.reserve(agents.labels.size());
        for (auto it = agents.labels.cbegin(); it != agents.labels.cend(); ++it) {
            const QString& label = it.key();
            reading.jobs.append(agents.duplicates.contains(label) ? duplicateJob(label)
                                                                  : agentJob(label, it.value()));
        }
        if (!sampler.thread.joinable())
            sample();
    }
    reading.warnings.unite(sampling);

    qsizetype next = 0;
    for (auto it = agents.labels.cbegin(); it != agents.labels.cend(); ++it, ++next) {
        if (!agents.duplicates.contains(it.key())) {
            const auto entry = snapshot->entries.constFind(it.key());
            addSampling(reading.jobs[next],
                        entry == snapshot->entries.cend() ? nullptr : &entry.value());
        }
    }
    return reading;
}

} // namespace lanthorn::inventory
