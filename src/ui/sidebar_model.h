#pragma once

#include "model/library.h"
#include "presentation/sidebar_texts.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace lanthorn {

/// What a sidebar row chooses: a page, or (on the page of all tasks) one project.
struct SidebarChoice {
    Q_GADGET
    QML_VALUE_TYPE(sidebarChoice)
    Q_PROPERTY(lanthorn::Library::Page page MEMBER page FINAL)
    Q_PROPERTY(QString project MEMBER project FINAL)

public:
    Library::Page page = Library::Page::all;
    QString project; ///< empty for a page row
    bool operator==(const SidebarChoice&) const = default;
};

/// The sidebar's rows: five pages, then the "项目" section with one row per known project
/// (only when there is one), then the "来源" section with the two source pages; each with its
/// count badge and what it chooses. Also the footer's texts and the selection rule.
class SidebarModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The shell owns the sidebar")
    Q_PROPERTY(lanthorn::SidebarChoice selection READ selection NOTIFY selectionChanged FINAL)
    Q_PROPERTY(lanthorn::SidebarFooter footer READ footer NOTIFY footerChanged FINAL)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        IconRole,
        IconOpacityRole,
        CountRole,
        BadgeRole,    ///< the count as text; empty when the count is zero
        HasBadgeRole, ///< a badge is shown: the count is not zero
        ChoiceRole,   ///< the SidebarChoice the row picks
        SectionRole,  ///< "", "项目" or "来源"
        SelectedRole, ///< the row's choice is the selection
        ProjectRole,  ///< a project row
        SpokenRole,   ///< what a screen reader says of the row
    };
    Q_ENUM(Role)

    struct Row {
        QString title;
        QString icon;
        double iconOpacity = 0.72;
        qsizetype count = 0;
        SidebarChoice choice;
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
    [[nodiscard]] const QList<Row>& rows() const { return m_rows; }

    /// The row that is highlighted: the project while one is chosen, else the page.
    [[nodiscard]] SidebarChoice selection() const;
    /// The user picked a row: its page, or its project on the page of all tasks.
    Q_INVOKABLE void pick(const lanthorn::SidebarChoice& choice);
    /// The choice of the row delta rows away from the highlighted one; none past either end.
    [[nodiscard]] std::optional<SidebarChoice> neighbour(int delta) const;
    /// Picks the row delta rows away from the highlighted one, if there is one (the arrows).
    Q_INVOKABLE void step(int delta);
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
    SidebarChoice m_selection;
};

} // namespace lanthorn
