#include "presentation/editor_rules.h"

#include <cstdio>
#include <limits>

namespace lanthorn::editor_rules {

namespace {

QStringList choices(int count, const char* unit) {
    QStringList out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%02d", i);
        out.append(QString::fromLatin1(buf) + QString::fromUtf8(unit));
    }
    return out;
}

// A stored deadline can be any 64-bit value; the pickers' sums saturate instead of wrapping.
qint64 saturatingAdd(qint64 a, qint64 b) {
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

} // namespace

QStringList hourChoices() {
    return choices(24, " 时");
}

QStringList minuteChoices() {
    return choices(60, " 分");
}

std::optional<int> shownHour(qint64 minute) {
    const qint64 hour = minute / 60;
    if (hour < 0 || hour > 23)
        return std::nullopt;
    return static_cast<int>(hour);
}

std::optional<int> shownMinute(qint64 minute) {
    const qint64 rest = minute % 60;
    if (rest < 0)
        return std::nullopt;
    return static_cast<int>(rest);
}

qint64 withHour(qint64 minute, int hour) {
    return saturatingAdd(qint64{hour} * 60, minute % 60);
}

qint64 withMinute(qint64 minute, int minuteOfHour) {
    return saturatingAdd(minute / 60 * 60, minuteOfHour);
}

QString fileButton(const QString& path) {
    return path.isEmpty() ? QStringLiteral("选择本机文件…") : QStringLiteral("重新选择…");
}

bool showsProjectMenu(const QStringList& projects) {
    return !projects.isEmpty();
}

bool showsThreshold(const Job& job) {
    return countsTokens(job.source);
}

bool showsUsageNote(const Job& job, bool showUsage) {
    return countsTokens(job.source) && !showUsage;
}

bool canPaste(const QString& raw) {
    return !raw.isEmpty();
}

bool showsDeadline(const QString& path) {
    return !path.isEmpty();
}

bool showsRemove(const std::optional<Entry>& forEdit) {
    return forEdit && forEdit->registration.configured();
}

} // namespace lanthorn::editor_rules
