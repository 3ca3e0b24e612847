#include "presentation/exit_status.h"

#include <QtTest>

#include <limits>

using namespace lanthorn;
using namespace Qt::StringLiterals;

class TestExitStatus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void words_data() {
        QTest::addColumn<qint64>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("normal exit") << qint64(0) << u"正常退出"_s;
        const QList<std::pair<qint64, QString>> named = {
            {1, u"一般错误"_s},      {2, u"用法错误"_s},          {64, u"命令行用法错误"_s},
            {65, u"输入数据错误"_s}, {66, u"找不到输入文件"_s},   {67, u"用户不存在"_s},
            {68, u"主机不存在"_s},   {69, u"服务不可用"_s},       {70, u"内部软件错误"_s},
            {71, u"系统错误"_s},     {72, u"系统文件缺失"_s},     {73, u"无法创建输出文件"_s},
            {74, u"输入输出错误"_s}, {75, u"暂时失败，可重试"_s}, {76, u"协议错误"_s},
            {77, u"没有权限"_s},     {78, u"配置错误"_s},         {126, u"无法执行"_s},
            {127, u"找不到命令"_s},
        };
        for (const auto& [code, meaning] : named)
            QTest::addRow("code %lld", static_cast<long long>(code))
                << code << u"退出码 %1 %2"_s.arg(code).arg(meaning);
        QTest::newRow("code without a known meaning") << qint64(3) << u"退出码 3"_s;
        QTest::newRow("code between the tables") << qint64(100) << u"退出码 100"_s;
        QTest::newRow("code of a shell's signal convention") << qint64(137) << u"退出码 137"_s;

        // macOS numbers, which differ from Linux for SIGBUS, SIGUSR1 and others.
        const QList<std::pair<qint64, QString>> signals = {
            {1, u"SIGHUP"_s},   {2, u"SIGINT"_s},     {3, u"SIGQUIT"_s},  {4, u"SIGILL"_s},
            {5, u"SIGTRAP"_s},  {6, u"SIGABRT"_s},    {7, u"SIGEMT"_s},   {8, u"SIGFPE"_s},
            {9, u"SIGKILL"_s},  {10, u"SIGBUS"_s},    {11, u"SIGSEGV"_s}, {12, u"SIGSYS"_s},
            {13, u"SIGPIPE"_s}, {14, u"SIGALRM"_s},   {15, u"SIGTERM"_s}, {16, u"SIGURG"_s},
            {17, u"SIGSTOP"_s}, {18, u"SIGTSTP"_s},   {19, u"SIGCONT"_s}, {20, u"SIGCHLD"_s},
            {21, u"SIGTTIN"_s}, {22, u"SIGTTOU"_s},   {23, u"SIGIO"_s},   {24, u"SIGXCPU"_s},
            {25, u"SIGXFSZ"_s}, {26, u"SIGVTALRM"_s}, {27, u"SIGPROF"_s}, {28, u"SIGWINCH"_s},
            {29, u"SIGINFO"_s}, {30, u"SIGUSR1"_s},   {31, u"SIGUSR2"_s},
        };
        for (const auto& [number, name] : signals)
            QTest::addRow("signal %lld", static_cast<long long>(number))
                << -number << u"被信号 %1 终止"_s.arg(name);
        QTest::newRow("signal beyond the table") << qint64(-32) << u"被信号 32 终止"_s;
        QTest::newRow("lowest value")
            << std::numeric_limits<qint64>::min() << u"被信号 9223372036854775808 终止"_s;
    }

    void words() {
        QFETCH(qint64, status);
        QFETCH(QString, text);
        QCOMPARE(exit_status::text(status), text);
    }
};

QTEST_GUILESS_MAIN(TestExitStatus)
#include "test_exit_status.moc"
