#pragma once

#include "discovery/config_files.h"
#include "records/records.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace lanthorn {

/// Reads the files of one listed folder on a few threads. Files are opened, read and handed on
/// at the same time, but the budget is charged in the order of names, so every file is
/// accepted or refused exactly as one read after another would. At most `workers` files
/// are open at any moment.
struct FilePool {
    /// Worker threads by default: enough to overlap the opens and reads, few enough that a
    /// scan stays a small guest on the machine.
    static constexpr int kWorkers = 4;

    /// What a worker does with one file: its position in names, its bytes (nothing when the
    /// read was refused or failed) and a warning set of the worker's own.
    using Work = std::function<void(qsizetype index, const std::optional<QByteArray>& bytes,
                                    Warnings& warnings)>;

    /// Runs work once for every file and returns when all are done, with the workers'
    /// warnings added to warnings. The files are names beneath the listed folder (its
    /// descriptor from ConfigFiles::entries, or its path base when that is invalid).
    /// workers 1 does everything on the calling thread.
    /// `why`, when given, receives at each refused file's position the reason it was refused
    /// (a read that failed after the file was accepted counts as unreadable).
    static void each(ConfigFiles& files, const platform::Descriptor& folder, const QString& base,
                     const QStringList& names, Warnings& warnings, const Work& work,
                     int workers = kWorkers, std::vector<Refusal>* why = nullptr);

    /// Opens the file at a position, saying at `why` (when given) why it was refused.
    using Open = std::function<std::optional<ConfigFiles::Opened>(qsizetype index, Refusal* why)>;

    /// The same over count files that open reaches, in the order of their positions.
    static void each(ConfigFiles& files, qsizetype count, const Open& open, Warnings& warnings,
                     const Work& work, int workers = kWorkers, std::vector<Refusal>* why = nullptr);
};

} // namespace lanthorn
