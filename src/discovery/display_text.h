#pragma once

#include <QString>

namespace lanthorn {

/// Limits in UTF-8 bytes for outside texts that may be shown.
inline constexpr qsizetype kNameLimit = 256;
inline constexpr qsizetype kPathLimit = 1024;

/// True when an outside text (a file name, label, task name or path) may be shown as it is:
/// not empty, at most limit bytes of UTF-8, nothing to trim at either end, and no control,
/// format, bidirectional-control or line-separator character anywhere. The text is never
/// altered: callers use it unchanged or refuse it.
[[nodiscard]] bool displayable(const QString& text, qsizetype limit);

} // namespace lanthorn
