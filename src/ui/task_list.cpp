#include "task_list.h"

#include "text/unicode.h"

#include <QHash>

namespace lanthorn {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QChar kKeySeparator = u'\x1f';

QString sectionKey(qsizetype section, const QString& title) {
    return QString::number(section) + kKeySeparator + title;
}

} // namespace

TaskList::TaskList(Library* library, QObject* parent)
    : QAbstractListModel(parent)
    , m_library(library)
    , m_rows(this) {
    Q_ASSERT(library);
    rebuild();
    QObject::connect(library, &Library::viewChanged, this, &TaskList::rebuild);
    QObject::connect(library, &Library::workingChanged, this, &TaskList::emptyChanged);
    QObject::connect(library, &Library::demoChanged, this, &TaskList::canEditChanged);
}

QString TaskList::header(const QString& group) {
    return list_texts::groupTitle(group);
}

QString TaskList::sectionTitle(const QString& key) {
    const qsizetype at = key.indexOf(kKeySeparator);
    return at < 0 ? key : key.mid(at + 1);
}

void TaskList::rebuild() {
    const QList<Entry>& entries = m_library->snapshot().entries;
    const QList<qsizetype> visible = m_library->rowIndices();
    const QStringList groups = m_library->groups();
    const bool grouped = m_library->sort() == Library::Ordering::grouped;

    QStringList keys;
    keys.reserve(groups.size());
    for (qsizetype g = 0; g < groups.size(); ++g)
        keys.append(sectionKey(g, header(groups[g])));

    // Rows follow their sections: grouped, each project's rows in reading order; otherwise
    // one section in the ordering's order.
    QList<qsizetype> order;
    QStringList sections;
    order.reserve(visible.size());
    sections.reserve(visible.size());
    if (grouped && groups.size() > 1) {
        QHash<QString, qsizetype> groupOf;
        for (qsizetype g = 0; g < groups.size(); ++g)
            groupOf.insert(text::canonical(groups[g]), g);
        QList<QList<qsizetype>> parts(groups.size());
        for (qsizetype i : visible) {
            const QString& project = entries[i].registration.project;
            const qsizetype g =
                project.isEmpty() ? groups.size() - 1 : groupOf.value(text::canonical(project));
            parts[g].append(i);
        }
        for (qsizetype g = 0; g < parts.size(); ++g) {
            order.append(parts[g]);
            for (qsizetype n = parts[g].size(); n > 0; --n)
                sections.append(keys[g]);
        }
    } else if (!groups.isEmpty()) {
        order = visible;
        sections.fill(keys.first(), visible.size());
    }

    QString currentId;
    int currentRow = -1;
    if (const auto& selected = m_library->selected()) {
        for (qsizetype r = 0; r < order.size(); ++r) {
            if (text::same(entries[order[r]].id(), *selected)) {
                currentId = entries[order[r]].id();
                currentRow = int(r);
                break;
            }
        }
    }

    if (groups != m_titles) {
        beginResetModel();
        m_titles = groups;
        endResetModel();
    }
    m_rows.set(entries, order, sections, currentId);
    if (currentId != m_current || currentRow != m_currentRow) {
        m_current = currentId;
        m_currentRow = currentRow;
        Q_EMIT currentChanged();
    }
    // Texts depend on page and query too; one signal covers every change of the view.
    Q_EMIT emptyChanged();
}

int TaskList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_titles.size());
}

QVariant TaskList::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return header(m_titles.at(index.row()));
    case KeyRole:
        return sectionKey(index.row(), header(m_titles.at(index.row())));
    default:
        return {};
    }
}

QHash<int, QByteArray> TaskList::roleNames() const {
    return {{TitleRole, "title"}, {KeyRole, "key"}};
}

bool TaskList::canEdit() const {
    return !m_library->demo();
}

bool TaskList::progressVisible() const {
    return m_rows.rowCount() == 0 && m_library->working();
}

QString TaskList::progressText() {
    return list_texts::progressText();
}

bool TaskList::emptyVisible() const {
    return m_rows.rowCount() == 0 && !m_library->working();
}

list_texts::EmptyList TaskList::empty() const {
    list_texts::Shelf shelf = list_texts::Shelf::other;
    switch (m_library->page()) {
    case Library::Page::review:
        shelf = list_texts::Shelf::review;
        break;
    case Library::Page::reports:
        shelf = list_texts::Shelf::reports;
        break;
    case Library::Page::usage:
        shelf = list_texts::Shelf::usage;
        break;
    default:
        break;
    }
    return list_texts::emptyList(m_library->query(), shelf);
}

void TaskList::pick(const QString& id) {
    if (id.isEmpty())
        return;
    m_library->setSelectedId(id);
    m_library->setViewInspector(true);
}

void TaskList::edit(const QString& id) {
    m_library->edit(id);
}

QString TaskList::neighbour(int delta) const {
    const int count = m_rows.rowCount();
    if (count == 0 || delta == 0)
        return {};
    if (m_currentRow < 0)
        return (delta > 0 ? m_rows.entry(0) : m_rows.entry(count - 1)).id();
    const qsizetype next = qsizetype(m_currentRow) + delta;
    return next >= 0 && next < count ? m_rows.entry(next).id() : QString();
}

} // namespace lanthorn
