// The daily-file panel: it opens as asked and leaves no file of its own anywhere.
#include "desktop_services.h"
#include "platform/file_paths.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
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

    void opensAsAskedAndKeepsNothing() {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQuickWindow window;
        window.resize(900, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ui::DesktopServices services;
        services.setWindow(&engine, &window);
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
