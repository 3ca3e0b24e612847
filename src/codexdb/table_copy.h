#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>
#include <vector>

struct sqlite3;

namespace lanthorn {

/// Some columns of one table of a database file, to be read from an indexed copy in the
/// connection's memory instead of the file itself.
struct TableCopy {
    const char* table;
    std::vector<const char*> columns;
    /// Each index by its columns, in order.
    std::vector<std::vector<const char*>> indexes;
    /// Larger tables are read from the file as they are.
    qint64 maxRows;
};

/// The statements that make the copy in the temporary schema, under the table's own name.
struct CopyStatements {
    QByteArray create; ///< the table, each column with the type affinity it has in the file
    QByteArray fill;   ///< its rows, at most maxRows + 1 of them
    QByteArray index;  ///< its indexes
    QByteArray drop;   ///< undoes all of it
};

/// The statements for copy, or nothing when a copy could compare or sort differently from the
/// file's table: the table is missing, virtual or strict, lacks a column, or names a collation.
[[nodiscard]] std::optional<CopyStatements> copyStatements(sqlite3* db, const TableCopy& copy);

} // namespace lanthorn
