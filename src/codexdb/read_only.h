#pragma once

#include "codexdb/guarded_files.h"
#include "codexdb/statement.h"
#include "codexdb/table_copy.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct sqlite3;

namespace lanthorn {

/// A read-only, time-limited connection to a database file that belongs to another program.
/// Opened only for a plain regular file reached without symbolic links; every file SQLite
/// touches for it is vetted the same way and nothing is ever created, changed or removed. The
/// schema is read while opening, and it and every statement are interrupted once 0.6 s of
/// uptime have passed since opening. Use from one thread only.
class ReadOnly {
public:
    /// Turns the current row into one record, or into nothing to spoil the whole answer.
    template <typename Record> using Row = std::function<std::optional<Record>(const Statement&)>;

    /// The connection, or nothing when the path or the file is refused or cannot be opened.
    [[nodiscard]] static std::shared_ptr<ReadOnly> open(const QString& path);

    ~ReadOnly() = default;
    ReadOnly(const ReadOnly&) = delete;
    ReadOnly& operator=(const ReadOnly&) = delete;

    /// Uptime in nanoseconds (database_clock) after which every statement of this connection is
    /// interrupted.
    [[nodiscard]] quint64 deadline() const { return *m_deadline; }

    /// True once a statement found the database locked or ran out of time: later ones would
    /// only wait or fail as well.
    [[nodiscard]] bool stalled() const { return m_stalled; }

    /// Whether SQLite's plan for the statement reads some table or index from end to end;
    /// also true when there is no plan to be had.
    [[nodiscard]] bool scans(const char* sql) const;

    /// Copies some columns of a table of the file into an indexed table of the same name in
    /// memory, inside the read transaction, so that the statements naming the table without
    /// a schema read the copy: the same rows, compared and sorted alike, found through the
    /// indexes the file may lack. False, and the file's table read as it is, when the table
    /// holds more than copy.maxRows rows, could compare differently, or anything fails.
    bool copyToMemory(const TableCopy& copy) const;

    /// Lets the read transaction go under a rollback journal, whose shared lock would keep the
    /// Codex application's writer out while nothing is read; the next statement takes it
    /// again. Under WAL the snapshot is kept: a WAL reader blocks no writer.
    void release() const;

    /// Runs one read-only statement with the text bound to parameter 1 and returns its
    /// records in row order; nothing when anything fails or any row is rejected.
    template <typename Record>
    [[nodiscard]] std::optional<QList<Record>> read(const char* sql, const QString& parameter,
                                                    const Row<Record>& row) const;

private:
    struct Close {
        void operator()(sqlite3* handle) const;
    };
    using Handle = std::unique_ptr<sqlite3, Close>;

    ReadOnly(Handle handle, std::unique_ptr<quint64> deadline, bool wal);
    void noteFailure() const;
    /// Makes every statement ready again and holds the read transaction.
    void begin() const;
    /// The compiled statement for sql, ready to bind: compiled once per connection and run
    /// inside the connection's read transaction. Null when it does not compile.
    Statement* prepared(const char* sql) const;

    // SQLite's progress handler keeps this address, so it lives in its own allocation.
    // Declared first: the connection is closed before the deadline is freed.
    std::unique_ptr<quint64> m_deadline;
    Handle m_handle;
    mutable bool m_stalled = false;
    bool m_wal = false;             ///< the file uses write-ahead logging
    mutable bool m_reading = false; ///< the read transaction has begun
    mutable quint64 m_since = 0;    ///< uptime when it began
    /// A copy could not be undone or query_only not restored: nothing more is read.
    mutable bool m_spoiled = false;
    // Declared after the handle: every statement is finalized before the connection closes.
    mutable std::vector<std::pair<const char*, std::unique_ptr<Statement>>> m_prepared;
};

template <typename Record>
std::optional<QList<Record>> ReadOnly::read(const char* sql, const QString& parameter,
                                            const Row<Record>& row) const {
    const guarded::Scope files;
    Statement* const compiled = prepared(sql);
    if (!compiled) {
        noteFailure();
        return std::nullopt;
    }
    Statement& statement = *compiled;
    if (!statement.readOnly() || !statement.bind(parameter))
        return std::nullopt;
    QList<Record> records;
    for (;;) {
        switch (statement.step()) {
        case Statement::Step::row: {
            std::optional<Record> record = row(statement);
            if (!record)
                return std::nullopt;
            records.append(std::move(*record));
            break;
        }
        case Statement::Step::done:
            return records;
        case Statement::Step::failed:
            noteFailure();
            return std::nullopt;
        }
    }
}

} // namespace lanthorn
