#pragma once

#include "presentation/detail_texts.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace lanthorn {

/// The run records of the detail pane's cost section, one bar row each.
class RecordRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Records come from the detail view")

public:
    enum Role {
        DayRole = Qt::UserRole + 1, ///< the record's date as day and time
        FractionRole,               ///< the bar's share of its track, 0 to 1
        StrongRole,                 ///< the latest record's bar is drawn strongly
        CountRole,                  ///< grouped count or "未知"
        FlagRole,                   ///< "用量异常" or empty
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Shows these records; nothing changes when they are the same as before.
    void set(const QList<Receipt>& records);

private:
    QList<Receipt> m_records;
    QList<detail_texts::RecordRow> m_rows;
};

} // namespace lanthorn
