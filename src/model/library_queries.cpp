#include "model/library.h"

#include "text/locale_text.h"
#include "text/unicode.h"

#include <algorithm>

namespace lanthorn {

namespace {

bool containsSame(const QStringList& list, const QString& s) {
    return std::any_of(list.begin(), list.end(),
                       [&](const QString& x) { return text::same(x, s); });
}

double tokensKey(const Entry& e) {
    const auto t = e.records.isEmpty() ? std::nullopt : e.records.first().tokens;
    return t ? static_cast<double>(*t) : -1.0;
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

QList<Entry> Library::rows() const {
    QList<Entry> out;
    const QString needle = m_query.isEmpty() ? QString() : text::searchFold(m_query);
    const auto matches = [&](const Entry& e) {
        if (needle.isEmpty())
            return true;
        for (const QString* s : {&e.job.title, &e.registration.project, &e.registration.purpose,
                                 &e.job.schedule, &e.job.source}) {
            if (!s->isEmpty() && text::searchFold(*s).contains(needle))
                return true;
        }
        return false;
    };
    for (const Entry& e : m_snapshot.entries) {
        const bool member = m_project.isEmpty() ? belongs(e, m_page)
                                                : text::same(e.registration.project, m_project);
        if (member && matches(e))
            out.append(e);
    }
    const auto byDescending = [&](auto key) {
        std::stable_sort(out.begin(), out.end(),
                         [&](const Entry& a, const Entry& b) { return key(a) > key(b); });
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

std::optional<Entry> Library::current() const {
    if (!m_selected)
        return std::nullopt;
    for (const Entry& e : rows()) {
        if (text::same(e.id(), *m_selected))
            return e;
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
    bool unnamed = false;
    for (const Entry& e : rows()) {
        const QString& p = e.registration.project;
        if (p.isEmpty())
            unnamed = true;
        else if (!containsSame(names, p))
            names.append(p);
    }
    if (unnamed)
        names.append(QString());
    return names;
}

QStringList Library::projects() const {
    QStringList names;
    for (const Entry& e : m_snapshot.entries) {
        const QString& p = e.registration.project;
        if (!p.isEmpty() && !containsSame(names, p))
            names.append(p);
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
    const QList<Entry> r = rows();
    setSelected(r.isEmpty() ? std::nullopt : std::optional<QString>(r.first().id()));
}

} // namespace lanthorn
