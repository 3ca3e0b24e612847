#include "records/records.h"

#include "text/dates.h"
#include "text/unicode.h"

#include <cmath>

namespace lanthorn {

QString sourceName(Source source) {
    switch (source) {
    case Source::launchAgent:
        return QStringLiteral("LaunchAgent");
    case Source::codex:
        return QStringLiteral("Codex");
    case Source::systemd:
        return QStringLiteral("systemd");
    case Source::cron:
        return QStringLiteral("cron");
    }
    return {};
}

QString idPrefix(Source source) {
    switch (source) {
    case Source::launchAgent:
        return QStringLiteral("launch:");
    case Source::codex:
        return QStringLiteral("codex:");
    case Source::systemd:
        return QStringLiteral("systemd:");
    case Source::cron:
        return QStringLiteral("cron:");
    }
    return {};
}

bool countsTokens(Source source) {
    switch (source) {
    case Source::launchAgent:
    case Source::systemd:
    case Source::cron:
        return false;
    case Source::codex:
        return true;
    }
    return false;
}

Source sourceOfKey(const QString& key) {
    for (const Source s : kSources)
        if (key.startsWith(idPrefix(s)))
            return s;
    return Source::launchAgent;
}

bool Registration::configured() const {
    return !project.isEmpty() || !purpose.isEmpty() ||
           !text::same(effect, QStringLiteral("待核对")) || !path.isEmpty() ||
           threshold.has_value();
}

const QStringList& Registration::effects() {
    static const QStringList list{QStringLiteral("待核对"), QStringLiteral("仅本机"),
                                  QStringLiteral("发送或发布"), QStringLiteral("同步或写入")};
    return list;
}

bool Registration::identical(const Registration& o) const {
    // Unit for unit: the texts' own comparison, not the canonical one.
    const auto exact = [](const QString& a, const QString& b) { return a == b; };
    return exact(project, o.project) && exact(purpose, o.purpose) && exact(effect, o.effect) &&
           exact(path, o.path) && minute == o.minute && exact(revision, o.revision) &&
           threshold == o.threshold;
}

QString Check::name() const {
    switch (m_case) {
    case Case::changed:
        return QStringLiteral("changed");
    case Case::none:
        return QStringLiteral("none");
    case Case::waiting:
        return QStringLiteral("waiting");
    case Case::overdue:
        return QStringLiteral("overdue");
    case Case::unavailable:
        return QStringLiteral("unavailable");
    case Case::review:
        return QStringLiteral("review");
    case Case::missing:
        return QStringLiteral("missing");
    }
    return {};
}

bool Check::operator==(const Check& o) const {
    if (m_case != o.m_case)
        return false;
    return m_case != Case::changed || m_date == o.m_date;
}

} // namespace lanthorn
