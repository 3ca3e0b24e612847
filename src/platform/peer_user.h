#pragma once

#include <optional>

namespace lanthorn::platform {

/// The user id of the process at the other end of a connected local socket, or nothing when
/// the system does not say.
[[nodiscard]] std::optional<unsigned> peerUser(long long descriptor);

/// The real user id of this process.
[[nodiscard]] unsigned currentUser();

} // namespace lanthorn::platform
