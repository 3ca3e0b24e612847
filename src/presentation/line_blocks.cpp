/*
 * Derives a block's text and spoken fields, so it has to run after the others are set.
 */
#include "presentation/line_blocks.h"

namespace lanthorn {

LineBlock finished(LineBlock block) {
    block.text = block.lines.join(u'\n');
    QStringList parts{block.title};
    if (!block.caption.isEmpty())
        parts.append(block.caption);
    // A notice replaces the lines in speech.
    parts.append(block.notice.isEmpty() ? block.text : block.notice);
    block.spoken = parts.join(u'\n');
    return block;
}

} // namespace lanthorn
