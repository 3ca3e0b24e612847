/*
 * Looks up recent run times for a list of automations over one read-only connection. The ids are
 * filtered, deduplicated, sorted and capped before the database is opened, then asked one by one
 * until the time budget is spent. Only lookups that succeeded enter the answer.
 */
#include "codexdb/observed_runs.h"

#include "codexdb/database_clock.h"
#include "codexdb/read_only.h"
#include "codexdb/receipts.h"
#include "text/unicode.h"

#include <QTimeZone>
#include <algorithm>

namespace lanthorn::receipts {

namespace {

constexpr qsizetype kMaxAutomations = 200;
constexpr quint64 kBudgetNanoseconds = 800'000'000;
// 2000-01-01 and 2100-01-01, 00:00 UTC, in milliseconds.
constexpr qint64 kEarliest = 946684800000;
constexpr qint64 kLatest = 4102444800000;

} // namespace

std::optional<QHash<QString, QList<Date>>> observedRuns(const QStringList& ids,
                                                        const QString& root) {
    QStringList found;
    for (const QString& id : ids)
        if (isCandidate(id) && !found.contains(id))
            found.append(id);
    if (found.isEmpty())
        return QHash<QString, QList<Date>>{}; // nothing to ask: the file is left untouched
    // Sorted before the cut, so which 200 ids survive does not depend on the caller's order.
    std::sort(found.begin(), found.end(),
              [](const QString& a, const QString& b) { return text::scalarCompare(a, b) < 0; });
    found = found.mid(0, kMaxAutomations);

    const auto runs = ReadOnly::open(root + QStringLiteral("/sqlite/codex.db"));
    if (!runs)
        return std::nullopt;
    const QTimeZone utc = QTimeZone::utc();
    const ReadOnly::Row<Date> row = [&](const Statement& s) -> std::optional<Date> {
        const auto value = s.integer(0);
        if (!value || *value < kEarliest || *value > kLatest)
            return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch(*value, utc);
    };
    QHash<QString, QList<Date>> answer;
    const quint64 start = database_clock::now();
    for (const QString& id : std::as_const(found)) {
        // Tested between lookups, so one already begun is not cut short here.
        if (database_clock::now() - start > kBudgetNanoseconds)
            break;
        // The lookup uses the id without its first six characters; the answer keeps the full id as
        // key.
        if (auto times = runs->read<Date>(kObservedStatement, id.mid(6), row))
            answer.insert(id, std::move(*times));
    }
    return answer;
}

} // namespace lanthorn::receipts
