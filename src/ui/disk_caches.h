#pragma once

namespace lanthorn::ui {

/// Keeps the toolkit and the OpenGL driver from writing shader and pipeline caches under the
/// user's cache folder. Call before the application object exists.
void keepNoDiskCaches();

} // namespace lanthorn::ui
