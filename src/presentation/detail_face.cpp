#include "presentation/detail_face.h"

#include "presentation/detail_texts.h"
#include "presentation/entry_fields.h"
#include "presentation/entry_texts.h"
#include "presentation/journal_texts.h"
#include "presentation/output_texts.h"
#include "text/locale_text.h"

namespace lanthorn {

using namespace Qt::Literals::StringLiterals;

namespace {

// The headings and labels that stand whatever the entry.
void label(DetailFace& s) {
    s.staleNotice = u"登记已过期，核对后再使用"_s;
    s.outcomeTitle = u"文件检查"_s;
    s.outcomeNote = u"只核对文件修改时间。其他程序也能改动文件，内容和发送结果仍需确认。"_s;
    s.costTitle = u"运行代价"_s;
    s.cpuTitle = entry_fields::label(entry_fields::Field::cpu);
    s.memoryTitle = entry_fields::label(entry_fields::Field::memoryText);
    s.tokenTitle = entry_fields::label(entry_fields::Field::tokenText);
    s.hostNote = u"日程共用宿主，CPU 和内存无法单独划分。运行可能消耗模型额度。"_s;
    s.thresholdLabel = u"Token 关注值"_s;
    s.overNote = u"已达到关注值，任务仍按原计划执行"_s;
    s.uncountedNote = u"没有可靠计数，暂时无法核对关注值。"_s;
    s.recordsTitle = u"运行记录  ·  关联会话累计 Token"_s;
    s.noRecordsNote = u"暂无可匹配的本机记录。实际费用请查对应账户。"_s;
    s.countsLink = u"选择是否读取关联会话计数…"_s;
    s.relatedTitle = u"同项目的其他入口"_s;
    s.sourceTitle = u"来源与影响"_s;
    s.runsTitle = u"最近 7 天"_s;
    s.outputTitle = output_texts::title();
    s.journalTitle = journal_texts::title();
    s.settingsLink = u"读取设置…"_s;
    s.editTitle = u"登记与文件检查…"_s;
}

// The value of a field the source section pairs with its label; empty when it is not known.
QString pairValue(entry_fields::Field field, const Entry* entry, const DetailContext& context,
                  const text::Calendar& cal) {
    using entry_fields::Field;
    using namespace detail_texts;
    if (!entry)
        return {};
    const Entry& e = *entry;
    switch (field) {
    case Field::schedule:
        return e.job.schedule;
    case Field::nextRun:
        return nextRun(e.job, context.sampled, cal);
    case Field::effect:
        return effect(e);
    case Field::pid:
        return pidText(e.job);
    case Field::lastExit:
        return lastExit(e.job);
    case Field::folder:
        return folderName(e.job);
    case Field::id:
    case Field::title:
    case Field::source:
    case Field::active:
    case Field::cpu:
    case Field::rssBytes:
    case Field::note:
    case Field::file:
    case Field::programProblem:
    case Field::registration:
    case Field::check:
    case Field::checkLabel:
    case Field::records:
    case Field::runs:
    case Field::state:
    case Field::icon:
    case Field::memoryText:
    case Field::tokenText:
    case Field::shortCost:
    case Field::statusLine:
    case Field::attention:
    case Field::overThreshold:
    case Field::alert:
        break;
    }
    return {};
}

} // namespace

const DetailPair* DetailFace::pair(QStringView name) const {
    for (const DetailPair& p : sourcePairs)
        if (p.name == name)
            return &p;
    return nullptr;
}

DetailFace detailFace(const Entry* entry, const QList<Entry>& others, const DetailContext& context,
                      const text::Calendar& cal) {
    using namespace detail_texts;
    static const Entry none;
    const Entry& e = entry ? *entry : none;
    DetailFace s;
    label(s);
    s.present = entry != nullptr;
    s.demo = context.demo;

    s.title = e.job.title;
    s.stale = entry && stale(e);
    if (entry) {
        s.icon = entry_texts::icon(e);
        s.subtitle = subtitle(e);
        s.purposeNote = purposeNote(e);
    }
    s.showsPurpose = !s.purposeNote.isEmpty();

    s.showsOutcome = entry && showsOutcome(e);
    s.deadline = deadline(e.registration.minute);
    s.checkLabel = entry_texts::checkLabel(e.check);
    s.fileName = fileName(e.registration.path);
    s.simulateTitle = simulateTitle(context.fileUpdated);

    s.cpuText = cpuText(e.job);
    s.memoryText = entry_texts::memoryText(e);
    s.codex = entry && countsTokens(e.job.source);
    const Threshold t = s.codex ? threshold(e) : Threshold::none;
    s.showsThreshold = t != Threshold::none;
    s.thresholdText = thresholdText(e);
    s.overThreshold = t == Threshold::over;
    s.uncounted = t == Threshold::uncounted;
    if (s.codex && e.runs) {
        s.showsRuns = true;
        s.runsLine = u"应运行 %1 次，实际 %2 次"_s.arg(e.runs->expected).arg(e.runs->observed);
        QStringList missed;
        for (const Date& d : e.runs->missed)
            missed.append(text::dayHourText(d, cal));
        if (!missed.isEmpty())
            s.missedLine = u"漏跑："_s + missed.join(u"、"_s);
        if (e.runs->streak >= 2)
            s.streakLine = u"连续漏跑 %1 次"_s.arg(e.runs->streak);
        // The day's spend: the counts of today's runs, each its own conversation.
        std::optional<qint64> today;
        for (const Receipt& r : e.receipts)
            if (r.tokens && context.sampled.isValid() &&
                text::sameDay(r.date, context.sampled, cal))
                today = today.value_or(0) + *r.tokens;
        if (today)
            s.todayLine = u"今天共 "_s + text::groupedInteger(*today) + u" Token"_s;
    }
    s.hasRecords = s.codex && !e.receipts.isEmpty();
    if (s.hasRecords)
        s.recordsNote = recordsNote(e.receipts);
    const NoRecords offer = entry ? noRecords(e, context.demo, context.showUsage) : NoRecords::none;
    s.showsNoRecordsNote = offer == NoRecords::note;
    s.showsCountsLink = offer == NoRecords::link;
    if (entry) {
        s.tokenText = entry_texts::tokenText(e);
        s.processNote = processNote(e.job);
        s.relatedNote = others.isEmpty() ? emptyRelatedNote(e) : relatedNote(others);
        s.sourceNote = sourceNote(e, context.demo);
    }
    s.showsProcessNote = !s.processNote.isEmpty();
    s.hasRelated = !others.isEmpty();

    for (const entry_fields::Row& row : entry_fields::rows()) {
        if (row.place != entry_fields::Place::source)
            continue;
        DetailPair p;
        p.name = QString::fromLatin1(row.name.data(), static_cast<qsizetype>(row.name.size()));
        p.label = entry_fields::label(row.field);
        p.value = pairValue(row.field, entry, context, cal);
        p.shown = row.always || !p.value.isEmpty();
        p.figures = row.figures;
        s.sourcePairs.append(std::move(p));
    }
    s.showsOutput = !output_texts::logPaths(e.job).isEmpty();
    s.showsJournal = !journal_texts::unit(e.job).isEmpty();
    s.programNote = programNote(e.job);
    s.showsProgramNote = !s.programNote.isEmpty();
    s.jobNote = entry_texts::note(e.job);
    s.showsJobNote = !s.jobNote.isEmpty();
    s.showsSourceNote = !s.sourceNote.isEmpty();

    s.demoButton = demoButton(e, context.paused);
    s.canEdit = entry && canEdit(e);
    s.showsManage = entry && !context.demo && showsManage(e);
    s.manageTitle = manageTitle(e);
    return s;
}

} // namespace lanthorn
