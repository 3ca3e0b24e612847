#pragma once

#include "platform/nofollow_open.h"

#include <QByteArray>

namespace lanthorn::guarded {

/// Prepares, once per process, the file checks below and a ceiling on SQLite's heap. False
/// when this SQLite cannot be guarded (its default file layer takes no replacement calls); the
/// databases are then not to be opened.
[[nodiscard]] bool install();

/// The ceiling in bytes on SQLite's heap that is in force after install(), 0 where none is:
/// the library's hard heap limit where it has one, else a count kept by an allocator of ours.
[[nodiscard]] qint64 heapCeiling();

/// While one exists on a thread, every file SQLite opens on that thread is vetted: read-only,
/// never created, never through a link, opened without blocking, and a regular file by fstat
/// of the very descriptor SQLite then reads. Removing a file or changing its owner or mode is
/// refused. Scopes nest; the innermost one decides.
class Scope {
public:
    Scope();
    /// Hands main, vetted beforehand, to SQLite when it opens exactly mainPath.
    Scope(QByteArray mainPath, platform::Descriptor& main);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    /// The descriptor for path when it is the main file's, once; -1 otherwise.
    [[nodiscard]] int takeMain(const char* path);

private:
    Scope* m_outer;
    QByteArray m_mainPath;
    platform::Descriptor* m_main = nullptr;
};

} // namespace lanthorn::guarded
