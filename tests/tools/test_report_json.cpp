// The streamed report against the same report built as a QJsonDocument: byte for byte.
#include "tools/report_json.h"

#include "alerts/verdict.h"
#include "presentation/detail_texts.h"
#include "presentation/entry_texts.h"
#include "presentation/exit_status.h"
#include "presentation/reading_texts.h"
#include "text/next_run.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace lanthorn;
using namespace Qt::StringLiterals;

namespace {

// The document form the report had before it was streamed: the reference layout.
QJsonValue date(const std::optional<QDateTime>& d) {
    if (!d || !d->isValid())
        return QJsonValue::Null;
    const QDateTime local = d->toLocalTime();
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

template <typename T> QJsonValue optional(const std::optional<T>& v) {
    if (!v)
        return QJsonValue::Null;
    if constexpr (std::is_same_v<T, qint64>)
        return QJsonValue(static_cast<qint64>(*v));
    else
        return QJsonValue(*v);
}

QJsonObject entryDocument(const Entry& e, const QDateTime& sampled) {
    const Registration& r = e.registration;
    QJsonObject registration{{"project", r.project}, {"purpose", r.purpose},
                             {"effect", r.effect},   {"path", r.path},
                             {"minute", r.minute},   {"revision", r.revision}};
    if (r.threshold)
        registration.insert("threshold", *r.threshold);
    QJsonObject check{{"case", e.check.name()}};
    if (e.check.is(Check::Case::changed))
        check.insert("date", date(e.check.date()));
    QJsonArray records;
    for (const Receipt& x : e.receipts)
        records.append(QJsonObject{
            {"date", date(x.date)}, {"updated", date(x.updated)}, {"tokens", optional(x.tokens)}});
    const Job& j = e.job;
    const QJsonValue lastExit =
        j.lastExit ? QJsonValue(QJsonObject{{"code", *j.lastExit},
                                            {"text", exit_status::text(*j.lastExit)}})
                   : QJsonValue(QJsonValue::Null);
    const auto alert = alerts::verdict(e);
    QJsonValue runs;
    if (e.runs && j.source == Source::codex) {
        QJsonArray missed;
        for (const QDateTime& d : e.runs->missed)
            missed.append(date(d));
        runs = QJsonObject{{"expected", e.runs->expected},
                           {"observed", e.runs->observed},
                           {"missed", missed},
                           {"streak", e.runs->streak}};
    }
    return QJsonObject{
        {"runs", runs},
        {"id", j.id},
        {"alert", alert ? QJsonValue(alerts::name(*alert)) : QJsonValue()},
        {"lastExit", lastExit},
        // A task known to be off has no next run.
        {"nextRun", j.active == false ? QJsonValue(QJsonValue::Null)
                                      : date(text::nextRun(j.calendar, sampled, text::Calendar{}))},
        {"programProblem", optional(detail_texts::programProblem(j).isEmpty()
                                        ? std::nullopt
                                        : std::optional(detail_texts::programProblem(j)))},
        {"title", j.title},
        {"source", sourceName(j.source)},
        {"active", optional(j.active)},
        {"pid", optional(j.pid)},
        {"cpu", optional(j.cpu)},
        {"rssBytes", optional(j.rssBytes)},
        {"schedule", j.schedule},
        {"file", optional(j.file)},
        {"folder", optional(j.folder)},
        {"note", entry_texts::note(j)},
        {"registration", registration},
        {"check", check},
        {"checkLabel", entry_texts::checkLabel(e.check)},
        {"records", records},
        {"state", entry_texts::state(e)},
        {"icon", entry_texts::icon(e)},
        {"memoryText", entry_texts::memoryText(e)},
        {"tokenText", entry_texts::tokenText(e)},
        {"shortCost", entry_texts::shortCost(e)},
        {"statusLine", entry_texts::statusLine(e)},
        {"attention", entry_texts::attention(e)},
        {"overThreshold", entry_texts::overThreshold(e)}};
}

QByteArray document(const Snapshot& s) {
    QJsonArray entries;
    for (const Entry& e : s.entries)
        entries.append(entryDocument(e, s.sampled));
    QJsonArray refused;
    for (const RefusedFile& f : s.refused)
        refused.append(QJsonObject{{"file", f.file}, {"reason", reading_texts::refusal(f.reason)}});
    return QJsonDocument(QJsonObject{{"sampled", date(s.sampled)},
                                     {"refused", refused},
                                     {"warnings", QJsonArray::fromStringList(s.warnings)},
                                     {"entries", entries}})
        .toJson(QJsonDocument::Indented);
}

const QDateTime kAt =
    QDateTime::fromString(QStringLiteral("2026-03-02T08:30:15.250Z"), Qt::ISODateWithMs);

Entry agent(int i) {
    Entry e;
    e.job.id = QStringLiteral("launch:com.example.agent%1").arg(i);
    e.job.title = QStringLiteral("com.example.agent%1").arg(i);
    e.job.source = Source::launchAgent;
    e.job.schedule = QStringLiteral("每 %1 分钟").arg(i + 1);
    e.job.file = QStringLiteral("/Users/me/Library/LaunchAgents/a%1.plist").arg(i);
    return e;
}

// The arguments of one roff request line, quotes taken off.
QStringList roffArguments(const QString& line) {
    QStringList out;
    QString current;
    bool quoted = false;
    bool any = false;
    for (const QChar c : line.mid(line.indexOf(u' ') + 1)) {
        if (c == u'"') {
            quoted = !quoted;
            any = true;
        } else if (c == u' ' && !quoted) {
            if (any || !current.isEmpty())
                out.append(current);
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    if (any || !current.isEmpty())
        out.append(current);
    return out;
}

// The names set in bold on one line of a man page: .B, the bold places of .BR and .RB, and
// \fB...\fR runs.
QSet<QString> boldNames(const QString& line) {
    QStringList bold;
    const QStringList args = roffArguments(line);
    if (line.startsWith(u".B "_s))
        bold = args;
    else if (line.startsWith(u".BR "_s) || line.startsWith(u".RB "_s))
        for (qsizetype i = line.startsWith(u".BR "_s) ? 0 : 1; i < args.size(); i += 2)
            bold.append(args[i]);
    static const QRegularExpression inlineBold(u"\\\\fB(.*?)\\\\f[RP]"_s);
    for (auto m = inlineBold.globalMatch(line); m.hasNext();)
        bold.append(m.next().captured(1));
    static const QRegularExpression name(u"[A-Za-z][A-Za-z0-9]*"_s);
    QSet<QString> out;
    for (const QString& b : bold)
        for (auto m = name.globalMatch(b); m.hasNext();)
            out.insert(m.next().captured(0));
    return out;
}

// The member names of every object in value, at any depth, except those of entry objects.
void nestedKeys(const QJsonValue& value, QSet<QString>& out) {
    if (value.isArray()) {
        for (const QJsonValue v : value.toArray())
            nestedKeys(v, out);
    } else if (value.isObject()) {
        const QJsonObject o = value.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            out.insert(it.key());
            nestedKeys(it.value(), out);
        }
    }
}

// Every member the report can write, each kind of value once at least.
Snapshot everyKind() {
    Snapshot every;
    every.sampled = kAt;
    every.warnings = {QStringLiteral("部分配置目录不可访问，清单可能不完整。"),
                      QStringLiteral("目录条目较多，只检查了前 1,024 项。")};
    for (int i = 0; i < 6; ++i) {
        Entry e = agent(i);
        e.job.active = i % 3 == 0 ? std::nullopt : std::optional<bool>(i % 2 == 0);
        if (i % 2 == 0) {
            e.job.pid = 4'000'000'000LL + i;
            e.job.cpu = std::vector<double>{0.0, 0.1, 12.5, 100.0, 3.3333333, 1e-7}[size_t(i)];
            e.job.rssBytes = qint64(i + 1) * 9'007'199'254'740'993LL / 7;
        }
        e.job.folder = i == 1 ? std::nullopt : std::optional<QString>(QStringLiteral("/p"));
        e.job.note = i == 2 ? Note::measured : Note::none;
        e.registration.project = i % 2 ? QStringLiteral("经营日报") : QString();
        e.registration.path = i == 3 ? QStringLiteral("/Users/me/daily.md") : QString();
        if (i == 4)
            e.registration.threshold = 5000;
        if (i == 5)
            e.registration.threshold = 0;
        e.check = i == 1   ? Check::changed(kAt)
                  : i == 2 ? Check::changed(QDateTime())
                  : i == 3 ? Check::of(Check::Case::overdue)
                           : Check::of(Check::Case::none);
        // The facts launchd and the files give: an exit status, a calendar, a program
        // problem; a Codex task carries a calendar only.
        e.job.lastExit = i == 0   ? std::optional<qint64>(-9)
                         : i == 1 ? std::optional<qint64>(78)
                                  : std::nullopt;
        if (i == 1 || i == 4) {
            text::CalendarRule r;
            r.hour = 8;
            r.minute = 0;
            e.job.calendar = {r};
        }
        if (i == 2)
            e.job.programProblem = platform::ProgramProblem::tilde;
        if (i >= 3) {
            e.job.source = Source::codex;
            e.receipts = {Receipt{kAt, kAt.addSecs(90), qint64(i) * 12'345},
                          Receipt{kAt.addDays(-1), std::nullopt, std::nullopt}};
        }
        // Expected against observed runs: met, one missed, none missed at all.
        if (i == 4)
            e.runs = text::RunHealth{7, 6, {kAt.addDays(-1), kAt.addDays(-3)}, 1};
        if (i == 5)
            e.runs = text::RunHealth{3, 3, {}, 0};
        every.entries.append(e);
    }
    every.refused = {{QStringLiteral("a.plist"), Refusal::symbolicLink},
                     {QStringLiteral("b \"c\".plist"), Refusal::duplicateLabel}};
    return every;
}

} // namespace

Q_DECLARE_METATYPE(Snapshot)

class TestReportJson : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qputenv("TZ", "Asia/Shanghai"); }

    void sameBytesAsTheDocument_data() {
        QTest::addColumn<Snapshot>("snapshot");

        QTest::newRow("empty scan") << Snapshot{};

        QTest::newRow("every field and kind") << everyKind();

        // Outside text goes out unchanged: every escape, both UTF-8 lengths, a pair and a
        // lone surrogate.
        Snapshot hostile;
        hostile.sampled = kAt;
        Entry e = agent(0);
        e.job.title = QStringLiteral("quote \" backslash \\ slash / tab \t line \n cr \r");
        e.job.schedule = QString::fromUtf16(u"\x01\x08\x0c\x1f\x7f é 𝄞 \u2028 ");
        e.job.schedule.append(QChar(0xd800)).append(u'x').append(QChar(0xdc00));
        e.registration.purpose = QStringLiteral("整理 «数据» ١٢٣");
        e.registration.revision = QStringLiteral("sha256:00ff");
        hostile.entries = {e};
        hostile.warnings = {QStringLiteral("注意 \"引号\"")};
        QTest::newRow("hostile text") << hostile;

        // Many entries: the stream flushes in pieces and the pieces join up.
        Snapshot large;
        large.sampled = kAt;
        for (int i = 0; i < 600; ++i)
            large.entries.append(agent(i));
        QTest::newRow("many pieces") << large;

        // One text needing more room than a piece holds, after other output.
        Snapshot longText;
        longText.sampled = kAt;
        longText.entries = {agent(0), agent(1)};
        longText.entries[1].job.schedule = QString(12'000, QChar(u'晓')) + u"\"end"_qs;
        QTest::newRow("a text longer than a piece") << longText;
    }
    void newFieldsAsWritten() {
        Snapshot s;
        s.sampled = kAt; // 16:30 in Shanghai
        Entry e = agent(0);
        e.job.lastExit = -9;
        text::CalendarRule r;
        r.hour = 8;
        r.minute = 0;
        e.job.calendar = {r};
        e.job.programProblem = platform::ProgramProblem::notExecutable;
        // Logs may be private and large: the report names neither them nor what they hold.
        e.job.errorLog = QStringLiteral("/Users/me/Library/Logs/private-name.err");
        s.entries = {e, agent(1)};
        s.refused = {{QStringLiteral("z.plist"), Refusal::unparsable},
                     {QStringLiteral("a.plist"), Refusal::tooLarge}};
        const QJsonObject root =
            QJsonDocument::fromJson(QByteArray::fromStdString(report::json(s))).object();
        QVERIFY(!QByteArray::fromStdString(report::json(s)).contains("private-name"));
        const QJsonObject first = root["entries"].toArray()[0].toObject();
        QCOMPARE(first["lastExit"].toObject(),
                 (QJsonObject{{"code", -9}, {"text", QStringLiteral("被信号 SIGKILL 终止")}}));
        QCOMPARE(first["nextRun"].toString(), QStringLiteral("2026-03-03T08:00:00.000+08:00"));
        QCOMPARE(first["programProblem"].toString(), QStringLiteral("没有执行权限"));
        const QJsonObject second = root["entries"].toArray()[1].toObject();
        for (const char* key : {"lastExit", "nextRun", "programProblem"})
            QCOMPARE(second[QLatin1StringView(key)], QJsonValue(QJsonValue::Null));
        // The folder's order, not sorted again.
        QCOMPARE(root["refused"].toArray()[0].toObject()["file"].toString(),
                 QStringLiteral("z.plist"));
        QCOMPARE(root["refused"].toArray()[1].toObject()["reason"].toString(),
                 QStringLiteral("超过 512 KiB"));
    }

    // The man page lists every member the report writes, and no other: the object's own in
    // the list before "Each entry has these members:", an entry's in the list after it, and
    // the members of the objects inside them somewhere in the section in bold.
    void manPageListsWhatTheReportWrites() {
        QFile page(QStringLiteral(LANTHORN_DIST_BINARY_DIR "/lanthorn-scan.1"));
        if (!page.exists())
            QSKIP("the man page is written only by a build of the application's files");
        QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(page.fileName()));
        const QStringList lines = QString::fromUtf8(page.readAll()).split(u'\n');
        const qsizetype start = lines.indexOf(u".SH JSON"_s);
        QVERIFY(start >= 0);
        QSet<QString> topTags;
        QSet<QString> entryTags;
        QSet<QString> mentioned;
        bool entries = false;
        for (qsizetype i = start + 1; i < lines.size() && !lines[i].startsWith(u".SH "_s); ++i) {
            if (lines[i].contains(u"Each entry has these members:"_s))
                entries = true;
            const QSet<QString> bold = boldNames(lines[i]);
            mentioned.unite(bold);
            if (lines[i - 1] == u".TP"_s)
                (entries ? entryTags : topTags).unite(bold);
        }
        QVERIFY(entries);

        const QJsonObject root =
            QJsonDocument::fromJson(QByteArray::fromStdString(report::json(everyKind()))).object();
        const QStringList top = root.keys();
        QCOMPARE(QStringList(topTags.cbegin(), topTags.cend()).size(), top.size());
        QCOMPARE(topTags, QSet<QString>(top.cbegin(), top.cend()));
        QSet<QString> entryKeys;
        QSet<QString> inner;
        for (const QJsonValue e : root[u"entries"_s].toArray()) {
            const QJsonObject o = e.toObject();
            for (auto it = o.begin(); it != o.end(); ++it) {
                entryKeys.insert(it.key());
                nestedKeys(it.value(), inner);
            }
        }
        nestedKeys(root[u"refused"_s], inner);
        QVERIFY(!entryKeys.isEmpty() && !inner.isEmpty());
        const auto sorted = [](const QSet<QString>& set) {
            QStringList out(set.cbegin(), set.cend());
            out.sort();
            return out;
        };
        QCOMPARE(sorted(entryTags), sorted(entryKeys));
        QCOMPARE(sorted(inner - mentioned), QStringList());
    }

    void sameBytesAsTheDocument() {
        QFETCH(Snapshot, snapshot);
        int pieces = 0;
        std::string streamed;
        report::writeJson(snapshot, [&](std::string_view p) {
            ++pieces;
            streamed.append(p);
        });
        const QByteArray expected = document(snapshot);
        QCOMPARE(QByteArray::fromStdString(streamed), expected);
        QCOMPARE(QByteArray::fromStdString(report::json(snapshot)), expected);
        if (snapshot.entries.size() > 500)
            QVERIFY(pieces > 1);
    }
};

QTEST_GUILESS_MAIN(TestReportJson)
#include "test_report_json.moc"
