#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace lanthorn::test {

/// A temporary home folder with helpers to lay out files, links and FIFOs in it.
class TempHome {
public:
    TempHome();
    [[nodiscard]] bool isValid() const { return m_dir.isValid(); }
    /// Absolute, link-free path of the home folder.
    [[nodiscard]] QString path() const { return m_path; }
    [[nodiscard]] QString file(const QString& relative) const { return m_path + u'/' + relative; }

    /// Writes bytes to relative (creating parent folders); returns the absolute path.
    QString write(const QString& relative, const QByteArray& bytes) const;
    QString mkdir(const QString& relative) const;
    /// Creates the symbolic link relative -> target (target as given).
    QString symlink(const QString& target, const QString& relative) const;
    QString fifo(const QString& relative) const;
    QString hardlink(const QString& existingRelative, const QString& relative) const;
    /// Sets the modification time (seconds since 1970) of relative without following a link.
    void touch(const QString& relative, double seconds) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
};

/// The folder of real files written by other projects, or empty when it is absent.
[[nodiscard]] QString sharedFixtures();
/// Path of a committed test fixture under tests/fixtures.
[[nodiscard]] QString fixture(const QString& relative);

} // namespace lanthorn::test
