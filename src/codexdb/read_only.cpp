#include "codexdb/read_only.h"

#include "codexdb/database_clock.h"
#include "platform/file_paths.h"

#include <QFile>
#include <QtEndian>
#include <array>
#include <cstring>
#include <sqlite3.h>
#include <unistd.h>

namespace lanthorn {

namespace {

constexpr int kOpenFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
static_assert(kOpenFlags == 16809985);

constexpr int kBusyMilliseconds = 75;
constexpr quint64 kLifetimeNanoseconds = 600'000'000;
constexpr int kProgressInstructions = 1000;
// How long a rollback journal's shared lock is held across statements before it is let go.
constexpr quint64 kHoldNanoseconds = 10'000'000;

// What the two statements and a sane schema need. Parsing runs outside the progress handler's
// reach and takes about ninety bytes of memory per byte of text, so the text of one schema
// entry stays far below what a hostile file could hold.
constexpr std::array<std::pair<int, int>, 10> kLimits{{
    {SQLITE_LIMIT_LENGTH, 8 * 1024 * 1024},
    {SQLITE_LIMIT_SQL_LENGTH, 100000},
    {SQLITE_LIMIT_COLUMN, 1000},
    {SQLITE_LIMIT_EXPR_DEPTH, 100},
    {SQLITE_LIMIT_COMPOUND_SELECT, 10},
    {SQLITE_LIMIT_VDBE_OP, 100000},
    {SQLITE_LIMIT_FUNCTION_ARG, 32},
    {SQLITE_LIMIT_ATTACHED, 0},
    {SQLITE_LIMIT_VARIABLE_NUMBER, 1},
    {SQLITE_LIMIT_WORKER_THREADS, 0},
}};

// Whether the file's header names write-ahead logging.
bool isWal(int fd) {
    std::array<unsigned char, 100> header{};
    if (::pread(fd, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size()))
        return false;
    return std::memcmp(header.data(), "SQLite format 3", 16) == 0 && header[18] == 2 &&
           header[19] == 2;
}

// A WAL database whose write-ahead log or shared memory is missing: a reader would have to
// create them, so it is read as it lies on disk instead.
bool walWithoutItsSideFiles(int fd, const QString& path) {
    if (!isWal(fd))
        return false;
    return !platform::itemInfo(path + QStringLiteral("-wal")) ||
           !platform::itemInfo(path + QStringLiteral("-shm"));
}

quint32 bigEndian32(const unsigned char* p) {
    return qFromBigEndian<quint32>(p);
}

// Whether a write-ahead log that is a plain file has a header SQLite wrote: its magic, format
// version, page size and checksum. A log shorter than its header is read as empty; SQLite meets a
// longer one that fails these checks, beside shared memory left by a writer, with seconds of
// retries no deadline reaches.
bool logHeaderHolds(const QString& path) {
    const platform::OpenResult log = platform::openRegularFile(path + QStringLiteral("-wal"));
    // No log, or one that is no plain file: the guarded files refuse it when SQLite asks.
    if (!log.fd)
        return true;
    std::array<unsigned char, 32> h{};
    const ssize_t n = ::pread(log.fd.get(), h.data(), h.size(), 0);
    if (n >= 0 && n < static_cast<ssize_t>(h.size()))
        return true;
    if (n != static_cast<ssize_t>(h.size()))
        return false;
    const quint32 magic = bigEndian32(h.data());
    const quint32 page = bigEndian32(h.data() + 8);
    if ((magic != 0x377f0682 && magic != 0x377f0683) || bigEndian32(h.data() + 4) != 3007000 ||
        ((page < 512 || page > 65536 || (page & (page - 1)) != 0) && page != 1))
        return false;
    // The checksum of the first 24 bytes, over words in the order the magic names.
    const bool big = (magic & 1) != 0;
    const auto word = [&](int at) {
        return big ? qFromBigEndian<quint32>(h.data() + at)
                   : qFromLittleEndian<quint32>(h.data() + at);
    };
    quint32 s1 = 0;
    quint32 s2 = 0;
    for (int at = 0; at < 24; at += 8) {
        s1 += word(at) + s2;
        s2 += word(at + 4) + s1;
    }
    return s1 == bigEndian32(h.data() + 24) && s2 == bigEndian32(h.data() + 28);
}

// Runs inside sqlite3_step; a non-zero answer interrupts the statement.
int pastDeadline(void* context) {
    if (!context)
        return 1;
    return *static_cast<const quint64*>(context) < database_clock::now() ? 1 : 0;
}

} // namespace

void ReadOnly::Close::operator()(sqlite3* handle) const {
    const guarded::Scope files; // closing a WAL connection may try to tidy its side files
    sqlite3_close(handle);
}

void ReadOnly::noteFailure() const {
    switch (sqlite3_errcode(m_handle.get()) & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_INTERRUPT:
        m_stalled = true;
        break;
    default:
        break;
    }
}

void ReadOnly::begin() const {
    // Every statement made ready again first: none is left part-way when the lock goes.
    for (auto& prepared : m_prepared)
        prepared.second->reset();
    // One read transaction instead of one per statement: the lock is taken and the journal
    // checked once, not for every lookup. Under WAL it lasts the whole fetch, so runs and
    // conversations come from one snapshot; a WAL reader never blocks the Codex application's
    // writer. Under a rollback journal the shared lock would keep that writer out, so it is
    // given up at the first statement after kHoldNanoseconds and taken again. Should BEGIN
    // or COMMIT fail, the statements simply run as they are.
    const quint64 now = database_clock::now();
    if (m_reading && !m_wal && now - m_since > kHoldNanoseconds &&
        sqlite3_exec(m_handle.get(), "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
        m_reading = false;
    if (!m_reading) {
        m_reading = sqlite3_exec(m_handle.get(), "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        m_since = now;
    }
}

void ReadOnly::release() const {
    if (!m_reading || m_wal)
        return;
    // Every statement made ready again first: none holds the lock part-way.
    for (auto& prepared : m_prepared)
        prepared.second->reset();
    const guarded::Scope files;
    if (sqlite3_exec(m_handle.get(), "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
        m_reading = false;
}

Statement* ReadOnly::prepared(const char* sql) const {
    if (m_spoiled)
        return nullptr;
    begin();
    for (auto& [text, statement] : m_prepared) {
        if (text == sql)
            return statement.get();
    }
    auto statement = std::make_unique<Statement>(m_handle.get(), sql);
    if (!statement->valid())
        return nullptr;
    m_prepared.emplace_back(sql, std::move(statement));
    return m_prepared.back().second.get();
}

bool ReadOnly::scans(const char* sql) const {
    if (m_spoiled)
        return true;
    const guarded::Scope files;
    begin();
    // Compiled here rather than kept: the text is made for this call.
    const QByteArray explain = QByteArray("EXPLAIN QUERY PLAN ") + sql;
    Statement plan(m_handle.get(), explain.constData());
    if (!plan.valid() || !plan.bind(QString()))
        return true;
    for (;;) {
        switch (plan.step()) {
        case Statement::Step::row:
            // "SCAN t", or "SCAN TABLE t" before SQLite 3.36; "SEARCH" uses an index.
            if (plan.text(3).value_or(QByteArray()).startsWith("SCAN "))
                return true;
            break;
        case Statement::Step::done:
            return false;
        case Statement::Step::failed:
            noteFailure();
            return true;
        }
    }
}

bool ReadOnly::copyToMemory(const TableCopy& copy) const {
    if (m_spoiled)
        return false;
    const guarded::Scope files;
    begin();
    sqlite3* const db = m_handle.get();
    const auto statements = copyStatements(db, copy);
    if (!statements)
        return false;
    const auto run = [db](const QByteArray& sql) {
        return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    // The copy lives in the temporary schema, which is kept in memory: the file cannot be
    // written (it is opened read-only and every file is vetted), so lifting query_only for
    // these few statements of our own lets only the copy be made.
    if (!run("PRAGMA query_only=OFF")) {
        noteFailure();
        return false;
    }
    const bool created = run(statements->create);
    const bool made = created && run(statements->fill) && sqlite3_changes64(db) <= copy.maxRows &&
                      run(statements->index);
    if (!made)
        noteFailure();
    // A partial copy would hide rows: the file's table is read instead.
    if (!made && created && !run(statements->drop))
        m_spoiled = true;
    if (!run("PRAGMA query_only=ON"))
        m_spoiled = true;
    return made && !m_spoiled;
}

ReadOnly::ReadOnly(Handle handle, std::unique_ptr<quint64> deadline, bool wal)
    : m_deadline(std::move(deadline))
    , m_handle(std::move(handle))
    , m_wal(wal) {}

std::shared_ptr<ReadOnly> ReadOnly::open(const QString& given) {
    if (!guarded::install())
        return nullptr;
    // A linked folder or a link to the file would let another program redirect the read.
    if (!platform::reachedWithoutLinks(given))
        return nullptr;
    const QString path = platform::standardizedPath(given);
    // The descriptor SQLite will read: checked here, so a swap behind the path cannot matter.
    platform::OpenResult main = platform::openRegularFile(path);
    if (!main.fd)
        return nullptr;
    const QByteArray native = QFile::encodeName(path);
    QByteArray uri = "file:" + native.toPercentEncoding("/") + "?readonly_shm=1";
    const bool wal = isWal(main.fd.get());
    if (walWithoutItsSideFiles(main.fd.get(), path) || (wal && !logHeaderHolds(path)))
        uri += "&immutable=1";

    // The lifetime covers opening, the pragmas and the schema too. Made before the handle so
    // that it outlives it.
    auto deadline = std::make_unique<quint64>(database_clock::now() + kLifetimeNanoseconds);
    const guarded::Scope files(native, main.fd);
    sqlite3* opened = nullptr;
    const int status =
        sqlite3_open_v2(uri.constData(), &opened, kOpenFlags | SQLITE_OPEN_URI, nullptr);
    Handle handle(opened); // closed on every way out, also when opening failed
    if (status != SQLITE_OK || !handle)
        return nullptr;
    for (const auto& [id, value] : kLimits)
        sqlite3_limit(handle.get(), id, value);
    sqlite3_busy_timeout(handle.get(), kBusyMilliseconds);

    // Checked at every step while the schema is read: each entry is parsed between two steps.
    sqlite3_progress_handler(handle.get(), 1, &pastDeadline, deadline.get());
    sqlite3_exec(handle.get(),
                 "PRAGMA trusted_schema=OFF; PRAGMA query_only=ON; PRAGMA temp_store=MEMORY;",
                 nullptr, nullptr, nullptr);
    {
        Statement schema(handle.get(), "SELECT count(*) FROM sqlite_schema");
        if (!schema.valid() || schema.step() != Statement::Step::row)
            return nullptr;
    }
    sqlite3_progress_handler(handle.get(), kProgressInstructions, &pastDeadline, deadline.get());
    return std::shared_ptr<ReadOnly>(new ReadOnly(std::move(handle), std::move(deadline), wal));
}

} // namespace lanthorn
