#pragma once

#include "records/records.h"

#include <QList>
#include <QString>
#include <optional>

/// The words and states derived from one entry that every list, pane and report shows alike.
namespace lanthorn::entry_texts {

/// The state word: "运行中", "已加载", "已暂停", "未发现", ...
[[nodiscard]] QString state(const Entry& entry);
/// The symbol name of the row's mark, chosen by effect, daily file and source.
/// The short label of a daily-file verdict: "今天 09:30 更新", "未设置", ...
[[nodiscard]] QString checkLabel(const Check& check);
/// The task's one line of remarks, from what its reader or sampler noted.
[[nodiscard]] QString note(const Job& job);
[[nodiscard]] QString icon(const Entry& entry);
/// The resident memory in MiB or GiB, or "—" without a reading.
[[nodiscard]] QString memoryText(const Entry& entry);
/// The newest run's tokens grouped, or what is known without them.
[[nodiscard]] QString tokenText(const Entry& entry);
/// The row's cost line: CPU and memory for a launch agent, tokens for a Codex automation.
[[nodiscard]] QString shortCost(const Entry& entry);
/// The newest run's tokens reach a positive threshold of a registration still in force.
[[nodiscard]] bool overThreshold(const Entry& entry);
/// The row's status: the file check's warning, else the threshold, else the state word.
[[nodiscard]] QString statusLine(const Entry& entry);
/// Known to be unloaded and without a process.
[[nodiscard]] bool stopped(const Entry& entry);
/// A Codex automation whose last expected run was not met by a run (Entry::runs).
[[nodiscard]] bool lastRunMissed(const Entry& entry);

/// Its last run ended with a failing status or a signal (a launch agent's last exit), or not
/// in success (a user unit's Result).
[[nodiscard]] bool endedBadly(const Job& job);

/// The entry belongs on the attention page.
[[nodiscard]] bool attention(const Entry& entry);
/// The tokens of the newest run, when it has a count.
[[nodiscard]] std::optional<qint64> newestTokens(const Entry& entry);
/// The other entries of the same non-empty project, running ones first, then by title.
[[nodiscard]] QList<Entry> related(const Entry& to, const QList<Entry>& in);

} // namespace lanthorn::entry_texts
