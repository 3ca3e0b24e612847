#pragma once

#include "model/library.h"
#include "records/records.h"
#include "text/locale_text.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace lanthorn {

/// Where the user is in the list: page, project, search text, ordering and selection, and the
/// lists derived from them over one snapshot. It reads a snapshot it does not own; whoever
/// replaces that snapshot calls replaced() before anything reads again.
class Navigation : public QObject {
    Q_OBJECT

public:
    using Page = Library::Page;
    using Ordering = Library::Ordering;

    explicit Navigation(const Snapshot& snapshot, QObject* parent = nullptr);
    ~Navigation() override;

    Page page() const { return m_page; }
    const QString& query() const { return m_query; }
    void setQuery(const QString& q);
    const std::optional<QString>& selected() const { return m_selected; }
    void setSelected(const std::optional<QString>& id);
    const QString& project() const { return m_project; }
    Ordering sort() const { return m_sort; }
    void setSort(Ordering s);
    /// Shows a page, or a project when one is given, with no search, selecting the first row.
    void choose(Page page, const QString& project);

    /// The snapshot was replaced: every derived list is worked out again on the next read. The
    /// owner announces the change itself.
    void replaced();

    /// Positions in the snapshot's entries of the visible rows, in order.
    [[nodiscard]] QList<qsizetype> rowIndices() const;
    [[nodiscard]] QList<Entry> rows() const;
    [[nodiscard]] std::optional<Entry> current() const;
    [[nodiscard]] QString heading() const;
    [[nodiscard]] QStringList groups() const;
    [[nodiscard]] QStringList projects() const;
    /// Whether an entry belongs to a page (the same rule for rows and sidebar counts).
    [[nodiscard]] static bool belongs(const Entry& entry, Page page);
    /// How many entries of the snapshot belong to a page.
    [[nodiscard]] qsizetype count(Page page) const;
    [[nodiscard]] std::optional<Entry> entry(const QString& id) const;

Q_SIGNALS:
    void pageChanged();
    void queryChanged();
    void selectedChanged();
    void projectChanged();
    void sortChanged();
    /// Any input of the derived lists changed (page, project, query, sort, selected).
    void viewChanged();

private:
    struct Index;
    void setPage(Page p);
    void setProject(const QString& p);
    // Every change of what the rows are made from goes through here, so no stale row list
    // outlives it.
    void changed();
    Index& index() const;
    QList<qsizetype> filtered() const;
    const QList<text::SearchText>& searchTexts() const;
    const std::vector<bool>& searchHits() const;

    const Snapshot& m_snapshot;
    Page m_page = Page::all;
    QString m_query;
    std::optional<QString> m_selected;
    QString m_project;
    Ordering m_sort = Ordering::grouped;
    // Derived, not state. The five searched texts of every entry, analysed once per snapshot.
    mutable QList<text::SearchText> m_searchTexts;
    mutable bool m_searchTextsValid = false;
    // Page memberships, projects and every ordering, worked out once per snapshot: a redraw
    // then filters instead of judging and sorting.
    mutable std::unique_ptr<Index> m_index;
    // The visible rows of the view: one redraw asks for them, their count and the current
    // entry several times over.
    mutable std::optional<QList<qsizetype>> m_visible;
    mutable std::optional<QList<Entry>> m_rows;
    // Where current() is among the entries; -1 for none.
    mutable std::optional<qsizetype> m_current;
};

} // namespace lanthorn
