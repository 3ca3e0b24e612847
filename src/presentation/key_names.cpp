#include "presentation/key_names.h"

#include <QStringList>

#include <array>
#include <utility>

namespace lanthorn::key_names {

using namespace Qt::StringLiterals;

Platform current() {
#ifdef Q_OS_MACOS
    return Platform::mac;
#else
    return Platform::other;
#endif
}

QString settings() {
    return u"Ctrl+,"_s;
}
QString refresh() {
    return u"Ctrl+R"_s;
}
QString search() {
    return u"Ctrl+F"_s;
}
QString inspector() {
    return u"Ctrl+Alt+I"_s;
}
QString guide() {
    return u"Ctrl+?"_s;
}
QString sidebar() {
    // Control-Command-S is the system's own on a Mac; Ctrl+Alt+S elsewhere, where Ctrl+S
    // conventionally saves.
    return current() == Platform::mac ? u"Ctrl+Meta+S"_s : u"Ctrl+Alt+S"_s;
}
QString quit() {
    return u"Ctrl+Q"_s;
}

QString text(const QString& portable, Platform platform) {
    if (platform == Platform::other)
        return portable;
    // The last piece is the key itself, which may be "+" ("Ctrl++").
    QStringList pieces = portable.split(u'+');
    QString key;
    if (portable.endsWith(u"++"_s)) {
        key = u"+"_s;
        pieces = portable.chopped(2).split(u'+');
    } else {
        key = pieces.takeLast();
    }
    // The order the system's menus write modifiers in.
    static const std::array<std::pair<QLatin1StringView, QChar>, 4> kOrder{{
        {"Meta"_L1, QChar(0x2303)},  // ⌃
        {"Alt"_L1, QChar(0x2325)},   // ⌥
        {"Shift"_L1, QChar(0x21E7)}, // ⇧
        {"Ctrl"_L1, QChar(0x2318)},  // ⌘
    }};
    QString out;
    for (const auto& [name, symbol] : kOrder)
        if (pieces.contains(name, Qt::CaseInsensitive))
            out += symbol;
    return out + key;
}

} // namespace lanthorn::key_names
