#include "pair_rows.h"

#include <algorithm>

namespace lanthorn {

int PairRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_pairs.size());
}

QVariant PairRows::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DetailPair& p = m_pairs.at(index.row());
    switch (role) {
    case NameRole:
        return p.name;
    case LabelRole:
        return p.label;
    case Qt::DisplayRole:
    case ValueRole:
        return p.value;
    case ShownRole:
        return p.shown;
    case FiguresRole:
        return p.figures;
    default:
        return {};
    }
}

QHash<int, QByteArray> PairRows::roleNames() const {
    return {{NameRole, "name"},
            {LabelRole, "label"},
            {ValueRole, "value"},
            {ShownRole, "shown"},
            {FiguresRole, "numeric"}};
}

void PairRows::set(const QList<DetailPair>& pairs) {
    if (pairs == m_pairs)
        return;
    const bool sameFields =
        pairs.size() == m_pairs.size() &&
        std::equal(pairs.cbegin(), pairs.cend(), m_pairs.cbegin(),
                   [](const DetailPair& a, const DetailPair& b) { return a.name == b.name; });
    if (!sameFields) {
        beginResetModel();
        m_pairs = pairs;
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        if (pairs[i] == m_pairs[i])
            continue;
        m_pairs[i] = pairs[i];
        const QModelIndex at = index(int(i));
        Q_EMIT dataChanged(at, at);
    }
}

} // namespace lanthorn
