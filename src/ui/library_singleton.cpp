#include "library_singleton.h"

#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>

namespace lanthorn {

namespace {
QPointer<Library> g_library;
}

Library* LibrarySingleton::create(QQmlEngine* engine, QJSEngine*) {
    Q_ASSERT(g_library);
    // The engine must not delete the model when it goes away; the model outlives it.
    QJSEngine::setObjectOwnership(g_library, QJSEngine::CppOwnership);
    Q_ASSERT(!engine || engine->thread() == g_library->thread());
    return g_library;
}

void LibrarySingleton::setInstance(Library* library) {
    g_library = library;
}

Library* LibrarySingleton::instance() {
    return g_library;
}

} // namespace lanthorn
