/*
 * Turns the live item tree of a Qt Quick window into the source of a flat QML window that draws
 * the same texts and symbol images. The entry function writes the window's head, lets a Writer
 * walk the tree from the content item, and closes the brace; all of them append to one byte array,
 * so the order of calls is the order of the output. For each text or image the walk first asks for
 * its scene rectangle and skips it when nothing shows. Properties are read by name through the
 * meta-object system, so the private item classes are not needed at compile time.
 */
#include "floor_window.h"

#include <QColor>
#include <QFont>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QSize>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace lanthorn::bench {

namespace {

QByteArray quoted(const QString& s) {
    QString out = QStringLiteral("\"");
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u == u'"' || u == u'\\')
            out += u'\\' + QString(c);
        else if (u == u'\n')
            out += QStringLiteral("\\n");
        else if (u < 0x20 || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\u") + QString::number(u, 16).rightJustified(4, u'0');
        else
            out += c;
    }
    return (out + u'"').toUtf8();
}

// Ten significant digits with a point as the decimal sign whatever the locale: 12.5 stays 12.5,
// and a third becomes 0.3333333333.
QByteArray number(qreal v) {
    return QByteArray::number(v, 'g', 10);
}

// Where the item lies in the window, or an empty rectangle where nothing of it is seen: a
// clipping ancestor or the window's edge cuts it away, or it or an ancestor is transparent.
QRectF shownRect(QQuickItem* item, const QRectF& windowRect) {
    QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // Two rectangles are kept: seen shrinks with each cut and decides whether the item counts,
    // while rect is returned uncut. In a window 100 high, an item at y 90 with height 20 has 10
    // visible, yet comes back with its height of 20, so its text is laid out as before.
    QRectF seen = rect & windowRect;
    for (QQuickItem* i = item; i && !seen.isEmpty(); i = i->parentItem()) {
        // opacity() is the item's own value, not multiplied by its parents', so each ancestor has
        // to be asked.
        if (i->opacity() <= 0)
            return {};
        // The item's own clip is passed over because it cuts at the item's own box, which seen
        // started from.
        if (i != item && i->clip())
            seen &= i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
    }
    return seen.isEmpty() ? QRectF() : rect;
}

void box(QByteArray& out, const QRectF& r) {
    out += "        x: " + number(r.x()) + "; y: " + number(r.y()) +
           "; width: " + number(r.width()) + "; height: " + number(r.height()) + "\n";
}

void font(QByteArray& out, const QFont& f) {
    out += "        font.family: " + quoted(f.family()) + "\n";
    // A QFont holds its size either in pixels or in points, and the unset one reads as -1, so
    // exactly one of the two is written.
    if (f.pixelSize() > 0)
        out += "        font.pixelSize: " + QByteArray::number(f.pixelSize()) + "\n";
    else
        out += "        font.pointSize: " + number(f.pointSizeF()) + "\n";
    out += "        font.weight: " + QByteArray::number(f.weight()) + "\n";
    if (f.italic())
        out += "        font.italic: true\n";
    if (f.underline())
        out += "        font.underline: true\n";
    if (f.strikeOut())
        out += "        font.strikeout: true\n";
    // Indexed by the value of QFont::Capitalization, so the names must stay in that enumeration's
    // order; the hinting table below follows QFont::HintingPreference in the same way.
    static const char* const kCapitalization[] = {"MixedCase", "AllUppercase", "AllLowercase",
                                                  "SmallCaps", "Capitalize"};
    if (f.capitalization() != QFont::MixedCase)
        out += QByteArray("        font.capitalization: Font.") +
               kCapitalization[int(f.capitalization())] + "\n";
    // From here on, as with italic above, a value is written just where it differs from the
    // default a plain Text starts with.
    if (f.letterSpacing() != 0)
        out += "        font.letterSpacing: " + number(f.letterSpacing()) + "\n";
    if (f.wordSpacing() != 0)
        out += "        font.wordSpacing: " + number(f.wordSpacing()) + "\n";
    if (!f.kerning())
        out += "        font.kerning: false\n";
    static const char* const kHinting[] = {"PreferDefaultHinting", "PreferNoHinting",
                                           "PreferVerticalHinting", "PreferFullHinting"};
    if (f.hintingPreference() != QFont::PreferDefaultHinting)
        out += QByteArray("        font.hintingPreference: Font.") +
               kHinting[int(f.hintingPreference())] + "\n";
}

// An enumeration property as QML names it (Text.ElideRight); numbers are refused there.
QByteArray enumOf(const QObject* o, const char* name, const char* type) {
    const QMetaObject* meta = o->metaObject();
    const int index = meta->indexOfProperty(name);
    // A property the item lacks gives an empty result, which the caller can append without a
    // check. A value with no key in the enumeration ends the same way below.
    if (index < 0)
        return {};
    const QMetaProperty property = meta->property(index);
    const char* key = property.isEnumType()
                          ? property.enumerator().valueToKey(property.read(o).toInt())
                          : nullptr;
    if (!key)
        return {};
    // The type name comes from the caller, not from the item, because the output holds plain Text
    // and Image items: the alignment of a TextInput is written as Text.AlignLeft.
    return QByteArray("        ") + name + ": " + type + '.' + key + "\n";
}

