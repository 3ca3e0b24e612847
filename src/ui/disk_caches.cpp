#include "disk_caches.h"

#include <QCoreApplication>

namespace lanthorn::ui {

void keepNoDiskCaches() {
    // The QML disk cache stays on: every view is compiled into the program, and Qt writes a
    // cache file only for a document it has to compile from source while running. Turning it
    // off would also refuse the compiled views and compile each of them at every start.
    qputenv("QT_DISABLE_SHADER_DISK_CACHE", "1");
    // The OpenGL driver keeps a shader cache of its own under the user's cache folder.
    qputenv("MESA_SHADER_CACHE_DISABLE", "true");
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
}

} // namespace lanthorn::ui
