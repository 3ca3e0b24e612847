#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace lanthorn::text {

/// The last `count` lines of a log's bytes, for display: UTF-8 with every undecodable byte
/// shown as U+FFFD, control characters other than tab (and bidirectional controls and line
/// separators) made visible, each line cut at `width` characters with "…" after the cut.
/// `partial` says the bytes start somewhere inside the file, so their first line is a
/// fragment and is dropped (unless it is the only one). A final line break ends the last line
/// rather than starting an empty one; "\r\n" counts as one break.
[[nodiscard]] QStringList logLines(QByteArrayView bytes, bool partial, qsizetype count = 20,
                                   qsizetype width = 500);

/// The visible stand-in for one character that would otherwise act instead of showing: caret
/// notation for C0 controls and DEL ("^[" for escape, "^?" for DEL), "<U+XXXX>" for the rest;
/// the character itself when it shows as it is.
[[nodiscard]] QString visibleCharacter(char32_t c);

} // namespace lanthorn::text
