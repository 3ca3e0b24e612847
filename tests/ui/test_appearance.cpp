// The real window in light and dark palettes, and switched between them while it runs: every
// surface is drawn in the palette's own colours and every text reads at 4.5:1 or more against
// what is actually drawn behind it (the window's own pixels, not the colours it was given).
#include "cache_folder.h"
#include "quick_setup.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QLibraryInfo>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <cmath>

Q_IMPORT_QML_PLUGIN(LanthornPlugin)

using namespace lanthorn;
using namespace Qt::Literals::StringLiterals;

namespace {

// Colour schemes as qt6ct stores them: the 21 roles of one group, in QPalette's role order.
// "darker" and "sand" are two of the schemes qt6ct ships; the first is the one whose sidebar,
// toolbar and sheets once kept their light backgrounds under white text.
const char* const darkerScheme =
    "#ffffffff, #ff424245, #ff979797, #ff5e5c5b, #ff302f2e, #ff4a4947, #ffffffff, #ffffffff, "
    "#ffffffff, #ff3d3d3d, #ff222020, #ffe7e4e0, #ff12608a, #fff9f9f9, #ff0986d3, #ffa70b06, "
    "#ff5c5b5a, #ffffffff, #ff3f3f36, #ffffffff, #80ffffff";
const char* const darkerDisabled =
    "#ff808080, #ff424245, #ff979797, #ff5e5c5b, #ff302f2e, #ff4a4947, #ff808080, #ffffffff, "
    "#ff808080, #ff3d3d3d, #ff222020, #ffe7e4e0, #ff12608a, #ff808080, #ff0986d3, #ffa70b06, "
    "#ff5c5b5a, #ffffffff, #ff3f3f36, #ffffffff, #80ffffff";
const char* const sandScheme =
    "#ff000000, #ffffffdc, #ff979797, #ff5e5c5b, #ff302f2e, #ff4a4947, #ff000000, #ff000000, "
    "#ff000000, #ffffffdc, #ffffffdc, #ffe7e4e0, #ff5f5b5d, #fff9f9f9, #ff0986d3, #ffa70b06, "
    "#ffffffdc, #ff000000, #ff3f3f36, #ff000000, #80000000";
const char* const sandDisabled =
    "#ff4a4947, #ffffffdc, #ff979797, #ff5e5c5b, #ff302f2e, #ff4a4947, #ff4a4947, #ff4a4947, "
    "#ff4a4947, #ffffffdc, #ffffffdc, #ffe7e4e0, #ff5f5b5d, #fff9f9f9, #ff0986d3, #ffa70b06, "
    "#ffffffdc, #ff000000, #ff3f3f36, #ff000000, #80000000";

QStringList schemeLine(const char* line) {
    return QString::fromLatin1(line).split(u", "_s);
}

QPalette scheme(const char* active, const char* disabled) {
    QPalette p;
    const QStringList a = schemeLine(active);
    const QStringList d = schemeLine(disabled);
    for (int role = 0; role < a.size(); ++role) {
        const auto r = static_cast<QPalette::ColorRole>(role);
        if (r == QPalette::NoRole)
            continue;
        p.setColor(QPalette::Active, r, QColor(a.at(role)));
        p.setColor(QPalette::Inactive, r, QColor(a.at(role)));
        p.setColor(QPalette::Disabled, r, QColor(d.at(role)));
    }
    return p;
}

double channel(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// WCAG relative luminance of an opaque colour.
double luminance(const QColor& c) {
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A colour drawn at some opacity over a background, as the screen shows it.
QColor over(const QColor& fg, double alpha, const QColor& bg) {
    const auto mix = [alpha](double f, double b) { return f * alpha + b * (1 - alpha); };
    return QColor::fromRgbF(float(mix(fg.redF(), bg.redF())), float(mix(fg.greenF(), bg.greenF())),
                            float(mix(fg.blueF(), bg.blueF())));
}

QColor commonestOf(const QList<QRgb>& pixels) {
    QHash<QRgb, int> counts;
    for (QRgb p : pixels)
        ++counts[p | 0xff000000u];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return QColor::fromRgb(best);
}

// The colour most of a rectangle of the picture is: a surface's own.
QColor commonest(const QImage& image, const QRect& r) {
    QList<QRgb> pixels;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            pixels.append(image.pixel(x, y));
    }
    return commonestOf(pixels);
}

// The colour a line of text is drawn on: the commonest along the edge of its rectangle, where
// glyphs seldom reach (inside, a bold line on a gradient has more pixels of its own colour
// than of any one shade of the gradient).
QColor behind(const QImage& image, const QRect& r) {
    QList<QRgb> pixels;
    for (int x = r.left(); x <= r.right(); ++x)
        pixels << image.pixel(x, r.top()) << image.pixel(x, r.bottom());
    for (int y = r.top() + 1; y < r.bottom(); ++y)
        pixels << image.pixel(r.left(), y) << image.pixel(r.right(), y);
    return commonestOf(pixels);
}

double effectiveOpacity(const QQuickItem* item) {
    double o = 1;
    for (const QQuickItem* i = item; i; i = i->parentItem())
        o *= i->opacity();
    return o;
}

// The part of an item the window shows: its rectangle cut by every clipping item above it.
QRectF shownRect(const QQuickItem* item, const QSizeF& window) {
    QRectF r = item->mapRectToScene(item->boundingRect());
    for (const QQuickItem* i = item->parentItem(); i; i = i->parentItem()) {
        if (i->clip())
            r &= i->mapRectToScene(i->boundingRect());
    }
    return r & QRectF(QPointF(0, 0), window);
}

bool isText(const QQuickItem* item) {
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput") ||
           item->inherits("QQuickTextEdit");
}

void collectTexts(QQuickItem* item, QList<QQuickItem*>& out) {
    if (!item->isVisible() || item->opacity() < 0.01)
        return;
    if (isText(item))
        out.append(item);
    for (QQuickItem* c : item->childItems())
        collectTexts(c, out);
}

QQuickItem* shownItem(QQuickItem* root, QLatin1String name) {
    if (!root->isVisible())
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem* c : root->childItems()) {
        if (QQuickItem* found = shownItem(c, name))
            return found;
    }
    return nullptr;
}

void collectTitles(QQuickItem* item, QList<QQuickItem*>& out) {
    for (QQuickItem* c : item->childItems()) {
        if (c->inherits("QQuickMenuBarItem"))
            out.append(c);
        collectTitles(c, out);
    }
}

QString label(const QQuickItem* item) {
    const QString text = item->property("text").toString().left(24);
    return item->objectName().isEmpty() ? u"\""_s + text + u'"' : item->objectName();
}

} // namespace

