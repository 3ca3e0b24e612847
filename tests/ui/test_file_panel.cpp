// The daily-file panel: it returns the file the user picks and leaves no file of its own anywhere.
#include "desktop_services.h"
#include "platform/file_paths.h"
#include "qt_language.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>
#include <functional>
#include <memory>

// Opens the file panel over a real window and plays the user's part with synthetic clicks and key
// presses. chooseFile returns only once the panel has closed, so each test first arms whenOpen,
// whose timer fires while that call is still waiting, and checks the outcome afterwards. The
// answering code finds rows and buttons by walking the item tree and reading their properties, and
// has to close the panel for the test to go on. initTestCase points the per-user folders at one
// temporary home shared by all the tests.
Q_IMPORT_QML_PLUGIN(LanthornPlugin)

using namespace lanthorn;
using namespace Qt::StringLiterals;

namespace {

QStringList filesUnder(const QString& folder) {
    QStringList out;
    // Hidden is needed twice over: it lists dot files, and it lets the walk descend into dot
    // folders, where settings and caches usually lie.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

// Answers the panel once it is open.
void whenOpen(ui::DesktopServices& services, std::function<void(QObject*)> answer) {
    // Must be called before chooseFile, because the timer can only fire from the event loop that
    // runs inside it. What answer captures by reference has to live until the panel has been
    // answered.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [&services, poll, answer] {
        if (QObject* panel = services.openPanel()) {
            // Stopped before answering: the answer may itself run the event loop while it waits
            // for rows, and another timeout there would start a second answer.
            poll->stop();
            // Deleted later, not at once, because this code runs from the timer's own signal.
            poll->deleteLater();
            answer(panel);
        }
    });
    poll->start(20);
}

