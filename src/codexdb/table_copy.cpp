#include "codexdb/table_copy.h"

#include "codexdb/statement.h"

#include <QString>
#include <array>

namespace lanthorn {

namespace {

QByteArray quoted(QByteArray text) {
    text.replace('"', "\"\"");
    return '"' + text + '"';
}

QByteArray quotedList(const std::vector<const char*>& names) {
    QByteArray list;
    for (const char* name : names)
        list += (list.isEmpty() ? "" : ",") + quoted(name);
    return list;
}

// The type that gives a column the same affinity as its declared type does, by the rules
// SQLite applies to a declared type, in their order.
QByteArray affinityOf(const QByteArray& declared) {
    const QByteArray type = declared.toUpper();
    if (type.contains("INT"))
        return "INTEGER";
    if (type.contains("CHAR") || type.contains("CLOB") || type.contains("TEXT"))
        return "TEXT";
    if (type.contains("BLOB") || type.isEmpty())
        return "BLOB";
    if (type.contains("REAL") || type.contains("FLOA") || type.contains("DOUB"))
        return "REAL";
    return "NUMERIC";
}

// The file's definition of the table when it is an ordinary table whose comparisons a copy
// can repeat: every column compares bytewise (no collation named anywhere in it) and no
// column is of a strict table's type ANY, which has no affinity.
bool ordinaryTable(sqlite3* db, const char* table) {
    Statement schema(db, "SELECT sql FROM main.sqlite_schema WHERE type='table' AND "
                         "name=?1 COLLATE NOCASE");
    if (!schema.valid() || !schema.bind(QString::fromUtf8(table)) ||
        schema.step() != Statement::Step::row)
        return false;
    const auto sql = schema.text(0);
    if (!sql || schema.step() != Statement::Step::done)
        return false;
    const QByteArray text = sql->toUpper();
    return text.startsWith("CREATE TABLE") && !text.contains("COLLATE") && !text.contains("STRICT");
}

// Each named column's declared type, in the order asked; nothing when one is missing.
std::optional<std::vector<QByteArray>> declaredTypes(sqlite3* db, const TableCopy& copy) {
    Statement columns(db, "SELECT name,type FROM pragma_table_xinfo(?1,'main')");
    if (!columns.valid() || !columns.bind(QString::fromUtf8(copy.table)))
        return std::nullopt;
    std::vector<std::optional<QByteArray>> found(copy.columns.size());
    for (;;) {
        const Statement::Step step = columns.step();
        if (step == Statement::Step::done)
            break;
        if (step != Statement::Step::row)
            return std::nullopt;
        const auto name = columns.text(0);
        if (!name)
            return std::nullopt;
        for (std::size_t i = 0; i < copy.columns.size(); ++i) {
            // Column names match as SQLite matches them: ASCII letters in either case.
            if (name->compare(copy.columns[i], Qt::CaseInsensitive) == 0)
                found[i] = columns.text(1).value_or(QByteArray());
        }
    }
    std::vector<QByteArray> types;
    for (const auto& type : found) {
        if (!type)
            return std::nullopt;
        types.push_back(*type);
    }
    return types;
}

} // namespace

std::optional<CopyStatements> copyStatements(sqlite3* db, const TableCopy& copy) {
    if (copy.columns.empty() || copy.maxRows < 0 || !ordinaryTable(db, copy.table))
        return std::nullopt;
    const auto types = declaredTypes(db, copy);
    if (!types)
        return std::nullopt;
    const QByteArray table = quoted(copy.table);
    CopyStatements made;
    QByteArray columns;
    for (std::size_t i = 0; i < copy.columns.size(); ++i)
        columns += (i ? "," : "") + quoted(copy.columns[i]) + ' ' + affinityOf((*types)[i]);
    made.create = "CREATE TEMP TABLE " + table + '(' + columns + ')';
    made.fill = "INSERT INTO temp." + table + " SELECT " + quotedList(copy.columns) +
                " FROM main." + table + " LIMIT " + QByteArray::number(copy.maxRows + 1);
    for (std::size_t i = 0; i < copy.indexes.size(); ++i) {
        const QByteArray name =
            quoted(QByteArray(copy.table) + "_copy_" + QByteArray::number(qulonglong(i)));
        made.index +=
            "CREATE INDEX temp." + name + " ON " + table + '(' + quotedList(copy.indexes[i]) + ");";
    }
    made.drop = "DROP TABLE IF EXISTS temp." + table;
    return made;
}

} // namespace lanthorn
