#pragma once

#include "records/records.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace lanthorn {

/// The rows of one section of the task list, one Line each.
class TaskRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Sections come from the task list")

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        IconRole,   ///< the Mark's symbol
        SignRole,   ///< "attention", "ink" or "faint"
        StatusRole, ///< statusLine, never truncated
        CostRole,   ///< shortCost
        SourceRole, ///< "Codex" or "Mac 启动项"
        ScheduleRole,
        DetailRole, ///< source label, separator, schedule
        SelectedRole,
        SpokenRole, ///< what the row says to a screen reader
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Shows these entries with the given one selected: unchanged rows stay, so a row's view
    /// survives a refresh or a change of selection.
    void set(const QList<Entry>& entries, const QString& currentId);
    [[nodiscard]] const QList<Entry>& entries() const { return m_entries; }

    /// The label of a source: "Codex" only for exactly "Codex".
    [[nodiscard]] static QString sourceLabel(const Job& job);
    /// The status sign: "attention" (orange triangle), "ink" (accent dot) or "faint" (grey dot).
    [[nodiscard]] static QString sign(const Entry& entry);
    [[nodiscard]] static QString detailLine(const Job& job);
    [[nodiscard]] static QString spoken(const Entry& entry);

private:
    QList<Entry> m_entries;
    QString m_current;
};

} // namespace lanthorn
