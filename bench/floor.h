#pragma once

#include <string>
#include <vector>

namespace lanthorn::bench {

/// What the floor did: files read whole, bytes read, children that exited cleanly.
struct FloorCount {
    int files = 0;
    long long bytes = 0;
    int children = 0;
};

/// The least any reading of a home must do, in plain system calls: list the two definition
/// folders (at most 1,024 entries each), open, stat and read every definition file and both
/// Codex databases once, and run each command to the end of its output. No parsing at all.
[[nodiscard]] FloorCount floorRead(const std::string& home,
                                   const std::vector<std::vector<std::string>>& commands);

} // namespace lanthorn::bench
