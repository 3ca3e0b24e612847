#include "model/navigation.h"

#include "presentation/entry_texts.h"
#include "text/locale_text.h"
#include "text/unicode.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace lanthorn {

namespace {

qint64 tokensKey(const Entry& e) {
    const auto t = e.receipts.isEmpty() ? std::nullopt : e.receipts.first().tokens;
    return t.value_or(-1);
}

constexpr size_t kOrderings = 4;

size_t slot(Navigation::Ordering o) {
    return static_cast<size_t>(o);
}

quint16 bit(Navigation::Page p) {
    return static_cast<quint16>(1u << static_cast<unsigned>(p));
}

} // namespace

struct Navigation::Index {
    std::vector<quint16> pages;  ///< per entry, one bit per page it belongs to
    std::vector<int> project;    ///< per entry, its project's number; -1 without a project
    QHash<QString, int> numbers; ///< canonical project name to its number
    std::array<std::vector<qsizetype>, kOrderings> order; ///< every entry, in each ordering
    std::array<qsizetype, 9> counts{};                    ///< entries per page
    QStringList projects;                                 ///< projects(), sorted
    QString query;          ///< the search text that hits holds the answer for
    std::vector<bool> hits; ///< per entry, whether one of its five texts contains query
};

Navigation::Navigation(const Snapshot& snapshot, QObject* parent)
    : QObject(parent)
    , m_snapshot(snapshot) {}

Navigation::~Navigation() = default;

// Setters: return early when nothing changed, so views redraw only on real changes.

void Navigation::changed() {
    m_visible.reset();
    m_rows.reset();
    m_current.reset();
    Q_EMIT viewChanged();
}

void Navigation::setPage(Page p) {
    if (m_page == p)
        return;
    m_page = p;
    Q_EMIT pageChanged();
    changed();
}

void Navigation::setQuery(const QString& q) {
    if (m_query == q)
        return;
    m_query = q;
    Q_EMIT queryChanged();
    changed();
}

void Navigation::setSelected(const std::optional<QString>& id) {
    if (m_selected == id)
        return;
    m_selected = id;
    // The rows do not depend on the selection; only where the current entry is does.
    m_current.reset();
    Q_EMIT selectedChanged();
    Q_EMIT viewChanged();
}

void Navigation::setProject(const QString& p) {
    if (m_project == p)
        return;
    m_project = p;
    Q_EMIT projectChanged();
    changed();
}

void Navigation::setSort(Ordering s) {
    if (m_sort == s)
        return;
    m_sort = s;
    Q_EMIT sortChanged();
    changed();
}

void Navigation::replaced() {
    m_searchTextsValid = false;
    m_searchTexts.clear();
    m_index.reset();
    m_visible.reset();
    m_rows.reset();
    m_current.reset();
}

Navigation::Index& Navigation::index() const {
    if (m_index)
        return *m_index;
    auto index = std::make_unique<Index>();
    const QList<Entry>& entries = m_snapshot.entries;
    const auto n = static_cast<size_t>(entries.size());
    index->pages.reserve(n);
    index->project.reserve(n);
    for (const Entry& e : entries) {
        quint16 mask = 0;
        for (Page p : Library::pages()) {
            if (belongs(e, p)) {
                mask |= bit(p);
                ++index->counts[static_cast<size_t>(p)];
            }
        }
        index->pages.push_back(mask);
        const QString& p = e.registration.project;
        if (p.isEmpty()) {
            index->project.push_back(-1);
            continue;
        }
        const QString c = text::canonical(p);
        auto at = index->numbers.find(c);
        if (at == index->numbers.end()) {
            at = index->numbers.insert(c, int(index->projects.size()));
            index->projects.append(p);
        }
        index->project.push_back(*at);
    }
    std::stable_sort(index->projects.begin(), index->projects.end(),
                     [](const QString& a, const QString& b) {
                         const int c = text::localizedStandardCompare(a, b);
                         return c != 0 ? c < 0 : text::scalarCompare(a, b) < 0;
                     });
    // A stable sort of a filtered list keeps the order a stable sort of the whole list gives
    // those rows, so each ordering is sorted once here and only filtered afterwards.
    const auto byDescending = [&](auto key) {
        std::vector<std::pair<decltype(key(entries.first())), qsizetype>> keyed;
        keyed.reserve(n);
        for (qsizetype i = 0; i < entries.size(); ++i)
            keyed.emplace_back(key(entries[i]), i);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<qsizetype> out;
        out.reserve(n);
        for (const auto& k : keyed)
            out.push_back(k.second);
        return out;
    };
    std::vector<qsizetype>& snapshotOrder = index->order[slot(Ordering::grouped)];
    snapshotOrder.resize(n);
    for (size_t i = 0; i < n; ++i)
        snapshotOrder[i] = qsizetype(i);
    if (!entries.isEmpty()) {
        index->order[slot(Ordering::cpu)] =
            byDescending([](const Entry& e) { return e.job.cpu.value_or(-1.0); });
        index->order[slot(Ordering::rss)] =
            byDescending([](const Entry& e) { return e.job.rssBytes.value_or(-1); });
        index->order[slot(Ordering::tokens)] = byDescending(tokensKey);
    }
    m_index = std::move(index);
    return *m_index;
}

