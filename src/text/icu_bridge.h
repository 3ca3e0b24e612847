#pragma once

// Inside text/ only: ICU stays an implementation detail of this library.

#include <QString>

#include <unicode/unistr.h>

namespace lanthorn::text {

/// A read-only ICU view of s: no copy, valid while s is alive and unchanged.
inline icu::UnicodeString toIcu(const QString& s) {
    return icu::UnicodeString(false, reinterpret_cast<const UChar*>(s.utf16()),
                              static_cast<int32_t>(s.size()));
}

inline QString fromIcu(const icu::UnicodeString& u) {
    return QString(reinterpret_cast<const QChar*>(u.getBuffer()), u.length());
}

} // namespace lanthorn::text
