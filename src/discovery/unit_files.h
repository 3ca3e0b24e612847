#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

/// The user's own systemd unit files, read as files where no manager can be asked.
namespace lanthorn::unit_files {

/// What a .service or .timer file says that a task needs.
struct UnitFile {
    QString description;
    QStringList calendar;                     ///< OnCalendar= values, as written
    QList<QPair<QString, quint64>> monotonic; ///< "OnBootUSec" and so on, in microseconds
    QString unit;                             ///< a timer's Unit=
    QString program;                          ///< the first word of ExecStart= without prefixes
    QStringList wantedBy;
    bool operator==(const UnitFile&) const = default;
};

/// Reads the unit file syntax: sections, "key=value" lines, "#" and ";" comments, a
/// backslash at the end of a line continuing it. An empty assignment clears a list, as in
/// systemd. Nothing for text that is not UTF-8 or holds a NUL.
[[nodiscard]] std::optional<UnitFile> parse(const QByteArray& bytes);

/// A span as systemd.time writes it ("5min", "1h 30min", "90", "2 days"), in microseconds.
[[nodiscard]] std::optional<quint64> span(QStringView text);

/// A calendar expression as the manager would normalize it, for the usual forms: the
/// shorthands ("daily", "weekly", ...), a missing date or seconds, single digits. The text
/// unchanged where it is not one of them.
[[nodiscard]] QString normalizedCalendar(QStringView expression);

} // namespace lanthorn::unit_files
