#pragma once

// What every Qt Quick Test of the views sets up before its QML runs: the application's style,
// locale and accessibility, the module's import path and symbol images, and the one Library and
// Shell the views find as singletons.
#include "accessible_states.h"
#include "glyphs.h"
#include "library_singleton.h"
#include "shell.h"
#include "symbol_provider.h"
#include "views_fixture.h"

#include <QAccessible>
#include <QQmlEngine>
#include <QQuickStyle>

namespace lanthorn::test {

inline void prepareQuickApplication() {
    fixLocale();
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    // The accessibility interface answers only while it is active.
    QAccessible::setActive(true);
    ui::installAccessibleStates();
}

inline void prepareQuickEngine(QQmlEngine* engine, Library* library, Shell* shell) {
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine->addImageProvider(QString::fromLatin1(Glyphs::kProvider), new SymbolProvider);
    LibrarySingleton::setInstance(library);
    Shell::setInstance(shell);
}

} // namespace lanthorn::test
