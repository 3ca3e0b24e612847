#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace lanthorn {

/// One prepared SQLite statement, finalized when it goes out of scope. Row functions see
/// the current row through the typed column getters, which refuse any other storage class.
class Statement {
public:
    enum class Step { row, done, failed };

    /// Compiles the statement text; valid() tells whether that gave a statement.
    Statement(sqlite3* db, const char* text);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    [[nodiscard]] bool valid() const { return m_handle != nullptr; }
    /// True when the statement cannot change the database.
    [[nodiscard]] bool readOnly() const;
    /// Binds the UTF-8 text to parameter 1; the bytes are kept here, not copied by SQLite.
    [[nodiscard]] bool bind(const QString& value);
    /// Makes the statement ready to bind and run again, as if just compiled.
    void reset();
    [[nodiscard]] Step step();

    /// The column's value when it is stored as an integer, else nothing.
    [[nodiscard]] std::optional<qint64> integer(int column) const;
    /// The column's bytes exactly as stored when it is stored as text, else nothing.
    [[nodiscard]] std::optional<QByteArray> text(int column) const;

private:
    sqlite3_stmt* m_handle = nullptr;
    QByteArray m_parameter;
};

} // namespace lanthorn