class TestAppearance : public QObject {
    Q_OBJECT
public:
    // Before the application object exists: under "qt6ct" the test starts as a desktop with
    // qt6ct and its "darker" scheme would have it.
    static void initMain() {
        // The toolkit's caches go to a folder of the test's own, not the home's.
        static QTemporaryDir cache;
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        ui::keepCachesInCacheFolder();
        if (qEnvironmentVariable("LANTHORN_TEST_PLATFORM_THEME") != u"qt6ct")
            return;
        static QTemporaryDir config;
        QDir(config.path()).mkpath(u"qt6ct"_s);
        QFile colours(config.filePath(u"qt6ct/dark.conf"_s));
        if (colours.open(QIODevice::WriteOnly))
            colours.write("[ColorScheme]\nactive_colors=" + QByteArray(darkerScheme) +
                          "\ninactive_colors=" + QByteArray(darkerScheme) +
                          "\ndisabled_colors=" + QByteArray(darkerDisabled) + "\n");
        QFile settings(config.filePath(u"qt6ct/qt6ct.conf"_s));
        if (settings.open(QIODevice::WriteOnly))
            settings.write(
                "[Appearance]\ncolor_scheme_path=" + QFile::encodeName(colours.fileName()) +
                "\ncustom_palette=true\nstyle=Fusion\n");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        qputenv("QT_QPA_PLATFORMTHEME", "qt6ct");
    }

private Q_SLOTS:
    void initTestCase() {
        test::prepareQuickApplication();
        m_start = QGuiApplication::palette();
        m_reading = std::make_unique<test::ReadingLibrary>();
        m_shell = std::make_unique<Shell>(m_reading->library.get());
        test::prepareQuickEngine(&m_engine, m_reading->library.get(), m_shell.get());
        m_engine.load(QUrl(u"qrc:/qt/qml/Lanthorn/MainWindow.qml"_s));
        QCOMPARE(m_engine.rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow*>(m_engine.rootObjects().constFirst());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanup() {
        m_reading->library->setSheet(Library::Panel::none);
        QTRY_VERIFY(!sheet()->property("visible").toBool());
    }

    // However the palette reached the process, the window starts in it: a platform theme
    // such as qt6ct applies its scheme after Qt Quick's controls chose their colours.
    void startsInThePlatformPalette() {
        if (qEnvironmentVariable("LANTHORN_TEST_PLATFORM_THEME") == u"qt6ct") {
            const QString plugin =
                QLibraryInfo::path(QLibraryInfo::PluginsPath) + u"/platformthemes/libqt6ct.so"_s;
            if (!QFile::exists(plugin))
                QSKIP("qt6ct is not installed");
            QCOMPARE(m_start.color(QPalette::Window), QColor(0x22, 0x20, 0x20));
        }
        QGuiApplication::setPalette(m_start);
        const QStringList faults = look(u"the start"_s);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"\n"_s)));
    }

    // The palette changes while the window runs (light to dark and back, or between two
    // schemes), and every view with it: main window, sheets and menus.
    void followsAChangedPalette_data() {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("qt6ct darker") << scheme(darkerScheme, darkerDisabled);
        QTest::newRow("qt6ct sand") << scheme(sandScheme, sandDisabled);
        QTest::newRow("dark again") << scheme(darkerScheme, darkerDisabled);
        QTest::newRow("the start") << m_start;
    }

    void followsAChangedPalette() {
        QFETCH(QPalette, palette);
        QGuiApplication::setPalette(palette);
        QStringList faults = look(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"\n"_s)));
    }

