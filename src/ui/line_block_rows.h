#pragma once

#include "presentation/line_blocks.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace lanthorn {

/// Titled blocks of outside lines (log files, journal entries), one row each.
class LineBlockRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Line blocks come from a reading view")

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        CaptionRole,
        NoticeRole,
        TextRole, ///< the lines joined by line feeds
        LinesRole,
        SpokenRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Shows these blocks. With as many blocks as before, the rows are changed in place, so a
    /// selection in a block that did not change survives a new reading.
    void set(const QList<LineBlock>& blocks);
    [[nodiscard]] const QList<LineBlock>& blocks() const { return m_blocks; }

private:
    QList<LineBlock> m_blocks;
};

} // namespace lanthorn
