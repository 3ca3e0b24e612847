#include "window_setup.h"

#include "glyphs.h"
#include "symbol_provider.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTranslator>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(LanthornPlugin)

namespace lanthorn::bench {

void setUpLikeTheApplication() {
    QApplication::setOrganizationName(QStringLiteral("Lanthorn"));
    QApplication::setApplicationName(QStringLiteral("Lanthorn"));
    QApplication::setApplicationDisplayName(QStringLiteral("晓灯簿"));
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), font.family()});
    QApplication::setFont(font);
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons"));
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    // Lives as long as the process, as the application's own does.
    static QTranslator qtbase;
    if (qtbase.load(QStringLiteral("qtbase_zh_CN"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtbase);
}

QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine) {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QString::fromLatin1(Glyphs::kProvider), new SymbolProvider);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Lanthorn/MainWindow.qml")));
    return engine.rootObjects().isEmpty()
               ? nullptr
               : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
}

} // namespace lanthorn::bench
