#pragma once

#include "model/library.h"
#include "support/settings_file.h"
#include "text/dates.h"
#include "text/locale_text.h"

#include <QDateTime>
#include <QTest>
#include <memory>
#include <mutex>

namespace lanthorn::test {

/// One task for the views' tests.
inline Entry task(const QString& id, Source source, std::optional<bool> active,
                  const QString& project = {}) {
    Entry e;
    e.job.id = id;
    e.job.title = id.section(u':', 1);
    e.job.source = source;
    e.job.active = active;
    e.job.schedule = QStringLiteral("每天 08:30");
    e.registration.project = project;
    e.check = Check::of(Check::Case::none);
    return e;
}

/// Five tasks that between them touch every page, both sources and a project named like a page.
inline Snapshot sampleReading() {
    Snapshot s;
    Entry daily =
        task(QStringLiteral("codex:daily"), Source::codex, true, QStringLiteral("经营日报"));
    daily.receipts = {Receipt{QDateTime::currentDateTimeUtc(), std::nullopt, 1200}};
    Entry sync =
        task(QStringLiteral("launch:sync"), Source::launchAgent, true, QStringLiteral("经营日报"));
    sync.job.pid = 42;
    sync.job.cpu = 3.5;
    sync.job.rssBytes = 50LL * 1024 * 1024;
    Entry old = task(QStringLiteral("launch:old"), Source::launchAgent, false);
    old.job.file = QStringLiteral("/tmp/old.plist");
    Entry odd = task(QStringLiteral("launch:odd"), Source::launchAgent, std::nullopt,
                     QStringLiteral("Codex"));
    Entry blank = task(QStringLiteral("launch:blank"), Source::launchAgent, true);
    blank.registration.path = QStringLiteral("/tmp/report.txt");
    s.entries = {daily, sync, old, odd, blank};
    s.sampled = QDateTime::currentDateTimeUtc();
    return s;
}

/// A real Library on a temporary preferences file whose scans return `reading` (which the
/// test may change between scans).
class ReadingLibrary {
public:
    explicit ReadingLibrary(Snapshot reading = sampleReading(), Library::Clock clock = {})
        : m_reading(std::make_shared<Guarded>()) {
        m_reading->snapshot = std::move(reading);
        auto shared = m_reading;
        library = std::make_unique<Library>(
            prefs.get(), nullptr,
            [shared](const Registrations&, bool) {
                std::lock_guard lock(shared->mutex);
                ++shared->scans;
                return shared->snapshot;
            },
            std::move(clock));
    }

    /// Turns reading on and waits for the first scan.
    [[nodiscard]] bool turnReadingOn() {
        library->turnReadingOn();
        return QTest::qWaitFor([&] { return !library->working(); }, 5000);
    }
    /// Lets the next scan return this snapshot.
    void setReading(Snapshot s) {
        std::lock_guard lock(m_reading->mutex);
        m_reading->snapshot = std::move(s);
    }
    [[nodiscard]] int scans() const {
        std::lock_guard lock(m_reading->mutex);
        return m_reading->scans;
    }

    SettingsFile prefs;
    std::unique_ptr<Library> library;

private:
    struct Guarded {
        std::mutex mutex;
        Snapshot snapshot;
        int scans = 0;
    };
    std::shared_ptr<Guarded> m_reading;
};

/// The fixed locale and zone of the views' tests.
inline void fixLocale() {
    text::setUserLocale("zh_CN");
    text::setDefaultZone("Asia/Shanghai");
}

} // namespace lanthorn::test
