#include "presentation/entry_texts.h"

#include "text/locale_text.h"
#include "text/unicode.h"

#include <algorithm>

namespace lanthorn::entry_texts {

namespace {

const QString kSeparator = QStringLiteral("  ·  ");
const QString kMissingValue = QStringLiteral("—");

QString fixed(double v, int decimals, const char* unit) {
    return text::fixedDecimal(v, decimals) + QLatin1StringView(unit);
}

} // namespace

bool stopped(const Entry& e) {
    return e.job.active == false && !e.job.pid;
}

std::optional<qint64> newestTokens(const Entry& entry) {
    if (entry.receipts.isEmpty())
        return std::nullopt;
    return entry.receipts.first().tokens;
}

QString state(const Entry& entry) {
    const Job& job = entry.job;
    if (entry.check.is(Check::Case::missing))
        return QStringLiteral("未发现");
    switch (job.source) {
    case Source::codex:
        if (job.status == Status::ended)
            return QStringLiteral("已结束");
        if (job.pid)
            return QStringLiteral("运行中");
        if (lastRunMissed(entry))
            return QStringLiteral("漏跑");
        if (!job.active)
            return QStringLiteral("待核实");
        return *job.active ? QStringLiteral("已启用") : QStringLiteral("已暂停");
    case Source::launchAgent:
        if (job.pid)
            return QStringLiteral("运行中");
        if (!job.active)
            return QStringLiteral("待核实");
        if (*job.active)
            return QStringLiteral("已加载");
        return job.file ? QStringLiteral("未加载") : QStringLiteral("已暂停");
    case Source::systemd: {
        if (job.pid)
            return QStringLiteral("运行中");
        if (job.failed)
            return QStringLiteral("失败");
        if (!job.active)
            return QStringLiteral("待核实");
        const bool timer = job.id.endsWith(QStringLiteral(".timer"));
        if (*job.active)
            return timer ? QStringLiteral("已启用") : QStringLiteral("已加载");
        return timer ? QStringLiteral("已停用") : QStringLiteral("未加载");
    }
    case Source::cron:
        return QStringLiteral("已启用");
    }
    return {};
}

QString note(const Job& job) {
    switch (job.note) {
    case Note::none:
        return {};
    case Note::demo:
        return QStringLiteral("示例数据，操作仅在这个演示里生效。");
    case Note::automation:
        return (job.status == Status::ended
                    ? QStringLiteral("本机配置标为已结束。")
                    : QStringLiteral("状态来自本机配置，不代表已经执行。")) +
               QStringLiteral("共享进程的资源无法分到单项日程。");
    case Note::labelConflict:
        return QStringLiteral("同名配置无法确定归属，未分配进程读数。");
    case Note::loadPending:
        return QStringLiteral("加载状态待核对，请稍后刷新。");
    case Note::notLoaded:
        return QStringLiteral("当前用户的列表中未加载，登录后仍可能启动。");
    case Note::noProcess:
        return QStringLiteral("已加载，此刻没有主进程。下次触发时仍可能运行。");
    case Note::sharedProcess:
        return QStringLiteral("多个启动项指向同一进程，未重复分配用量。");
    case Note::measured:
        return QStringLiteral(
            "仅统计主进程，不含子进程。CPU 为近期均值，RSS 为驻留内存，可能包含共享页。");
    case Note::unmeasured:
        return QStringLiteral("主进程有记录，暂时无法核实用量。");
    case Note::notRead:
        return QStringLiteral("本轮未能读取这项定义。可能已移除、无权限或格式发生变化。");
    case Note::cronEntry:
        return QStringLiteral("cron 不记录运行结果，可用每日文件检查核对。");
    case Note::calendarPlan:
        return QStringLiteral("日历计划：") + job.calendarText;
    case Note::unitFileOnly:
        return QStringLiteral("用户服务管理器未运行，状态无法核对。");
    }
    return {};
}

QString checkLabel(const Check& check) {
    switch (check.kind()) {
    case Check::Case::changed:
        return QStringLiteral("今天 ") + text::hourText(check.date()) + QStringLiteral(" 更新");
    case Check::Case::none:
        return QStringLiteral("未设置");
    case Check::Case::waiting:
        return QStringLiteral("今天还没更新");
    case Check::Case::overdue:
        return QStringLiteral("到点未更新");
    case Check::Case::unavailable:
        return QStringLiteral("文件无法核实");
    case Check::Case::review:
        return QStringLiteral("配置有变，待复核");
    case Check::Case::missing:
        return QStringLiteral("本次未发现");
    }
    return {};
}

QString icon(const Entry& entry) {
    // Both names are composed already, so one composed form of the effect serves both.
    const QString effect = text::canonical(entry.registration.effect);
    if (effect == u"发送或发布")
        return QStringLiteral("paperplane");
    if (!entry.registration.path.isEmpty())
        return QStringLiteral("doc.text.magnifyingglass");
    if (effect == u"同步或写入")
        return QStringLiteral("arrow.triangle.2.circlepath");
    switch (entry.job.source) {
    case Source::codex:
        return QStringLiteral("calendar.badge.clock");
    case Source::launchAgent:
    case Source::systemd:
        return QStringLiteral("cpu");
    case Source::cron:
        return QStringLiteral("calendar.badge.clock");
    }
    return {};
}

QString memoryText(const Entry& entry) {
    if (!entry.job.rssBytes)
        return kMissingValue;
    const double m = static_cast<double>(*entry.job.rssBytes) * 9.5367431640625e-7;
    if (m < 1024)
        return fixed(m, 1, " MiB");
    return fixed(m * 0.0009765625, 2, " GiB");
}

QString tokenText(const Entry& entry) {
    if (const auto t = newestTokens(entry))
        return text::groupedInteger(*t);
    switch (entry.job.source) {
    case Source::codex:
        return QStringLiteral("可能消耗");
    case Source::launchAgent:
    case Source::systemd:
    case Source::cron:
        return QStringLiteral("未知");
    }
    return {};
}

QString shortCost(const Entry& entry) {
    if (entry.check.is(Check::Case::missing))
        return QStringLiteral("保留了本地登记");
    switch (entry.job.source) {
    case Source::codex:
        if (newestTokens(entry))
            return QStringLiteral("关联会话 ") + tokenText(entry) + QStringLiteral(" Token");
        return QStringLiteral("可能消耗 Token");
    case Source::cron:
        return QStringLiteral("未统计") + kSeparator + QStringLiteral("Token 未知");
    case Source::launchAgent:
    case Source::systemd:
        break;
    }
    if (!entry.job.cpu && !entry.job.rssBytes) {
        if (entry.job.active == true && !entry.job.pid)
            return QStringLiteral("暂无主进程") + kSeparator + QStringLiteral("Token 未知");
        return QStringLiteral("未采到占用") + kSeparator + QStringLiteral("Token 未知");
    }
    const QString cpuText = entry.job.cpu ? fixed(*entry.job.cpu, 1, "%") : kMissingValue;
    return QStringLiteral("CPU ") + cpuText + kSeparator + memoryText(entry) +
           QStringLiteral(" RSS");
}

bool overThreshold(const Entry& entry) {
    if (entry.check.is(Check::Case::missing) || entry.check.is(Check::Case::review))
        return false;
    if (!entry.registration.threshold || *entry.registration.threshold <= 0)
        return false;
    const auto t = newestTokens(entry);
    return t && *t >= *entry.registration.threshold;
}

QString statusLine(const Entry& entry) {
    // A verdict that asks for a look is the line, in the words of the file check.
    switch (entry.check.kind()) {
    case Check::Case::overdue:
    case Check::Case::unavailable:
    case Check::Case::review:
    case Check::Case::missing:
        return checkLabel(entry.check);
    case Check::Case::changed:
    case Check::Case::none:
    case Check::Case::waiting:
        break;
    }
    if (overThreshold(entry))
        return QStringLiteral("达到关注值");
    if (lastRunMissed(entry) && entry.runs->streak >= 2 && !entry.job.pid)
        return QStringLiteral("连续漏跑 %1 次").arg(entry.runs->streak);
    return state(entry);
}

bool lastRunMissed(const Entry& entry) {
    return entry.job.source == Source::codex && entry.runs && entry.runs->streak >= 1 &&
           entry.job.status != Status::ended;
}

bool endedBadly(const Job& job) {
    switch (job.source) {
    case Source::launchAgent: {
        // launchd's own stop (SIGTERM) is how a job is meant to end.
        constexpr qint64 stopSignal = -15;
        return job.lastExit && *job.lastExit != 0 && *job.lastExit != stopSignal;
    }
    case Source::systemd:
        // A unit's verdict is its Result: between a failed run and its automatic restart the
        // manager does not hold it failed, yet the run ended badly.
        return !job.result.isEmpty() && job.result != u"success";
    case Source::codex:
    case Source::cron:
        break;
    }
    return false;
}

bool attention(const Entry& entry) {
    if (entry.check.kind() >= Check::Case::overdue)
        return true;
    if (!entry.job.active || entry.job.failed || endedBadly(entry.job))
        return true;
    if (lastRunMissed(entry))
        return true;
    return overThreshold(entry);
}

QList<Entry> related(const Entry& to, const QList<Entry>& in) {
    QList<Entry> out;
    const QString& project = to.registration.project;
    if (project.isEmpty())
        return out;
    for (const Entry& e : in) {
        if (!text::same(e.id(), to.id()) && text::same(e.registration.project, project))
            out.append(e);
    }
    std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        const bool sa = stopped(a);
        const bool sb = stopped(b);
        if (sa != sb)
            return !sa;
        return text::localizedStandardCompare(a.job.title, b.job.title) < 0;
    });
    return out;
}

} // namespace lanthorn::entry_texts
