#include "cache_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace lanthorn::ui {

void keepCachesInCacheFolder() {
    // The QML disk cache stays on: every view is compiled into the program, and Qt writes a
    // cache file only for a document it has to compile from source while running. Turning it
    // off would also refuse the compiled views and compile each of them at every start.
    //
    // Qt keeps its compiled shaders in the cache folder itself (qtshadercache-*), Mesa its own
    // (mesa_shader_cache). Both take $XDG_CACHE_HOME as it stands, even relative, which would
    // put them beneath wherever the program was started: a relative one is ignored, as the
    // base folders' rule says, and the default put in its place. NVIDIA's driver falls back
    // to ~/.nv: it is told the folder too.
#if !defined(Q_OS_MACOS) && !defined(Q_OS_WIN)
    if (!qgetenv("XDG_CACHE_HOME").startsWith('/')) {
        const QString home = QDir::homePath();
        if (QDir::isAbsolutePath(home) && home != QDir::rootPath())
            qputenv("XDG_CACHE_HOME", QFile::encodeName(QDir::cleanPath(home + u"/.cache")));
        else
            qunsetenv("XDG_CACHE_HOME");
    }
#endif
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || folder == QDir::rootPath()) {
        qputenv("QT_DISABLE_SHADER_DISK_CACHE", "1");
        qputenv("MESA_SHADER_CACHE_DISABLE", "true");
        qputenv("__GL_SHADER_DISK_CACHE", "0");
        QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
        return;
    }
    const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
    // Mesa adds mesa_shader_cache beneath it, as under $XDG_CACHE_HOME; a folder named for
    // it elsewhere is not taken.
    qputenv("MESA_SHADER_CACHE_DIR", path);
    qunsetenv("MESA_GLSL_CACHE_DIR");
    qputenv("__GL_SHADER_DISK_CACHE_PATH", path);
}

} // namespace lanthorn::ui
