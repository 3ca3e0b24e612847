#pragma once

#include "records/records.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringView>
#include <optional>

namespace lanthorn {

/// Whether launchd has each of the user's agent labels loaded and, where the main process
/// can be attributed without doubt over the whole sampling, its CPU share and memory.
/// Built from two `launchctl list` readings around one `ps`; a label without an entry has
/// no trustworthy reading.
class ProcessSnapshot {
public:
    struct Entry {
        bool loaded = false;
        std::optional<qint64> pid;
        std::optional<double> cpu;
        std::optional<qint64> rss; ///< bytes
        Note note = Note::none;
        std::optional<qint64> lastExit; ///< the status column of the closing listing
        bool operator==(const Entry& other) const = default;
    };

    /// Label (canonically composed) to main process id, 0 for a label without a process.
    using Listing = QHash<QString, qint64>;
    /// Label (canonically composed) to its status column: the last exit status.
    using Statuses = QHash<QString, qint64>;

    struct Usage {
        double cpu = 0;
        qint64 rssBytes = 0;
        bool operator==(const Usage& other) const = default;
    };
    using UsageTable = QHash<qint64, Usage>;

    QHash<QString, Entry> entries;

    /// Samples through command (executable path, arguments -> output) and adds the
    /// scan's warnings. Runs nothing when labels is empty.
    ProcessSnapshot(const QSet<QString>& labels, const CommandRunner& command, Warnings& warnings);

    /// The strict `launchctl list` reader: the whole output or nothing at the first
    /// irregularity. The status column goes to `statuses` when given.
    [[nodiscard]] static std::optional<Listing> parseListing(QStringView output,
                                                             Statuses* statuses = nullptr);

    /// The `ps -o pid=,uid=,pcpu=,rss=` reader: keeps the lines of the candidate processes
    /// owned by uid; every other line is skipped.
    [[nodiscard]] static UsageTable parseUsage(QStringView output, const QSet<qint64>& candidates,
                                               qint64 uid);
};

} // namespace lanthorn
