#include "codexdb/writable_database.h"

#include <QFile>
#include <sqlite3.h>

namespace lanthorn::test {

WritableDatabase::WritableDatabase(const QString& path) {
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &handle,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK)
        m_handle = handle;
    else
        sqlite3_close(handle);
}

WritableDatabase::~WritableDatabase() {
    sqlite3_close(m_handle);
}

bool WritableDatabase::exec(const QString& sql) {
    char* message = nullptr;
    const int status = sqlite3_exec(m_handle, sql.toUtf8().constData(), nullptr, nullptr, &message);
    m_error = message ? QString::fromUtf8(message) : QString();
    sqlite3_free(message);
    return status == SQLITE_OK;
}

} // namespace lanthorn::test
