#pragma once

#include "presentation/line_blocks.h"
#include "records/records.h"
#include "text/dates.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

/// The words of a launch agent's "最近输出": which of its log files are shown, in what order,
/// and each file's block from what reading it gave.
namespace lanthorn::output_texts {

/// "最近输出".
[[nodiscard]] QString title();

/// The log paths the agent's definition names, standard error first, each once; empty for a
/// Codex automation and for an agent that names none.
[[nodiscard]] QStringList logPaths(const Job& job);

/// How reading one log file went.
enum class Reading {
    pending, ///< still being read
    lines,   ///< read, with lines
    missing, ///< no such file
    refused, ///< refused or unreadable, or the read took too long
    empty,   ///< nothing written yet
};

/// The block for the log at path: titled with its file name, with its modification time as
/// "更新于 今天 HH:MM" (or month, day and time on another day) and its lines, or one line
/// that says why there are none.
[[nodiscard]] LineBlock block(const QString& path, Reading reading, const QStringList& lines,
                              const std::optional<Date>& modified, const Date& now,
                              const text::Calendar& cal = text::Calendar::current());

} // namespace lanthorn::output_texts
