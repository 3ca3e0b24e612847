#include "colors.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QSignalBlocker>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace lanthorn {

namespace {

// A little over the 4.5:1 the colours must reach, so that rounding to 8-bit channels, a
// style's gradient or text antialiasing never takes them under it.
constexpr double kReadable = 4.6;

double linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c) {
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double worstContrast(const QColor& c, std::initializer_list<QColor> backgrounds) {
    double worst = 1e9;
    for (const QColor& bg : backgrounds)
        worst = std::min(worst, Colors::contrast(c, bg));
    return worst;
}

// The faintest opacity from `start` up at which `color` reads on every background.
double readableOpacity(const QColor& color, double start,
                       std::initializer_list<QColor> backgrounds) {
    for (double a = start; a < 1.0; a += 0.01) {
        bool reads = true;
        for (const QColor& bg : backgrounds)
            reads = reads && Colors::contrast(Colors::over(color, a, bg), bg) >= kReadable;
        if (reads)
            return a;
    }
    return 1.0;
}

// `color`, moved as little as needed towards `toward` to read on every background.
QColor readableMix(const QColor& color, const QColor& toward,
                   std::initializer_list<QColor> backgrounds) {
    for (double t = 0; t < 1.0; t += 0.02) {
        const QColor c = Colors::over(toward, t, color);
        if (worstContrast(c, backgrounds) >= kReadable)
            return c;
    }
    return toward;
}

// The colour roles of Qt Quick's palette, by the names its colour groups give them.
constexpr std::pair<const char*, QPalette::ColorRole> kRoles[] = {
    {"alternateBase", QPalette::AlternateBase},
    {"base", QPalette::Base},
    {"brightText", QPalette::BrightText},
    {"button", QPalette::Button},
    {"buttonText", QPalette::ButtonText},
    {"dark", QPalette::Dark},
    {"highlight", QPalette::Highlight},
    {"highlightedText", QPalette::HighlightedText},
    {"light", QPalette::Light},
    {"link", QPalette::Link},
    {"linkVisited", QPalette::LinkVisited},
    {"mid", QPalette::Mid},
    {"midlight", QPalette::Midlight},
    {"placeholderText", QPalette::PlaceholderText},
    {"shadow", QPalette::Shadow},
    {"text", QPalette::Text},
    {"toolTipBase", QPalette::ToolTipBase},
    {"toolTipText", QPalette::ToolTipText},
    {"window", QPalette::Window},
    {"windowText", QPalette::WindowText},
};

constexpr std::pair<const char*, QPalette::ColorGroup> kGroups[] = {
    {"active", QPalette::Active},
    {"inactive", QPalette::Inactive},
    {"disabled", QPalette::Disabled},
};

} // namespace

Colors::Colors(QObject* parent)
    : QObject(parent) {
    update();
    // The palette is not dynamic as the platform colour is; follow its changes instead.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

QColor Colors::ink(std::optional<Appearance> appearance) {
    // Built once; both values are constants of the program.
    static const QColor darkInk = QColor::fromRgbF(0.53f, 0.80f, 0.74f, 1.0f);
    static const QColor lightInk = QColor::fromRgbF(0.15f, 0.37f, 0.35f, 1.0f);
    return appearance == Appearance::dark ? darkInk : lightInk;
}

std::optional<Colors::Appearance> Colors::bestMatch(const QPalette& palette) {
    const int window = palette.color(QPalette::Window).lightness();
    const int text = palette.color(QPalette::WindowText).lightness();
    if (window == text)
        return std::nullopt;
    return window < text ? Appearance::dark : Appearance::light;
}

double Colors::contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Colors::over(const QColor& color, double alpha, const QColor& background) {
    const auto mix = [alpha](float f, float b) { return float(f * alpha + b * (1 - alpha)); };
    return QColor::fromRgbF(mix(color.redF(), background.redF()),
                            mix(color.greenF(), background.greenF()),
                            mix(color.blueF(), background.blueF()));
}

QPalette Colors::decided(const QPalette& platform) {
    QPalette p = platform;
    const std::optional<Appearance> appearance = bestMatch(platform);
    // The selection in the program's own colour: the style's blue under white text reads at
    // 3.69:1 only, and a platform's may be anything.
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Highlight, ink(appearance));
        p.setColor(g, QPalette::HighlightedText, onInk(appearance));
    }
    // A hint in an empty field is text a reader needs as well.
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        const QColor text = platform.color(g, QPalette::Text);
        const QColor base = platform.color(g, QPalette::Base);
        p.setColor(g, QPalette::PlaceholderText,
                   over(text, readableOpacity(text, 0.5, {base}), base));
    }
    return p;
}

