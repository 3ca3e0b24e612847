// The real window, loaded as the application loads it, offscreen: title, sizes, the menu bar
// and its commands by keyboard and through the accessibility interface, and quitting.
#include "cache_folder.h"
#include "quick_setup.h"

#include <QAccessible>
#include <QDirIterator>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(LanthornPlugin)

using namespace lanthorn;
using namespace Qt::Literals::StringLiterals;

namespace {

QList<QQuickItem*> childrenNamed(QQuickItem* root, const char* className) {
    QList<QQuickItem*> out;
    for (QQuickItem* c : root->childItems()) {
        if (c->inherits(className))
            out.append(c);
        out.append(childrenNamed(c, className));
    }
    return out;
}

// The first item of that name among the visual descendants.
QQuickItem* itemNamed(QQuickItem* root, const QString& name) {
    for (QQuickItem* c : root->childItems()) {
        if (c->objectName() == name)
            return c;
        if (QQuickItem* found = itemNamed(c, name))
            return found;
    }
    return nullptr;
}

bool press(QObject* item) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(item);
    if (!a || !a->actionInterface() ||
        !a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return false;
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

QString nameOf(QObject* item) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(item);
    return a ? a->text(QAccessible::Name) : QString();
}

#ifdef Q_OS_MACOS
constexpr bool altOpensMenus = false;
#else
constexpr bool altOpensMenus = true;
#endif

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
public:
    // Before the application object exists, as main() does.
    static void initMain() { ui::keepCachesInCacheFolder(); }

private Q_SLOTS:
    void initTestCase() {
        // Where the toolkit would keep compiled views.
        QVERIFY(m_cache.isValid());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
        test::prepareQuickApplication();
        m_reading = std::make_unique<test::ReadingLibrary>();
        m_shell = std::make_unique<Shell>(m_reading->library.get());
        test::prepareQuickEngine(&m_engine, m_reading->library.get(), m_shell.get());
        m_engine.load(QUrl(u"qrc:/qt/qml/Lanthorn/MainWindow.qml"_s));
        QCOMPARE(m_engine.rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow*>(m_engine.rootObjects().constFirst());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    void titleAndSizes() {
        QCOMPARE(m_window->title(), u"晓灯簿"_s);
        QCOMPARE(m_window->objectName(), u"tasks"_s);
        QCOMPARE(m_window->size(), QSize(1110, 764));
        QCOMPARE(m_window->minimumSize(), QSize(840, 540));
    }

    void menusInOrder() {
        QCOMPARE(titles(), (QStringList{u"文件"_s, u"显示"_s, u"帮助"_s}));
        QCOMPARE(commands(0), (QStringList{u"本机读取设置…"_s, u"退出"_s}));
        QCOMPARE(commands(1),
                 (QStringList{u"显示或隐藏边栏"_s, u"刷新任务"_s, u"搜索"_s, u"显示或隐藏详情"_s}));
        QCOMPARE(commands(2), QStringList{u"使用说明与隐私"_s});
    }

    // A menu is as tall as its items the moment it opens: a click at once lands on its
    // command, not beside a menu still sized for nothing.
    void menusOpenAtTheirSize() {
        for (QQuickItem* title : titleItems()) {
            QObject* menu = title->property("menu").value<QObject*>();
            QMetaObject::invokeMethod(menu, "open");
            QVERIFY(menu->property("opened").toBool());
            qreal itemsHeight = 0;
            const QList<QQuickItem*> shown = items(menu);
            for (QQuickItem* item : shown)
                itemsHeight += item->height();
            QVERIFY(!shown.isEmpty());
            QVERIFY2(menu->property("height").toReal() >= itemsHeight, qPrintable(nameOf(title)));
            QMetaObject::invokeMethod(menu, "close");
            QTRY_VERIFY(!menu->property("visible").toBool());
        }
    }

    // A screen reader opens a menu by its title and runs a command from it.
    void menuBarThroughTheAccessibilityInterface() {
        QQuickItem* help = titleItems().at(2);
        QVERIFY2(press(help), "the menu title has no press action");
        QObject* menu = help->property("menu").value<QObject*>();
        QTRY_VERIFY(menu->property("opened").toBool());
        QQuickItem* guide = commandItems(menu).constFirst();
        QVERIFY(press(guide));
        QTRY_COMPARE(m_shell->sheetName(), u"guide"_s);
        m_reading->library->setSheet(Library::Panel::none);
        QTRY_VERIFY(!menu->property("visible").toBool());
    }

    // F10 reaches the menu bar, the arrows move along it and open a menu, Escape closes it.
    void menuBarByKeyboard() {
        QTest::keyClick(m_window, Qt::Key_F10);
        QQuickItem* bar = menuBar();
        QTRY_VERIFY2(bar->hasActiveFocus(), "F10 leaves the menu bar alone");
        QTest::keyClick(m_window, Qt::Key_Right);
        QTest::keyClick(m_window, Qt::Key_Down);
        QObject* view = titleItems().at(1)->property("menu").value<QObject*>();
        QTRY_VERIFY(view->property("opened").toBool());
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!view->property("visible").toBool());
        // The next click on another title opens its menu at once.
        QQuickItem* file = titleItems().at(0);
        QObject* fileMenu = file->property("menu").value<QObject*>();
        QTest::mouseClick(
            m_window, Qt::LeftButton, {},
            file->mapToScene(QPointF(file->width() / 2, file->height() / 2)).toPoint());
        QTRY_VERIFY2(fileMenu->property("opened").toBool(), "the click was lost");
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!fileMenu->property("visible").toBool());
    }

