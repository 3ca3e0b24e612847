#include "task_rows.h"

#include "presentation/entry_texts.h"
#include "presentation/list_texts.h"

#include <vector>

namespace lanthorn {

using namespace Qt::Literals::StringLiterals;

int TaskRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_order.size());
}

QVariant TaskRows::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry& e = entry(index.row());
    switch (role) {
    case IdRole:
        return e.id();
    case Qt::DisplayRole:
    case TitleRole:
        return e.job.title;
    case IconRole:
        return entry_texts::icon(e);
    case SignRole:
        return list_texts::sign(e);
    case StatusRole:
        return entry_texts::statusLine(e);
    case CostRole:
        return entry_texts::shortCost(e);
    case SourceRole:
        return list_texts::sourceLabel(e.job);
    case ScheduleRole:
        return e.job.schedule;
    case DetailRole:
        return list_texts::detailLine(e.job);
    case SelectedRole:
        return !m_current.isEmpty() && e.id() == m_current;
    case SpokenRole:
        return list_texts::spoken(e);
    case SectionRole:
        return m_sections.at(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> TaskRows::roleNames() const {
    return {{IdRole, "entryId"},        {TitleRole, "title"},       {IconRole, "symbol"},
            {SignRole, "sign"},         {StatusRole, "statusLine"}, {CostRole, "shortCost"},
            {SourceRole, "source"},     {ScheduleRole, "schedule"}, {DetailRole, "detail"},
            {SelectedRole, "selected"}, {SpokenRole, "spoken"},     {SectionRole, "sectionKey"}};
}

int TaskRows::rowOf(const QString& id) const {
    if (id.isEmpty())
        return -1;
    for (qsizetype i = 0; i < m_order.size(); ++i) {
        if (entry(i).id() == id)
            return int(i);
    }
    return -1;
}

void TaskRows::set(const QList<Entry>& entries, const QList<qsizetype>& order,
                   const QStringList& sections, const QString& currentId) {
    Q_ASSERT(order.size() == sections.size());
    bool sameRows = order.size() == m_order.size() && sections == m_sections;
    for (qsizetype i = 0; sameRows && i < order.size(); ++i)
        sameRows = entries.at(order[i]).id() == entry(i).id();
    const QString previous = m_current;
    m_current = currentId;
    if (!sameRows) {
        beginResetModel();
        m_entries = entries;
        m_order = order;
        m_sections = sections;
        endResetModel();
        return;
    }

    // The same reading as before differs at most in the selection.
    const bool sameReading = entries.isSharedWith(m_entries);
    std::vector<bool> changed(static_cast<size_t>(order.size()), false);
    for (qsizetype i = 0; i < order.size(); ++i) {
        const Entry& now = entries.at(order[i]);
        const bool selectionMoved =
            previous != m_current && (now.id() == previous || now.id() == m_current);
        changed[static_cast<size_t>(i)] = selectionMoved || (!sameReading && !(now == entry(i)));
    }
    m_entries = entries;
    m_order = order;
    // One signal per run of changed rows: a refresh often changes many neighbours at once.
    for (qsizetype i = 0; i < order.size();) {
        if (!changed[static_cast<size_t>(i)]) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end + 1 < order.size() && changed[static_cast<size_t>(end + 1)])
            ++end;
        Q_EMIT dataChanged(index(int(i)), index(int(end)));
        i = end + 1;
    }
}

} // namespace lanthorn