QColor Colors::primary() const {
    return QGuiApplication::palette().color(QPalette::WindowText);
}

QColor Colors::secondary() const {
    // Faint, but readable on every surface a caption sits on: the window, the list, a button,
    // and the cards tinted with ink.
    const QPalette p = QGuiApplication::palette();
    const QColor window = p.color(QPalette::Window);
    const QColor base = p.color(QPalette::Base);
    QColor c = primary();
    c.setAlphaF(float(
        readableOpacity(c, 0.55,
                        {window, base, p.color(QPalette::AlternateBase), p.color(QPalette::Button),
                         over(ink(), 0.067, window), over(ink(), 0.067, base)})));
    return c;
}

QColor Colors::orange() const {
    return dark() ? QColor::fromRgbF(1.0f, 0.624f, 0.039f) : QColor::fromRgbF(1.0f, 0.584f, 0.0f);
}

QColor Colors::destructive() const {
    const QPalette p = QGuiApplication::palette();
    const QColor red = dark() ? QColor(0xff, 0x45, 0x3a) : QColor(0xd7, 0x00, 0x15);
    // The style draws a push button's face a shade or two off the palette's button colour.
    const QColor button = p.color(QPalette::Button);
    return readableMix(
        red, primary(),
        {button, button.lighter(140), button.darker(110), p.color(QPalette::Window)});
}

QColor Colors::onInk(std::optional<Appearance> appearance) {
    return appearance == Appearance::dark ? QColor::fromRgbF(0.05f, 0.12f, 0.11f, 1.0f)
                                          : QColor(Qt::white);
}

void Colors::dress(QObject* window) {
    if (!window || m_windows.contains(window))
        return;
    m_windows.append(window);
    update();
}

bool Colors::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ApplicationPaletteChange &&
        watched == QCoreApplication::instance())
        update();
    return QObject::eventFilter(watched, event);
}

void Colors::update() {
    const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    m_appearance = gui ? bestMatch(QGuiApplication::palette()) : std::nullopt;
    m_windows.removeAll(nullptr);
    if (gui && !m_windows.isEmpty()) {
        const QPalette p = decided(QGuiApplication::palette());
        for (QObject* window : std::as_const(m_windows)) {
            auto* palette = window->property("palette").value<QObject*>();
            if (!palette)
                continue;
            // Every colour set on the window's palette is handed down its whole item tree at
            // once, and sixty of them were most of the window's start. So the colours are set
            // with the palette quiet, the last one first to a stand-in, and that one's true
            // colour, set last, hands every colour down together.
            std::vector<std::pair<QObject*, QPalette::ColorGroup>> groups;
            for (const auto& [groupName, group] : kGroups)
                if (auto* colours = palette->property(groupName).value<QObject*>())
                    groups.emplace_back(colours, group);
            if (groups.empty())
                continue;
            const auto [lastGroup, lastGroupRole] = groups.back();
            const auto [lastName, lastRole] = kRoles[std::size(kRoles) - 1];
            const QColor last = p.color(lastGroupRole, lastRole);
            {
                const QSignalBlocker quietPalette(palette);
                std::vector<std::unique_ptr<QSignalBlocker>> quiet;
                for (const auto& [colours, group] : groups) {
                    quiet.push_back(std::make_unique<QSignalBlocker>(colours));
                    for (const auto& [roleName, role] : kRoles)
                        colours->setProperty(roleName, p.color(group, role));
                }
                lastGroup->setProperty(lastName, QColor::fromRgba(last.rgba() ^ 1u));
            }
            lastGroup->setProperty(lastName, last);
        }
    }
    Q_EMIT appearanceChanged();
}

} // namespace lanthorn
