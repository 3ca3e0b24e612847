#include "platform/login_item.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace lanthorn::platform::login_item {

namespace {

const QString kEntry = QStringLiteral("org.lanthorn.Lanthorn.desktop");

// The Exec key's quoting, then the string escapes of every desktop entry value.
QString execValue(const QString& program) {
    bool plain = !program.isEmpty();
    for (const QChar c : program)
        plain = plain && (c.isLetterOrNumber() || QStringView(u"/._+-").contains(c));
    if (plain)
        return program;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : program) {
        if (QStringView(u"\"`$\\").contains(c))
            quoted += u'\\';
        quoted += c;
        // A field code starts with "%".
        if (c == u'%')
            quoted += u'%';
    }
    quoted += u'"';
    return quoted.replace(u'\\', QStringLiteral("\\\\"));
}

} // namespace

QString entryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/") + kEntry;
}

QByteArray entryText(const QString& executable) {
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=晓灯簿\n"
                                        "Comment=登录时启动，在后台核对任务\n"
                                        "Exec=") +
                         execValue(executable) +
                         QStringLiteral("\n"
                                        "Icon=org.lanthorn.Lanthorn\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

#if !defined(Q_OS_MACOS)

State state() {
    const QString path = entryPath();
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return State::off;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return State::off;
    // An entry a desktop's settings switched off keeps its file with Hidden=true.
    const QList<QByteArray> lines = f.read(64 * 1024).split('\n');
    for (const QByteArray& line : lines) {
        const QByteArray l = line.trimmed();
        if (l.startsWith("Hidden") && l.mid(6).trimmed().startsWith('=') &&
            l.mid(l.indexOf('=') + 1).trimmed() == "true")
            return State::off;
    }
    return State::on;
}

State set(bool on) {
    const QString path = entryPath();
    if (!on) {
        if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
            QFile::remove(path);
        return state();
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return State::unavailable;
    if (QFileInfo(path).isSymLink())
        QFile::remove(path);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return State::unavailable;
    f.write(entryText(QCoreApplication::applicationFilePath()));
    if (!f.commit())
        return State::unavailable;
    return state();
}

#endif

} // namespace lanthorn::platform::login_item
