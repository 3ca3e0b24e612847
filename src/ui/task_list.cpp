#include "task_list.h"

#include "text/unicode.h"

namespace lanthorn {

using namespace Qt::Literals::StringLiterals;

TaskList::TaskList(Library* library, QObject* parent)
    : QAbstractListModel(parent)
    , m_library(library) {
    Q_ASSERT(library);
    rebuild();
    QObject::connect(library, &Library::viewChanged, this, &TaskList::rebuild);
    QObject::connect(library, &Library::workingChanged, this, &TaskList::emptyChanged);
    QObject::connect(library, &Library::demoChanged, this, &TaskList::canEditChanged);
}

QString TaskList::header(const QString& group) {
    return group.isEmpty() ? u"未分组"_s : group;
}

void TaskList::rebuild() {
    const QList<Entry> rows = m_library->rows();
    const QStringList groups = m_library->groups();
    const bool grouped = m_library->sort() == Library::Ordering::grouped;
    const auto current = m_library->current();
    const QString currentId = current ? current->id() : QString();

    QList<QList<Entry>> parts;
    for (const QString& group : groups) {
        QList<Entry> part;
        for (const Entry& e : rows) {
            if (!grouped || text::same(e.registration.project, group))
                part.append(e);
        }
        parts.append(part);
    }

    m_noRows = rows.isEmpty();
    if (groups != m_titles) {
        beginResetModel();
        const QList<TaskRows*> old = m_sections;
        m_sections.clear();
        m_titles = groups;
        for (const QList<Entry>& part : parts) {
            auto* section = new TaskRows(this);
            section->set(part, currentId);
            m_sections.append(section);
        }
        endResetModel();
        // Views may still hold the old sections until they have seen the reset.
        for (TaskRows* s : old)
            s->deleteLater();
    } else {
        for (qsizetype i = 0; i < parts.size(); ++i)
            m_sections[i]->set(parts[i], currentId);
    }
    if (currentId != m_current) {
        m_current = currentId;
        Q_EMIT currentChanged();
    }
    // Texts depend on page and query too; one signal covers every change of the view.
    Q_EMIT emptyChanged();
}

int TaskList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_sections.size());
}

QVariant TaskList::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return header(m_titles.at(index.row()));
    case RowsRole:
        return QVariant::fromValue<QObject*>(m_sections.at(index.row()));
    default:
        return {};
    }
}

QHash<int, QByteArray> TaskList::roleNames() const {
    return {{TitleRole, "title"}, {RowsRole, "rows"}};
}

TaskRows* TaskList::section(int i) const {
    return i >= 0 && i < m_sections.size() ? m_sections.at(i) : nullptr;
}

bool TaskList::canEdit() const {
    return !m_library->demo();
}

bool TaskList::progressVisible() const {
    return m_noRows && m_library->working();
}

QString TaskList::progressText() {
    return u"正在核对本机清单…"_s;
}

bool TaskList::emptyVisible() const {
    return m_noRows && !m_library->working();
}

QString TaskList::emptyIcon() const {
    return m_library->query().isEmpty() ? u"tray"_s : u"magnifyingglass"_s;
}

QString TaskList::emptyTitle() const {
    if (!m_library->query().isEmpty())
        return u"没有“"_s + m_library->query() + u"”的结果"_s;
    return m_library->page() == Library::Page::review ? u"本轮没有待检查项"_s
                                                      : u"这里暂时没有任务"_s;
}

QString TaskList::emptyDescription() const {
    if (!m_library->query().isEmpty())
        return u"请检查拼写或尝试新的搜索。"_s;
    switch (m_library->page()) {
    case Library::Page::reports:
        return u"在任务详情中登记每天应更新的文件。"_s;
    case Library::Page::usage:
        return u"仅显示能匹配到运行记录的本地 Codex 日程。"_s;
    default:
        return u"当前只识别用户启动项和本地 Codex 计划。"_s;
    }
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
    QStringList order;
    for (const TaskRows* s : m_sections) {
        for (const Entry& e : s->entries())
            order.append(e.id());
    }
    if (order.isEmpty() || delta == 0)
        return {};
    const qsizetype at = m_current.isEmpty() ? -1 : order.indexOf(m_current);
    if (at < 0)
        return delta > 0 ? order.first() : order.last();
    const qsizetype next = at + delta;
    return next >= 0 && next < order.size() ? order.at(next) : QString();
}

} // namespace lanthorn
