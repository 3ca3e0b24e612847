#include "presentation/detail_texts.h"

#include "presentation/entry_texts.h"
#include "presentation/exit_status.h"
#include "presentation/list_texts.h"
#include "text/dates.h"
#include "text/locale_text.h"
#include "text/next_run.h"
#include "text/unicode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace lanthorn::detail_texts {

using namespace Qt::StringLiterals;

namespace {

QString lastComponent(QString path) {
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0 || path.size() == 1)
        return path;
    return path.mid(slash + 1);
}

} // namespace

QString subtitle(const Entry& entry) {
    // The source by the name the list gives it, not the one reports are written under.
    return list_texts::sourceLabel(entry.job) + QStringLiteral("  ·  ") + entry_texts::state(entry);
}

bool stale(const Entry& entry) {
    return entry.check.is(Check::Case::review) || entry.check.is(Check::Case::missing);
}

QString purposeNote(const Entry& entry) {
    return stale(entry) ? QString() : QString(entry.registration.purpose);
}

QString effect(const Entry& entry) {
    return stale(entry) ? QStringLiteral("待核对") : QString(entry.registration.effect);
}

namespace {

// systemd reports its units' signals by this system's numbers.
QString linuxSignal(qint64 n) {
    static constexpr std::array<const char*, 31> kNames = {
        "SIGHUP",  "SIGINT",    "SIGQUIT", "SIGILL",   "SIGTRAP", "SIGABRT", "SIGBUS",  "SIGFPE",
        "SIGKILL", "SIGUSR1",   "SIGSEGV", "SIGUSR2",  "SIGPIPE", "SIGALRM", "SIGTERM", "SIGSTKFLT",
        "SIGCHLD", "SIGCONT",   "SIGSTOP", "SIGTSTP",  "SIGTTIN", "SIGTTOU", "SIGURG",  "SIGXCPU",
        "SIGXFSZ", "SIGVTALRM", "SIGPROF", "SIGWINCH", "SIGIO",   "SIGPWR",  "SIGSYS",
    };
    if (n >= 1 && n <= static_cast<qint64>(kNames.size()))
        return QString::fromLatin1(kNames[static_cast<size_t>(n - 1)]);
    return QString::number(n);
}

QString unitExit(const Job& job) {
    const QString& r = job.result;
    if (r == u"timeout")
        return u"超时被终止"_s;
    if (r == u"watchdog")
        return u"看门狗超时被终止"_s;
    if (r == u"start-limit-hit")
        return u"启动过于频繁，已停止重试"_s;
    if (r == u"resources")
        return u"资源不足，未能启动"_s;
    if (r == u"oom-kill")
        return u"内存不足被终止"_s;
    if (!job.lastExit)
        return {};
    if (*job.lastExit < 0) {
        const QString name = linuxSignal(-*job.lastExit);
        if (r == u"core-dump")
            return u"被信号 "_s + name + u" 终止并转储核心"_s;
        return u"被信号 "_s + name + u" 终止"_s;
    }
    return exit_status::text(*job.lastExit);
}

} // namespace

QString lastExit(const Job& job) {
    switch (job.source) {
    case Source::launchAgent:
        return job.lastExit ? exit_status::text(*job.lastExit) : QString();
    case Source::systemd:
        return unitExit(job);
    case Source::codex:
    case Source::cron:
        return {};
    }
    return {};
}

QString lastRun(const Job& job, const text::Calendar& cal) {
    if (!job.lastRunAt)
        return {};
    return text::dayHourText(*job.lastRunAt, cal);
}

QList<text::CalendarRule> runningCalendar(const Job& job) {
    if (job.active == false)
        return {};
    return job.calendar;
}

std::optional<Date> nextRunTime(const Job& job, const Date& sampled, const text::Calendar& cal) {
    if (job.nextRunAt)
        return job.active == false ? std::nullopt : job.nextRunAt;
    return text::nextRun(runningCalendar(job), sampled, cal);
}