private:
    QObject* sheet() const { return m_window->findChild<QObject*>(u"forms"_s); }

    bool closeSheet() {
        m_reading->library->setSheet(Library::Panel::none);
        QObject* forms = sheet();
        return QTest::qWaitFor([forms] { return !forms->property("visible").toBool(); }, 3000);
    }

    // Every view the window shows in the current palette, each checked.
    QStringList look(const QString& when) {
        const QPalette p = QGuiApplication::palette();
        QStringList faults;
        // The demonstration's first task is selected, so the detail pane shows.
        if (!closeSheet())
            return {when + u": the sheet did not close"_s};
        const QImage main = grab();
        for (const char* name : {"sideMenu", "toolbar", "inspector", "jobList", "menuBar"})
            faults += surface(main, name, p);
        faults += texts(main, m_window->contentItem(), when + u", window"_s);
        m_undimmed = main;

        const std::pair<Library::Panel, const char*> panels[] = {
            {Library::Panel::access, "reading settings"},
            {Library::Panel::guide, "guide"},
            {Library::Panel::erase, "erase"},
        };
        for (const auto& [panel, name] : panels) {
            m_reading->library->setSheet(panel);
            faults += lookAtSheet(p, when + u", "_s + QLatin1String(name));
            if (!closeSheet())
                return faults << when + u": the sheet did not close"_s;
        }
        faults += lookAtMenus(p, when);

        // Reading this machine: its rows and the editor, for a Codex task and an agent.
        if (!m_reading->turnReadingOn())
            return faults << when + u": the reading did not finish"_s;
        faults += texts(grab(), m_window->contentItem(), when + u", reading"_s);
        for (const QString& id : {u"codex:daily"_s, u"launch:blank"_s}) {
            m_reading->library->edit(id);
            faults += lookAtSheet(p, when + u", editor of "_s + id);
            if (!closeSheet())
                return faults << when + u": the editor did not close"_s;
        }
        m_reading->library->tryDemo();
        return faults;
    }

    // Each menu of the menu bar, open.
    QStringList lookAtMenus(const QPalette& p, const QString& when) {
        QStringList faults;
        QList<QObject*> menus;
        QList<QQuickItem*> titles;
        collectTitles(m_window->property("menuBar").value<QQuickItem*>(), titles);
        for (QQuickItem* title : titles)
            menus.append(title->property("menu").value<QObject*>());
        menus.append(m_window->findChild<QObject*>(u"orderingMenu"_s));
        for (QObject* menu : menus) {
            if (!menu)
                continue;
            QMetaObject::invokeMethod(menu, "open");
            if (!QTest::qWaitFor([menu] { return menu->property("opened").toBool(); }, 3000)) {
                faults.append(when + u": a menu did not open"_s);
                continue;
            }
            auto* content = menu->property("contentItem").value<QQuickItem*>();
            QQuickItem* frame = content ? content->parentItem() : nullptr;
            if (!frame)
                continue;
            const QImage image = grab();
            const QRect r = frame->mapRectToScene(frame->boundingRect()).toAlignedRect() &
                            image.rect().adjusted(0, 0, -1, -1);
            const QColor bg = commonest(image, r);
            if (!near(bg, p.color(QPalette::Window)) && !near(bg, p.color(QPalette::Base)))
                faults.append(when + u": a menu is drawn "_s + bg.name());
            const QString where = when + u", menu "_s + menu->property("title").toString();
            faults += texts(image, frame, where);
            // Every command fits the menu, however large the desktop's menu font.
            const int n = menu->property("count").toInt();
            for (int i = 0; i < n; ++i) {
                QQuickItem* command = nullptr;
                QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, command),
                                          Q_ARG(int, i));
                auto* content =
                    command ? command->property("contentItem").value<QQuickItem*>() : nullptr;
                if (!content)
                    continue;
                const qreal needs = content->implicitWidth() +
                                    command->property("leftPadding").toReal() +
                                    command->property("rightPadding").toReal();
                if (needs > command->width() + 0.5)
                    faults.append(
                        u"%1: item %2 needs %3 px and has %4"_s.arg(where).arg(i).arg(needs).arg(
                            command->width()));
            }
            // Its first command lit, as the keyboard leaves it.
            menu->setProperty("currentIndex", 0);
            faults += texts(grab(), frame, where + u" (lit)"_s);
            QMetaObject::invokeMethod(menu, "close");
            if (!QTest::qWaitFor([menu] { return !menu->property("visible").toBool(); }, 3000))
                faults.append(when + u": a menu did not close"_s);
        }
        return faults;
    }

    QStringList lookAtSheet(const QPalette& p, const QString& where) {
        QObject* forms = sheet();
        if (!QTest::qWaitFor([forms] { return forms->property("opened").toBool(); }, 3000))
            return {where + u": the sheet did not open"_s};
        auto* content = forms->property("contentItem").value<QQuickItem*>();
        QQuickItem* frame = content ? content->parentItem() : nullptr;
        if (!frame)
            return {where + u": no sheet"_s};
        QCoreApplication::processEvents();
        const QImage image = grab();
        QStringList faults;
        const QRect r = frame->mapRectToScene(frame->boundingRect()).toAlignedRect() &
                        image.rect().adjusted(0, 0, -1, -1);
        const QColor bg = commonest(image, r);
        if (!near(bg, p.color(QPalette::Window)) && !near(bg, p.color(QPalette::Base)))
            faults.append(where + u": the sheet is drawn "_s + bg.name() +
                          u" in a palette whose window is "_s + p.color(QPalette::Window).name());
        faults += texts(image, frame, where);
        // What the sheet puts out of reach is seen to be: the window behind it is dimmed.
        auto* side = shownItem(m_window->contentItem(), QLatin1String("sideMenu"));
        if (side && !m_undimmed.isNull()) {
            const QPoint at =
                side->mapToScene(QPointF(side->width() / 2, side->height() * 0.6)).toPoint();
            // A third of the light taken at least (in dark windows little light is left to take,
            // so it is told by luminance, not by contrast).
            if (luminance(image.pixelColor(at)) > 0.67 * luminance(m_undimmed.pixelColor(at)))
                faults.append(where + u": the window behind the sheet is barely dimmed ("_s +
                              m_undimmed.pixelColor(at).name() + u" to "_s +
                              image.pixelColor(at).name() + u')');
        }
        return faults;
    }

    QImage grab() const {
        QImage image = m_window->grabWindow();
        image.setDevicePixelRatio(1);
        return image.convertToFormat(QImage::Format_RGB32);
    }

    // A surface is drawn in its palette's window or base colour (or a shade of one, as the
    // style's gradients are), whatever it was first drawn in.
    static bool near(const QColor& drawn, const QColor& role) {
        return contrast(drawn, role) < 1.25;
    }

    QStringList surface(const QImage& image, const char* name, const QPalette& p) const {
        QQuickItem* item = shownItem(m_window->contentItem(), QLatin1String(name));
        if (!item)
            item = m_window->property(name).value<QQuickItem*>();
        if (!item || !item->isVisible())
            return {QLatin1String(name) + u": not shown"_s};
        const QRect r =
            shownRect(item, m_window->size()).toAlignedRect() & image.rect().adjusted(0, 0, -1, -1);
        const QColor bg = commonest(image, r);
        if (near(bg, p.color(QPalette::Window)) || near(bg, p.color(QPalette::Base)))
            return {};
        return {QLatin1String(name) + u" is drawn "_s + bg.name() +
                u" in a palette whose window is "_s + p.color(QPalette::Window).name()};
    }

    // Each text in sight against the colour most of its own rectangle is drawn in.
    QStringList texts(const QImage& image, QQuickItem* root, const QString& where) const {
        QList<QQuickItem*> items;
        collectTexts(root, items);
        QStringList faults;
        int looked = 0;
        for (QQuickItem* item : items) {
            // Controls that cannot be used carry no text a reader needs (as WCAG has it).
            if (!item->isEnabled() || item->property("text").toString().trimmed().isEmpty())
                continue;
            const QRect r = shownRect(item, m_window->size()).toAlignedRect() &
                            image.rect().adjusted(0, 0, -1, -1);
            if (r.width() < 4 || r.height() < 4)
                continue;
            const QColor given = item->property("color").value<QColor>();
            const double alpha = given.alphaF() * effectiveOpacity(item);
            // Drawn in no colour: text kept for copying, shown once it has the keyboard.
            if (alpha < 0.05)
                continue;
            const QColor bg = behind(image, r);
            const QColor drawn = over(given, alpha, bg);
            const double ratio = contrast(drawn, bg);
            ++looked;
            // Nor is any text smaller than 11 pixels.
            const QFont font = item->property("font").value<QFont>();
            const double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 4 / 3;
            if (size < 11)
                faults.append(u"%1: %2 is drawn at %3 px"_s.arg(where, label(item)).arg(size));
            if (ratio < 4.5)
                faults.append(
                    u"%1: %2 is %3 on %4 (%5:1)"_s.arg(where, label(item), drawn.name(), bg.name())
                        .arg(ratio, 0, 'f', 2));
        }
        if (looked == 0)
            faults.append(where + u": no text was looked at"_s);
        return faults;
    }

    QPalette m_start;
    // The window as it looks with no sheet over it.
    QImage m_undimmed;
    std::unique_ptr<test::ReadingLibrary> m_reading;
    std::unique_ptr<Shell> m_shell;
    QQmlApplicationEngine m_engine;
    QQuickWindow* m_window = nullptr;
};

QTEST_MAIN(TestAppearance)
#include "test_appearance.moc"
