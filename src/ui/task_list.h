#pragma once

#include "model/library.h"
#include "presentation/list_texts.h"
#include "task_rows.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace lanthorn {

/// The task list: its sections (one per group of the model) and, in `rows`, every row of every
/// section in order for one list view; plus what the list says when it has no rows (a scan is
/// running, the search found nothing, or the page is empty) and the selection rule of its rows.
class TaskList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The shell owns the task list")
    Q_PROPERTY(lanthorn::TaskRows* rows READ rows CONSTANT FINAL)
    Q_PROPERTY(QString currentId READ currentId NOTIFY currentChanged FINAL)
    Q_PROPERTY(int currentRow READ currentRow NOTIFY currentChanged FINAL)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY canEditChanged FINAL)
    Q_PROPERTY(bool progressVisible READ progressVisible NOTIFY emptyChanged FINAL)
    Q_PROPERTY(QString progressText READ progressText CONSTANT FINAL)
    Q_PROPERTY(QString showDetailTitle READ showDetailTitle CONSTANT FINAL)
    Q_PROPERTY(QString editTitle READ editTitle CONSTANT FINAL)
    Q_PROPERTY(bool emptyVisible READ emptyVisible NOTIFY emptyChanged FINAL)
    Q_PROPERTY(lanthorn::list_texts::EmptyList empty READ empty NOTIFY emptyChanged FINAL)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1, ///< the section header
        KeyRole,                      ///< the key its rows carry (TaskRows::SectionRole)
    };
    Q_ENUM(Role)

    explicit TaskList(Library* library, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// The header of a group: the group itself, or "未分组" for the rows without project.
    [[nodiscard]] static QString header(const QString& group);
    /// The header of the section with this key. Keys are numbered, so two neighbouring
    /// sections with the same header (a project named "未分组") stay two sections.
    Q_INVOKABLE [[nodiscard]] static QString sectionTitle(const QString& key);

    [[nodiscard]] TaskRows* rows() { return &m_rows; }
    [[nodiscard]] QString currentId() const { return m_current; }
    [[nodiscard]] int currentRow() const { return m_currentRow; }
    [[nodiscard]] bool canEdit() const;
    [[nodiscard]] bool progressVisible() const;
    [[nodiscard]] static QString progressText();
    [[nodiscard]] static QString showDetailTitle() { return list_texts::showDetailTitle(); }
    [[nodiscard]] static QString editTitle() { return list_texts::editTitle(); }
    [[nodiscard]] bool emptyVisible() const;
    [[nodiscard]] list_texts::EmptyList empty() const;

    /// The user picked a row (or "查看详情"): selects it and opens the inspector. An empty id
    /// (the selection was cleared) changes nothing.
    Q_INVOKABLE void pick(const QString& id);
    /// "登记与文件检查…".
    Q_INVOKABLE void edit(const QString& id);
    /// The id of the row delta rows away from the current one over all sections (the first or
    /// last row when nothing is current); empty when there is no such row.
    Q_INVOKABLE [[nodiscard]] QString neighbour(int delta) const;

Q_SIGNALS:
    void currentChanged();
    void canEditChanged();
    void emptyChanged();

private:
    void rebuild();

    QPointer<Library> m_library;
    TaskRows m_rows;
    QStringList m_titles;
    QString m_current;
    int m_currentRow = -1;
};

} // namespace lanthorn
