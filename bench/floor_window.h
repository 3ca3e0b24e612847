#pragma once

#include <QByteArray>

class QQuickWindow;

namespace lanthorn::bench {

/// What a window shows, written as one QML window of plain items.
struct FloorWindow {
    QByteArray qml;
    int texts = 0;
    int images = 0;
    int glyphs = 0; ///< characters of text, spaces and line breaks left out
};

/// Every text the window draws (same text, font, size, weight, colour, box and layout rules)
/// and every symbol image (same source and size), each at its place in the scene, without
/// bindings, models, controls or the items that only lay the others out. Texts and images
/// hidden, transparent or clipped away are left out, so the window written draws what the
/// first one's frame shows and nothing more.
[[nodiscard]] FloorWindow floorWindow(QQuickWindow* window);

} // namespace lanthorn::bench
