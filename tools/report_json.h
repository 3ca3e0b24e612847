#pragma once

#include "records/records.h"

#include <functional>
#include <string>
#include <string_view>

namespace lanthorn::report {

/// Receives the report in pieces, in order; the pieces together are the whole text.
using Sink = std::function<void(std::string_view)>;

/// Writes one scan as a JSON object, with the definition files it left out under "refused" (keys in
/// code-point order, four-space indentation, a closing newline: the layout QJsonDocument's indented
/// form gives), entry by entry, so no document of the whole scan is ever held.
void writeJson(const Snapshot& snapshot, const Sink& sink);

/// The same report as one text, for callers that want it whole.
[[nodiscard]] std::string json(const Snapshot& snapshot);

} // namespace lanthorn::report