    // Leaving the menu bar by Escape gives the keyboard back to where it was before F10 (or Alt
    // alone), whether a menu was opened on the way or not.
    void menuBarGivesTheKeyboardBack_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("alt");
        QTest::addColumn<bool>("openMenu");
        QTest::addColumn<bool>("runCommand");
        QTest::newRow("search field, F10") << u"searchField"_s << false << false << false;
        QTest::newRow("task list, F10") << u"lines"_s << false << false << false;
        QTest::newRow("task list, F10, a menu opened and closed")
            << u"lines"_s << false << true << false;
        QTest::newRow("search field, F10, a command that opens a sheet")
            << u"searchField"_s << false << true << true;
        if (altOpensMenus)
            QTest::newRow("refresh button, Alt") << u"refreshButton"_s << true << false << false;
    }
    void menuBarGivesTheKeyboardBack() {
        QFETCH(QString, from);
        QFETCH(bool, alt);
        QFETCH(bool, openMenu);
        QFETCH(bool, runCommand);
        QQuickItem* start = itemNamed(m_window->contentItem(), from);
        QVERIFY(start);
        start->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(start->hasActiveFocus());
        if (alt) {
            QTest::keyPress(m_window, Qt::Key_Alt, Qt::AltModifier);
            QTest::keyRelease(m_window, Qt::Key_Alt);
        } else {
            QTest::keyClick(m_window, Qt::Key_F10);
        }
        QTRY_VERIFY(menuBar()->hasActiveFocus());
        if (openMenu) {
            QTest::keyClick(m_window, Qt::Key_Down);
            QObject* file = titleItems().at(0)->property("menu").value<QObject*>();
            QTRY_VERIFY(file->property("opened").toBool());
            // Its first command opens the reading settings; Escape then closes that sheet.
            QTest::keyClick(m_window, runCommand ? Qt::Key_Return : Qt::Key_Escape);
            QTRY_VERIFY(!file->property("visible").toBool());
            if (runCommand)
                QTRY_COMPARE(m_shell->sheetName(), u"access"_s);
        }
        QTest::keyClick(m_window, Qt::Key_Escape);
        if (runCommand)
            QTRY_COMPARE(m_shell->sheetName(), QString());
        QTRY_VERIFY2(start->hasActiveFocus(),
                     qPrintable(u"the keyboard is on "_s +
                                (m_window->activeFocusItem()
                                     ? m_window->activeFocusItem()->metaObject()->className() +
                                           u" "_s + m_window->activeFocusItem()->objectName()
                                     : u"nothing"_s)));
    }

    // In the demonstration there is nothing to refresh: the command says it is disabled and a
    // screen reader cannot run it; once reading is on it can.
    void disabledCommandSaysSo() {
        QObject* viewMenu = titleItems().at(1)->property("menu").value<QObject*>();
        QQuickItem* refresh = commandItems(viewMenu).at(1);
        QCOMPARE(nameOf(refresh), u"刷新任务"_s);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(refresh);
        QVERIFY(a);
        QVERIFY(a->state().disabled);
        QVERIFY2(!press(refresh), "a disabled command offers its press");
        QCOMPARE(m_reading->scans(), 0);
        QVERIFY(m_reading->turnReadingOn());
        const int scans = m_reading->scans();
        QVERIFY(!a->state().disabled);
        QVERIFY(press(refresh));
        QTRY_COMPARE(m_reading->scans(), scans + 1);
        QTRY_VERIFY(!m_reading->library->working());
        m_reading->library->tryDemo();
        QTRY_VERIFY(a->state().disabled);
    }

    // Alt pressed and released alone reaches the menu bar as F10 does; Alt in a chord does not.
    void altAlone_data() {
        QTest::addColumn<bool>("chord");
        QTest::newRow("alone") << false;
        QTest::newRow("with a letter") << true;
    }
    void altAlone() {
        QFETCH(bool, chord);
        auto* workspace = m_window->findChild<QQuickItem*>(u"workspace"_s);
        QVERIFY(workspace);
        workspace->forceActiveFocus();
        QVERIFY(!menuBar()->hasActiveFocus());
        QTest::keyPress(m_window, Qt::Key_Alt, Qt::AltModifier);
        if (chord)
            QTest::keyClick(m_window, Qt::Key_X, Qt::AltModifier);
        QTest::keyRelease(m_window, Qt::Key_Alt);
        QTRY_COMPARE(menuBar()->hasActiveFocus(), altOpensMenus && !chord);
        QTest::keyClick(m_window, Qt::Key_Escape);
        workspace->forceActiveFocus();
    }

    // A menu opened by a click and closed with Escape leaves the next click on another title
    // to open that title's menu, however the first menu was opened.
    void clickAfterEscape_data() {
        QTest::addColumn<bool>("byPress");
        QTest::newRow("opened by a click") << false;
        QTest::newRow("opened by the accessibility press") << true;
    }
    void clickAfterEscape() {
        QFETCH(bool, byPress);
        QQuickItem* view = titleItems().at(1);
        QObject* viewMenu = view->property("menu").value<QObject*>();
        if (byPress)
            QVERIFY(press(view));
        else
            clickTitle(view);
        QTRY_VERIFY(viewMenu->property("opened").toBool());
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!viewMenu->property("visible").toBool());
        QQuickItem* help = titleItems().at(2);
        QObject* helpMenu = help->property("menu").value<QObject*>();
        clickTitle(help);
        QTRY_VERIFY2(helpMenu->property("opened").toBool(), "the click was lost");
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!helpMenu->property("visible").toBool());
    }

    // Arrowing through a reading at the smallest size rebuilds the detail's rows while its
    // column is laid out anew; that must not crash the window.
    void arrowsAtTheSmallestSize() {
        QVERIFY(m_reading->turnReadingOn());
        QTest::qWait(300);
        // The rows change while the new size is still being laid out.
        m_window->resize(840, 540);
        QQuickItem* lines = itemNamed(m_window->contentItem(), u"lines"_s);
        QVERIFY(lines);
        lines->forceActiveFocus(Qt::TabFocusReason);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(m_window, Qt::Key_Down);
        QTest::qWait(300);
        QVERIFY(lines->hasActiveFocus());
        m_reading->library->tryDemo();
        m_window->resize(1110, 764);
    }

    // On a reading, Tab from the task list reaches the detail's action bar (the button that
    // registers the task and the link that shows its file) before the toolbar, at the full size
    // and at the smallest, and Shift+Tab walks back the same way.
    void tabReachesTheDetail() {
        QVERIFY(m_reading->turnReadingOn());
        m_reading->library->choosePage(Library::Page::all);
        const auto where = [this] {
            QQuickItem* f = m_window->activeFocusItem();
            return (u"the keyboard is on "_s +
                    (f ? f->metaObject()->className() + u" "_s + f->objectName() : u"nothing"_s))
                .toUtf8();
        };
        QQuickItem* lines = itemNamed(m_window->contentItem(), u"lines"_s);
        QVERIFY(lines);
        lines->forceActiveFocus(Qt::TabFocusReason);
        // The task with a file to show, chosen by the arrow keys.
        QTest::keyClick(m_window, Qt::Key_Home);
        for (int i = 0; i < 5 && m_reading->library->selectedId() != u"launch:old"_s; ++i)
            QTest::keyClick(m_window, Qt::Key_Down);
        QCOMPARE(m_reading->library->selectedId(), u"launch:old"_s);
        for (const QSize size : {QSize(1110, 764), QSize(840, 540)}) {
            m_window->resize(size);
            lines->forceActiveFocus(Qt::TabFocusReason);
            QQuickItem* edit = itemNamed(m_window->contentItem(), u"editButton"_s);
            QQuickItem* manage = itemNamed(m_window->contentItem(), u"manageLink"_s);
            QVERIFY(edit && manage);
            QTRY_VERIFY(edit->isVisible() && edit->isEnabled() && manage->isVisible());
            QTest::keyClick(m_window, Qt::Key_Tab);
            QVERIFY2(edit->hasActiveFocus(), where().constData());
            QTest::keyClick(m_window, Qt::Key_Tab);
            QVERIFY2(manage->hasActiveFocus(), where().constData());
            QTest::keyClick(m_window, Qt::Key_Tab);
            QVERIFY2(itemNamed(m_window->contentItem(), u"toolbar"_s)
                         ->isAncestorOf(m_window->activeFocusItem()),
                     where().constData());
            QTest::keyClick(m_window, Qt::Key_Backtab, Qt::ShiftModifier);
            QVERIFY2(manage->hasActiveFocus(), where().constData());
            QTest::keyClick(m_window, Qt::Key_Backtab, Qt::ShiftModifier);
            QVERIFY2(edit->hasActiveFocus(), where().constData());
            QTest::keyClick(m_window, Qt::Key_Backtab, Qt::ShiftModifier);
            QVERIFY2(lines->hasActiveFocus(), where().constData());
        }
        m_reading->library->tryDemo();
        m_window->resize(1110, 764);
    }

    // The views are compiled into the program, so loading them, menus and all, compiles none:
    // a view compiled while running would leave its cache file.
    void compilesNoView() {
        QStringList files;
        for (QDirIterator it(m_cache.path(), QDir::Files | QDir::Hidden | QDir::System,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            if (const QString file = it.next();
                file.endsWith(u".qmlc"_s) || file.endsWith(u".jsc"_s))
                files << file;
        QCOMPARE(files, QStringList());
    }

    // Last: the window goes.
    void quitCloses() {
        QSignalSpy closing(m_window, &QQuickWindow::closing);
        QTest::keyClick(m_window, Qt::Key_Q, Qt::ControlModifier);
        QTRY_COMPARE(closing.count(), 1);
        QTRY_VERIFY(!m_window->isVisible());
    }

private:
    // As a hand does: the pointer moves onto the title, then clicks.
    void clickTitle(QQuickItem* title) const {
        const QPoint at =
            title->mapToScene(QPointF(title->width() / 2, title->height() / 2)).toPoint();
        QTest::mouseMove(m_window, at);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, at);
    }
    QQuickItem* menuBar() const { return m_window->property("menuBar").value<QQuickItem*>(); }
    QList<QQuickItem*> titleItems() const { return childrenNamed(menuBar(), "QQuickMenuBarItem"); }
    QStringList titles() const {
        QStringList out;
        for (QQuickItem* i : titleItems())
            out.append(nameOf(i));
        return out;
    }
    static QList<QQuickItem*> items(QObject* menu) {
        QList<QQuickItem*> out;
        const int n = menu->property("count").toInt();
        for (int i = 0; i < n; ++i) {
            QQuickItem* item = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item),
                                      Q_ARG(int, i));
            if (item)
                out.append(item);
        }
        return out;
    }
    // The commands a menu shows once it is open; it is closed again after.
    static QList<QQuickItem*> commandItems(QObject* menu) {
        const bool wasOpen = menu->property("visible").toBool();
        if (!wasOpen)
            QMetaObject::invokeMethod(menu, "open");
        QList<QQuickItem*> out;
        for (QQuickItem* item : items(menu)) {
            if (item->inherits("QQuickMenuItem"))
                out.append(item);
        }
        if (!wasOpen)
            QMetaObject::invokeMethod(menu, "close");
        return out;
    }
    QStringList commands(int title) const {
        QStringList out;
        for (QQuickItem* i :
             commandItems(titleItems().at(title)->property("menu").value<QObject*>()))
            out.append(nameOf(i));
        return out;
    }

    QTemporaryDir m_cache;
    std::unique_ptr<test::ReadingLibrary> m_reading;
    std::unique_ptr<Shell> m_shell;
    QQmlApplicationEngine m_engine;
    QQuickWindow* m_window = nullptr;
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
