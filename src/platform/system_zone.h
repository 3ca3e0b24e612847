#pragma once

#include <QByteArray>
#include <QString>

namespace lanthorn::platform {

/// The time zone the system uses at this moment, read as the C library reads it: TZ when it is
/// set (a zone id, a zoneinfo path or a POSIX rule; an empty TZ is UTC), otherwise the zone
/// that /etc/localtime links to. Empty when neither names one. Read afresh at every call.
[[nodiscard]] QByteArray systemZone();

/// The same from a given TZ value (null when unset) and link.
[[nodiscard]] QByteArray zoneFrom(const char* tz, const QString& localtime);

} // namespace lanthorn::platform
