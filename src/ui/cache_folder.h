#pragma once

namespace lanthorn::ui {

/// Lets the toolkit and the graphics driver keep their shader and pipeline caches, which make
/// a later start faster, in the user's cache folder ($XDG_CACHE_HOME or ~/.cache; on a Mac
/// ~/Library/Caches) and nowhere else. Where no cache folder can be named they keep none.
/// Call before the application object exists.
void keepCachesInCacheFolder();

} // namespace lanthorn::ui
