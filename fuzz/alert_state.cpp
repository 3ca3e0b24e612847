// The stored alert state: any bytes either fail as a whole or decode to a state that survives
// writing and reading again unchanged.
#include "alerts/alert_state.h"

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"

using namespace lanthorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto state = alerts::decode(bytes);
    if (!state)
        return 0;
    const QByteArray written = alerts::encode(*state);
    const auto back = alerts::decode(written);
    require(back.has_value());
    require(*back == *state);
    require(alerts::encode(*back) == written);
    return 0;
}
