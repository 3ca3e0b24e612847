#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <plist/plist.h>
#include <utility>

namespace lanthorn {

/// One parsed property list (XML or binary), freed with its owner.
class PropertyList {
public:
    PropertyList() = default;
    PropertyList(const PropertyList&) = delete;
    PropertyList& operator=(const PropertyList&) = delete;
    PropertyList(PropertyList&& other) noexcept
        : m_root(std::exchange(other.m_root, nullptr)) {}
    PropertyList& operator=(PropertyList&& other) noexcept;
    ~PropertyList();

    /// Parses bytes in any format the library reads; an empty value when they are not a
    /// property list. (A QByteArray, so the parser always finds a terminating zero.)
    [[nodiscard]] static PropertyList parse(const QByteArray& bytes);

    [[nodiscard]] plist_t root() const { return m_root; }
    explicit operator bool() const { return m_root != nullptr; }

    /// The value under key when node is a dictionary; nullptr otherwise or when missing.
    [[nodiscard]] static plist_t item(plist_t node, const char* key);
    /// The text of a string node (well-formed UTF-8 only); nothing for any other node.
    [[nodiscard]] static std::optional<QString> text(plist_t node);
    [[nodiscard]] static bool isBooleanTrue(plist_t node);
    [[nodiscard]] static bool isDictionary(plist_t node);

private:
    explicit PropertyList(plist_t root)
        : m_root(root) {}
    plist_t m_root = nullptr;
};

} // namespace lanthorn
