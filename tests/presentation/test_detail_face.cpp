#include "presentation/detail_face.h"
#include "presentation/entry_texts.h"
#include "text/dates.h"
#include "text/locale_text.h"

#include "support/entries.h"

#include <QMetaProperty>
#include <QTest>

using namespace lanthorn;
using namespace Qt::Literals::StringLiterals;

namespace {

using test::agent;
using test::codex;

Receipt counted(std::optional<qint64> tokens) {
    Receipt r;
    r.date = QDateTime::fromSecsSinceEpoch(1700000000);
    r.tokens = tokens;
    return r;
}

Entry sibling(const QString& id, const QString& project) {
    Entry e = agent();
    e.job.id = id;
    e.job.title = id;
    e.registration.project = project;
    return e;
}

} // namespace

Q_DECLARE_METATYPE(Entry)

class TestDetailFace : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        text::setUserLocale("zh_CN");
        text::setDefaultZone("Asia/Shanghai");
    }

    // Without an entry every entry text is empty and nothing is offered, but the headings
    // and labels stand, since the pane lays them out whatever it shows.
    void noEntry() {
        DetailContext demo;
        demo.demo = true;
        const DetailFace s = detailFace(nullptr, {}, demo);
        QVERIFY(!s.present);
        QVERIFY(s.demo);
        QVERIFY(s.title.isEmpty() && s.icon.isEmpty() && s.subtitle.isEmpty());
        QVERIFY(s.relatedNote.isEmpty());
        for (const DetailPair& p : s.sourcePairs)
            QVERIFY2(p.value.isEmpty() && !p.label.isEmpty(), qPrintable(p.name));
        QVERIFY(!s.stale && !s.showsOutcome && !s.codex && !s.canEdit && !s.showsManage);
        QVERIFY(!s.showsNoRecordsNote && !s.showsCountsLink && !s.hasRelated);
        QCOMPARE(s.outcomeTitle, u"文件检查"_s);
        QCOMPARE(s.editTitle, u"登记与文件检查…"_s);
        QCOMPARE(s.cpuTitle, u"CPU"_s);
    }

    // Every text the pane reads off the face is filled for an entry; a label left empty
    // would leave a blank heading on screen.
    void everyLabelFilled() {
        const Entry e = codex();
        const DetailFace s = detailFace(&e, {}, {});
        const QMetaObject& mo = DetailFace::staticMetaObject;
        for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i) {
            const QMetaProperty p = mo.property(i);
            const QByteArray name = p.name();
            if (!name.endsWith("Title") && !name.endsWith("Label") && !name.endsWith("Note") &&
                !name.endsWith("Link"))
                continue;
            // The entry's own notes are empty for a bare Codex entry.
            static const QList<QByteArray> own{"purposeNote", "recordsNote", "processNote",
                                               "programNote", "jobNote",     "sourceNote"};
            if (own.contains(name))
                continue;
            QVERIFY2(!p.readOnGadget(&s).toString().isEmpty(), name.constData());
        }
        QCOMPARE(s.title, u"x"_s);
    }

    // What only a Codex entry shows: the threshold pair and its note, the records and the
    // offer when there are none; and the shows* flags follow their texts.
    void costSection_data() {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<bool>("demo");
        QTest::addColumn<bool>("showUsage");
        QTest::addColumn<bool>("showsThreshold");
        QTest::addColumn<bool>("over");
        QTest::addColumn<bool>("uncounted");
        QTest::addColumn<bool>("hasRecords");
        QTest::addColumn<bool>("noRecordsNote");
        QTest::addColumn<bool>("countsLink");

        Entry over = codex();
        over.registration.threshold = 100;
        over.receipts = {counted(150), counted(std::nullopt)};
        Entry uncounted = over;
        uncounted.receipts = {counted(std::nullopt)};
        Entry agentWithThreshold = agent();
        agentWithThreshold.registration.threshold = 100;
        agentWithThreshold.receipts = {counted(150)};

        QTest::newRow("codex over its threshold")
            << over << false << true << true << true << false << true << false << false;
        QTest::newRow("codex without a count")
            << uncounted << false << true << true << false << true << true << false << false;
        QTest::newRow("agent: threshold and records are not its own")
            << agentWithThreshold << false << true << false << false << false << false << false
            << false;
        QTest::newRow("codex without records, reading refused")
            << codex() << false << false << false << false << false << false << false << true;
        QTest::newRow("codex without records, reading allowed")
            << codex() << false << true << false << false << false << false << true << false;
        QTest::newRow("codex without records, demonstration")
            << codex() << true << false << false << false << false << false << true << false;
    }
    void costSection() {
        QFETCH(Entry, entry);
        DetailContext context;
        QFETCH(bool, demo);
        QFETCH(bool, showUsage);
        context.demo = demo;
        context.showUsage = showUsage;
        const DetailFace s = detailFace(&entry, {}, context);
        QCOMPARE(s.codex, (entry.job.source == Source::codex));
        QTEST(s.showsThreshold, "showsThreshold");
        QTEST(s.overThreshold, "over");
        QTEST(s.uncounted, "uncounted");
        QTEST(s.hasRecords, "hasRecords");
        QCOMPARE(s.recordsNote.isEmpty(), !s.hasRecords);
        QTEST(s.showsNoRecordsNote, "noRecordsNote");
        QTEST(s.showsCountsLink, "countsLink");
        QCOMPARE(s.showsProcessNote, !s.processNote.isEmpty());
        QCOMPARE(s.processNote.isEmpty(), (entry.job.source == Source::codex));
    }

    // The source pairs stand in the table's order and show only when their value is known;
    // the trigger and the effect stand always.
    void sourcePairsFollowTheirValues() {
        Entry e = agent();
        DetailFace s = detailFace(&e, {}, {});
        QStringList names;
        for (const DetailPair& p : s.sourcePairs)
            names.append(p.name);
        QCOMPARE(names, (QStringList{u"schedule"_s, u"nextRun"_s, u"effect"_s, u"pid"_s,
                                     u"lastExit"_s, u"folder"_s}));
        const auto shown = [&](const char16_t* name) { return s.pair(name)->shown; };
        QVERIFY(shown(u"schedule") && shown(u"effect"));
        QVERIFY(!shown(u"pid") && !shown(u"folder") && !shown(u"lastExit") && !s.showsJobNote);
        e.job.pid = 4242;
        e.job.folder = u"/Users/me/work/nightly"_s;
        e.job.lastExit = 0;
        e.job.note = Note::noProcess;
        s = detailFace(&e, {}, {});
        QVERIFY(shown(u"pid") && shown(u"folder") && shown(u"lastExit") && s.showsJobNote);
        QCOMPARE(s.pair(u"pid")->value, u"4242"_s);
        QCOMPARE(s.pair(u"folder")->value, u"nightly"_s);
        QCOMPARE(s.pair(u"pid")->label, u"进程编号"_s);
        QVERIFY(s.pair(u"pid")->figures && !s.pair(u"folder")->figures);
        QVERIFY(!s.pair(u"id"));
    }

    // The related note counts the others; with none it says so, and no rows are offered.
    void relatedEntries() {
        const Entry e = sibling(u"a"_s, u"P"_s);
        const DetailFace alone = detailFace(&e, {}, {});
        QVERIFY(!alone.hasRelated);
        QVERIFY(!alone.relatedNote.isEmpty());
        const DetailFace with = detailFace(&e, {sibling(u"b"_s, u"P"_s)}, {});
        QVERIFY(with.hasRelated);
        QVERIFY(!with.relatedNote.isEmpty());
        QVERIFY(with.relatedNote != alone.relatedNote);
    }

    // The manage link is never offered in demonstration mode; the edit button follows the
    // entry, not the mode.
    void actionBar() {
        Entry e = agent();
        e.job.file = u"/Users/me/Library/LaunchAgents/x.plist"_s;
        DetailContext demo;
        demo.demo = true;
        QVERIFY(detailFace(&e, {}, {}).showsManage);
        QVERIFY(!detailFace(&e, {}, demo).showsManage);
        QVERIFY(detailFace(&e, {}, demo).canEdit);
        QVERIFY(!detailFace(&e, {}, demo).showsSourceNote);
    }

    // A daily automation that missed its runs says so in the pane, on its row and on the
    // attention page; one that met them all only counts them.
    void missedRuns_data() {
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("observed");
        QTest::addColumn<int>("missed");
        QTest::addColumn<int>("streak");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("statusLine");
        QTest::addColumn<bool>("attention");
        QTest::newRow("all met") << 7 << 7 << 0 << 0 << u"已启用"_s << u"已启用"_s << false;
        QTest::newRow("one in the middle")
            << 7 << 6 << 1 << 0 << u"已启用"_s << u"已启用"_s << false;
        QTest::newRow("the last one") << 7 << 6 << 1 << 1 << u"漏跑"_s << u"漏跑"_s << true;
        QTest::newRow("the last three")
            << 7 << 4 << 3 << 3 << u"漏跑"_s << u"连续漏跑 3 次"_s << true;
    }
    void missedRuns() {
        QFETCH(int, expected);
        QFETCH(int, observed);
        QFETCH(int, missed);
        QFETCH(int, streak);
        Entry e = codex();
        e.job.active = true;
        text::RunHealth h{expected, observed, {}, streak};
        // 2026-03-20 09:00 in Shanghai, and the days before.
        for (int i = 0; i < missed; ++i)
            h.missed.append(QDateTime::fromSecsSinceEpoch(1773968400 - i * 86400));
        e.runs = h;
        QTEST(entry_texts::state(e), "state");
        QTEST(entry_texts::statusLine(e), "statusLine");
        QTEST(entry_texts::attention(e), "attention");
        const DetailFace s = detailFace(&e, {}, {});
        QVERIFY(s.showsRuns);
        QCOMPARE(s.runsTitle, u"最近 7 天"_s);
        QCOMPARE(s.runsLine, u"应运行 %1 次，实际 %2 次"_s.arg(expected).arg(observed));
        if (missed == 0)
            QCOMPARE(s.missedLine, QString());
        if (missed == 3)
            QCOMPARE(s.missedLine, u"漏跑：03/20 09:00、03/19 09:00、03/18 09:00"_s);
        QCOMPARE(s.streakLine, streak >= 2 ? u"连续漏跑 %1 次"_s.arg(streak) : QString());
        QCOMPARE(s.todayLine, QString()); // no runs with counts
        // Today's runs' counts add up; yesterday's do not count.
        DetailContext now;
        now.sampled = QDateTime::fromSecsSinceEpoch(1773968400 + 3600);
        e.receipts = {Receipt{now.sampled.addSecs(-600), std::nullopt, 1200},
                      Receipt{now.sampled.addSecs(-1800), std::nullopt, 34000},
                      Receipt{now.sampled.addDays(-1), std::nullopt, 500000}};
        QCOMPARE(detailFace(&e, {}, now).todayLine, u"今天共 35,200 Token"_s);
        // Nothing of it for an automation without the comparison.
        e.runs.reset();
        QVERIFY(!detailFace(&e, {}, {}).showsRuns);
    }
};

QTEST_GUILESS_MAIN(TestDetailFace)
#include "test_detail_face.moc"
