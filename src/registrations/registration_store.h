#pragma once

#include "records/records.h"

#include <QByteArray>
#include <optional>

namespace lanthorn::registrations {

/// The stored map as compact JSON: members per registration in the order project, purpose,
/// effect, path, minute, revision, threshold (left out when absent).
[[nodiscard]] QByteArray encode(const Registrations& registered);

/// Decodes the stored map; nothing when any part of it fails to decode.
[[nodiscard]] std::optional<Registrations> decode(const QByteArray& data);

/// The map keyed by the canonical form of each task id; of stored keys that are canonically
/// equal, the first in code-unit order wins.
[[nodiscard]] Registrations canonicalKeys(const Registrations& registered);

/// The stored map with the registration of one task put in, or taken out when there is none.
/// A stored key canonically equal to the id is replaced in place and keeps its spelling.
[[nodiscard]] Registrations withChange(Registrations stored, const QString& id,
                                       const std::optional<Registration>& registration);

/// The definition fingerprint "name|mtime|size" of a definition file, or empty.
[[nodiscard]] QString revision(const std::optional<QString>& file);
/// The task's fingerprint: from what its source says defines it where it says so
/// ("definition|" and a digest), else from its definition file.
[[nodiscard]] QString revision(const Job& job);

} // namespace lanthorn::registrations
