#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace lanthorn::text {

/// Canonically composed form (NFC): the representative used for equality and hashing.
[[nodiscard]] QString canonical(const QString& s);

/// Text equality of the whole system: Unicode canonical equivalence, no case folding.
[[nodiscard]] bool same(const QString& a, const QString& b);

/// Order by Unicode scalar values of the canonically composed forms (plain text order).
[[nodiscard]] int scalarCompare(const QString& a, const QString& b);

/// scalarCompare of texts that are already canonical (sorting by kept canonical forms).
[[nodiscard]] int composedCompare(QStringView ca, QStringView cb);

/// True when s is certainly its own canonical form, judged unit by unit without ICU (false
/// says nothing).
[[nodiscard]] bool plainlyComposed(QStringView s);

/// White space and line breaks: general category Z, tab, U+000A..U+000D and U+0085.
[[nodiscard]] bool isSpaceOrNewline(char32_t c);

/// Removes white space and line breaks from both ends.
[[nodiscard]] QString trimmed(const QString& s);

/// Number of user-perceived characters (extended grapheme clusters).
[[nodiscard]] qsizetype graphemeCount(const QString& s);

/// The first n user-perceived characters of s (all of s when it has fewer).
[[nodiscard]] QString graphemePrefix(const QString& s, qsizetype n);

/// Unicode Bidi_Control property.
[[nodiscard]] bool isBidiControl(char32_t c);

/// General category Cc or Cf.
[[nodiscard]] bool isControlOrFormat(char32_t c);

/// Bytes of the scalar c in UTF-8.
[[nodiscard]] constexpr qsizetype utf8Length(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

/// Bytes of s in UTF-8; a lone surrogate counts three bytes.
[[nodiscard]] qsizetype utf8Length(QStringView s);

/// True when bytes are well-formed UTF-8 (no surrogates, no overlongs).
[[nodiscard]] bool isValidUtf8(const char* data, qsizetype size);

/// Decodes well-formed UTF-8, a leading byte-order mark included; nullopt-like empty flag
/// through ok.
[[nodiscard]] QString decodeUtf8(const char* data, qsizetype size, bool* ok);

} // namespace lanthorn::text
