#include "agent_output_view.h"

#include "discovery/log_tail.h"
#include "presentation/output_texts.h"

#include <QDateTime>
#include <QTimeZone>

namespace lanthorn {

namespace {

QList<LineBlock> allAs(const Entry& entry, output_texts::Reading reading) {
    QList<LineBlock> blocks;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QString& path : output_texts::logPaths(entry.job))
        blocks.append(output_texts::block(path, reading, {}, std::nullopt, now));
    return blocks;
}

output_texts::Reading readingOf(inventory::LogTail::Outcome outcome) {
    switch (outcome) {
    case inventory::LogTail::Outcome::lines:
        return output_texts::Reading::lines;
    case inventory::LogTail::Outcome::missing:
        return output_texts::Reading::missing;
    case inventory::LogTail::Outcome::empty:
        return output_texts::Reading::empty;
    case inventory::LogTail::Outcome::refused:
        break;
    }
    return output_texts::Reading::refused;
}

} // namespace

QList<LineBlock> AgentOutputView::pending(const Entry& entry) const {
    return allAs(entry, output_texts::Reading::pending);
}

QList<LineBlock> AgentOutputView::late(const Entry& entry) const {
    return allAs(entry, output_texts::Reading::refused);
}

LineBlocksView::Reader AgentOutputView::reader(const Entry& entry) const {
    return [paths = output_texts::logPaths(entry.job)] {
        QList<LineBlock> blocks;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const QString& path : paths) {
            const inventory::LogTail tail = inventory::readLogTail(path);
            std::optional<QDateTime> modified;
            if (tail.modifiedMSecs)
                modified = QDateTime::fromMSecsSinceEpoch(*tail.modifiedMSecs, QTimeZone::utc());
            blocks.append(
                output_texts::block(path, readingOf(tail.outcome), tail.lines, modified, now));
        }
        return blocks;
    };
}

} // namespace lanthorn
