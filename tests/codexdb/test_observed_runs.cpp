// When each automation ran lately, read from a real run database in a temporary home.
#include "codexdb/observed_runs.h"
#include "support/temp_home.h"
#include "writable_database.h"

#include <QDateTime>
#include <QTest>

using namespace lanthorn;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 kDay = 86'400'000;

} // namespace

class TestObservedRuns : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lastEightDaysAndTheFirstRun() {
        test::TempHome home;
        home.mkdir(u".codex/sqlite"_s);
        test::WritableDatabase db(home.file(u".codex/sqlite/codex.db"_s));
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        QVERIFY2(db.exec(test::kCodexSchema), qPrintable(db.error()));
        const QString runs =
            u"INSERT INTO automations VALUES('daily','cron',NULL,%1),('remote','cron','h',%1),"
            "('other','heartbeat',NULL,%1),('bad','cron',NULL,%1),('quiet','cron',NULL,NULL);"
            "INSERT INTO automation_runs VALUES('daily',%2,NULL),('daily',%3,NULL),"
            "('daily',%4,NULL),('daily',%5,NULL),('remote',%2,NULL),('other',%2,NULL),"
            "('bad',%2,NULL),('bad','yesterday',NULL);"_s.arg(now - kDay)
                .arg(now - kDay)       // in the window
                .arg(now - 7 * kDay)   // in the window
                .arg(now - 9 * kDay)   // before it, and not the first run
                .arg(now - 20 * kDay); // the first run on record
        QVERIFY2(db.exec(runs), qPrintable(db.error()));

        const auto answer =
            receipts::observedRuns({u"codex:daily"_s, u"codex:remote"_s, u"codex:other"_s,
                                    u"codex:bad"_s, u"codex:quiet"_s, u"launch:daily"_s},
                                   home.file(u".codex"_s));
        QVERIFY(answer);
        const auto ms = [](const QList<Date>& dates) {
            QList<qint64> out;
            for (const Date& d : dates)
                out.append(d.toMSecsSinceEpoch());
            return out;
        };
        QCOMPARE(ms(answer->value(u"codex:daily"_s)),
                 (QList<qint64>{now - kDay, now - 7 * kDay, now - 20 * kDay}));
        // Only local schedules; a run without a time spoils its automation's answer, which is
        // then unknown rather than empty; an automation that never ran has an empty answer.
        QCOMPARE(answer->value(u"codex:remote"_s), QList<Date>{});
        QVERIFY(answer->contains(u"codex:remote"_s));
        QVERIFY(answer->contains(u"codex:other"_s));
        QVERIFY(!answer->contains(u"codex:bad"_s));
        QVERIFY(answer->contains(u"codex:quiet"_s));
        QVERIFY(!answer->contains(u"launch:daily"_s));
    }

    void withoutADatabaseNothingIsKnown() {
        test::TempHome home;
        QCOMPARE(receipts::observedRuns({u"codex:daily"_s}, home.file(u".codex"_s)), std::nullopt);
        // No automation to ask about: no file is looked at.
        const auto none = receipts::observedRuns({u"launch:x"_s}, home.file(u".codex"_s));
        QVERIFY(none && none->isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestObservedRuns)
#include "test_observed_runs.moc"
