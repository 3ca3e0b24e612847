#include "registrations/file_check.h"

#include "platform/file_paths.h"
#include "text/dates.h"

#include <QTimeZone>

namespace lanthorn::registrations {

Check evaluate(const Registration& registration, const Date& at, const text::Calendar& calendar) {
    const Check unavailable = Check::of(Check::Case::unavailable);
    const QString& path = registration.path;
    if (path.isEmpty())
        return Check::of(Check::Case::none);
    if (registration.minute < 0 || registration.minute > 1439)
        return unavailable;
    // Never expanded: "~/x" or "x" name nothing we could vouch for.
    if (!path.startsWith(u'/'))
        return unavailable;
    // A file reached through a link anywhere on its path is never judged.
    if (!platform::reachedWithoutLinks(path))
        return unavailable;
    const auto info = platform::itemInfo(path);
    if (!info || !info->regularFile || info->symbolicLink)
        return unavailable;
    // Compared at the clock's own precision (milliseconds); a file dated ahead of the
    // evaluation time is not trusted.
    if (!at.isValid() || info->modifiedMSecs > at.toMSecsSinceEpoch())
        return unavailable;

    // The deadline comes first, so a day without one leaves even a fresh file unverified.
    const int minute = static_cast<int>(registration.minute);
    const auto deadline = text::dayAt(at, minute / 60, minute % 60, 0, calendar);
    if (!deadline)
        return unavailable;

    const Date modified = QDateTime::fromMSecsSinceEpoch(info->modifiedMSecs, QTimeZone::utc());
    if (text::sameDay(modified, at, calendar))
        return Check::changed(modified);
    return at >= *deadline ? Check::of(Check::Case::overdue) : Check::of(Check::Case::waiting);
}

} // namespace lanthorn::registrations
