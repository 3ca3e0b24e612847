#include "text/locale_text.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTest>
#include <algorithm>

using namespace lanthorn;

// An application started from the Finder has no locale variables: the user's locale then
// comes from the platform's own setting alone. Here the platform (Qt's system locale) learns
// zh_CN once, and every locale variable is gone before the first text is compared.
class TestUserLocale : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
#ifdef Q_OS_MACOS
        QSKIP("the system preferences, not a variable, give the locale here");
#endif
        if (QLocale::system().collation().language() != QLocale::Chinese)
            QSKIP("this system has no zh_CN locale");
        for (const char* name : {"LC_ALL", "LC_COLLATE", "LC_MESSAGES", "LANG", "LANGUAGE"})
            QVERIFY(qgetenv(name).isEmpty());
    }

    void titlesInPinyinOrder() {
        QVERIFY2(text::userLocale().startsWith("zh"), text::userLocale().constData());
        // 阿 a, 李 li, 王 wang, 张 zhang; by code point they run 张 李 王 阿.
        QStringList titles{QStringLiteral("张三日报"), QStringLiteral("王五"),
                           QStringLiteral("阿里同步"), QStringLiteral("李四")};
        std::stable_sort(titles.begin(), titles.end(), [](const QString& a, const QString& b) {
            return text::localizedStandardCompare(a, b) < 0;
        });
        QCOMPARE(titles, (QStringList{QStringLiteral("阿里同步"), QStringLiteral("李四"),
                                      QStringLiteral("王五"), QStringLiteral("张三日报")}));
        QVERIFY(text::standardSortKey(QStringLiteral("李四")) <
                text::standardSortKey(QStringLiteral("王五")));
    }
};

int main(int argc, char** argv) {
    qputenv("LANG", "zh_CN.UTF-8");
    for (const char* name : {"LC_ALL", "LC_COLLATE", "LC_MESSAGES", "LANGUAGE"})
        qunsetenv(name);
    (void)QLocale::system();
    qunsetenv("LANG");
    QCoreApplication app(argc, argv);
    TestUserLocale t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_user_locale.moc"
