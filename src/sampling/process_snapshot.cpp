#include "sampling/process_snapshot.h"

#include "text/decimal.h"
#include "text/unicode.h"

#include <array>
#include <cmath>
#include <unistd.h>

namespace lanthorn {

namespace {

const QString kLaunchctl = QStringLiteral("/bin/launchctl");
const QString kPs = QStringLiteral("/bin/ps");
const QString kHeader = QStringLiteral("PID\tStatus\tLabel");

constexpr qint64 kLargestKiB = (qint64(1) << 53) - 1;

bool isSpace(QChar c) {
    return c.isSpace();
}

/// The four columns of one line split at white space (empty pieces dropped), or nothing
/// when the line has another number of columns.
std::optional<std::array<QStringView, 4>> columns(QStringView line) {
    std::array<QStringView, 4> out;
    qsizetype count = 0;
    qsizetype i = 0;
    while (i < line.size()) {
        while (i < line.size() && isSpace(line[i]))
            ++i;
        const qsizetype start = i;
        while (i < line.size() && !isSpace(line[i]))
            ++i;
        if (i == start)
            break;
        if (count == 4)
            return std::nullopt;
        out[static_cast<size_t>(count++)] = line.sliced(start, i - start);
    }
    if (count != 4)
        return std::nullopt;
    return out;
}

/// Runs `launchctl list` and reads it.
std::optional<ProcessSnapshot::Listing> launch(const CommandRunner& command,
                                               ProcessSnapshot::Statuses& statuses) {
    const std::optional<QString> output = command(kLaunchctl, {QStringLiteral("list")});
    if (!output)
        return std::nullopt;
    statuses.clear();
    return ProcessSnapshot::parseListing(*output, &statuses);
}

/// How many labels of the whole listing carry each process id.
QHash<qint64, int> sharing(const ProcessSnapshot::Listing& listing) {
    QHash<qint64, int> counts;
    for (auto it = listing.cbegin(); it != listing.cend(); ++it)
        if (it.value() >= 1)
            ++counts[it.value()];
    return counts;
}

} // namespace

std::optional<ProcessSnapshot::Listing> ProcessSnapshot::parseListing(QStringView output,
                                                                      Statuses* statuses) {
    Listing listing;
    bool header = true;
    for (QStringView line : output.tokenize(u'\n', Qt::SkipEmptyParts)) {
        if (header) {
            if (line != kHeader)
                return std::nullopt;
            header = false;
            continue;
        }
        const qsizetype tab1 = line.indexOf(u'\t');
        const qsizetype tab2 = tab1 < 0 ? -1 : line.indexOf(u'\t', tab1 + 1);
        if (tab2 < 0 || line.indexOf(u'\t', tab2 + 1) >= 0)
            return std::nullopt;
        const QStringView pidField = line.first(tab1);
        const QStringView status = line.sliced(tab1 + 1, tab2 - tab1 - 1);
        const QStringView label = line.sliced(tab2 + 1);

        const auto exit = text::decimalInteger(status);
        if (!exit)
            return std::nullopt;
        if (label.isEmpty())
            return std::nullopt;
        qint64 pid = 0;
        if (pidField != u"-") {
            // Unlike the status, a process id is written without a sign.
            const auto value =
                pidField.startsWith(u'+') ? std::nullopt : text::decimalInteger(pidField);
            if (!value || *value < 1)
                return std::nullopt;
            pid = *value;
        }
        // Labels are equal when canonically equivalent, so the key is the composed form.
        const QString key = text::canonical(label.toString());
        if (listing.contains(key))
            return std::nullopt;
        listing.insert(key, pid);
        if (statuses)
            statuses->insert(key, *exit);
    }
    if (header)
        return std::nullopt;
    return listing;
}

ProcessSnapshot::UsageTable
ProcessSnapshot::parseUsage(QStringView output, const QSet<qint64>& candidates, qint64 uid) {
    UsageTable usage;
    for (QStringView line : output.tokenize(u'\n', Qt::SkipEmptyParts)) {
        const auto split = columns(line);
        if (!split)
            continue;
        const std::array<QStringView, 4>& piece = *split;
        const auto pid = text::decimalInteger(piece[0]);
        if (!pid || !candidates.contains(*pid))
            continue;
        const auto owner = text::decimalInteger(piece[1]);
        if (!owner || *owner != uid)
            continue;
        const auto cpu = text::decimalReal(piece[2]);
        if (!cpu || !std::isfinite(*cpu) || *cpu < 0)
            continue;
        const auto kib = text::decimalInteger(piece[3]);
        if (!kib || *kib < 0 || *kib > kLargestKiB)
            continue;
        // + 0.0 turns a negative zero into zero, so it never shows as "-0.0%".
        usage.insert(*pid, Usage{*cpu + 0.0, *kib * 1024});
    }
    return usage;
}

ProcessSnapshot::ProcessSnapshot(const QSet<QString>& labels, const CommandRunner& command,
                                 Warnings& warnings) {
    if (labels.isEmpty())
        return;

    // The closing listing's status column: the latest word on each label's last exit.
    Statuses statuses;
    const std::optional<Listing> first = launch(command, statuses);
    if (!first) {
        warnings.insert(Warning::listingMissing);
        return;
    }

    QHash<QString, QString> keys; // label -> listing key
    keys.reserve(labels.size());
    QSet<qint64> candidates;
    for (const QString& label : labels) {
        const QString key = text::canonical(label);
        keys.insert(label, key);
        const qint64 pid = first->value(key, 0);
        if (pid >= 1)
            candidates.insert(pid);
    }

    UsageTable usage;
    std::optional<Listing> second = first;
    if (!candidates.isEmpty()) {
        const qint64 uid = static_cast<qint64>(::getuid());
        const std::optional<QString> ps =
            command(kPs, {QStringLiteral("-U"), QString::number(uid), QStringLiteral("-o"),
                          QStringLiteral("pid=,uid=,pcpu=,rss=")});
        if (ps)
            usage = parseUsage(*ps, candidates, uid);
        else
            warnings.insert(Warning::usageMissing);
        second = launch(command, statuses);
        if (!second) {
            warnings.insert(Warning::secondListingMissing);
            return;
        }
    }

    const QHash<qint64, int> shared1 = sharing(*first);
    const QHash<qint64, int> shared2 = sharing(*second);

    for (const QString& label : labels) {
        const QString& key = keys[label];
        const auto p1 = first->constFind(key);
        const auto p2 = second->constFind(key);
        const bool in1 = p1 != first->cend();
        const bool in2 = p2 != second->cend();
        if (in1 != in2 || (in1 && p1.value() != p2.value())) {
            warnings.insert(Warning::stateChanged);
            continue;
        }
        Entry entry;
        if (!in1) {
            entry.note = Note::notLoaded;
        } else if (p1.value() == 0) {
            entry.loaded = true;
            entry.lastExit = statuses.value(key);
            entry.note = Note::noProcess;
        } else {
            const qint64 pid = p1.value();
            entry.loaded = true;
            entry.lastExit = statuses.value(key);
            entry.pid = pid;
            if (shared1.value(pid) != 1 || shared2.value(pid) != 1) {
                entry.note = Note::sharedProcess;
            } else if (const auto used = usage.constFind(pid); used != usage.cend()) {
                entry.cpu = used->cpu;
                entry.rss = used->rssBytes;
                entry.note = Note::measured;
            } else {
                entry.note = Note::unmeasured;
            }
        }
        entries.insert(label, entry);
    }
}

} // namespace lanthorn
