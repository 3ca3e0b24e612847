#include "platform/symbols.h"

#include <QHash>

namespace lanthorn::platform {

using namespace Qt::Literals::StringLiterals;

namespace {

struct Mapping {
    const char16_t* symbol;
    QStringList theme;
};

// Symbolic (monochrome) icons first: the views tint every symbol with one colour.
const QList<Mapping>& table() {
    static const QList<Mapping> t{
        // sidebar pages and footer
        {u"square.grid.2x2", {u"view-grid-symbolic"_s, u"view-app-grid-symbolic"_s}},
        {u"exclamationmark.circle", {u"emblem-important-symbolic"_s}},
        // A file that must change by a time: the themes' magnifier would read as search.
        {u"doc.text.magnifyingglass", {}},
        {u"chart.bar", {u"org.gnome.Usage-symbolic"_s, u"utilities-system-monitor-symbolic"_s}},
        {u"waveform.path.ecg", {u"utilities-system-monitor-symbolic"_s}},
        {u"calendar", {u"x-office-calendar-symbolic"_s}},
        {u"gearshape.2", {u"emblem-system-symbolic"_s, u"preferences-system-symbolic"_s}},
        {u"folder", {u"folder-symbolic"_s}},
        {u"rectangle.on.rectangle.angled", {u"focus-windows-symbolic"_s}},
        {u"desktopcomputer", {u"computer-symbolic"_s}},
        // Themes draw help as a lifebuoy; the help button means the bundled question mark.
        {u"questionmark.circle", {}},
        // window, toolbar and banner
        {u"exclamationmark.triangle", {u"dialog-warning-symbolic"_s}},
        {u"exclamationmark.triangle.fill", {u"dialog-warning-symbolic"_s}},
        {u"xmark", {u"window-close-symbolic"_s}},
        {u"arrow.up.arrow.down", {u"view-sort-ascending-symbolic"_s}},
        {u"arrow.clockwise", {u"view-refresh-symbolic"_s}},
        {u"sidebar.right", {u"sidebar-show-right-symbolic"_s}},
        {u"sidebar.left", {u"sidebar-show-symbolic"_s}},
        {u"tray", {u"mail-inbox-symbolic"_s}},
        {u"magnifyingglass", {u"system-search-symbolic"_s, u"edit-find-symbolic"_s}},
        // entry badges
        {u"paperplane", {u"mail-send-symbolic"_s, u"document-send-symbolic"_s}},
        {u"arrow.triangle.2.circlepath", {u"emblem-synchronizing-symbolic"_s}},
        {u"calendar.badge.clock", {u"task-due-symbolic"_s, u"alarm-symbolic"_s}},
        {u"cpu", {u"cpu-symbolic"_s, u"computer-chip-symbolic"_s}},
        // detail pane
        {u"info.circle", {u"dialog-information-symbolic"_s}},
        {u"chevron.right", {u"pan-end-symbolic"_s, u"go-next-symbolic"_s}},
        {u"text.badge.checkmark", {u"object-select-symbolic"_s}},
        {u"gauge.with.dots.needle.50percent", {u"power-profile-balanced-symbolic"_s}},
        {u"square.stack.3d.up", {u"view-paged-symbolic"_s}},
    };
    return t;
}

const QHash<QString, QStringList>& byName() {
    static const QHash<QString, QStringList> h = [] {
        QHash<QString, QStringList> out;
        for (const Mapping& m : table())
            out.insert(QString::fromUtf16(m.symbol), m.theme);
        return out;
    }();
    return h;
}

} // namespace

bool Symbols::known(const QString& symbol) {
    return byName().contains(symbol);
}

QStringList Symbols::themeNames(const QString& symbol) {
#ifdef Q_OS_MACOS
    // The system's own symbol of that very name (SF Symbols), where Qt's icon engine has one.
    return known(symbol) ? QStringList{symbol} : QStringList{};
#else
    return byName().value(symbol);
#endif
}

QString Symbols::bundledFile(const QString& symbol) {
    return known(symbol) ? symbol + u".svg" : QString();
}

} // namespace lanthorn::platform
