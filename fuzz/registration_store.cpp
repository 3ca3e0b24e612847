// The stored registration map: any bytes either fail as a whole or decode to a map that
// survives writing and reading again unchanged.
#include "registrations/registration_store.h"

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"

using namespace lanthorn;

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
        require(found->identical(*it));
    }
    // Writing is steady: the same map gives the same bytes.
    require(registrations::encode(*back) == written);
    return 0;
}
