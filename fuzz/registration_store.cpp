// The stored registration map: any bytes either fail as a whole or decode to a map that
// survives writing and reading again unchanged.
#include "registrations/registration_store.h"

#include <cstddef>
#include <cstdint>

using namespace lanthorn;

namespace {

void require(bool ok) {
    if (!ok)
        __builtin_trap();
}

bool exactlyEqual(const Registration& a, const Registration& b) {
    return a.project == b.project && a.purpose == b.purpose && a.effect == b.effect &&
           a.path == b.path && a.minute == b.minute && a.revision == b.revision &&
           a.threshold == b.threshold;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto rules = registrations::decode(bytes);
    if (!rules)
        return 0;
    const QByteArray written = registrations::encode(*rules);
    const auto back = registrations::decode(written);
    require(back.has_value());
    require(back->size() == rules->size());
    for (auto it = rules->constBegin(); it != rules->constEnd(); ++it) {
        const auto found = back->constFind(it.key());
        require(found != back->constEnd());
        require(exactlyEqual(*found, *it));
    }
    // Writing is steady: the same map gives the same bytes.
    require(registrations::encode(*back) == written);
    return 0;
}