QString nextRun(const Job& job, const Date& sampled, const text::Calendar& cal) {
    const auto next = nextRunTime(job, sampled, cal);
    const auto wall = next ? text::wallDay(*next, cal) : std::nullopt;
    if (!wall)
        return {};
    const QString time =
        u"%1:%2"_s.arg(wall->hour, 2, 10, QChar(u'0')).arg(wall->minute, 2, 10, QChar(u'0'));
    if (text::sameDay(*next, sampled, cal))
        return u"今天 "_s + time;
    // Noon a day later is on the next date whatever the clocks do in between.
    const auto noon = text::dayAt(sampled, 12, 0, 0, cal);
    if (noon && text::sameDay(*next, noon->addSecs(24 * 60 * 60), cal))
        return u"明天 "_s + time;
    static constexpr char16_t kWeekdays[] = u"日一二三四五六";
    return u"%1月%2日 周%3 "_s.arg(wall->month)
               .arg(wall->day)
               .arg(QChar(kWeekdays[wall->weekday])) +
           time;
}

QString programProblem(const Job& job) {
    switch (job.programProblem) {
    case platform::ProgramProblem::none:
        return {};
    case platform::ProgramProblem::unspecified:
        return u"未指定程序"_s;
    case platform::ProgramProblem::relative:
        return u"不是绝对路径"_s;
    case platform::ProgramProblem::tilde:
        return u"launchd 不展开 ~"_s;
    case platform::ProgramProblem::missing:
        return u"文件不存在"_s;
    case platform::ProgramProblem::notFile:
        return u"不是可执行文件"_s;
    case platform::ProgramProblem::notExecutable:
        return u"没有执行权限"_s;
    }
    return {};
}

QString programNote(const Job& job) {
    if (job.programProblem == platform::ProgramProblem::none)
        return {};
    switch (job.source) {
    case Source::launchAgent:
    case Source::systemd:
        return u"程序无法启动："_s + programProblem(job);
    case Source::codex:
    case Source::cron:
        return {};
    }
    return {};
}

QString pidText(const Job& job) {
    return job.pid ? QString::number(*job.pid) : QString();
}

QString folderName(const Job& job) {
    return job.folder ? lastComponent(*job.folder) : QString();
}

QString sourceNote(const Entry& entry, bool demo) {
    if (demo || !entry.job.file)
        return {};
    switch (entry.job.source) {
    case Source::codex:
        return QStringLiteral("请在官方界面核对同名日程的状态和运行结果。");
    case Source::launchAgent:
#ifdef Q_OS_MACOS
        return QStringLiteral("仅在访达中定位定义文件，不执行或修改配置。");
#endif
    case Source::systemd:
        return QStringLiteral("仅在文件管理器中定位定义文件，不执行或修改配置。");
    case Source::cron:
        return {};
    }
    return {};
}

bool pausesResend(const Entry& entry) {
    return text::same(entry.id(), QStringLiteral("daily")) ||
           text::same(entry.id(), QStringLiteral("retry"));
}

QString demoButton(const Entry& entry, bool paused) {
    if (!pausesResend(entry))
        return QStringLiteral("看看停掉发信后谁还会发");
    return paused ? QStringLiteral("恢复周日补发演示") : QStringLiteral("演示暂停周日补发");
}

bool canEdit(const Entry& entry) {
    return entry.job.file.has_value() || !entry.job.fingerprint.isEmpty() ||
           entry.registration.configured();
}

bool showsManage(const Entry& entry) {
    return !entry.check.is(Check::Case::missing) && entry.job.file.has_value();
}

QString manageTitle(const Entry& entry) {
    switch (entry.job.source) {
    case Source::codex:
        return QStringLiteral("在 Codex 中管理 ↗");
    case Source::launchAgent:
#ifdef Q_OS_MACOS
        return QStringLiteral("在访达中显示配置 ↗");
#endif
    case Source::systemd:
        return QStringLiteral("在文件管理器中显示配置 ↗");
    case Source::cron:
        return {};
    }
    return {};
}

bool showsOutcome(const Entry& entry) {
    return !entry.registration.path.isEmpty();
}

QString deadline(qint64 minute) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld", static_cast<long long>(minute / 60),
                  static_cast<long long>(minute % 60));
    return QStringLiteral("每天 ") + QString::fromLatin1(buf);
}

QString fileName(const QString& path) {
    return lastComponent(path);
}

QString simulateTitle(bool fileUpdated) {
    return fileUpdated ? QStringLiteral("还原逾期演示") : QStringLiteral("模拟文件更新");
}

QString cpuText(const Job& job) {
    if (!job.cpu)
        return QStringLiteral("—");
    return text::fixedDecimal(*job.cpu, 1) + QLatin1Char('%');
}