// The last search's answer for every entry: page switches and redraws ask again and again.
const std::vector<bool>& Navigation::searchHits() const {
    Index& at = index();
    if (at.hits.empty() || at.query != m_query) {
        const text::Containment needle(m_query);
        const QList<text::SearchText>& analysed = searchTexts();
        at.hits.assign(static_cast<size_t>(m_snapshot.entries.size()), false);
        for (qsizetype i = 0; i < m_snapshot.entries.size(); ++i) {
            bool found = false;
            for (qsizetype t = 0; t < 5 && !found; ++t)
                found = needle.in(analysed.at(i * 5 + t));
            at.hits[static_cast<size_t>(i)] = found;
        }
        at.query = m_query;
    }
    return at.hits;
}

qsizetype Navigation::count(Page page) const {
    return index().counts[static_cast<size_t>(page)];
}

bool Navigation::belongs(const Entry& e, Page page) {
    switch (page) {
    case Page::all:
        return true;
    case Page::review:
        return entry_texts::attention(e);
    case Page::reports:
        return !e.registration.path.isEmpty();
    case Page::usage:
        return !e.receipts.isEmpty();
    case Page::running:
        return e.job.pid.has_value();
    case Page::codex:
        return e.job.source == Source::codex;
    case Page::agents:
        return e.job.source == Source::launchAgent;
    case Page::systemd:
        return e.job.source == Source::systemd;
    case Page::cron:
        return e.job.source == Source::cron;
    }
    return false;
}

const QList<text::SearchText>& Navigation::searchTexts() const {
    if (!m_searchTextsValid) {
        m_searchTexts.clear();
        m_searchTexts.reserve(m_snapshot.entries.size() * 5);
        for (const Entry& e : m_snapshot.entries) {
            const QString source = sourceName(e.job.source);
            for (const QString* t : std::initializer_list<const QString*>{
                     &e.job.title, &e.registration.project, &e.registration.purpose,
                     &e.job.schedule, &source})
                m_searchTexts.append(text::searchText(*t));
        }
        m_searchTextsValid = true;
    }
    return m_searchTexts;
}

QList<qsizetype> Navigation::filtered() const {
    const Index& at = index();
    QList<qsizetype> out;
    out.reserve(m_snapshot.entries.size());
    // The chosen project by number: a name no entry carries matches nothing.
    int project = -1;
    if (!m_project.isEmpty()) {
        const auto found = at.numbers.constFind(text::canonical(m_project));
        if (found == at.numbers.constEnd())
            return out;
        project = *found;
    }
    const quint16 page = bit(m_page);
    const std::vector<bool>* hits = m_query.isEmpty() ? nullptr : &searchHits();
    for (qsizetype i : at.order[slot(m_sort)]) {
        const auto k = static_cast<size_t>(i);
        const bool member = project >= 0 ? at.project[k] == project : (at.pages[k] & page) != 0;
        if (member && (!hits || (*hits)[k]))
            out.append(i);
    }
    return out;
}

QList<qsizetype> Navigation::rowIndices() const {
    if (!m_visible)
        m_visible = filtered();
    return *m_visible;
}

QList<Entry> Navigation::rows() const {
    if (!m_rows) {
        const QList<qsizetype> indices = rowIndices();
        QList<Entry> out;
        out.reserve(indices.size());
        for (qsizetype i : indices)
            out.append(m_snapshot.entries[i]);
        m_rows = std::move(out);
    }
    return *m_rows;
}

std::optional<Entry> Navigation::current() const {
    if (!m_current) {
        m_current = -1;
        if (m_selected) {
            for (qsizetype i : rowIndices()) {
                if (text::same(m_snapshot.entries[i].id(), *m_selected)) {
                    m_current = i;
                    break;
                }
            }
        }
    }
    if (*m_current < 0)
        return std::nullopt;
    return m_snapshot.entries[*m_current];
}

std::optional<Entry> Navigation::entry(const QString& id) const {
    for (const Entry& e : m_snapshot.entries) {
        if (text::same(e.id(), id))
            return e;
    }
    return std::nullopt;
}

QString Navigation::heading() const {
    return m_project.isEmpty() ? Library::title(m_page) : m_project;
}

QStringList Navigation::groups() const {
    if (m_sort != Ordering::grouped)
        return {Library::title(m_sort)};
    const Index& at = index();
    QStringList names;
    std::vector<bool> seen(static_cast<size_t>(at.projects.size()), false);
    bool unnamed = false;
    for (qsizetype i : rowIndices()) {
        const int p = at.project[static_cast<size_t>(i)];
        if (p < 0) {
            unnamed = true;
        } else if (!seen[static_cast<size_t>(p)]) {
            seen[static_cast<size_t>(p)] = true;
            names.append(m_snapshot.entries[i].registration.project);
        }
    }
    if (unnamed)
        names.append(QString());
    return names;
}

QStringList Navigation::projects() const {
    return index().projects;
}

void Navigation::choose(Page page, const QString& project) {
    setQuery(QString());
    setPage(page);
    setProject(project);
    const QList<qsizetype> r = rowIndices();
    setSelected(r.isEmpty() ? std::nullopt
                            : std::optional<QString>(m_snapshot.entries[r.first()].id()));
}

} // namespace lanthorn
