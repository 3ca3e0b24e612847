#pragma once

#include "discovery/config_files.h"
#include "records/records.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <optional>

namespace lanthorn {

/// Reads the files of one folder scan on a few threads. Files are opened, read and handed on
/// at the same time, but the budget is charged in the order of paths, so every file is
/// accepted or refused exactly as one read after another would. At most `workers` files
/// are open at any moment.
struct FilePool {
    /// Worker threads by default: enough to overlap the opens and reads, few enough that a
    /// scan stays a small guest on the machine.
    static constexpr int kWorkers = 4;

    /// What a worker does with one file: its position in paths, its bytes (nothing when the
    /// read was refused or failed) and a warning set of the worker's own.
    using Work = std::function<void(qsizetype index, const std::optional<QByteArray>& bytes,
                                    Warnings& warnings)>;

    /// Runs work once for every path and returns when all are done, with the workers'
    /// warnings added to warnings. workers 1 does everything on the calling thread.
    static void each(ConfigFiles& files, const QStringList& paths, Warnings& warnings,
                     const Work& work, int workers = kWorkers);
};

} // namespace lanthorn
