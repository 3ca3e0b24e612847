#pragma once

#include "text/unicode.h"

#include <QString>
#include <QStringBuilder>

#include <type_traits>
#include <utility>

namespace lanthorn::text {

/// A text that equals another when the two are canonically equivalent (the same characters
/// in any composition): how names, titles and paths read from files and typed by the user
/// are compared. Otherwise a QString, so a record made of such fields compares with `= default`.
class CanonicalText : public QString {
public:
    using QString::QString;
    CanonicalText() = default;
    CanonicalText(const QString& s)
        : QString(s) {}
    CanonicalText(QString&& s)
        : QString(std::move(s)) {}
    template <typename A, typename B>
    CanonicalText(const QStringBuilder<A, B>& built)
        : QString(built) {}

    /// Canonical equivalence; against any other kind of text, the plain comparison.
    template <typename Other, typename = std::enable_if_t<std::is_same_v<Other, QString> ||
                                                          std::is_same_v<Other, CanonicalText>>>
    friend bool operator==(const CanonicalText& a, const Other& b) {
        return same(a, b);
    }
};

} // namespace lanthorn::text

template <> struct QConcatenable<lanthorn::text::CanonicalText> : QConcatenable<QString> {};
