#include "related_rows.h"

#include "detail_view.h"
#include "presentation/detail_texts.h"
#include "presentation/entry_texts.h"
#include "presentation/list_texts.h"

namespace lanthorn {

using namespace Qt::Literals::StringLiterals;

RelatedRows::RelatedRows(DetailView* view, QObject* parent)
    : QAbstractListModel(parent)
    , m_view(view) {}

int RelatedRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_others.size());
}

QVariant RelatedRows::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry& e = m_others.at(index.row());
    switch (role) {
    case IdRole:
        return e.id();
    case Qt::DisplayRole:
    case TitleRole:
        return e.job.title;
    case SubtitleRole:
        return detail_texts::relatedSubtitle(e);
    case StateRole:
        return entry_texts::state(e);
    case SpokenRole:
        return list_texts::spokenJoin(
            {e.job.title, detail_texts::relatedSubtitle(e), entry_texts::state(e)});
    case ViewRole:
        return QVariant::fromValue(m_view);
    default:
        return {};
    }
}

QHash<int, QByteArray> RelatedRows::roleNames() const {
    return {{IdRole, "entryId"},      {TitleRole, "title"},   {SubtitleRole, "subtitle"},
            {StateRole, "stateWord"}, {SpokenRole, "spoken"}, {ViewRole, "view"}};
}

void RelatedRows::set(const QList<Entry>& others) {
    if (others == m_others)
        return;
    beginResetModel();
    m_others = others;
    endResetModel();
}

} // namespace lanthorn