QString thresholdText(const Entry& entry) {
    const auto& t = entry.registration.threshold;
    return t ? text::groupedInteger(*t) : QString();
}

Threshold threshold(const Entry& entry) {
    if (!entry.registration.threshold)
        return Threshold::none;
    if (entry_texts::overThreshold(entry))
        return Threshold::over;
    if (entry_texts::newestTokens(entry))
        return Threshold::counted;
    return Threshold::uncounted;
}

double barFraction(const QList<Receipt>& records, qsizetype i) {
    if (i < 0 || i >= records.size() || !records.at(i).tokens)
        return 0;
    std::optional<qint64> largest;
    for (const Receipt& r : records) {
        if (r.tokens && (!largest || *r.tokens > *largest))
            largest = r.tokens;
    }
    const double divisor = largest ? static_cast<double>(*largest) : 1.0;
    const double share = static_cast<double>(*records.at(i).tokens) / divisor;
    // A largest count of 0 gives 0/0; negative counts would point the bar backwards.
    if (std::isnan(share))
        return 0;
    return std::clamp(share, 0.0, 1.0);
}

QList<RecordRow> recordRows(const QList<Receipt>& records) {
    // The median of the counted records: one run far above it is worth a look.
    QList<qint64> counts;
    for (const Receipt& r : records)
        if (r.tokens)
            counts.append(*r.tokens);
    std::sort(counts.begin(), counts.end());
    const std::optional<double> median =
        counts.size() < 3
            ? std::nullopt
            : std::optional<double>(counts.size() % 2 ? double(counts[counts.size() / 2])
                                                      : (double(counts[counts.size() / 2 - 1]) +
                                                         double(counts[counts.size() / 2])) /
                                                            2.0);
    QList<RecordRow> rows;
    rows.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        const Receipt& r = records.at(i);
        const bool unusual = median && r.tokens && double(*r.tokens) > 3.0 * *median;
        rows.append({text::dayHourText(r.date), barFraction(records, i), i == 0,
                     r.tokens ? text::groupedInteger(*r.tokens) : QStringLiteral("未知"),
                     unusual ? QStringLiteral("用量异常") : QString()});
    }
    return rows;
}

QString recordsNote(const QList<Receipt>& records) {
    QString note;
    if (!records.isEmpty() && records.first().updated)
        note = QStringLiteral("最近会话更新于 ") + text::dayHourText(*records.first().updated) +
               QStringLiteral("。");
    return note + QStringLiteral("会话累计值不能当作单次用量或扣款金额，无法核对时显示未知。");
}

NoRecords noRecords(const Entry& entry, bool demo, bool showUsage) {
    if (!countsTokens(entry.job.source) || !entry.receipts.isEmpty())
        return NoRecords::none;
    return demo || showUsage ? NoRecords::note : NoRecords::link;
}

QString processNote(const Job& job) {
    switch (job.source) {
    case Source::codex:
    case Source::cron:
        return {};
    case Source::systemd:
        if (!job.pid)
            return QStringLiteral("此刻没有主进程。无法从服务判断脚本是否调用模型。");
        break;
    case Source::launchAgent:
        break;
    }
    if (!job.pid)
        return QStringLiteral("未采到可归属的主进程。无法从启动项判断脚本是否调用模型。");
    return QStringLiteral(
        "只计主进程，CPU 为近期平均，可超过 100%。RSS 含共享页。仅凭进程无法判断是否调用模型。");
}

qsizetype running(const QList<Entry>& others) {
    return std::count_if(others.begin(), others.end(), [](const Entry& e) {
        return e.job.active != false || e.job.pid.has_value();
    });
}

QString relatedNote(const QList<Entry>& others) {
    return QStringLiteral("另外 ") + QString::number(others.size()) + QStringLiteral(" 项中有 ") +
           QString::number(running(others)) +
           QStringLiteral(" 项可能继续运行。仅核对同名登记。未加载的启动项下次登录时也可能运行。");
}

QString emptyRelatedNote(const Entry& entry) {
    return entry.registration.project.isEmpty()
               ? QStringLiteral("登记同一个项目名，就能在这里交叉核对。")
               : QStringLiteral("没有其他已登记入口。");
}

QString relatedSubtitle(const Entry& other) {
    return stale(other) ? QStringLiteral("登记待复核") : QString(other.registration.effect);
}

} // namespace lanthorn::detail_texts
