/*
 * A flat list model over the blocks, read through roles. New blocks come in through set, which
 * compares them with the held ones and signals as little as the difference allows.
 */
#include "line_block_rows.h"

namespace lanthorn {

int LineBlockRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_blocks.size());
}

QVariant LineBlockRows::data(const QModelIndex& index, int role) const {
    // Rejects invalid, out-of-range and foreign indexes, so the at() below stays within bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const LineBlock& b = m_blocks.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return b.title;
    case CaptionRole:
        return b.caption;
    case NoticeRole:
        return b.notice;
    case TextRole:
        return b.text;
    case LinesRole:
        return b.lines;
    case SpokenRole:
        return b.spoken;
    default:
        return {};
    }
}

QHash<int, QByteArray> LineBlockRows::roleNames() const {
    return {{TitleRole, "title"}, {CaptionRole, "caption"}, {NoticeRole, "notice"},
            {TextRole, "text"},   {LinesRole, "lines"},     {SpokenRole, "spoken"}};
}

void LineBlockRows::set(const QList<LineBlock>& blocks) {
    if (blocks == m_blocks)
        return;
    if (blocks.size() != m_blocks.size()) {
        beginResetModel();
        m_blocks = blocks;
        endResetModel();
        return;
    }
    // Blocks are compared by position: if only the second of three differs, one dataChanged goes
    // out, for row 1. It names no roles, which tells views that all of them may have changed.
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (blocks[i] == m_blocks[i])
            continue;
        m_blocks[i] = blocks[i];
        const QModelIndex at = index(int(i));
        Q_EMIT dataChanged(at, at);
    }
}

} // namespace lanthorn
