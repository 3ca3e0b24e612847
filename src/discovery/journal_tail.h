#pragma once

#include "records/records.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

/// The last journal lines of one systemd user unit, as journalctl prints them.
namespace lanthorn::journal {

/// What asking the journal for a unit's last lines gave.
struct Tail {
    enum class Outcome {
        lines,   ///< `lines` holds the unit's last lines
        empty,   ///< the journal holds nothing for the unit (or keeps nothing at all)
        refused, ///< a name that is not a unit's, no journalctl, or no answer in time
    };
    Outcome outcome = Outcome::refused;
    QStringList lines;

    bool operator==(const Tail&) const = default;
};

/// How many lines are asked for and shown.
inline constexpr int kLines = 20;

/// Whether name is a whole unit name systemd would accept (an instance, not a template),
/// so that it can be handed to journalctl as it is.
[[nodiscard]] bool isUnitName(QStringView name);

/// The arguments that ask for the unit's last lines: `--user-unit UNIT -n 20 -o short-iso`.
[[nodiscard]] QStringList arguments(const QString& unit);

/// Where journalctl is, or nothing when the system has none.
[[nodiscard]] std::optional<QString> program();

/// The lines of journalctl's output, for display: its own remarks ("-- No entries --", the
/// "-- Boot … --" separators) left out, the last `kLines` lines kept, each made displayable
/// and cut as a log file's lines are.
[[nodiscard]] QStringList lines(QStringView output);

/// Asks the journal through the command runner (its deadline and output cap bound the
/// reading) for the unit's last lines.
[[nodiscard]] Tail read(const CommandRunner& command, const std::optional<QString>& executable,
                        const QString& unit);

} // namespace lanthorn::journal
