#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/fsuid.h>
#endif

namespace lanthorn::test {

// Linux lets a root thread take another user's file-system identity (setfsuid). The
// platform branches stay outside the class: clang-format 14 and 16 disagree on short members
// that follow a preprocessor branch inside one.
#if defined(__linux__)
inline constexpr bool kFileSystemIdentity = true;
inline void useFileSystemIdentity(uid_t uid) {
    ::setfsuid(uid);
}
#else
inline constexpr bool kFileSystemIdentity = false;
inline void useFileSystemIdentity(uid_t) {}
#endif

/// Makes a preferences file, or the folder that holds it, unwritable for this thread until
/// destroyed. Run as root, the thread takes another user's file-system identity, because
/// permission bits do not stop root. Folders in `open` stay readable for that user.
class ReadOnlyStore {
public:
    enum class What { file, folder };

    ReadOnlyStore(const QString& file, What what, const QStringList& open = {})
        : m_file(file)
        , m_folder(QFileInfo(file).absolutePath())
        , m_open(open) {
        for (const QString& f : m_open)
            ::chmod(QFile::encodeName(f).constData(), 0755);
        // As another user only the file's own bits must stop it, so the folder is opened.
        const bool other = asOther();
        ::chmod(QFile::encodeName(m_folder).constData(),
                what == What::folder ? 0555 : (other ? 0777 : 0700));
        ::chmod(QFile::encodeName(m_file).constData(), what == What::file ? 0444 : 0666);
        if (other)
            useFileSystemIdentity(65534);
    }
    ~ReadOnlyStore() {
        if (asOther())
            useFileSystemIdentity(0);
        ::chmod(QFile::encodeName(m_folder).constData(), 0700);
        ::chmod(QFile::encodeName(m_file).constData(), 0600);
        for (const QString& f : m_open)
            ::chmod(QFile::encodeName(f).constData(), 0700);
    }
    ReadOnlyStore(const ReadOnlyStore&) = delete;
    ReadOnlyStore& operator=(const ReadOnlyStore&) = delete;

    /// False where a read-only store cannot be made (root without a file-system identity).
    static bool possible() { return kFileSystemIdentity || ::geteuid() != 0; }

private:
    static bool asOther() { return ::geteuid() == 0; }

    QString m_file;
    QString m_folder;
    QStringList m_open;
};

} // namespace lanthorn::test
