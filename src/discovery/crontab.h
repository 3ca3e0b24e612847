#pragma once

#include "records/records.h"
#include "text/cron_schedule.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

/// The user's crontab as `crontab -l` prints it.
namespace lanthorn::crontab {

/// One entry of the table.
struct Entry {
    QString line;                 ///< the line as written, without its line end
    std::optional<QString> label; ///< the comment on the line right above, without its "#"
    QString command;              ///< up to the first unescaped "%"
    text::CronSchedule schedule;
    /// The CRON_TZ (else TZ) set above the entry; empty for the user's own zone.
    QByteArray zone;
    int lineNumber = 0; ///< from 1
    bool operator==(const Entry&) const = default;
};

/// The entries of a table, in order. Environment lines, comments, blank lines and lines cron
/// would not read are not entries; a comment that is itself an entry put out of use is not a
/// label.
[[nodiscard]] QList<Entry> parse(QStringView table);

/// Where the crontab program is, or nothing when the system has none.
[[nodiscard]] std::optional<QString> program();

/// The table through the command runner. Nothing when there is no crontab program, the user
/// has no table (the program then fails) or the output is not read; an empty list for a table
/// without entries.
[[nodiscard]] std::optional<QList<Entry>> read(const CommandRunner& command,
                                               const std::optional<QString>& executable);

} // namespace lanthorn::crontab
