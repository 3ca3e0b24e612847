#pragma once

#include "presentation/line_blocks.h"
#include "presentation/output_texts.h"
#include "records/records.h"

#include <QString>
#include <QStringList>

/// The words of a systemd task's "最近日志": the last lines the journal holds for its unit.
namespace lanthorn::journal_texts {

/// "最近日志".
[[nodiscard]] QString title();

/// The unit whose journal the task's "最近日志" shows (a timer's service); empty for a task
/// of another source, which has none.
[[nodiscard]] QString unit(const Job& job);

/// The block for the unit's journal: titled with the unit's name, with its lines, or one line
/// that says why there are none. An empty journal is said as such, never as a quiet run:
/// "没有日志记录（日志可能未持久保存）". The missing reading does not occur for a journal.
[[nodiscard]] LineBlock block(const QString& unit, output_texts::Reading reading,
                              const QStringList& lines);

} // namespace lanthorn::journal_texts
