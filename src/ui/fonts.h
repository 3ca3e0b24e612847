#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace lanthorn {

/// The faces the program names itself, per platform; every other text takes the application
/// font.
class Fonts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString fixedFamily READ fixedFamily CONSTANT FINAL)
    Q_PROPERTY(QString figureFamily READ figureFamily CONSTANT FINAL)
    Q_PROPERTY(int mediumWeight READ mediumWeight CONSTANT FINAL)

public:
    using QObject::QObject;

    /// Put first in the application font: a Simplified Chinese face, or the font fallback
    /// picks Japanese glyph shapes for the shared characters.
    [[nodiscard]] static QStringList chineseFamilies();
    /// For folder paths shown as typed: the system's fixed-pitch face.
    [[nodiscard]] static QString fixedFamily();
    /// For numbers that change or stand in columns: every digit one width, so figures do not
    /// jiggle as they update and line up from row to row. Keeps the Chinese glyph shapes.
    [[nodiscard]] static QString figureFamily();
    /// The weight between regular and semibold, where the Chinese family has a face for it;
    /// otherwise regular, which is the face that weight would draw anyway.
    [[nodiscard]] static int mediumWeight();
    /// The application font at one size and weight, for an item that lays its text out as
    /// each font property is set: one assignment, one layout.
    Q_INVOKABLE [[nodiscard]] static QFont of(int pixelSize, int weight);
};

} // namespace lanthorn
