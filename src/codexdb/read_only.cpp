#include "codexdb/read_only.h"

#include "platform/file_paths.h"

#include <QFile>
#include <sqlite3.h>

namespace lanthorn {

namespace {

constexpr int kOpenFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
static_assert(kOpenFlags == 16809985);

constexpr int kBusyMilliseconds = 75;
constexpr int kLengthLimit = 8 * 1024 * 1024;
constexpr quint64 kLifetimeNanoseconds = 600'000'000;
constexpr int kProgressInstructions = 1000;

// Runs inside sqlite3_step; a non-zero answer interrupts the statement.
int pastDeadline(void* context) {
    if (!context)
        return 1;
    return *static_cast<const quint64*>(context) < platform::uptimeNanoseconds() ? 1 : 0;
}

} // namespace

void ReadOnly::Close::operator()(sqlite3* handle) const {
    sqlite3_close(handle);
}

ReadOnly::ReadOnly(Handle handle, std::unique_ptr<quint64> deadline)
    : m_deadline(std::move(deadline))
    , m_handle(std::move(handle)) {}

std::shared_ptr<ReadOnly> ReadOnly::open(const QString& path) {
    // A linked folder or a link to the file would let another program redirect the read.
    if (!platform::reachedWithoutLinks(path))
        return nullptr;
    const auto info = platform::itemInfo(path);
    if (!info || !info->regularFile)
        return nullptr;

    sqlite3* opened = nullptr;
    const int status =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &opened, kOpenFlags, nullptr);
    Handle handle(opened); // closed on every way out, also when opening failed
    if (status != SQLITE_OK || !handle)
        return nullptr;
    sqlite3_busy_timeout(handle.get(), kBusyMilliseconds);
    sqlite3_limit(handle.get(), SQLITE_LIMIT_LENGTH, kLengthLimit);
    sqlite3_exec(handle.get(), "PRAGMA trusted_schema=OFF; PRAGMA query_only=ON;", nullptr, nullptr,
                 nullptr);

    auto deadline = std::make_unique<quint64>(platform::uptimeNanoseconds() + kLifetimeNanoseconds);
    sqlite3_progress_handler(handle.get(), kProgressInstructions, &pastDeadline, deadline.get());
    return std::shared_ptr<ReadOnly>(new ReadOnly(std::move(handle), std::move(deadline)));
}

} // namespace lanthorn
