#pragma once

#include "records/records.h"

#include <QByteArray>
#include <optional>

namespace lanthorn::registrations {

/// The stored map as compact JSON: members per registration in the order project, purpose,
/// effect, path, minute, revision, threshold (left out when absent).
[[nodiscard]] QByteArray encode(const Rules& rules);

/// Decodes the stored map; nothing when any part of it fails to decode.
[[nodiscard]] std::optional<Rules> decode(const QByteArray& data);

/// The definition fingerprint "name|mtime|size" of a definition file, or empty.
[[nodiscard]] QString revision(const std::optional<QString>& file);

} // namespace lanthorn::registrations
