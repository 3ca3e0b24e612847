#include "sidebar_model.h"

#include "text/unicode.h"

#include <QHash>
#include <algorithm>

namespace lanthorn {

using namespace Qt::Literals::StringLiterals;

SidebarModel::SidebarModel(Library* library, QObject* parent)
    : QAbstractListModel(parent)
    , m_library(library) {
    Q_ASSERT(library);
    m_rows = build();
    m_selection = selection();
    // Counts follow the snapshot; the highlight follows page and project.
    QObject::connect(library, &Library::viewChanged, this, &SidebarModel::rebuild);
    QObject::connect(library, &Library::demoChanged, this, &SidebarModel::footerChanged);
}

QString SidebarModel::icon(Library::Page page) {
    switch (page) {
    case Library::Page::all:
        return u"square.grid.2x2"_s;
    case Library::Page::review:
        return u"exclamationmark.circle"_s;
    case Library::Page::reports:
        return u"doc.text.magnifyingglass"_s;
    case Library::Page::usage:
        return u"chart.bar"_s;
    case Library::Page::running:
        return u"waveform.path.ecg"_s;
    case Library::Page::codex:
        return u"calendar"_s;
    case Library::Page::agents:
    case Library::Page::systemd:
        return u"gearshape.2"_s;
    case Library::Page::cron:
        return u"calendar.badge.clock"_s;
    }
    return {};
}

QList<SidebarModel::Row> SidebarModel::build() const {
    QList<Row> out;
    const QList<Entry>& entries = m_library->snapshot().entries;
    const auto pageRow = [&](Library::Page page, const QString& section) {
        const QString title = Library::title(page);
        const qsizetype count = m_library->count(page);
        out.append(Row{title, icon(page), 0.72, count, {page, QString()}, section, false});
    };
    for (Library::Page page : {Library::Page::all, Library::Page::review, Library::Page::reports,
                               Library::Page::usage, Library::Page::running})
        pageRow(page, QString());
    // One pass counts every project (by canonical form) instead of one pass per project.
    QHash<QString, qsizetype> perProject;
    for (const Entry& e : entries) {
        if (!e.registration.project.isEmpty())
            ++perProject[text::canonical(e.registration.project)];
    }
    for (const QString& name : m_library->projects()) {
        const qsizetype count = perProject.value(text::canonical(name));
        out.append(Row{name,
                       u"folder"_s,
                       0.7,
                       count,
                       {Library::Page::all, name},
                       sidebar_texts::projectsSection(),
                       true});
    }
    // The sources this system reads always have their page, so an empty one says there are
    // none; another source's page shows only while the reading holds its tasks (the
    // demonstration's launch agents on Linux, a crontab on a Mac).
#ifdef Q_OS_MACOS
    const QList<Library::Page> own{Library::Page::codex, Library::Page::agents};
#else
    const QList<Library::Page> own{Library::Page::codex, Library::Page::systemd,
                                   Library::Page::cron};
#endif
    for (Library::Page page : {Library::Page::codex, Library::Page::agents, Library::Page::systemd,
                               Library::Page::cron}) {
        if (own.contains(page) || m_library->count(page) > 0)
            pageRow(page, sidebar_texts::sourcesSection());
    }
    return out;
}

void SidebarModel::rebuild() {
    QList<Row> next = build();
    const SidebarChoice previous = m_selection;
    m_selection = selection();
    const bool sameShape =
        next.size() == m_rows.size() &&
        std::equal(next.begin(), next.end(), m_rows.begin(),
                   [](const Row& a, const Row& b) { return a.choice == b.choice; });
    if (!sameShape) {
        beginResetModel();
        m_rows = std::move(next);
        endResetModel();
    } else {
        for (qsizetype i = 0; i < next.size(); ++i) {
            const bool highlight = next[i].choice == m_selection || m_rows[i].choice == previous;
            if (next[i] != m_rows[i] || (previous != m_selection && highlight)) {
                m_rows[i] = next[i];
                const QModelIndex at = index(int(i));
                Q_EMIT dataChanged(at, at);
            }
        }
    }
    if (previous != m_selection)
        Q_EMIT selectionChanged();
}

int SidebarModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SidebarModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return row.title;
    case IconRole:
        return row.icon;
    case IconOpacityRole:
        return row.iconOpacity;
    case CountRole:
        return qint64(row.count);
    case BadgeRole:
        return row.count > 0 ? QString::number(row.count) : QString();
    case HasBadgeRole:
        return row.count > 0;
    case ChoiceRole:
        return QVariant::fromValue(row.choice);
    case SectionRole:
        return row.section;
    case SelectedRole:
        return row.choice == m_selection;
    case ProjectRole:
        return row.project;
    case SpokenRole:
        return sidebar_texts::spoken(row.title, row.count);
    default:
        return {};
    }
}

QHash<int, QByteArray> SidebarModel::roleNames() const {
    return {{TitleRole, "title"},     {IconRole, "symbol"},     {IconOpacityRole, "iconOpacity"},
            {CountRole, "count"},     {BadgeRole, "badge"},     {HasBadgeRole, "hasBadge"},
            {ChoiceRole, "choice"},   {SectionRole, "section"}, {SelectedRole, "selected"},
            {ProjectRole, "project"}, {SpokenRole, "spoken"}};
}

SidebarChoice SidebarModel::selection() const {
    if (!m_library->project().isEmpty())
        return {Library::Page::all, m_library->project()};
    return {m_library->page(), QString()};
}

void SidebarModel::pick(const SidebarChoice& choice) {
    // Picking the row that is already highlighted changes nothing, as with any list.
    if (choice == selection())
        return;
    m_library->choose(choice.project.isEmpty() ? choice.page : Library::Page::all, choice.project);
}

std::optional<SidebarChoice> SidebarModel::neighbour(int delta) const {
    const SidebarChoice current = selection();
    const auto at = std::find_if(m_rows.begin(), m_rows.end(),
                                 [&](const Row& r) { return r.choice == current; });
    if (at == m_rows.end())
        return std::nullopt;
    const qsizetype next = (at - m_rows.begin()) + delta;
    if (next < 0 || next >= m_rows.size())
        return std::nullopt;
    return m_rows.at(next).choice;
}

void SidebarModel::step(int delta) {
    if (const auto next = neighbour(delta))
        pick(*next);
}

void SidebarModel::connectMac() {
    m_library->configure();
}

void SidebarModel::openGuide() {
    m_library->setSheet(Library::Panel::guide);
}

SidebarFooter SidebarModel::footer() const {
    return sidebarFooter(m_library->demo());
}

} // namespace lanthorn
