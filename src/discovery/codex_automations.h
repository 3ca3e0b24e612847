#pragma once

#include "discovery/automation_toml.h"
#include "discovery/source_reading.h"
#include "records/records.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace lanthorn::inventory {

class ProjectFolders;

/// What becomes of one automation file's fields.
struct Automation {
    enum class Outcome {
        listed,  ///< job holds the task
        dropped, ///< deleted, remote or cloud: left out without a word
        refused, ///< not a usable definition: left out with the folder's warning
    };
    Outcome outcome = Outcome::refused;
    Job job;
};

/// Validates the fields of "automation.toml" in the folder named folderName and builds its
/// job; file is the file's path. Adds the status warning when the status is not known.
/// folders, when given, remembers the project folders verified in this scan.
[[nodiscard]] Automation automation(const FieldMap& fields, const QString& folderName,
                                    const QString& file, const QString& home, Warnings& warnings,
                                    ProjectFolders* folders = nullptr);

/// The local Codex automations under ".codex/automations" in home, in folder-name order,
/// read with their own budget; workers as for FilePool::each (1 reads one after another).
/// onListed, when given, receives each job as soon as its file is read, on the thread that
/// read it, in no particular order. refused, when given, receives every automation file left
/// out as not usable, named "folder/automation.toml", with its reason, in folder order
/// (deleted, remote and cloud automations are not refused, only not listed).
[[nodiscard]] QList<Job> codexAutomations(const QString& home, Warnings& warnings, int workers = 4,
                                          const std::function<void(const Job&)>& onListed = {},
                                          QList<RefusedFile>* refused = nullptr);

/// What the caller may start from the Codex automations before the scan ends, on the threads
/// that read them, while other sources may still be read or sampled.
struct CodexHooks {
    /// Each automation as soon as its file is read, in no particular order.
    std::function<void(const Job&)> listed;
    /// All of them, in folder order, once they are read; called once.
    std::function<void(const QList<Job>&)> read;
};

/// The automations as one source's reading, calling the hooks on the way.
[[nodiscard]] SourceReading readCodexAutomations(const QString& home, int workers,
                                                 const CodexHooks& hooks = {});

} // namespace lanthorn::inventory
