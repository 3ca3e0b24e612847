#include "record_rows.h"

namespace lanthorn {

int RecordRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RecordRows::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const detail_texts::RecordRow& r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case DayRole:
        return r.day;
    case FractionRole:
        return r.fraction;
    case StrongRole:
        return r.strong;
    case CountRole:
        return r.count;
    case FlagRole:
        return r.flag;
    default:
        return {};
    }
}

QHash<int, QByteArray> RecordRows::roleNames() const {
    return {{DayRole, "day"},
            {FractionRole, "fraction"},
            {StrongRole, "strong"},
            {CountRole, "count"},
            {FlagRole, "flag"}};
}

void RecordRows::set(const QList<Receipt>& records) {
    if (records == m_records)
        return;
    beginResetModel();
    m_records = records;
    m_rows = detail_texts::recordRows(records);
    endResetModel();
}

} // namespace lanthorn
