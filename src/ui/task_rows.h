#pragma once

#include "records/records.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace lanthorn {

/// Every row of the task list in order, one Line each, with the section each belongs to. The
/// rows are positions in the reading's entries: the list shares the reading rather than copying
/// it, so only the rows on screen ever turn into texts.
class TaskRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Rows come from the task list")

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
        SpokenRole,  ///< what the row says to a screen reader
        SectionRole, ///< the key of the row's section (see TaskList::sectionTitle)
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Shows entries[order[i]] as row i, in the section keyed sections[i], with the given one
    /// selected. When the rows and their sections are the same as before only the changed rows
    /// are announced, so a row's view survives a refresh or a change of selection.
    void set(const QList<Entry>& entries, const QList<qsizetype>& order,
             const QStringList& sections, const QString& currentId);
    [[nodiscard]] const Entry& entry(qsizetype row) const { return m_entries.at(m_order.at(row)); }
    /// The row showing this id, or -1.
    [[nodiscard]] int rowOf(const QString& id) const;

private:
    QList<Entry> m_entries; // shared with the reading, never detached here
    QList<qsizetype> m_order;
    QStringList m_sections;
    QString m_current;
};

} // namespace lanthorn
