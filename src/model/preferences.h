#pragma once

#include <QByteArray>
#include <QList>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <utility>

namespace lanthorn::preferences {

/// A stored switch is on only for a boolean true, or in a text-based store exactly "true"
/// or "1" (a number: exactly 1). "no", "off", a list and everything else read as off.
[[nodiscard]] bool isOn(const QVariant& stored);

/// Larger store files are refused at start rather than read on the interface thread.
inline constexpr qint64 kLargestStore = 1024 * 1024;

/// The store's file on disk, or empty when the store has none of its own.
[[nodiscard]] QString storeFile(const QSettings& store);

/// One batch of changes to the preferences store, written at once and checked.
/// It reads the store afresh, so another window's save is seen before this one is applied.
class Change {
public:
    explicit Change(QSettings& store);
    ~Change();
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;

    /// The value as stored now (after re-reading the store).
    [[nodiscard]] QVariant value(const QString& key) const;
    void set(const QString& key, const QVariant& value);
    void remove(const QString& key);
    /// Writes the batch; on failure the store is given back the values it had before, so a
    /// later write cannot carry this change to disk unnoticed. True when it reached disk.
    [[nodiscard]] bool commit();

private:
    void remember(const QString& key);

    QSettings* m_store;
    std::unique_ptr<QSettings> m_own;
    QList<std::pair<QString, std::optional<QVariant>>> m_before;
    bool m_unparsed = false;
};

} // namespace lanthorn::preferences
