#include "records/records.h"

#include "text/locale_text.h"
#include "text/unicode.h"

#include <algorithm>

namespace lanthorn {

namespace {

const QString kSeparator = QStringLiteral("  ·  ");
const QString kMissingValue = QStringLiteral("—");

QString fixed(double v, int decimals, const char* unit) {
    return text::fixedDecimal(v, decimals) + QLatin1StringView(unit);
}

bool stopped(const Entry& e) {
    return e.job.active == false && !e.job.pid;
}

} // namespace

std::optional<qint64> Entry::newestTokens() const {
    if (records.isEmpty())
        return std::nullopt;
    return records.first().tokens;
}

QString Entry::state() const {
    if (check.is(Check::Case::missing))
        return QStringLiteral("未发现");
    if (job.isCodex() && job.note.contains(QStringLiteral("标为已结束")))
        return QStringLiteral("已结束");
    if (job.pid)
        return QStringLiteral("运行中");
    if (!job.active)
        return QStringLiteral("待核实");
    if (job.isCodex())
        return *job.active ? QStringLiteral("已启用") : QStringLiteral("已暂停");
    if (*job.active)
        return QStringLiteral("已加载");
    return job.file ? QStringLiteral("未加载") : QStringLiteral("已暂停");
}

QString Entry::icon() const {
    if (text::same(registration.effect, QStringLiteral("发送或发布")))
        return QStringLiteral("paperplane");
    if (!registration.path.isEmpty())
        return QStringLiteral("doc.text.magnifyingglass");
    if (text::same(registration.effect, QStringLiteral("同步或写入")))
        return QStringLiteral("arrow.triangle.2.circlepath");
    if (job.isCodex())
        return QStringLiteral("calendar.badge.clock");
    return QStringLiteral("cpu");
}

QString Entry::memoryText() const {
    if (!job.rssBytes)
        return kMissingValue;
    const double m = static_cast<double>(*job.rssBytes) * 9.5367431640625e-7;
    if (m < 1024)
        return fixed(m, 1, " MiB");
    return fixed(m * 0.0009765625, 2, " GiB");
}

QString Entry::tokenText() const {
    if (const auto t = newestTokens())
        return text::groupedInteger(*t);
    return job.isCodex() ? QStringLiteral("可能消耗") : QStringLiteral("未知");
}

QString Entry::shortCost() const {
    if (check.is(Check::Case::missing))
        return QStringLiteral("保留了本地登记");
    if (job.isCodex()) {
        if (newestTokens())
            return QStringLiteral("关联会话 ") + tokenText() + QStringLiteral(" Token");
        return QStringLiteral("可能消耗 Token");
    }
    if (!job.cpu && !job.rssBytes) {
        if (job.active == true && !job.pid)
            return QStringLiteral("暂无主进程") + kSeparator + QStringLiteral("Token 未知");
        return QStringLiteral("未采到占用") + kSeparator + QStringLiteral("Token 未知");
    }
    const QString cpuText = job.cpu ? fixed(*job.cpu, 1, "%") : kMissingValue;
    return QStringLiteral("CPU ") + cpuText + kSeparator + memoryText() + QStringLiteral(" RSS");
}

bool Entry::overThreshold() const {
    if (check.is(Check::Case::missing) || check.is(Check::Case::review))
        return false;
    if (!registration.threshold || *registration.threshold <= 0)
        return false;
    const auto t = newestTokens();
    return t && *t >= *registration.threshold;
}

QString Entry::statusLine() const {
    switch (check.kind()) {
    case Check::Case::overdue:
        return QStringLiteral("到点未更新");
    case Check::Case::unavailable:
        return QStringLiteral("文件无法核实");
    case Check::Case::review:
        return QStringLiteral("配置有变，待复核");
    case Check::Case::missing:
        return QStringLiteral("本次未发现");
    case Check::Case::changed:
    case Check::Case::none:
    case Check::Case::waiting:
        break;
    }
    return overThreshold() ? QStringLiteral("达到关注值") : state();
}

bool Entry::attention() const {
    if (check.kind() >= Check::Case::overdue)
        return true;
    if (!job.active)
        return true;
    return overThreshold();
}

QList<Entry> Entry::related(const Entry& to, const QList<Entry>& in) {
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

} // namespace lanthorn
