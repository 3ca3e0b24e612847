#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace lanthorn {

/// One value of a parsed property list. Containers refer to values held by the same list.
struct PlistValue {
    enum class Kind { dictionary, array, string, integer, real, boolean, date, data, uid };
    Kind kind = Kind::string;
    bool truth = false;
    /// An integer's value; for one above the signed 64-bit range, its unsigned bits.
    qint64 integer = 0;
    /// A positive integer above the signed 64-bit maximum: read, but it fits no signed field.
    bool beyondSigned = false;
    double real = 0;
    /// A string's text; nothing when its bytes were not well-formed UTF-8.
    std::optional<QString> text;
    QHash<QString, const PlistValue*> members;
    std::vector<const PlistValue*> elements;
};

/// One parsed property list (XML or binary), read by the same rules on every platform.
class PropertyList {
public:
    /// Parses bytes in the XML or binary property-list format; an empty value when they are not
    /// one, or break a rule the XML or binary reader checks.
    [[nodiscard]] static PropertyList parse(const QByteArray& bytes);

    [[nodiscard]] const PlistValue* root() const { return m_root; }
    explicit operator bool() const { return m_root != nullptr; }

    /// The value under key when node is a dictionary; nullptr otherwise or when missing.
    [[nodiscard]] static const PlistValue* item(const PlistValue* node, const char* key);
    /// The text of a string node (well-formed UTF-8 only); nothing for any other node.
    [[nodiscard]] static std::optional<QString> text(const PlistValue* node);
    [[nodiscard]] static bool isBooleanTrue(const PlistValue* node);
    [[nodiscard]] static bool isDictionary(const PlistValue* node);

    /// Storage for the values of one list while it is being read; addresses stay put.
    using Values = std::deque<PlistValue>;

private:
    std::unique_ptr<Values> m_values;
    const PlistValue* m_root = nullptr;
};

} // namespace lanthorn
