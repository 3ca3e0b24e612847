#include "model/library.h"

#include "text/locale_text.h"
#include "text/unicode.h"

#include <QSet>
#include <algorithm>
#include <utility>
#include <vector>

namespace lanthorn {

namespace {

qint64 tokensKey(const Entry& e) {
    const auto t = e.records.isEmpty() ? std::nullopt : e.records.first().tokens;
    return t.value_or(-1);
}

} // namespace

bool Library::belongs(const Entry& e, Page page) {
    switch (page) {
    case Page::all:
        return true;
    case Page::review:
        return e.attention();
    case Page::reports:
        return !e.registration.path.isEmpty();
    case Page::usage:
        return !e.records.isEmpty();
    case Page::running:
        return e.job.pid.has_value();
    case Page::codex:
        return e.job.isCodex();
    case Page::agents:
        return !e.job.isCodex();
    }
    return false;
}

const QList<text::SearchText>& Library::searchTexts() const {
    if (!m_searchTextsValid) {
        m_searchTexts.clear();
        m_searchTexts.reserve(m_snapshot.entries.size() * 5);
        for (const Entry& e : m_snapshot.entries) {
            for (const QString* t : {&e.job.title, &e.registration.project, &e.registration.purpose,
                                     &e.job.schedule, &e.job.source})
                m_searchTexts.append(text::searchText(*t));
        }
        m_searchTextsValid = true;
    }
    return m_searchTexts;
}

QList<qsizetype> Library::rowIndices() const {
    const QList<Entry>& entries = m_snapshot.entries;
    QList<qsizetype> out;
    out.reserve(entries.size());
    const QString project = text::canonical(m_project);
    const std::optional<text::Containment> needle =
        m_query.isEmpty() ? std::nullopt : std::make_optional<text::Containment>(m_query);
    const QList<text::SearchText>* analysed = needle ? &searchTexts() : nullptr;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const bool member = m_project.isEmpty()
                                ? belongs(e, m_page)
                                : text::canonical(e.registration.project) == project;
        if (!member)
            continue;
        if (analysed) {
            bool found = false;
            for (qsizetype k = 0; k < 5 && !found; ++k)
                found = needle->in(analysed->at(i * 5 + k));
            if (!found)
                continue;
        }
        out.append(i);
    }
    const auto byDescending = [&](auto key) {
        // One key per row rather than two per comparison: the sort then moves small pairs
        // instead of reaching into the entries again and again.
        std::vector<std::pair<decltype(key(entries.first())), qsizetype>> keyed;
        keyed.reserve(static_cast<size_t>(out.size()));
        for (qsizetype i : out)
            keyed.emplace_back(key(entries[i]), i);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (qsizetype k = 0; k < out.size(); ++k)
            out[k] = keyed[static_cast<size_t>(k)].second;
    };
    switch (m_sort) {
    case Ordering::grouped:
        break;
    case Ordering::cpu:
        byDescending([](const Entry& e) { return e.job.cpu.value_or(-1.0); });
        break;
    case Ordering::rss:
        byDescending([](const Entry& e) { return e.job.rssBytes.value_or(-1); });
        break;
    case Ordering::tokens:
        byDescending(tokensKey);
        break;
    }
    return out;
}

QList<Entry> Library::rows() const {
    const QList<qsizetype> indices = rowIndices();
    QList<Entry> out;
    out.reserve(indices.size());
    for (qsizetype i : indices)
        out.append(m_snapshot.entries[i]);
    return out;
}

std::optional<Entry> Library::current() const {
    if (!m_selected)
        return std::nullopt;
    for (qsizetype i : rowIndices()) {
        if (text::same(m_snapshot.entries[i].id(), *m_selected))
            return m_snapshot.entries[i];
    }
    return std::nullopt;
}

std::optional<Entry> Library::entry(const QString& id) const {
    for (const Entry& e : m_snapshot.entries) {
        if (text::same(e.id(), id))
            return e;
    }
    return std::nullopt;
}

QString Library::heading() const {
    return m_project.isEmpty() ? title(m_page) : m_project;
}

QStringList Library::groups() const {
    if (m_sort != Ordering::grouped)
        return {title(m_sort)};
    QStringList names;
    QSet<QString> seen;
    bool unnamed = false;
    for (qsizetype i : rowIndices()) {
        const QString& p = m_snapshot.entries[i].registration.project;
        if (p.isEmpty())
            unnamed = true;
        else if (!seen.contains(text::canonical(p))) {
            seen.insert(text::canonical(p));
            names.append(p);
        }
    }
    if (unnamed)
        names.append(QString());
    return names;
}

QStringList Library::projects() const {
    QStringList names;
    QSet<QString> seen;
    for (const Entry& e : m_snapshot.entries) {
        const QString& p = e.registration.project;
        if (p.isEmpty())
            continue;
        const QString c = text::canonical(p);
        if (!seen.contains(c)) {
            seen.insert(c);
            names.append(p);
        }
    }
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = text::localizedStandardCompare(a, b);
        return c != 0 ? c < 0 : text::scalarCompare(a, b) < 0;
    });
    return names;
}

void Library::choose(Page page, const QString& project) {
    setQuery(QString());
    setPage(page);
    setProject(project);
    const QList<qsizetype> r = rowIndices();
    setSelected(r.isEmpty() ? std::nullopt
                            : std::optional<QString>(m_snapshot.entries[r.first()].id()));
}

} // namespace lanthorn
