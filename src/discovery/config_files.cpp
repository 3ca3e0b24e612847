/*
 * Lists a configuration folder and reads the files in it under a shared byte budget. Opening never
 * follows links, and each check on a file is made on its open descriptor rather than its path. A
 * read goes through three steps in a fixed order: open and check, charge the size to the budget,
 * then fetch the bytes. A listing can also hand back a descriptor of the folder, so that later
 * opens go through the very folder that was listed.
 */
#include "discovery/config_files.h"

#include "discovery/display_text.h"
#include "platform/nofollow_open.h"
#include "text/unicode.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lanthorn {

namespace {

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};
using DirStream = std::unique_ptr<DIR, DirCloser>;

} // namespace

QStringList ConfigFiles::entries(const QString& folder, Warnings& warnings) {
    platform::Descriptor unused;
    return entries(folder, warnings, unused);
}

QStringList ConfigFiles::entries(const QString& folder, Warnings& warnings,
                                 platform::Descriptor& listed) {
    platform::OpenResult opened =
        platform::openWithoutLinks(folder, platform::OpenPurpose::readDirectory);
    if (!opened.fd) {
        // A folder that does not exist is an ordinary empty result; other failures to open it are
        // worth a warning.
        if (opened.error != ENOENT)
            warnings.insert(Warning::folderUnreachable);
        return {};
    }
    // A second descriptor of the same open folder: the stream closes its own.
    platform::Descriptor kept(::fcntl(opened.fd.get(), F_DUPFD_CLOEXEC, 0));
    // When fdopendir fails, the descriptor still belongs to opened.fd, which closes it on return.
    // It may be released only after this check, or it would leak.
    DirStream stream(::fdopendir(opened.fd.get()));
    if (!stream) {
        warnings.insert(Warning::folderUnreadable);
        return {};
    }
    // The stream owns the descriptor from here on.
    (void)opened.fd.release();

    QStringList names;
    int handled = 0;
    for (;;) {
        // A null from readdir means either the end or an error, and only errno tells them apart,
        // so it is cleared before each call.
        errno = 0;
        const dirent* entry = ::readdir(stream.get());
        if (!entry) {
            if (errno != 0)
                warnings.insert(Warning::folderInterrupted);
            break;
        }
        // Counts whatever the folder returns, including hidden and badly named entries, so the cap
        // bounds the work done and not just the names kept.
        ++handled;
        const auto length =
            static_cast<qsizetype>(::strnlen(entry->d_name, static_cast<size_t>(kEntryNameBytes)));
        bool ok = false;
        const QString name = text::decodeUtf8(entry->d_name, length, &ok);
        if (!ok || !displayable(name, kNameLimit))
            warnings.insert(Warning::badEntryName);
        else if (!name.startsWith(u'.'))
            names.append(name);
        if (handled == kEntriesPerFolder) {
            warnings.insert(Warning::tooManyEntries);
            break;
        }
    }
    // Scalar order of the composed forms (text::scalarCompare), with each name composed once
    // rather than once per comparison; equivalent spellings keep a fixed order by their units.
    struct Keyed {
        QString composed;
        QString name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(static_cast<size_t>(names.size()));
    // Braced initialisers are evaluated left to right, so the composed form is made before n is
    // moved away.
    for (QString& n : names)
        keyed.push_back({text::canonical(n), std::move(n)});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (const int c = text::composedCompare(a.composed, b.composed))
            return c < 0;
        return a.name < b.name;
    });
    QStringList sorted;
    sorted.reserve(names.size());
    for (Keyed& k : keyed)
        sorted.append(std::move(k.name));
    // Set only here, so the early returns above leave the caller's descriptor as it was.
    listed = std::move(kept);
    return sorted;
}

namespace {

std::optional<ConfigFiles::Opened> refuse(Refusal* why, Refusal reason) {
    if (why)
        *why = reason;
    return std::nullopt;
}

// Takes ownership of the descriptor, so each refusal closes it on return.
std::optional<ConfigFiles::Opened> checked(platform::OpenResult opened, Refusal* why) {
    if (!opened.fd)
        return refuse(why, opened.error == ELOOP   ? Refusal::symbolicLink
                           : opened.error == ENXIO ? Refusal::notRegular
                                                   : Refusal::unreadable);
    // The status of the open descriptor, so the file cannot be swapped after the check.
    struct stat st = {};
    if (::fstat(opened.fd.get(), &st) != 0)
        return refuse(why, Refusal::unreadable);
    // A link count other than 1 means the file is also reachable under another name, or has
    // already been removed.
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1)
        return refuse(why, Refusal::notRegular);
    // An empty file holds no definition at all.
    if (st.st_size < 1)
        return refuse(why, Refusal::unparsable);
    return ConfigFiles::Opened{std::move(opened.fd), static_cast<qint64>(st.st_size)};
}

} // namespace

std::optional<ConfigFiles::Opened> ConfigFiles::open(const QString& file, Refusal* why) {
    return checked(platform::openWithoutLinks(file, platform::OpenPurpose::readFile), why);
}

std::optional<ConfigFiles::Opened> ConfigFiles::open(const platform::Descriptor& folder,
                                                     const QString& relative, Refusal* why) {
    return checked(platform::openBeneath(folder, relative, platform::OpenPurpose::readFile), why);
}

bool ConfigFiles::charge(qint64 size, Refusal* why) {
    // Tested before subtracting, so a refused file costs nothing: with 100 bytes left, a 150-byte
    // file is turned down and a 60-byte one after it still fits, leaving 40. A file over the fixed
    // limit is reported as too large even when the budget is short as well.
    if (size > std::min(budget, kLargestFile)) {
        if (why)
            *why = size > kLargestFile ? Refusal::tooLarge : Refusal::budgetSpent;
        return false;
    }
    budget -= size;
    return true;
}

std::optional<QByteArray> ConfigFiles::contents(const Opened& opened) {
    QByteArray bytes(static_cast<qsizetype>(opened.size), Qt::Uninitialized);
    // One read without a retry: an error or a short count, as when the file shrank after fstat,
    // gives nothing. If the file grew, only the size already charged is read.
    const ssize_t got = ::read(opened.fd.get(), bytes.data(), static_cast<size_t>(opened.size));
    if (got != static_cast<ssize_t>(opened.size))
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> ConfigFiles::read(const QString& file) {
    const auto opened = open(file);
    // Charging comes before the buffer is allocated, so a file over the limit never takes up
    // memory. The charge is not returned if the read then fails.
    if (!opened || !charge(opened->size))
        return std::nullopt;
    return contents(*opened);
}

std::optional<QByteArray> ConfigFiles::read(const platform::Descriptor& folder,
                                            const QString& relative) {
    const auto opened = open(folder, relative);
    if (!opened || !charge(opened->size))
        return std::nullopt;
    return contents(*opened);
}

} // namespace lanthorn
