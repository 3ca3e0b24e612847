#pragma once

#include "platform/nofollow_open.h"
#include "records/records.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace lanthorn {

/// Bounded listing of a definition folder and bounded reading of its files. One value is made
/// per folder scan; every accepted file lowers its budget by the file's size.
struct ConfigFiles {
    static constexpr qint64 kLargestFile = 524288;     ///< 512 KiB
    static constexpr qint64 kFolderBudget = 8388608;   ///< 8 MiB per folder scan
    static constexpr int kEntriesPerFolder = 1024;     ///< listing stops after this many
    static constexpr qsizetype kEntryNameBytes = 1024; ///< bytes of a name that are taken

    qint64 budget = kFolderBudget;

    /// The shown names in folder (never hidden ones), sorted by scalar order of their
    /// composed form. Never fails: problems become warnings or silent omissions.
    [[nodiscard]] static QStringList entries(const QString& folder, Warnings& warnings);
    /// The same, also handing back the listed folder's descriptor (invalid when it could not
    /// be listed), so that its files open beneath it without walking its path again.
    [[nodiscard]] static QStringList entries(const QString& folder, Warnings& warnings,
                                             platform::Descriptor& listed);

    /// The whole contents of a regular, singly linked, non-empty file reached without any
    /// link, within the budget and the largest-file limit; nothing otherwise. A file that
    /// passes the size tests is charged to the budget even when its read then fails.
    [[nodiscard]] std::optional<QByteArray> read(const QString& file);

    /// The three steps of read, for callers that open several files at once and must still
    /// charge the budget in their own order.
    struct Opened {
        platform::Descriptor fd;
        qint64 size = 0;
    };
    /// Opens a regular, singly linked, non-empty file reached without any link. On refusal,
    /// `why` (when given) says which test failed; so for charge.
    [[nodiscard]] static std::optional<Opened> open(const QString& file, Refusal* why = nullptr);
    /// The same for a file beneath an open folder (relative: names joined by slashes).
    [[nodiscard]] static std::optional<Opened>
    open(const platform::Descriptor& folder, const QString& relative, Refusal* why = nullptr);
    /// read for a file beneath an open folder.
    [[nodiscard]] std::optional<QByteArray> read(const platform::Descriptor& folder,
                                                 const QString& relative);
    /// Whether a file of size fits the budget and the largest-file limit; charges it if so.
    [[nodiscard]] bool charge(qint64 size, Refusal* why = nullptr);
    /// The whole contents in one read of exactly the opened size.
    [[nodiscard]] static std::optional<QByteArray> contents(const Opened& opened);
};

} // namespace lanthorn
