#pragma once

#include <QString>

struct sqlite3;

namespace lanthorn::test {

/// The two tables of the Codex application's run database that the reader asks for.
inline const QString kCodexSchema = QStringLiteral(
    "CREATE TABLE automations(id TEXT PRIMARY KEY, kind TEXT NOT NULL, remote_host TEXT,"
    " last_run_at INTEGER);"
    "CREATE TABLE automation_runs(automation_id TEXT NOT NULL, created_at INTEGER NOT NULL,"
    " thread_id TEXT);");

/// A plain read-write SQLite connection for laying out test databases (created on demand).
class WritableDatabase {
public:
    explicit WritableDatabase(const QString& path);
    ~WritableDatabase();
    WritableDatabase(const WritableDatabase&) = delete;
    WritableDatabase& operator=(const WritableDatabase&) = delete;

    [[nodiscard]] bool isOpen() const { return m_handle != nullptr; }
    /// Runs one or more statements; false (with the reason in error()) when any fails.
    [[nodiscard]] bool exec(const QString& sql);
    [[nodiscard]] QString error() const { return m_error; }

private:
    sqlite3* m_handle = nullptr;
    QString m_error;
};

} // namespace lanthorn::test
