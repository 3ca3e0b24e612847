#include "discovery/inventory.h"

#include "discovery/cron_jobs.h"
#include "discovery/crontab.h"
#include "discovery/joined_thread.h"
#include "discovery/launch_agent_jobs.h"
#include "discovery/systemd_jobs.h"
#include "platform/user_manager_bus.h"
#include "text/locale_text.h"
#include "text/unicode.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <system_error>
#include <vector>

namespace lanthorn::inventory {

namespace {

SourceReading readSource(Source source, const QString& home, const CommandRunner& command,
                         int workers, const CodexHooks& hooks, const Machine& machine) {
    switch (source) {
    case Source::launchAgent:
        if (!machine.launchd)
            return {};
        return readLaunchAgents(home, command, workers);
    case Source::codex:
        return readCodexAutomations(home, workers, hooks);
    case Source::systemd:
        if (!machine.userManager)
            return {};
        return readSystemdUnits(home, command, machine.userManager);
    case Source::cron:
        if (!machine.crontab)
            return {};
        return readCrontab(command, *machine.crontab);
    }
    return {};
}

// One source's reading with the sort key of each job's title, in the jobs' order.
struct Read {
    SourceReading reading;
    std::vector<QByteArray> keys;
};

} // namespace

Machine Machine::current() {
    Machine m;
#ifndef Q_OS_MACOS
    m.userManager = [] { return platform::UserManagerBus::connect(); };
    m.launchd = QFileInfo(QStringLiteral("/bin/launchctl")).isExecutable();
#endif
    m.crontab = crontab::program();
    return m;
}

Result scan(const QString& home, const CommandRunner& command, int workers, const CodexHooks& hooks,
            const Machine& machine) {
    // The sources are read at the same time, each with its own budget and workers: the first
    // on this thread, every other on a thread of its own. Each makes its titles' sort keys
    // where it was read, so the collation work happens once per title, not at every comparison.
    std::array<Read, kSources.size()> read;
    const auto readOne = [&](size_t i) {
        Read& r = read[i];
        r.reading = readSource(kSources[i], home, command, workers, hooks, machine);
        r.keys.reserve(static_cast<size_t>(r.reading.jobs.size()));
        for (const Job& job : r.reading.jobs)
            r.keys.push_back(text::standardSortKey(job.title));
    };
    {
        std::array<Joined, kSources.size()> readers;
        for (size_t i = 1; i < kSources.size() && workers > 1; ++i) {
            try {
                readers[i].thread = std::thread(readOne, i);
            } catch (const std::system_error&) {
                // No thread to be had: read below, on this thread.
            }
        }
        readOne(0);
        for (size_t i = 1; i < kSources.size(); ++i)
            if (!readers[i].thread.joinable())
                readOne(i);
    }

    // One sort of every source's jobs; each job is moved once, straight into its place.
    Result result;
    struct Place {
        QByteArray key;
        size_t source;
        qsizetype job;
    };
    std::vector<Place> order;
    for (size_t s = 0; s < read.size(); ++s) {
        SourceReading& r = read[s].reading;
        result.warnings.unite(r.warnings);
        result.refused += std::move(r.refused);
        for (qsizetype j = 0; j < r.jobs.size(); ++j)
            order.push_back({std::move(read[s].keys[static_cast<size_t>(j)]), s, j});
    }
    const auto job = [&](const Place& p) -> Job& { return read[p.source].reading.jobs[p.job]; };
    std::stable_sort(order.begin(), order.end(), [&](const Place& a, const Place& b) {
        const int byTitle = a.key.compare(b.key);
        if (byTitle != 0)
            return byTitle < 0;
        return text::scalarCompare(job(a).id, job(b).id) < 0;
    });
    result.jobs.reserve(static_cast<qsizetype>(order.size()));
    for (const Place& p : order)
        result.jobs.append(std::move(job(p)));
    return result;
}

} // namespace lanthorn::inventory
