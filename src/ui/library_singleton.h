#pragma once

#include "model/library.h"

#include <QObject>
#include <QtQml/qqml.h>

class QQmlEngine;
class QJSEngine;

namespace lanthorn {

/// Makes the application's one Library the QML singleton "Library". The instance is owned by
/// C++ (main or the test set-up) and outlives every engine that uses it.
struct LibrarySingleton {
    Q_GADGET
    QML_FOREIGN(lanthorn::Library)
    QML_SINGLETON
    QML_NAMED_ELEMENT(Library)

public:
    static Library* create(QQmlEngine* engine, QJSEngine* js);
    /// Sets the instance that every engine is given; call before loading any view.
    static void setInstance(Library* library);
    [[nodiscard]] static Library* instance();
};

} // namespace lanthorn
