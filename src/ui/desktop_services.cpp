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
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>
#include <QWindow>

#ifndef Q_OS_MACOS
#include <QDBusConnection>
#include <QDBusMessage>
#endif

namespace lanthorn::ui {

namespace {

QQuickItem* itemNamed(QQuickItem* item, const QString& name) {
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = itemNamed(child, name))
            return found;
    return nullptr;
}

/// Keeps the keyboard on a row of the Qt Quick panel's list. Entering a folder rebuilds the
/// list, and the row that had the keyboard goes with it: the keyboard stayed on the bare list
/// with no row lit, and the arrows started from nowhere. Once the new folder is read, its first
/// row takes the keyboard. (A system panel, on macOS, has no such list; this does nothing.)
class PanelKeyboard : public QObject {
    Q_OBJECT
public:
    PanelKeyboard(QObject* panel, QWindow* window)
        : m_panel(panel)
        , m_window(qobject_cast<QQuickWindow*>(window)) {
        QObject::connect(panel, SIGNAL(currentFolderChanged()), this, SLOT(folderChanged()));
    }

public Q_SLOTS:
    void folderChanged() {
        m_pending = true;
        settle();
    }
    void settle() {
        if (!m_window || !m_panel)
            return;
        if (!m_list) {
            QQuickItem* root = m_window->contentItem();
            while (root && root->parentItem())
                root = root->parentItem();
            m_list = itemNamed(root, QStringLiteral("fileDialogListView"));
            QObject* model = m_list ? m_list->property("model").value<QObject*>() : nullptr;
            if (!model)
                return;
            m_model = model;
            QObject::connect(model, SIGNAL(statusChanged()), this, SLOT(settle()));
            QObject::connect(model, SIGNAL(countChanged()), this, SLOT(settle()));
        }
        // FolderListModel.Ready, with the rows of the folder now shown.
        if (!m_pending || !m_model || m_model->property("status").toInt() != 2 ||
            m_model->property("folder").toUrl() != m_panel->property("currentFolder").toUrl() ||
            m_list->property("count").toInt() == 0)
            return;
        m_pending = false;
        m_list->setProperty("currentIndex", 0);
        if (auto* row = m_list->property("currentItem").value<QQuickItem*>())
            row->forceActiveFocus(Qt::OtherFocusReason);
    }

private:
    QPointer<QObject> m_panel;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_list;
    QPointer<QObject> m_model;
    bool m_pending = false;
};

} // namespace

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
    const PanelKeyboard keyboard(panel.get(), m_window);
    // The Qt Quick panel leaves the keyboard on nothing when it closes; it goes back to
    // where it was, the button that opened the panel.
    auto* quickWindow = qobject_cast<QQuickWindow*>(m_window.data());
    const QPointer<QQuickItem> before = quickWindow ? quickWindow->activeFocusItem() : nullptr;
    // Its focus ring too, when it had one (it was reached by keyboard).
    const bool ringed = before && before->property("visualFocus").toBool();
    QMetaObject::invokeMethod(panel.get(), "open");
    loop.exec();
    m_panel = nullptr;
    if (before && before->isVisible() && before->isEnabled())
        before->forceActiveFocus(ringed ? Qt::TabFocusReason : Qt::PopupFocusReason);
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

#include "desktop_services.moc"
