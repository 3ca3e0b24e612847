// The daily-file panel: it returns the file the user picks and leaves no file of its own anywhere.
#include "desktop_services.h"
#include "platform/file_paths.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>
#include <functional>

Q_IMPORT_QML_PLUGIN(LanthornPlugin)

using namespace lanthorn;

namespace {

QStringList filesUnder(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

// Answers the panel once it is open.
void whenOpen(ui::DesktopServices& services, std::function<void(QObject*)> answer) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [&services, poll, answer] {
        if (QObject* panel = services.openPanel()) {
            poll->stop();
            poll->deleteLater();
            answer(panel);
        }
    });
    poll->start(20);
}

// The first item anywhere in the window (popups included) that answers the test.
QQuickItem* findItem(QQuickWindow& window, const std::function<bool(QQuickItem*)>& test) {
    QQuickItem* top = window.contentItem();
    while (top->parentItem())
        top = top->parentItem();
    std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* item) -> QQuickItem* {
        if (test(item))
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = walk(child))
                return found;
        return nullptr;
    };
    return walk(top);
}

void click(QQuickWindow& window, QQuickItem* item) {
    QTest::mouseClick(&window, Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

/// A window the panel opens over.
struct Shown {
    QQmlEngine engine;
    QQuickWindow window;
    ui::DesktopServices services;
    Shown() {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        window.resize(900, 700);
        window.show();
        services.setWindow(&engine, &window);
    }
};

} // namespace

class TestFilePanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        // Every per-user folder the toolkit might write to lies in the temporary home.
        for (const char* name :
             {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            qputenv(name, QFile::encodeName(m_home.path()));
    }

    // As a user would: the row of the file, then the panel's own accept button.
    void acceptsTheFileTheUserPicks() {
        QTemporaryDir files;
        const QUrl daily = QUrl::fromLocalFile(files.filePath(QStringLiteral("daily.txt")));
        QFile f(daily.toLocalFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        Shown shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        whenOpen(shown.services, [&](QObject* panel) {
            panel->setProperty("currentFolder", QUrl::fromLocalFile(files.path()));
            QQuickItem* row = nullptr;
            QTRY_VERIFY((row = findItem(shown.window, [&](QQuickItem* i) {
                             return i->property("fileUrl").toUrl() == daily;
                         })));
            click(shown.window, row);
            QQuickItem* accept = findItem(shown.window, [](QQuickItem* i) {
                return i->property("text").toString() == QStringLiteral("检查这个文件");
            });
            QVERIFY(accept);
            click(shown.window, accept);
        });
        QCOMPARE(shown.services.chooseFile(QStringLiteral("选择每天应该更新的文件"),
                                           QStringLiteral("检查这个文件")),
                 std::optional<QString>(daily.toLocalFile()));
    }

    void opensAsAskedAndKeepsNothing() {
        Shown shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        ui::DesktopServices& services = shown.services;
        for (int round = 0; round < 2; ++round) {
            QString title;
            QString label;
            QUrl folder;
            whenOpen(services, [&](QObject* panel) {
                title = panel->property("title").toString();
                label = panel->property("acceptLabel").toString();
                folder = panel->property("currentFolder").toUrl();
                QMetaObject::invokeMethod(panel, "reject");
            });
            QCOMPARE(services.chooseFile(QStringLiteral("选择每天应该更新的文件"),
                                         QStringLiteral("检查这个文件")),
                     std::nullopt);
            QCOMPARE(title, QStringLiteral("选择每天应该更新的文件"));
            QCOMPARE(label, QStringLiteral("检查这个文件"));
            // It opens in the home folder, wherever the process was started from.
            QCOMPARE(folder, QUrl::fromLocalFile(platform::homeFolder()));
            QVERIFY(!services.openPanel());
        }
        // The widget dialog wrote its history to QtProject.conf here; this panel writes nothing.
        QCOMPARE(filesUnder(m_home.path()), QStringList());
    }

private:
    QTemporaryDir m_home;
};

QTEST_MAIN(TestFilePanel)
#include "test_file_panel.moc"
