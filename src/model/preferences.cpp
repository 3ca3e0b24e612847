#include "model/preferences.h"

#include "platform/nofollow_open.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lanthorn::preferences {

bool isOn(const QVariant& stored) {
    switch (stored.typeId()) {
    case QMetaType::Bool:
        return stored.toBool();
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString text = stored.toString();
        return text == QStringLiteral("true") || text == QStringLiteral("1");
    }
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return stored.toLongLong() == 1;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return stored.toULongLong() == 1;
    case QMetaType::Double:
    case QMetaType::Float:
        return stored.toDouble() == 1.0;
    default:
        return false;
    }
}

void nameApplication() {
    QCoreApplication::setOrganizationName(QStringLiteral("Lanthorn"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("lanthorn.org"));
    QCoreApplication::setApplicationName(QStringLiteral("Lanthorn"));
}

QString storeFile(const QSettings& store) {
    return store.fileName();
}

QString applicationStoreFile() {
#if defined(Q_OS_MACOS)
    return {};
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
           QCoreApplication::organizationName() + u'/' + QCoreApplication::applicationName() +
           u".conf";
#endif
}

FileState fileState(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? FileState::absent : FileState::notRegular;
    const platform::Descriptor owned(fd);
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return FileState::notRegular;
    return st.st_size > kLargestStore ? FileState::tooLarge : FileState::usable;
}

QByteArray storeBytes(const QString& file) {
    return platform::readSmallFile(file, kLargestStore).bytes;
}

std::unique_ptr<QSettings> openStore(const QString& file, FileState state) {
    if (file.isEmpty())
        return std::make_unique<QSettings>();
    if (state != FileState::absent && state != FileState::usable)
        return nullptr;
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

namespace {

// Where bytes kept beside store go: the first of its ".unreadable" names not yet taken.
QString keptName(const QString& store) {
    const QString base = store + u".unreadable";
    for (int n = 1; n <= 100; ++n) {
        const QString name = n == 1 ? base : base + u'-' + QString::number(n);
        struct stat st = {};
        if (::lstat(QFile::encodeName(name).constData(), &st) != 0 && errno == ENOENT)
            return name;
    }
    return {};
}

} // namespace

QString keepBeside(const QString& store, const QByteArray& bytes) {
    const QString name = keptName(store);
    if (name.isEmpty())
        return {};
    QSaveFile f(name);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        return {};
    return name;
}

QString moveAside(const QString& store) {
    const QString name = keptName(store);
    if (name.isEmpty() ||
        ::rename(QFile::encodeName(store).constData(), QFile::encodeName(name).constData()) != 0)
        return {};
    return name;
}

namespace {

// The status of a store object keeps its first error for good, so each batch is written
// through an object of its own over the same file; in one process both share Qt's cache
// of that file. The platform's own preferences domain is only ever written through the
// object the application was given.
bool ownWriter(const QSettings& store) {
#if defined(Q_OS_MACOS)
    return store.format() != QSettings::NativeFormat && !store.fileName().isEmpty();
#else
    return !store.fileName().isEmpty();
#endif
}

} // namespace

// Longer than any write of the store takes.
constexpr int kLockPatienceMs = 5000;

Change::Change(QSettings& store)
    : m_store(&store) {
    if (!store.fileName().isEmpty() && ownWriter(store)) {
        // Not the store's own ".lock": Qt takes that one inside every sync. The folder is made
        // first, as the store's own first write would: in a fresh home it is not there yet. The
        // system's lock, asked for often: a writer that died holds nothing, and a waiter is not
        // starved by one that saves again at once.
        QDir().mkpath(QFileInfo(store.fileName()).absolutePath());
        m_unlocked = true;
        const int fd =
            ::open(QFile::encodeName(store.fileName() + u".writer.lock").constData(),
                   O_RDWR | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        m_lock = platform::Descriptor(fd);
        struct stat st = {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            for (int waited = 0; waited < kLockPatienceMs; waited += 2) {
                if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                    m_unlocked = false;
                    break;
                }
                if (errno != EWOULDBLOCK && errno != EINTR)
                    break;
                ::usleep(2000);
            }
        }
        // What stands there now is read afresh: never a FIFO, a device or an oversized file.
        const FileState state = fileState(store.fileName());
        if (m_unlocked || (state != FileState::absent && state != FileState::usable)) {
            m_unlocked = true;
            m_store = &m_spare;
            return;
        }
    }
    if (ownWriter(store)) {
        m_own = std::make_unique<QSettings>(store.fileName(), store.format());
        m_store = m_own.get();
    } else {
        m_store->sync();
    }
    m_unparsed = m_store->status() == QSettings::FormatError;
}

Change::~Change() = default;

QVariant Change::value(const QString& key) const {
    return m_store->value(key);
}

void Change::remember(const QString& key) {
    const bool known = std::any_of(m_before.cbegin(), m_before.cend(),
                                   [&](const auto& b) { return b.first == key; });
    if (!known)
        m_before.append({key, m_store->contains(key) ? std::optional<QVariant>(m_store->value(key))
                                                     : std::nullopt});
}

void Change::set(const QString& key, const QVariant& value) {
    remember(key);
    m_store->setValue(key, value);
}

void Change::remove(const QString& key) {
    remember(key);
    m_store->remove(key);
}

bool Change::commit() {
    if (m_unlocked) {
        // Another writer holds the store, or it cannot be read: this batch is not written, and
        // went into an object of its own that nothing carries to disk.
        m_before.clear();
        return false;
    }
    m_store->sync();
    bool ok = m_store->status() == QSettings::NoError;
    if (!ok && m_unparsed && m_store->status() == QSettings::FormatError && m_own) {
        // The file could not be parsed when this batch began; whether the batch replaced it
        // shows in a fresh reading of it.
        const QSettings check(m_own->fileName(), m_own->format());
        ok = check.status() == QSettings::NoError;
    }
    if (!ok) {
        for (const auto& [key, value] : m_before) {
            if (value)
                m_store->setValue(key, *value);
            else
                m_store->remove(key);
        }
    }
    m_before.clear();
    return ok;
}

} // namespace lanthorn::preferences
