#include "discovery/log_tail.h"

#include "platform/nofollow_open.h"
#include "text/log_lines.h"

#include <QByteArray>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace lanthorn::inventory {

LogTail readLogTail(const QString& path, qsizetype lines, qint64 limit) {
    LogTail tail;
    if (!path.startsWith(u'/') || path.contains(QChar(u'\0')))
        return tail;
    const platform::OpenResult opened = platform::openRegularFile(path);
    if (!opened.fd) {
        // A missing folder on the way is as missing as the file.
        if (opened.error == ENOENT || opened.error == ENOTDIR)
            tail.outcome = LogTail::Outcome::missing;
        return tail;
    }
    struct stat st = {};
    if (::fstat(opened.fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return tail;
#if defined(__APPLE__)
    tail.modifiedMSecs = qint64(st.st_mtimespec.tv_sec) * 1000 + st.st_mtimespec.tv_nsec / 1000000;
#else
    tail.modifiedMSecs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
#endif
    if (st.st_size <= 0) {
        tail.outcome = LogTail::Outcome::empty;
        return tail;
    }
    // Seek from the end: a log of gigabytes costs what one of 64 KiB does.
    const qint64 start = st.st_size > limit ? st.st_size - limit : 0;
    QByteArray bytes(st.st_size - start, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = ::pread(opened.fd.get(), bytes.data() + filled,
                                  static_cast<size_t>(bytes.size() - filled), start + filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return tail;
        if (n == 0)
            break; // the file shrank meanwhile: what was there is what there is
        filled += n;
    }
    bytes.truncate(filled);
    tail.bytesRead = filled;
    if (filled == 0) {
        tail.outcome = LogTail::Outcome::empty;
        return tail;
    }
    tail.lines = text::logLines(bytes, start > 0, lines);
    // Line breaks alone are no output either.
    tail.outcome = tail.lines.isEmpty() ? LogTail::Outcome::empty : LogTail::Outcome::lines;
    return tail;
}

} // namespace lanthorn::inventory
