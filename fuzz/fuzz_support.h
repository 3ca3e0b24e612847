#pragma once

/// Stops the run where a property of the parser does not hold, so libFuzzer keeps the input.
inline void require(bool ok) {
    if (!ok)
        __builtin_trap();
}
