#include "presentation/exit_status.h"

#include <array>
#include <utility>

namespace lanthorn::exit_status {

namespace {

using namespace Qt::StringLiterals;

// Shell conventions and sysexits.h.
constexpr std::array<std::pair<qint64, const char16_t*>, 19> kCodes = {{
    {1, u"一般错误"},      {2, u"用法错误"},          {64, u"命令行用法错误"},
    {65, u"输入数据错误"}, {66, u"找不到输入文件"},   {67, u"用户不存在"},
    {68, u"主机不存在"},   {69, u"服务不可用"},       {70, u"内部软件错误"},
    {71, u"系统错误"},     {72, u"系统文件缺失"},     {73, u"无法创建输出文件"},
    {74, u"输入输出错误"}, {75, u"暂时失败，可重试"}, {76, u"协议错误"},
    {77, u"没有权限"},     {78, u"配置错误"},         {126, u"无法执行"},
    {127, u"找不到命令"},
}};

// launchd reports the agent's own signal numbers, which are macOS's whatever the reader's
// system numbers them.
constexpr std::array<const char*, 31> kSignals = {
    "SIGHUP",  "SIGINT",    "SIGQUIT", "SIGILL",   "SIGTRAP", "SIGABRT", "SIGEMT",  "SIGFPE",
    "SIGKILL", "SIGBUS",    "SIGSEGV", "SIGSYS",   "SIGPIPE", "SIGALRM", "SIGTERM", "SIGURG",
    "SIGSTOP", "SIGTSTP",   "SIGCONT", "SIGCHLD",  "SIGTTIN", "SIGTTOU", "SIGIO",   "SIGXCPU",
    "SIGXFSZ", "SIGVTALRM", "SIGPROF", "SIGWINCH", "SIGINFO", "SIGUSR1", "SIGUSR2",
};

} // namespace

QString text(qint64 status) {
    if (status == 0)
        return u"正常退出"_s;
    if (status > 0) {
        QString line = u"退出码 "_s + QString::number(status);
        for (const auto& [code, meaning] : kCodes)
            if (code == status)
                line += u' ' + QString::fromUtf16(meaning);
        return line;
    }
    // -N; beyond the table the digits without the sign, which also holds for the lowest value.
    const auto count = static_cast<qint64>(kSignals.size());
    const QString name = status >= -count
                             ? QString::fromLatin1(kSignals[static_cast<size_t>(-status - 1)])
                             : QString::number(status).mid(1);
    return u"被信号 "_s + name + u" 终止"_s;
}

} // namespace lanthorn::exit_status
