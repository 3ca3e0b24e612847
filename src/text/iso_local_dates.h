#pragma once

#include <QDateTime>

#include <string>

namespace lanthorn::text {

/// ISO 8601 texts of instants with milliseconds at the system's local offset, written exactly
/// as QDateTime writes t.toOffsetFromUtc(local offset) with Qt::ISODateWithMs
/// ("2026-12-24T13:05:00.250+08:00", "Z" at offset zero). The C library's zone is read once,
/// when the writer is made: asking QDateTime reads it again for every date.
class IsoLocalDates {
public:
    IsoLocalDates();

    /// Appends the text of a valid t to out (nothing where QDateTime writes nothing).
    void append(std::string& out, const QDateTime& t) const;
    [[nodiscard]] std::string text(const QDateTime& t) const;
};

} // namespace lanthorn::text
