#include "task_rows.h"

#include <algorithm>

namespace lanthorn {

using namespace Qt::Literals::StringLiterals;

int TaskRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

QString TaskRows::sourceLabel(const Job& job) {
    return job.source == kCodexSource ? u"Codex"_s : u"Mac 启动项"_s;
}

QString TaskRows::sign(const Entry& entry) {
    if (entry.attention())
        return u"attention"_s;
    const bool stopped = entry.job.active == false && !entry.job.pid;
    return stopped ? u"faint"_s : u"ink"_s;
}

QString TaskRows::detailLine(const Job& job) {
    return sourceLabel(job) + u"  ·  "_s + job.schedule;
}

QString TaskRows::spoken(const Entry& entry) {
    // The row is one accessibility element that combines its texts.
    return QStringList{entry.job.title, entry.statusLine(), entry.shortCost(),
                       detailLine(entry.job)}
        .join(u", "_s);
}

QVariant TaskRows::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry& e = m_entries.at(index.row());
    switch (role) {
    case IdRole:
        return e.id();
    case Qt::DisplayRole:
    case TitleRole:
        return e.job.title;
    case IconRole:
        return e.icon();
    case SignRole:
        return sign(e);
    case StatusRole:
        return e.statusLine();
    case CostRole:
        return e.shortCost();
    case SourceRole:
        return sourceLabel(e.job);
    case ScheduleRole:
        return e.job.schedule;
    case DetailRole:
        return detailLine(e.job);
    case SelectedRole:
        return !m_current.isEmpty() && e.id() == m_current;
    case SpokenRole:
        return spoken(e);
    default:
        return {};
    }
}

QHash<int, QByteArray> TaskRows::roleNames() const {
    return {{IdRole, "entryId"},        {TitleRole, "title"},       {IconRole, "symbol"},
            {SignRole, "sign"},         {StatusRole, "statusLine"}, {CostRole, "shortCost"},
            {SourceRole, "source"},     {ScheduleRole, "schedule"}, {DetailRole, "detail"},
            {SelectedRole, "selected"}, {SpokenRole, "spoken"}};
}

void TaskRows::set(const QList<Entry>& entries, const QString& currentId) {
    const bool sameIds =
        entries.size() == m_entries.size() &&
        std::equal(entries.begin(), entries.end(), m_entries.begin(),
                   [](const Entry& a, const Entry& b) { return a.id() == b.id(); });
    const QString previous = m_current;
    m_current = currentId;
    if (!sameIds) {
        beginResetModel();
        m_entries = entries;
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString& id = entries[i].id();
        const bool selectionMoved = previous != m_current && (id == previous || id == m_current);
        if (!(entries[i] == m_entries[i]) || selectionMoved) {
            m_entries[i] = entries[i];
            const QModelIndex at = index(int(i));
            Q_EMIT dataChanged(at, at);
        }
    }
}

} // namespace lanthorn
