/*
 * Checks that reading_texts::warningLines turns a set of warnings into banner sentences sorted by
 * their own text, and that no warnings give no lines.
 */
#include "presentation/reading_texts.h"

#include <QtTest>

using namespace lanthorn;
using namespace Qt::StringLiterals;

class TestReadingTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The banner lists each warning once, in plain text order, whichever source met it first.
    void warningLinesAreInTextOrder() {
        // Written in the reverse of the expected order, so keeping this order would fail.
        const Warnings met{Warning::stateChanged, Warning::agentUnreadable,
                           Warning::codexUnreadable, Warning::tooManyEntries};
        // By code point 目 comes before 部 and 部 before 采. The two lines starting with 部分 are
        // settled by the space before "Codex", which sorts before 启.
        QCOMPARE(reading_texts::warningLines(met),
                 (QStringList{u"目录条目较多，只检查了前 1,024 项。"_s,
                              u"部分 Codex 配置不可读、过大或格式不受支持，清单可能不完整。"_s,
                              u"部分启动项不可读、过大或格式不受支持，清单可能不完整。"_s,
                              u"采样时有启动项状态发生变化，请刷新后核对。"_s}));
        QVERIFY(reading_texts::warningLines({}).isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestReadingTexts)
#include "test_reading_texts.moc"
