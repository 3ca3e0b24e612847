#pragma once

#include "platform/nofollow_open.h"

#include <QByteArray>
#include <QList>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <utility>

namespace lanthorn::preferences {

/// Names the application on its application object, before the first QSettings, so that a
/// default QSettings is the application's own store: "Lanthorn/Lanthorn.conf" in the user's
/// configuration folder, and on macOS the preferences domain org.lanthorn.Lanthorn, which is the
/// bundle identifier (Qt takes it from the organisation's domain there).
void nameApplication();

/// A stored switch is on only for a boolean true, or in a text-based store exactly "true"
/// or "1" (a number: exactly 1). "no", "off", a list and everything else read as off.
[[nodiscard]] bool isOn(const QVariant& stored);

/// Larger store files are refused at start rather than read on the interface thread.
inline constexpr qint64 kLargestStore = 1024 * 1024;

/// Room left in a store file for everything but the registrations.
inline constexpr qint64 kStoreRoom = 64 * 1024;

/// A store file's bytes as they stand, read without blocking: empty when it is not a regular
/// file within kLargestStore.
[[nodiscard]] QByteArray storeBytes(const QString& file);

/// The store's file on disk, or empty when the store has none of its own.
[[nodiscard]] QString storeFile(const QSettings& store);

/// The file of the application's own preferences domain, named after the application object's
/// organisation and application names; empty where the platform keeps the domain itself
/// (macOS). Read it through openStore, never through a default-constructed QSettings, which
/// reads the organisation's and the system's files too, blocking on whatever stands there.
[[nodiscard]] QString applicationStoreFile();

/// What stands at a store's path, told before anything parses it.
enum class FileState {
    absent,     ///< nothing yet: the first write makes it
    usable,     ///< a regular file within kLargestStore
    tooLarge,   ///< a regular file larger than kLargestStore
    notRegular, ///< a FIFO, a device, a folder, a socket, or nothing that could be opened
};

/// Opens path without blocking (a FIFO costs nothing) and asks the descriptor what it is.
[[nodiscard]] FileState fileState(const QString& path);

/// The store over file, when fileState lets it be read; null otherwise. An empty file means
/// the platform's own domain (macOS), which is always opened.
[[nodiscard]] std::unique_ptr<QSettings> openStore(const QString& file, FileState state);

/// Keeps bytes that a write is about to replace in a file of their own beside the store,
/// exactly as they were: "<store>.unreadable", or "-2", "-3"... after it when that is taken.
/// The store itself then holds no more than a note of where they are. Empty on failure.
[[nodiscard]] QString keepBeside(const QString& store, const QByteArray& bytes);

/// Moves the store file to where keepBeside would put its bytes, without reading it; the path
/// it now has, or empty when it could not be moved.
[[nodiscard]] QString moveAside(const QString& store);

/// One batch of changes to the preferences store, written at once and checked.
/// It reads the store afresh, so another window's save is seen before this one is applied;
/// where the store is a file, a lock beside it is held from that reading until the batch is
/// written, so a second process writing the same store waits for this one (and its reading sees
/// this batch). A batch that cannot take the lock within a few seconds is not written.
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

    platform::Descriptor m_lock; // holds the lock beside the store while open
    QSettings* m_store;
    std::unique_ptr<QSettings> m_own;
    QList<std::pair<QString, std::optional<QVariant>>> m_before;
    bool m_unparsed = false;
    bool m_unlocked = false;
    QSettings m_spare{QString(), QSettings::IniFormat}; // holds a batch that cannot be written
};

} // namespace lanthorn::preferences
