#pragma once

#include "presentation/detail_face.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace lanthorn {

/// The labelled pairs of a detail section, one row each; a new reading changes the rows in
/// place, so a pair keeps its item (and a selection in it) while its field stays.
class PairRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Pairs come from the detail view")

public:
    enum Role {
        NameRole = Qt::UserRole + 1, ///< the field's name ("pid", ...)
        LabelRole,
        ValueRole,
        ShownRole,   ///< false: nothing to say, left out of the layout
        FiguresRole, ///< a time, a count or a number ("numeric")
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Shows these pairs; nothing changes when they are the same as before.
    void set(const QList<DetailPair>& pairs);

private:
    QList<DetailPair> m_pairs;
};

} // namespace lanthorn
