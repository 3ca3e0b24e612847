#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace lanthorn::test {

namespace {
QByteArray native(const QString& p) {
    return QFile::encodeName(p);
}
} // namespace

TempHome::TempHome() {
    // The canonical path: the temporary folder itself may sit behind a link.
    m_path = QFileInfo(m_dir.path()).canonicalFilePath();
}

QString TempHome::write(const QString& relative, const QByteArray& bytes) const {
    const QString p = file(relative);
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write test file");
    f.write(bytes);
    return p;
}

QString TempHome::mkdir(const QString& relative) const {
    const QString p = file(relative);
    QDir().mkpath(p);
    return p;
}

QString TempHome::symlink(const QString& target, const QString& relative) const {
    const QString p = file(relative);
    QDir().mkpath(QFileInfo(p).path());
    if (::symlink(native(target).constData(), native(p).constData()) != 0)
        throw std::runtime_error("symlink failed");
    return p;
}

QString TempHome::fifo(const QString& relative) const {
    const QString p = file(relative);
    QDir().mkpath(QFileInfo(p).path());
    if (::mkfifo(native(p).constData(), 0600) != 0)
        throw std::runtime_error("mkfifo failed");
    return p;
}

QString TempHome::hardlink(const QString& existingRelative, const QString& relative) const {
    const QString p = file(relative);
    QDir().mkpath(QFileInfo(p).path());
    if (::link(native(file(existingRelative)).constData(), native(p).constData()) != 0)
        throw std::runtime_error("link failed");
    return p;
}

void TempHome::touch(const QString& relative, double seconds) const {
    timespec times[2];
    times[0].tv_sec = static_cast<time_t>(std::floor(seconds));
    times[0].tv_nsec = static_cast<long>((seconds - std::floor(seconds)) * 1e9);
    times[1] = times[0];
    if (::utimensat(AT_FDCWD, native(file(relative)).constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
        throw std::runtime_error("utimensat failed");
}

QString sharedFixtures() {
    const QByteArray env = qgetenv("LANTHORN_SHARED");
    // Canonical, as the readers refuse a link anywhere on the path (/tmp is one on macOS).
    const QFileInfo dir(QString::fromLocal8Bit(env) + QStringLiteral("/fixtures/real"));
    return dir.isDir() ? dir.canonicalFilePath() : QString();
}

QString fixture(const QString& relative) {
    const QString base = QString::fromLocal8Bit(qgetenv("LANTHORN_TEST_FIXTURES"));
    const QString canonical = QFileInfo(base).canonicalFilePath();
    return (canonical.isEmpty() ? base : canonical) + u'/' + relative;
}

} // namespace lanthorn::test