// The properties of a text item that decide its glyphs and their places, where they are set
// in the item's type (Text, TextInput and TextEdit name them alike).
void layoutRules(QByteArray& out, const QQuickItem* item) {
    static const char* const kEnums[] = {
        "horizontalAlignment", "verticalAlignment", "elide", "wrapMode",
        "textFormat",          "renderType",        "style", "lineHeightMode"};
    for (const char* name : kEnums)
        out += enumOf(item, name, "Text");
    const QMetaObject* meta = item->metaObject();
    if (meta->indexOfProperty("lineHeight") >= 0 && item->property("lineHeight").toReal() != 1)
        out += "        lineHeight: " + number(item->property("lineHeight").toReal()) + "\n";
    // The largest int is how Text says "no limit", so it is left out.
    if (meta->indexOfProperty("maximumLineCount") >= 0 &&
        item->property("maximumLineCount").toInt() != std::numeric_limits<int>::max())
        out += "        maximumLineCount: " +
               QByteArray::number(item->property("maximumLineCount").toInt()) + "\n";
    // Style 0 is Text.Normal, which draws no outline or shadow and so has no use for the colour.
    if (meta->indexOfProperty("styleColor") >= 0 && item->property("style").toInt() != 0)
        out += "        styleColor: \"" +
               item->property("styleColor").value<QColor>().name(QColor::HexArgb).toLatin1() +
               "\"\n";
}

// Carries the state of one walk. windowRect must be set before walk() starts, as every visibility
// test begins from it.
struct Writer {
    QRectF windowRect;
    FloorWindow floor;

    void text(QQuickItem* item, const QRectF& r) {
        // A field shows its display text (dots for a password), a label and an editor their text.
        const QMetaObject* meta = item->metaObject();
        const QString shown =
            item->property(meta->indexOfProperty("displayText") >= 0 ? "displayText" : "text")
                .toString();
        if (shown.isEmpty())
            return;
        QByteArray& out = floor.qml;
        out += "    Text {\n";
        box(out, r);
        out += "        text: " + quoted(shown) + "\n";
        // The HexArgb form keeps the alpha, so half-transparent text stays so.
        out += "        color: \"" +
               item->property("color").value<QColor>().name(QColor::HexArgb).toLatin1() + "\"\n";
        font(out, item->property("font").value<QFont>());
        layoutRules(out, item);
        out += "    }\n";
        ++floor.texts;
        // Counts characters, not UTF-16 units: one outside the basic plane is a surrogate pair,
        // and skipping its low half counts it once. A letter, a space and an emoji give 2.
        for (const QChar c : shown)
            if (!c.isSpace() && !c.isLowSurrogate())
                ++floor.glyphs;
    }

    void image(QQuickItem* item, const QRectF& r) {
        const QUrl source = item->property("source").toUrl();
        // Only the symbols: the style's own images come with the style, which the floor
        // does not load.
        if (source.scheme() != QLatin1String("image"))
            return;
        QByteArray& out = floor.qml;
        out += "    Image {\n";
        box(out, r);
        out += "        source: " + quoted(source.toString()) + "\n";
        const QSize size = item->property("sourceSize").toSize();
        if (size.isValid())
            out += "        sourceSize.width: " + QByteArray::number(size.width()) +
                   "; sourceSize.height: " + QByteArray::number(size.height()) + "\n";
        out += enumOf(item, "fillMode", "Image");
        out += QByteArray("        smooth: ") + (item->smooth() ? "true" : "false") + "\n";
        out += QByteArray("        mipmap: ") +
               (item->property("mipmap").toBool() ? "true" : "false") + "\n";
        out += "    }\n";
        ++floor.images;
    }

    void walk(QQuickItem* item) {
        // isVisible() already includes the ancestors, so a hidden item ends the walk for its whole
        // subtree.
        if (!item->isVisible())
            return;
        // inherits() matches class names and accepts subclasses, so a control built on TextInput
        // is found as text too.
        const bool isText = item->inherits("QQuickText") || item->inherits("QQuickTextInput") ||
                            item->inherits("QQuickTextEdit");
        const bool isImage = item->inherits("QQuickImage");
        if (isText || isImage) {
            const QRectF r = shownRect(item, windowRect);
            // An empty rectangle skips this item but not its children, which may lie outside their
            // parent's box.
            if (!r.isEmpty()) {
                if (isText)
                    text(item, r);
                else
                    image(item, r);
            }
        }
        // Children in the order they paint.
        QList<QQuickItem*> children = item->childItems();
        // A stable sort keeps siblings of equal z in their declared order. The output is a flat
        // list painted in the order written, so this order decides what covers what.
        std::stable_sort(children.begin(), children.end(),
                         [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
        for (QQuickItem* c : children)
            walk(c);
    }
};

} // namespace

FloorWindow floorWindow(QQuickWindow* window) {
    Writer w;
    w.windowRect = QRectF(0, 0, window->width(), window->height());
    // A reference into the Writer's result: the head written here, the items added by walk() and
    // the closing brace land in the same array.
    QByteArray& out = w.floor.qml;
    out = "// Written from the window's first full frame by bench_window_start.\n"
          "import QtQuick\n\n"
          "Window {\n    width: " +
          QByteArray::number(window->width()) +
          "; height: " + QByteArray::number(window->height()) + "\n    color: \"" +
          window->color().name(QColor::HexArgb).toLatin1() + "\"\n    visible: true\n";
    w.walk(window->contentItem());
    out += "}\n";
    return w.floor;
}

} // namespace lanthorn::bench
