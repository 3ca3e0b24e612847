#include "discovery/inventory.h"

#include "discovery/codex_automations.h"
#include "discovery/launch_agents.h"
#include "sampling/process_snapshot.h"
#include "text/locale_text.h"
#include "text/unicode.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace lanthorn::inventory {

namespace {

const QString kLaunchPrefix = QStringLiteral("launch:");
const QString kConflict = QStringLiteral("配置冲突");
const QString kConflictNote = QStringLiteral("同名配置无法确定归属，未分配进程读数。");
const QString kPendingNote = QStringLiteral("加载状态待核对，请稍后刷新。");

Job duplicateJob(const QString& label) {
    Job job;
    job.id = kLaunchPrefix + label;
    job.title = label;
    job.source = kLaunchAgentSource;
    job.schedule = kConflict;
    job.note = kConflictNote;
    return job;
}

// What the definition says; addSampling adds what the process snapshot says.
Job agentJob(const QString& label, const Definition& definition) {
    Job job;
    job.id = kLaunchPrefix + label;
    job.title = label;
    job.source = kLaunchAgentSource;
    job.schedule = definition.schedule;
    job.file = definition.file;
    job.folder = definition.folder;
    job.calendar = definition.calendar;
    job.programProblem = definition.programProblem;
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
        job.note = kPendingNote;
    }
}

// A thread joined on every way out of its scope.
struct Joined {
    std::thread thread;
    Joined() = default;
    Joined(const Joined&) = delete;
    Joined& operator=(const Joined&) = delete;
    ~Joined() {
        if (thread.joinable())
            thread.join();
    }
};

} // namespace

Result scan(const QString& home, const CommandRunner& command, int workers,
            const CodexHooks& hooks) {
    Warnings warnings;
    // The two folders are read at the same time, each with its own budget and workers: the
    // automations on a thread of their own, with their sort keys, the agents here, followed
    // by their children, which mostly wait on other programs.
    Warnings codexWarnings;
    QList<Job> jobs;
    std::vector<QByteArray> codexKeys;
    QList<RefusedFile> codexRefused;
    const auto readCodex = [&] {
        jobs = codexAutomations(home, codexWarnings, workers, hooks.listed, &codexRefused);
        if (hooks.read)
            hooks.read(jobs);
        codexKeys.reserve(static_cast<size_t>(jobs.size()));
        for (const Job& job : jobs)
            codexKeys.push_back(text::standardSortKey(job.title));
    };
    LaunchAgents agents;
    Warnings sampling;
    std::optional<ProcessSnapshot> snapshot;
    // An agent's title is its label, so its sort key is made from agents.labels, in their
    // order (the order its jobs are appended in below).
    std::vector<QByteArray> agentKeys;
    QList<Job> agentJobs; // the same order, without what the children tell
    {
        Joined reader;
        if (workers > 1) {
            try {
                reader.thread = std::thread(readCodex);
            } catch (const std::system_error&) {
                // No thread to be had: read below, after the agents.
            }
        }
        agents = launchAgents(home, warnings, workers);
        if (!reader.thread.joinable())
            readCodex();
        // A duplicated label cannot be tied to one file, so it is not sampled either.
        QSet<QString> sampled;
        for (auto it = agents.labels.cbegin(); it != agents.labels.cend(); ++it)
            if (!agents.duplicates.contains(it.key()))
                sampled.insert(it.key());
        // The children run on a thread of their own, which mostly waits on them, while the
        // keys are made here: this thread's collator is the one the report goes on to use.
        const auto sample = [&] { snapshot.emplace(sampled, command, sampling); };
        Joined sampler;
        if (workers > 1 && !sampled.isEmpty()) {
            try {
                sampler.thread = std::thread(sample);
            } catch (const std::system_error&) {
                // No thread to be had: sampled below, after the keys.
            }
        }
        agentKeys.reserve(static_cast<size_t>(agents.labels.size()));
        agentJobs.reserve(agents.labels.size());
        for (auto it = agents.labels.cbegin(); it != agents.labels.cend(); ++it) {
            const QString& label = it.key();
            agentKeys.push_back(text::standardSortKey(label));
            agentJobs.append(agents.duplicates.contains(label) ? duplicateJob(label)
                                                               : agentJob(label, it.value()));
        }
        if (!sampler.thread.joinable())
            sample();
    }
    warnings.unite(codexWarnings);
    warnings.unite(sampling);

    qsizetype next = 0;
    for (auto it = agents.labels.cbegin(); it != agents.labels.cend(); ++it, ++next) {
        if (!agents.duplicates.contains(it.key())) {
            const auto entry = snapshot->entries.constFind(it.key());
            addSampling(agentJobs[next],
                        entry == snapshot->entries.cend() ? nullptr : &entry.value());
        }
    }

    // Sort keys make each title's collation work happen once, not at every comparison.
    // Positions below codexCount are automations, the rest agents: each job is moved once,
    // straight into its place.
    const qsizetype codexCount = jobs.size();
    const auto job = [&](qsizetype i) -> Job& {
        return i < codexCount ? jobs[i] : agentJobs[i - codexCount];
    };
    std::vector<std::pair<QByteArray, qsizetype>> order;
    order.reserve(static_cast<size_t>(codexCount + agentJobs.size()));
    for (qsizetype i = 0; i < codexCount + agentJobs.size(); ++i)
        order.emplace_back(i < codexCount
                               ? std::move(codexKeys[static_cast<size_t>(i)])
                               : std::move(agentKeys[static_cast<size_t>(i - codexCount)]),
                           i);
    std::stable_sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
        const int byTitle = a.first.compare(b.first);
        if (byTitle != 0)
            return byTitle < 0;
        return text::scalarCompare(job(a.second).id, job(b.second).id) < 0;
    });
    QList<Job> sorted;
    sorted.reserve(static_cast<qsizetype>(order.size()));
    for (const auto& [key, i] : order)
        sorted.append(std::move(job(i)));
    jobs = std::move(sorted);

    QStringList lines(warnings.cbegin(), warnings.cend());
    std::sort(lines.begin(), lines.end(),
              [](const QString& a, const QString& b) { return text::scalarCompare(a, b) < 0; });
    QList<RefusedFile> refused = std::move(agents.refused);
    refused += codexRefused;
    return Result{std::move(jobs), std::move(lines), std::move(refused)};
}

} // namespace lanthorn::inventory
