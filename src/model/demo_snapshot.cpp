#include "model/demo_snapshot.h"

#include "text/dates.h"

namespace lanthorn::snapshot {

namespace {

constexpr qint64 kDay = 86400;

Job demoJob(const QString& id, const QString& title, Source source, bool active,
            std::optional<qint64> pid, std::optional<double> cpu, std::optional<qint64> rss,
            const QString& schedule) {
    Job j;
    j.id = id;
    j.title = title;
    j.source = source;
    j.active = active;
    j.pid = pid;
    j.cpu = cpu;
    j.rssBytes = rss;
    j.schedule = schedule;
    j.note = Note::demo;
    return j;
}

Registration demoRegistration(const QString& project, const QString& purpose, const QString& effect,
                              const QString& path = {}) {
    Registration r;
    r.project = project;
    r.purpose = purpose;
    r.effect = effect;
    r.path = path;
    return r;
}

Receipt receipt(const QDateTime& date, qint64 tokens) {
    return Receipt{date, date.addSecs(340), tokens};
}

} // namespace

Snapshot demo(const Date& now, bool paused, bool updated) {
    const text::Calendar cal = text::Calendar::current();
    Snapshot s;
    s.sampled = text::dayAt(now, 9, 30, 0, cal).value_or(now);
    const QDateTime dayStart = text::startOfDay(now, cal).value_or(now);
    const Source codex = Source::codex;
    const Source agent = Source::launchAgent;
    const auto none = Check::of(Check::Case::none);

    QList<Receipt> report;
    const qint64 reportTokens[] = {38640, 18420, 20860};
    for (int i = 0; i < 3; ++i)
        report.append(receipt(dayStart.addSecs(30600 - i * kDay), reportTokens[i]));
    const QList<Receipt> draft{receipt(dayStart.addSecs(30600), 12380),
                               receipt(dayStart.addSecs(-55800), 15460)};

    s.entries = {
        Entry{demoJob(QStringLiteral("report"), QStringLiteral("生成每日简报"), codex, true, {}, {},
                      {}, QStringLiteral("每天 08:30")),
              demoRegistration(QStringLiteral("经营日报"),
                               QStringLiteral("汇总前一天的阅读与新增订阅，生成一份 PDF。"),
                               QStringLiteral("仅本机"), QStringLiteral("日报.pdf")),
              updated ? Check::changed(s.sampled) : Check::of(Check::Case::overdue),
              report,
              {}},
        Entry{demoJob(QStringLiteral("sync"), QStringLiteral("同步订单数据"), agent, true, 1243,
                      3.7, 88080384, QStringLiteral("每 15 分钟")),
              demoRegistration(QStringLiteral("经营日报"),
                               QStringLiteral("将最新的订单同步到本机。"),
                               QStringLiteral("同步或写入")),
              none,
              {},
              {}},
        Entry{demoJob(QStringLiteral("draft"), QStringLiteral("撰写本周通讯"), codex, true, {}, {},
                      {}, QStringLiteral("周五 15:00")),
              demoRegistration(QStringLiteral("读者通讯"),
                               QStringLiteral("把本周选题写成草稿，不发信。"),
                               QStringLiteral("仅本机")),
              none,
              draft,
              {}},
        Entry{demoJob(QStringLiteral("daily"), QStringLiteral("每天发送通讯"), agent, false, {}, {},
                      {}, QStringLiteral("每天 08:00")),
              demoRegistration(QStringLiteral("读者通讯"),
                               QStringLiteral("向订阅读者发送当天的通讯。"),
                               QStringLiteral("发送或发布")),
              none,
              {},
              {}},
        Entry{demoJob(QStringLiteral("retry"), QStringLiteral("周日补发通讯"), agent, !paused, {},
                      {}, {}, QStringLiteral("周日 10:00")),
              demoRegistration(QStringLiteral("读者通讯"),
                               QStringLiteral("独立检查未送达的邮件，重新发送。"),
                               QStringLiteral("发送或发布")),
              none,
              {},
              {}},
        Entry{demoJob(QStringLiteral("archive"), QStringLiteral("归档录音素材"), agent, true, 1243,
                      0.2, 36700160, QStringLiteral("收到新文件时")),
              demoRegistration(QStringLiteral("声音档案"), QStringLiteral("按日期整理录音。"),
                               QStringLiteral("仅本机")),
              none,
              {},
              {}},
    };
    return s;
}

} // namespace lanthorn::snapshot
