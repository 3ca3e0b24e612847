#pragma once

#include "platform/program_check.h"
#include "records/records.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>
#include <utility>

namespace lanthorn::inventory {

class ProjectFolders;

/// One accepted launch agent definition.
struct Definition {
    QString file;                       ///< the property-list file it was read from
    std::optional<QString> folder;      ///< verified project folder from "WorkingDirectory"
    QString schedule;                   ///< the trigger sentence
    QList<text::CalendarRule> calendar; ///< from "StartCalendarInterval"; empty if "Disabled"
    platform::ProgramProblem programProblem = platform::ProgramProblem::none;
    std::optional<QString> errorLog;  ///< "StandardErrorPath" as written
    std::optional<QString> outputLog; ///< "StandardOutPath" as written
    bool keptAlive = false;           ///< "KeepAlive" is true outright

    bool operator==(const Definition&) const = default;
};

/// What one scan of the launch agent folder found.
struct LaunchAgents {
    /// Label to definition; no two labels are canonically equivalent.
    QHash<QString, Definition> labels;
    /// Labels found in more than one accepted file (each is also a key of labels).
    QSet<QString> duplicates;
    /// Every ".plist" file left out, and why, in the order of the folder listing.
    QList<RefusedFile> refused;
};

/// The label and definition held by one property list's bytes, or nothing when the bytes
/// are not a dictionary with a displayable "Label" text (then `why`, when given, says which).
/// folders, when given, remembers the project folders verified in this scan. With `check`
/// given, the program's check is only started and left there, for the caller to put its
/// answer in programProblem.
[[nodiscard]] std::optional<std::pair<QString, Definition>>
definition(const QByteArray& bytes, const QString& file, const QString& home,
           ProjectFolders* folders = nullptr, Refusal* why = nullptr,
           std::optional<platform::ProgramCheck>* check = nullptr);

/// Reads "Library/LaunchAgents" under home with its own read budget, adding warnings;
/// workers as for FilePool::each (1 reads one file after another).
[[nodiscard]] LaunchAgents launchAgents(const QString& home, Warnings& warnings, int workers = 4);

} // namespace lanthorn::inventory
