// An icon theme's name cache (icon-theme.cache) as the disk hands it over.
#include "fuzz_support.h"
#include "platform/icon_theme_cache.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto cache = lanthorn::platform::IconNameCache::read(bytes);
    if (!cache)
        return 0;
    // Every folder it lists lies inside the file; lookups end, whatever the chains say.
    for (const QByteArray& folder : cache->folders())
        require(folder.size() < bytes.size());
    (void)cache->contains("view-refresh-symbolic");
    (void)cache->contains("");
    (void)cache->contains(bytes.left(16));
    return 0;
}
