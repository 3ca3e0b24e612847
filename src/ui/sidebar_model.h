#pragma once

#include "model/library.h"
#include "presentation/sidebar_texts.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace lanthorn {

/// The sidebar's rows: five pages, then the "项目" section with one row per known project
/// (only when there is one), then the "来源" section with the two source pages; each with its
/// count badge and selection tag. Also the footer's texts and the selection rule.
class SidebarModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The shell owns the sidebar")
    Q_PROPERTY(QString selection READ selection NOTIFY selectionChanged FINAL)
    Q_PROPERTY(lanthorn::SidebarFooter footer READ footer NOTIFY footerChanged FINAL)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        IconRole,
        IconOpacityRole,
        CountRole,
        BadgeRole,    ///< the count as text; empty when the count is zero
        HasBadgeRole, ///< a badge is shown: the count is not zero
        TagRole,      ///< the page title, or "p:" + project name
        SectionRole,  ///< "", "项目" or "来源"
        SelectedRole, ///< the row's tag is the selection
        ProjectRole,  ///< a project row
        SpokenRole,   ///< what a screen reader says of the row
    };
    Q_ENUM(Role)

    struct Row {
        QString title;
        QString icon;
        double iconOpacity = 0.72;
        qsizetype count = 0;
        QString tag;
        QString section;
        bool project = false;
        bool operator==(const Row&) const = default;
    };

    explicit SidebarModel(Library* library, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// The symbol of a page row.
    [[nodiscard]] static QString icon(Library::Page page);
    /// The tag of a project row.
    [[nodiscard]] static QString projectTag(const QString& name);
    [[nodiscard]] const QList<Row>& rows() const { return m_rows; }

    /// The tag that is highlighted: "p:" + project while one is chosen, else the page title.
    [[nodiscard]] QString selection() const;
    /// The user picked a row: a page title chooses that page, "p:" + name that project.
    Q_INVOKABLE void pick(const QString& tag);
    /// The tag of the row delta rows away from the highlighted one; empty past either end.
    Q_INVOKABLE [[nodiscard]] QString neighbour(int delta) const;
    /// The footer's "查看我的 Mac" button.
    Q_INVOKABLE void connectMac();
    /// The footer's help button.
    Q_INVOKABLE void openGuide();

    [[nodiscard]] SidebarFooter footer() const;

Q_SIGNALS:
    void selectionChanged();
    void footerChanged();

private:
    void rebuild();
    [[nodiscard]] QList<Row> build() const;

    QPointer<Library> m_library;
    QList<Row> m_rows;
    QString m_selection;
};

} // namespace lanthorn
