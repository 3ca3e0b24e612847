#include "presentation/list_texts.h"

#include "presentation/entry_texts.h"

namespace lanthorn::list_texts {

using namespace Qt::Literals::StringLiterals;

QString sourceLabel(const Job& job) {
    switch (job.source) {
    case Source::codex:
        return u"Codex"_s;
    case Source::launchAgent:
        return u"Mac 启动项"_s;
    case Source::systemd:
        return u"systemd"_s;
    case Source::cron:
        return u"cron"_s;
    }
    return {};
}

QString detailLine(const Job& job) {
    return sourceLabel(job) + u"  ·  "_s + job.schedule;
}

QString sign(const Entry& entry) {
    if (entry_texts::attention(entry))
        return u"attention"_s;
    return entry_texts::stopped(entry) ? u"faint"_s : u"ink"_s;
}

QString spoken(const Entry& entry) {
    return spokenJoin({entry.job.title, entry_texts::statusLine(entry),
                       entry_texts::shortCost(entry), detailLine(entry.job)});
}

QString spokenJoin(const QStringList& parts) {
    QStringList pieces;
    for (const QString& part : parts) {
        // The views' own separator only: a title may hold a middle dot of its own.
        for (const QString& piece : part.split(u"  ·  "_s)) {
            const QString p = piece.trimmed();
            if (!p.isEmpty())
                pieces.append(p);
        }
    }
    return pieces.join(u"，"_s);
}

QString groupTitle(const QString& project) {
    return project.isEmpty() ? u"未分组"_s : project;
}

QString showDetailTitle() {
    return u"查看详情"_s;
}

QString editTitle() {
    return u"登记与文件检查…"_s;
}

QString progressText() {
    return u"正在核对本机清单…"_s;
}

EmptyList emptyList(const QString& query, Shelf shelf) {
    if (!query.isEmpty())
        return {u"magnifyingglass"_s, u"没有“"_s + query + u"”的结果"_s,
                u"请检查拼写或尝试新的搜索。"_s};
    EmptyList out{u"tray"_s, shelf == Shelf::review ? u"本轮没有待检查项"_s : u"这里暂时没有任务"_s,
                  u"当前只识别用户启动项和本地 Codex 计划。"_s};
    if (shelf == Shelf::reports)
        out.description = u"在任务详情中登记每天应更新的文件。"_s;
    else if (shelf == Shelf::usage)
        out.description = u"仅显示能匹配到运行记录的本地 Codex 日程。"_s;
    return out;
}

} // namespace lanthorn::list_texts
