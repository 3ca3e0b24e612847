#pragma once

#include "discovery/property_list.h"

#include <QString>

#include <cstring>

namespace lanthorn::test {

/// Where two parsed values first differ, as a path into them; empty when they are equal in
/// every field (reals bit for bit, a string's text with whether it is null).
inline QString plistDifference(const PlistValue* a, const PlistValue* b,
                               const QString& at = QStringLiteral("/")) {
    if (!a || !b)
        return a == b ? QString() : at + QStringLiteral(": one is missing");
    if (a->kind != b->kind)
        return at + QStringLiteral(": kind");
    if (a->truth != b->truth || a->integer != b->integer || a->beyondSigned != b->beyondSigned)
        return at + QStringLiteral(": scalar");
    if (std::memcmp(&a->real, &b->real, sizeof a->real) != 0)
        return at + QStringLiteral(": real");
    if (a->text != b->text || (a->text && a->text->isNull() != b->text->isNull()))
        return at + QStringLiteral(": text");
    if (a->members.size() != b->members.size() || a->elements.size() != b->elements.size())
        return at + QStringLiteral(": size");
    for (auto it = a->members.cbegin(); it != a->members.cend(); ++it) {
        const auto other = b->members.constFind(it.key());
        if (other == b->members.cend())
            return at + it.key() + QStringLiteral(": missing key");
        const QString d = plistDifference(it.value(), other.value(), at + it.key() + u'/');
        if (!d.isEmpty())
            return d;
    }
    for (size_t i = 0; i < a->elements.size(); ++i) {
        const QString d =
            plistDifference(a->elements[i], b->elements[i], at + QString::number(i) + u'/');
        if (!d.isEmpty())
            return d;
    }
    return {};
}

} // namespace lanthorn::test
