#include "model/demo_snapshot.h"
#include "model/library.h"
#include "text/dates.h"
#include "text/locale_text.h"

#include <QTest>

using namespace lanthorn;

namespace {
QDateTime at(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}
const Entry& byId(const Snapshot& s, const char* id) {
    for (const Entry& e : s.entries)
        if (e.id() == QLatin1String(id))
            return e;
    qFatal("no entry");
}
} // namespace

class TestDemoSnapshot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        text::setUserLocale("zh_CN");
        text::setDefaultZone("Asia/Shanghai");
    }

    void sixTasksInOrder() {
        const Snapshot s = snapshot::demo(at("2026-12-22T00:10:00Z"), false, false);
        QStringList ids;
        for (const Entry& e : s.entries)
            ids << e.id();
        QCOMPARE(ids, (QStringList{QStringLiteral("report"), QStringLiteral("sync"),
                                   QStringLiteral("draft"), QStringLiteral("daily"),
                                   QStringLiteral("retry"), QStringLiteral("archive")}));
        QVERIFY(s.warnings.isEmpty());
        // 08:10 local: sampled is still 09:30 of the same day.
        QCOMPARE(s.sampled, at("2026-12-22T01:30:00Z"));
        QCOMPARE(byId(s, "sync").job.pid, byId(s, "archive").job.pid);
        QCOMPARE(byId(s, "sync").job.rssBytes, std::optional<qint64>(88080384));
        for (const Entry& e : s.entries) {
            QCOMPARE(e.job.note, Note::demo);
            QVERIFY(!e.job.file);
            QCOMPARE(e.registration.minute, 540);
        }
    }

    void reportReceipts() {
        const Snapshot s = snapshot::demo(at("2026-12-22T05:00:00Z"), false, false);
        const Entry& report = byId(s, "report");
        QCOMPARE(report.receipts.size(), 3);
        QCOMPARE(report.receipts[0].date, at("2026-12-22T00:30:00Z"));
        QCOMPARE(report.receipts[1].date, at("2026-12-21T00:30:00Z"));
        QCOMPARE(report.receipts[2].tokens, std::optional<qint64>(20860));
        QCOMPARE(*report.receipts[0].updated, report.receipts[0].date.addSecs(340));
        const Entry& draft = byId(s, "draft");
        QCOMPARE(draft.receipts.size(), 2);
        QCOMPARE(draft.receipts[1].date, at("2026-12-21T00:30:00Z"));
    }

    void switches() {
        const QDateTime now = at("2026-12-22T05:00:00Z");
        const Snapshot plain = snapshot::demo(now, false, false);
        QCOMPARE(byId(plain, "report").check, Check::of(Check::Case::overdue));
        const Snapshot updated = snapshot::demo(now, false, true);
        QCOMPARE(byId(updated, "report").check, Check::changed(updated.sampled));
        const Snapshot paused = snapshot::demo(now, true, false);
        for (qsizetype i = 0; i < plain.entries.size(); ++i) {
            if (plain.entries[i].id() == QLatin1String("retry")) {
                QCOMPARE(paused.entries[i].job.active, std::optional<bool>(false));
                QCOMPARE(plain.entries[i].job.active, std::optional<bool>(true));
            } else {
                QCOMPARE(paused.entries[i], plain.entries[i]);
            }
        }
        QCOMPARE(snapshot::demo(now, false, false).entries, plain.entries);
    }
};

QTEST_GUILESS_MAIN(TestDemoSnapshot)
#include "test_demo_snapshot.moc"
