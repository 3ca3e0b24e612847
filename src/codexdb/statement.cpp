#include "codexdb/statement.h"

#include <sqlite3.h>

namespace lanthorn {

Statement::Statement(sqlite3* db, const char* text) {
    sqlite3_stmt* handle = nullptr;
    if (sqlite3_prepare_v2(db, text, -1, &handle, nullptr) == SQLITE_OK)
        m_handle = handle;
    else
        sqlite3_finalize(handle); // harmless on null; covers a handle left by a failed prepare
}

Statement::~Statement() {
    if (!m_handle)
        return;
    sqlite3_clear_bindings(m_handle);
    sqlite3_finalize(m_handle);
}

bool Statement::readOnly() const {
    return m_handle && sqlite3_stmt_readonly(m_handle) != 0;
}

bool Statement::bind(const QString& value) {
    if (!m_handle)
        return false;
    // The bytes stay alive and unchanged until the bindings are cleared in the destructor.
    m_parameter = value.toUtf8();
    return sqlite3_bind_text(m_handle, 1, m_parameter.constData(), -1, SQLITE_STATIC) == SQLITE_OK;
}

void Statement::reset() {
    if (!m_handle)
        return;
    sqlite3_reset(m_handle);
    sqlite3_clear_bindings(m_handle);
    m_parameter.clear();
}

Statement::Step Statement::step() {
    switch (sqlite3_step(m_handle)) {
    case SQLITE_ROW:
        return Step::row;
    case SQLITE_DONE:
        return Step::done;
    default:
        return Step::failed;
    }
}

std::optional<qint64> Statement::integer(int column) const {
    if (sqlite3_column_type(m_handle, column) != SQLITE_INTEGER)
        return std::nullopt;
    return static_cast<qint64>(sqlite3_column_int64(m_handle, column));
}

std::optional<QByteArray> Statement::text(int column) const {
    if (sqlite3_column_type(m_handle, column) != SQLITE_TEXT)
        return std::nullopt;
    const auto* bytes = sqlite3_column_text(m_handle, column);
    const int size = sqlite3_column_bytes(m_handle, column);
    if (!bytes)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(bytes), size);
}

} // namespace lanthorn
