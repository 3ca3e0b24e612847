#pragma once

#include "records/records.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace lanthorn {

class DetailView;

/// The other entries of the same project in the detail pane, one button row each.
class RelatedRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Related entries come from the detail view")

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        SubtitleRole, ///< the effect, or "登记待复核" for a stale registration
        StateRole,
        SpokenRole, ///< what the row's button says to a screen reader
        ViewRole,   ///< the detail view, whose show() the row's button calls
    };
    Q_ENUM(Role)

    /// Rows of the given detail view (not owned).
    explicit RelatedRows(DetailView* view, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Shows these entries; nothing changes when they are the same as before.
    void set(const QList<Entry>& others);

private:
    DetailView* m_view;
    QList<Entry> m_others;
};

} // namespace lanthorn
