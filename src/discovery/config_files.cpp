#include "discovery/config_files.h"

#include "discovery/display_text.h"
#include "platform/nofollow_open.h"
#include "text/unicode.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace lanthorn {

namespace {

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};
using DirStream = std::unique_ptr<DIR, DirCloser>;

} // namespace

QStringList ConfigFiles::entries(const QString& folder, Warnings& warnings) {
    platform::OpenResult opened =
        platform::openWithoutLinks(folder, platform::OpenPurpose::readDirectory);
    if (!opened.fd) {
        if (opened.error != ENOENT)
            warnings.insert(warning::kFolderUnreachable);
        return {};
    }
    DirStream stream(::fdopendir(opened.fd.get()));
    if (!stream) {
        warnings.insert(warning::kFolderUnreadable);
        return {};
    }
    // The stream owns the descriptor from here on.
    (void)opened.fd.release();

    QStringList names;
    int handled = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(stream.get());
        if (!entry) {
            if (errno != 0)
                warnings.insert(warning::kFolderInterrupted);
            break;
        }
        ++handled;
        const qsizetype length =
            static_cast<qsizetype>(::strnlen(entry->d_name, static_cast<size_t>(kEntryNameBytes)));
        bool ok = false;
        const QString name = text::decodeUtf8(entry->d_name, length, &ok);
        if (!ok || !displayable(name, kNameLimit))
            warnings.insert(warning::kBadEntryName);
        else if (!name.startsWith(u'.'))
            names.append(name);
        if (handled == kEntriesPerFolder) {
            warnings.insert(warning::kTooManyEntries);
            break;
        }
    }
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return text::scalarCompare(a, b) < 0;
    });
    return names;
}

std::optional<QByteArray> ConfigFiles::read(const QString& file) {
    const platform::OpenResult opened =
        platform::openWithoutLinks(file, platform::OpenPurpose::readFile);
    if (!opened.fd)
        return std::nullopt;
    const int fd = opened.fd.get();
    // The status of the open descriptor, so the file cannot be swapped after the check.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_size < 1)
        return std::nullopt;
    const qint64 size = static_cast<qint64>(st.st_size);
    if (size > std::min(budget, kLargestFile))
        return std::nullopt;
    budget -= size;
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    const ssize_t got = ::read(fd, bytes.data(), static_cast<size_t>(size));
    if (got != static_cast<ssize_t>(size))
        return std::nullopt;
    return bytes;
}

} // namespace lanthorn
