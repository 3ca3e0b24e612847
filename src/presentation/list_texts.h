#pragma once

#include "records/records.h"

#include <QObject>
#include <QString>

/// What the task list shows besides the entries' own words: each row's source, second line,
/// mark colour and spoken text, and the states of an empty list.
namespace lanthorn::list_texts {

/// "Codex" or "Mac 启动项".
[[nodiscard]] QString sourceLabel(const Job& job);
/// The source, "  ·  ", then the schedule.
[[nodiscard]] QString detailLine(const Job& job);
/// The mark's colour: "attention", "faint" for a stopped task, else "ink".
[[nodiscard]] QString sign(const Entry& entry);
/// The row as one accessibility element: title, status, cost and second line.
[[nodiscard]] QString spoken(const Entry& entry);
/// Parts of an accessible name joined with the one separator every name uses ("，"), the
/// pieces a part shows joined with a middle dot too; empty parts are left out.
[[nodiscard]] QString spokenJoin(const QStringList& parts);

/// A section's title: the project, or "未分组" for entries without one.
[[nodiscard]] QString groupTitle(const QString& project);

/// The row menu's two items.
[[nodiscard]] QString showDetailTitle();
[[nodiscard]] QString editTitle();

/// The line under the spinner while the first reading runs.
[[nodiscard]] QString progressText();

/// The pages whose empty state says something of its own.
enum class Shelf { review, reports, usage, other };

/// What an empty list shows: a symbol, a title and a line under it.
struct EmptyList {
    Q_GADGET
    Q_PROPERTY(QString icon MEMBER icon FINAL)
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(QString description MEMBER description FINAL)

public:
    QString icon;
    QString title;
    QString description;
    bool operator==(const EmptyList&) const = default;
};
/// The empty list for a search (a non-empty query), else for the page.
[[nodiscard]] EmptyList emptyList(const QString& query, Shelf shelf);

} // namespace lanthorn::list_texts