// The first item anywhere in the window (popups included) that answers the test.
QQuickItem* findItem(QQuickWindow& window, const std::function<bool(QQuickItem*)>& test) {
    // Depth first, a parent tested before its children; null when nothing matches. A test that
    // returns false throughout makes this a plain visit to every item, which speaksChinese uses to
    // collect texts.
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
    // The centre is taken in the item's own coordinates and mapped to the window's: an item of 100
    // by 40 whose corner is at (20, 10) is clicked at (70, 30). The item must not be null.
    QTest::mouseClick(&window, Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

/// A window the panel opens over.
struct Shown {
    // Members are destroyed in reverse order, so services goes first, while the window and engine
    // it was given still exist.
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

// Qt Test runs the slots in the order they are declared, so the check for stray files in the home
// comes after all the other tests have opened their panels.
class TestFilePanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // As the application starts; this test runs in the C locale.
        ui::speakQtInChinese(qApp);
        // A failure in initTestCase keeps the tests from running, so none of them opens a panel
        // without the temporary home in place.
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
            // Retried because the rows appear only some time after currentFolder changes. Items
            // without a fileUrl property yield an empty URL, which never equals the file's, so any
            // item can be asked.
            QTRY_VERIFY((row = findItem(shown.window, [&](QQuickItem* i) {
                             return i->property("fileUrl").toUrl() == daily;
                         })));
            click(shown.window, row);
            // The button is known by the label handed to chooseFile below; the two strings have to
            // stay the same.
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

    // By keyboard alone: the list has the keyboard, Return enters a folder (the last row
    // here), the first row of the folder is lit, the arrows move on from it and Return takes
    // the file.
    void byKeyboardAlone() {
        QTemporaryDir files;
        QVERIFY(QDir(files.path()).mkpath(QStringLiteral("z/inner")));
        for (const char* name : {"z/one.txt", "z/two.txt", "b.txt", "c.txt", "d.txt"}) {
            QFile f(files.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Reports a timeout as false instead of failing on the spot, so that the caller can still
        // close the panel.
        const auto shownFile = [](Shown& shown, const QString& path) {
            return QTest::qWaitFor([&] {
                return findItem(shown.window, [&](QQuickItem* i) {
                           return i->property("fileUrl").toUrl() == QUrl::fromLocalFile(path);
                       }) != nullptr;
            });
        };
        // Gives an empty string when nothing has the keyboard or the focused item is no file row.
        const auto lit = [](Shown& shown) {
            QQuickItem* now = shown.window.activeFocusItem();
            return now ? now->property("fileName").toString() : QString();
        };
        Shown shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        QStringList steps;
        whenOpen(shown.services, [&](QObject* panel) {
            // Without this, a step that fails would leave the panel open and chooseFile waiting.
            // The failure shows up afterwards as a list of steps that is too short.
            const auto giveUp = [panel] { QMetaObject::invokeMethod(panel, "reject"); };
            panel->setProperty("currentFolder", QUrl::fromLocalFile(files.path()));
            if (!shownFile(shown, files.filePath(QStringLiteral("d.txt"))))
                return giveUp();
            steps << lit(shown);
            // b, c, d, z: down to the folder, then into it.
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(&shown.window, Qt::Key_Down);
            steps << lit(shown);
            QTest::keyClick(&shown.window, Qt::Key_Return);
            if (!shownFile(shown, files.filePath(QStringLiteral("z/two.txt"))))
                return giveUp();
            // Inside z the rows are inner, one.txt and two.txt, so inner is lit first and one Down
            // reaches one.txt.
            steps << lit(shown);
            QTest::keyClick(&shown.window, Qt::Key_Down);
            steps << lit(shown);
            QTest::keyClick(&shown.window, Qt::Key_Return);
            if (panel->property("visible").toBool())
                giveUp();
        });
        const auto chosen = shown.services.chooseFile(QStringLiteral("选择每天应该更新的文件"),
                                                      QStringLiteral("检查这个文件"));
        // Compared before the chosen file, since the steps tell how far the keyboard got.
        QCOMPARE(steps, (QStringList{u"b.txt"_s, u"z"_s, u"inner"_s, u"one.txt"_s}));
        QCOMPARE(chosen, std::optional<QString>(files.filePath(QStringLiteral("z/one.txt"))));
    }

    // However the panel closes, the keyboard is back on the control that opened it.
    void givesTheKeyboardBack_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("cancelled") << false;
        QTest::newRow("a file taken") << true;
    }
    void givesTheKeyboardBack() {
        QFETCH(bool, accept);
        QTemporaryDir files;
        QFile f(files.filePath(QStringLiteral("daily.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        Shown shown;
        // A button reached by Tab, with its focus ring.
        QQmlComponent button(&shown.engine);
        button.setData("import QtQuick.Controls\nButton { text: \"选择本机文件…\" }", QUrl());
        // The caller owns what create() returns. Declared after shown, the button is destroyed
        // before the window and the engine.
        std::unique_ptr<QQuickItem> made(qobject_cast<QQuickItem*>(button.create()));
        QVERIFY2(made, qPrintable(button.errorString()));
        QQuickItem& opener = *made;
        // Sets the visual parent only and leaves ownership with made. Outside a window the button
        // could not take the keyboard.
        opener.setParentItem(shown.window.contentItem());
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        // The reason matters: visualFocus is true only for focus that came by keyboard, such as
        // Tab.
        opener.forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(opener.hasActiveFocus());
        QVERIFY(opener.property("visualFocus").toBool());
        whenOpen(shown.services, [&](QObject* panel) {
            panel->setProperty("currentFolder", QUrl::fromLocalFile(files.path()));
            // Return goes to whichever item has the keyboard, so it is sent only once the file's
            // row is lit.
            const bool lit = QTest::qWaitFor([&] {
                QQuickItem* now = shown.window.activeFocusItem();
                return now && now->property("fileName").toString() == u"daily.txt"_s;
            });
            if (accept && lit)
                QTest::keyClick(&shown.window, Qt::Key_Return);
            // This is the ordinary way out for the cancelled row. If the file was never lit in the
            // accepting row, Escape closes the panel here too, and the comparison of chosen with
            // accept then fails.
            if (panel->property("visible").toBool())
                QTest::keyClick(&shown.window, Qt::Key_Escape);
            if (panel->property("visible").toBool())
                QMetaObject::invokeMethod(panel, "reject");
        });
        const auto chosen = shown.services.chooseFile(QStringLiteral("选择每天应该更新的文件"),
                                                      QStringLiteral("检查这个文件"));
        QCOMPARE(chosen.has_value(), accept);
        QTRY_VERIFY2(
            opener.hasActiveFocus(),
            qPrintable(u"the keyboard is on "_s +
                       (shown.window.activeFocusItem()
                            ? QString::fromLatin1(
                                  shown.window.activeFocusItem()->metaObject()->className())
                            : u"nothing"_s)));
        // Focus alone is not enough: handed back for a reason other than the keyboard, it would
        // leave the button active without its ring.
        QVERIFY2(opener.property("visualFocus").toBool(), "the focus ring is gone");
    }

    // The panel speaks the window's language: Qt's own words in Chinese, and a file's size and
    // date as the Chinese locale writes them, whatever language the process started in.
    void speaksChinese() {
        QTemporaryDir files;
        const QString path = files.filePath(QStringLiteral("eight.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write("12345678"), 8);
        // Closing flushes the eight bytes to disk, so the panel finds the full size that the text
        // "8 字节" is checked against.
        f.close();
        Shown shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        QStringList texts;
        whenOpen(shown.services, [&](QObject* panel) {
            panel->setProperty("currentFolder", QUrl::fromLocalFile(files.path()));
            QTRY_VERIFY(findItem(shown.window, [&](QQuickItem* i) {
                return i->property("fileUrl").toUrl() == QUrl::fromLocalFile(path);
            }));
            // Called for its side effect: the texts are gathered while the panel is still open,
            // and only from items that are really visible, parents included.
            findItem(shown.window, [&](QQuickItem* i) {
                if (i->inherits("QQuickText") && i->isVisible())
                    texts << i->property("text").toString();
                return false;
            });
            QMetaObject::invokeMethod(panel, "reject");
        });
        QCOMPARE(shown.services.chooseFile(QStringLiteral("选择每天应该更新的文件"),
                                           QStringLiteral("检查这个文件")),
                 std::nullopt);
        QVERIFY2(!texts.contains(QStringLiteral("Filter")), qPrintable(texts.join(u'|')));
        QVERIFY2(texts.contains(QStringLiteral("取消")), qPrintable(texts.join(u'|')));
        QVERIFY2(texts.contains(QStringLiteral("8 字节")), qPrintable(texts.join(u'|')));
        // The locale is named outright because the default here is not Chinese, and the time is
        // read from the file, so the check does not depend on the clock.
        const QString date = QLocale(QLocale::Chinese, QLocale::China)
                                 .toString(QFileInfo(path).lastModified(), QLocale::ShortFormat);
        QVERIFY2(texts.contains(date), qPrintable(date + u" in "_s + texts.join(u'|')));
    }

    void opensAsAskedAndKeepsNothing() {
        Shown shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        ui::DesktopServices& services = shown.services;
        // The second round shows that a panel closed once opens again with the same title, label
        // and folder.
        for (int round = 0; round < 2; ++round) {
            QString title;
            QString label;
            QUrl folder;
            whenOpen(services, [&](QObject* panel) {
                // Only copied here and compared after chooseFile returns, because a failing
                // QCOMPARE would leave just this lambda, before the panel is rejected.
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
            // whenOpen relies on this: a panel still reported after closing would be answered in
            // place of the next one.
            QVERIFY(!services.openPanel());
        }
        // The widget dialog wrote its history to QtProject.conf here; this panel writes nothing.
        QCOMPARE(filesUnder(m_home.path()), QStringList());
    }

private:
    // A member, so the folder outlasts every test; the environment variables point into it the
    // whole time.
    QTemporaryDir m_home;
};

QTEST_MAIN(TestFilePanel)
#include "test_file_panel.moc"
