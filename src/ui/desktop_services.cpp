#include "desktop_services.h"

#include "panel_answer.h"
#include "platform/file_paths.h"
#include "platform/finder.h"
#include "platform/session_bus.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>
#include <QWindow>

#ifndef Q_OS_MACOS
#include <QDBusConnection>
#include <QDBusMessage>
#endif

namespace lanthorn::ui {

void DesktopServices::setWindow(QQmlEngine* engine, QWindow* window) {
    m_engine = engine;
    m_window = window;
}

std::optional<QString> DesktopServices::chooseFile(const QString& title, const QString& prompt) {
    if (!m_engine || !m_window || m_panel)
        return std::nullopt;
    // The widget file dialog writes its history to the toolkit's own settings file whatever it
    // was asked; this panel keeps nothing.
    QQmlComponent component(m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Lanthorn/FilePanel.qml")));
    std::unique_ptr<QObject> panel(component.create());
    if (!panel)
        return std::nullopt;
    panel->setProperty("title", title);
    panel->setProperty("acceptLabel", prompt);
    // The daily files live under the user's own folders; start there, not in the working one.
    panel->setProperty("currentFolder", QUrl::fromLocalFile(platform::homeFolder()));
    panel->setProperty("parentWindow", QVariant::fromValue(m_window.data()));
    QEventLoop loop;
    bool accepted = false;
    PanelAnswer answer([&](bool ok) {
        accepted = ok;
        loop.quit();
    });
    QObject::connect(panel.get(), SIGNAL(accepted()), &answer, SLOT(accept()));
    QObject::connect(panel.get(), SIGNAL(rejected()), &answer, SLOT(reject()));
    m_panel = panel.get();
    QMetaObject::invokeMethod(panel.get(), "open");
    loop.exec();
    m_panel = nullptr;
    if (!accepted)
        return std::nullopt;
    const QUrl url = panel->property("selectedFile").toUrl();
    if (url.isEmpty())
        return std::nullopt;
    // A non-file URL is handed on as is; the model refuses anything but a plain local file.
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

bool DesktopServices::openLink(const QString& url) {
    return QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

bool DesktopServices::reveal(const QString& path) {
#ifdef Q_OS_MACOS
    platform::revealInFinder(path);
    return true;
#else
    if (!platform::sessionBusAnnounced())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
#endif
}

} // namespace lanthorn::ui
