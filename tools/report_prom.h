#pragma once

#include "records/records.h"

#include <string>

namespace lanthorn::report {

/// The label value a source is exported under: "launchd", "codex".
[[nodiscard]] const char* promSource(Source source);

/// Writes one label value as the text exposition format quotes it: backslash, double quote and
/// line feed escaped, everything else as its UTF-8 bytes.
void appendLabelValue(std::string& out, const QString& value);

/// One scan in the Prometheus text exposition format, for a node exporter's textfile
/// collector: every family with its HELP and TYPE lines, series labelled by source and task id
/// only (never titles, projects, purposes or paths), no timestamps, ending with a line feed.
[[nodiscard]] std::string prometheus(const Snapshot& snapshot);

} // namespace lanthorn::report
