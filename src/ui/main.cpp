// The application: one window over one Library held for the life of the process.
#include "accessible_states.h"
#include "alert_control.h"
#include "cache_folder.h"
#include "desktop_services.h"
#include "fonts.h"
#include "glyphs.h"
#include "library_singleton.h"
#include "model/alert_watch.h"
#include "model/preferences.h"
#include "platform/icon_theme_cache.h"
#include "platform/notifications.h"
#include "platform/session_bus.h"
#include "qt_language.h"
#include "shell.h"
#include "single_instance.h"
#include "symbol_provider.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFont>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>
#include <cstdlib>
#include <string>

Q_IMPORT_QML_PLUGIN(LanthornPlugin)

namespace {

#if defined(Q_OS_MACOS) || defined(Q_OS_WIN)
bool displayAvailable() {
    return true;
}
#else
bool hasEnv(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Without any display Qt aborts inside the platform plugin; say what to do instead.
bool displayAvailable() {
    return hasEnv("QT_QPA_PLATFORM") || hasEnv("DISPLAY") || hasEnv("WAYLAND_DISPLAY");
}
#endif

// The program as it was started, written so that a shell reads it back as one word.
std::string shellWord(const char* word) {
    const std::string w = word;
    const bool plain =
        !w.empty() && w.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "abcdefghijklmnopqrstuvwxyz"
                                          "0123456789_./-+=:,@%") == std::string::npos;
    if (plain)
        return w;
    std::string quoted = "'";
    for (const char c : w)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

#ifndef Q_OS_MACOS
// On a bare X server or offscreen no desktop announces an icon theme. A Mac draws the
// system's own symbols instead.
void pinIconTheme() {
    QStringList paths = QIcon::themeSearchPaths();
    QByteArray dirs = qgetenv("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QByteArrayLiteral("/usr/local/share:/usr/share");
    for (const QByteArray& d : dirs.split(':')) {
        const QString icons = QDir::cleanPath(QString::fromLocal8Bit(d) + u"/icons");
        if (!d.isEmpty() && !paths.contains(icons))
            paths.append(icons);
    }
    const QString current = QIcon::themeName();
    if (current.isEmpty() || current == u"hicolor")
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    // The user's own icon folders come first in the lookup: one whose theme files would stall
    // or mislead it is left out, and the symbols it would have drawn come from elsewhere.
    QIcon::setThemeSearchPaths(lanthorn::platform::IconThemeCaches::safeSearchPaths(
        {QIcon::themeName(), paths, QIcon::fallbackThemeName(), QIcon::fallbackSearchPaths()}));
}
#endif

} // namespace

int main(int argc, char* argv[]) {
    if (!displayAvailable()) {
        std::fprintf(stderr,
                     "lanthorn: no display found; run it under a desktop session or with: "
                     "xvfb-run -a -s \"-screen 0 1280x900x24\" %s\n",
                     shellWord(argc > 0 ? argv[0] : "lanthorn").c_str());
        return 1;
    }
    // Besides our own preferences only caches are written, and only in the cache folder; no
    // session bus is started where the session has none.
    lanthorn::ui::keepCachesInCacheFolder();
    lanthorn::platform::settleSessionBus();
    QApplication app(argc, argv);
    lanthorn::preferences::nameApplication();
    QApplication::setApplicationDisplayName(lanthorn::applicationName());
    QApplication::setApplicationVersion(QStringLiteral(LANTHORN_VERSION));
    // Ties the window to its installed desktop entry (the Wayland app id); on X11 the
    // entry's StartupWMClass matches the application name above.
    QGuiApplication::setDesktopFileName(QStringLiteral(LANTHORN_APP_ID));
#if !defined(Q_OS_MACOS)
    // macOS takes the bundle's icon; elsewhere a bare X server has no entry to take it from.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/" LANTHORN_APP_ID ".svg")));
#endif

    // Basic and Fusion render under every platform plugin; Fusion looks like a desktop.
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QFont font = QApplication::font();
    font.setFamilies(lanthorn::Fonts::chineseFamilies() << font.family());
    QApplication::setFont(font);
    lanthorn::ui::speakQtInChinese(&app);
#ifndef Q_OS_MACOS
    pinIconTheme();
#endif

    // One window per user and display: a later start on the same display brings the first
    // window forward instead, and says so. Its lock and socket live in a folder of their own.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    lanthorn::ui::SingleInstance instance(
        runtime.isEmpty() ? QString() : runtime + u'/' + QCoreApplication::applicationName(),
        lanthorn::ui::SingleInstance::displayName(QGuiApplication::platformName()));
    if (!instance.claim()) {
        if (instance.wakeFirst()) {
            std::fputs("lanthorn: already open on this display; brought its window forward\n",
                       stderr);
            return 0;
        }
        std::fputs("lanthorn: the window open on this display does not answer; opening another\n",
                   stderr);
    } else if (!instance.problem().isEmpty()) {
        std::fprintf(stderr, "lanthorn: %s; opening the window without the one-window check\n",
                     instance.problem().toLocal8Bit().constData());
    }

    // The application's own domain only: no organisation-wide or system-wide values. Its file
    // is looked at before anything parses it: a FIFO, a device, a folder or an oversized file
    // there is not read, and the window says so.
    namespace preferences = lanthorn::preferences;
    const QString storeFile = preferences::applicationStoreFile();
    const preferences::FileState storeState =
        storeFile.isEmpty() ? preferences::FileState::usable : preferences::fileState(storeFile);
    const std::unique_ptr<QSettings> defaults = preferences::openStore(storeFile, storeState);
    if (defaults)
        defaults->setFallbacksEnabled(false);
    lanthorn::ui::DesktopServices desktop;
    lanthorn::Library library(defaults.get(), &desktop);
    if (!defaults)
        library.refuseStoreFile(storeFile, storeState);
    // Notifications go only to a service the session announces; without one, none are shown.
    const auto notifications = lanthorn::platform::Notifications::desktop(
        lanthorn::applicationName(), QStringLiteral(LANTHORN_APP_ID));
    lanthorn::AlertWatch alerts(&library, defaults.get(), notifications.get());
    lanthorn::Shell shell(&library);
    lanthorn::AlertControl control(&library, &alerts);
    lanthorn::AlertControl::setInstance(&control);
    lanthorn::LibrarySingleton::setInstance(&library);
    lanthorn::Shell::setInstance(&shell);
    // Before the views exist: they are built once over the state the start leaves (not first
    // over the demonstration reading), and the first scan runs while they are built.
    library.start();

    lanthorn::ui::installAccessibleStates();
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QString::fromLatin1(lanthorn::Glyphs::kProvider),
                            new lanthorn::SymbolProvider);
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
        [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Lanthorn/MainWindow.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    if (auto* window = qobject_cast<QWindow*>(engine.rootObjects().first())) {
        desktop.setWindow(&engine, window);
        // The keyboard belongs to the window the user just started, even on a display with no
        // window manager to hand it over (a bare X server, a kiosk session).
        window->requestActivate();
        control.setWindow(window);
        QObject::connect(&instance, &lanthorn::ui::SingleInstance::wakeRequested, window, [window] {
            window->show();
            window->raise();
            window->requestActivate();
        });
    }
    const int code = QApplication::exec();
    // Every stored value was written when it changed; a scan stuck in a system call must not
    // hold the exit, nor run on while the process tears itself down. Nor is the closed window
    // taken apart while an assistive technology listens: Qt Quick 6.4 then signals a visibility
    // change to an object it has already deleted, and the process crashes on its way out.
    if (library.scanInFlight() || QAccessible::isActive()) {
        // The accessibility bridge's answer to the press that quit is still on its way out
        // (from the bus thread); a moment lets it go.
        if (QAccessible::isActive()) {
            QEventLoop settle;
            QTimer::singleShot(150, &settle, &QEventLoop::quit);
            settle.exec();
        }
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
