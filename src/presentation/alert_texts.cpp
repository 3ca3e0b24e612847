#include "presentation/alert_texts.h"

#include "presentation/detail_texts.h"
#include "presentation/entry_texts.h"
#include "text/locale_text.h"

namespace lanthorn::alert_texts {

using namespace Qt::StringLiterals;

namespace {

QString name(const Entry& entry) {
    return entry.job.title.isEmpty() ? entry.job.id : entry.job.title;
}

QString twoDigits(qint64 n) {
    return QString::number(n).rightJustified(2, u'0');
}

QString fileName(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

} // namespace

QString title(const Entry& entry, Topic topic) {
    QString what;
    switch (topic) {
    case Topic::overdue:
        what = u"到点未更新"_s;
        break;
    case Topic::failed:
        what = u"上次运行失败"_s;
        break;
    case Topic::stopped:
        what = u"已停止"_s;
        break;
    case Topic::cannotStart:
        what = u"程序无法启动"_s;
        break;
    case Topic::overThreshold:
        what = u"Token 已达阈值"_s;
        break;
    case Topic::missedRun:
        what = u"预定运行没有发生"_s;
        break;
    case Topic::recovered:
        what = u"已恢复"_s;
        break;
    }
    return name(entry) + u"："_s + what;
}

QString body(const Entry& entry, Topic topic) {
    const Registration& r = entry.registration;
    switch (topic) {
    case Topic::overdue:
        return u"截止 "_s + twoDigits(r.minute / 60) + u':' + twoDigits(r.minute % 60) + u"，"_s +
               fileName(r.path) + u" 今天还没有更新。"_s;
    case Topic::failed:
        // In the words of the task's own source: systemd numbers signals as Linux does, and
        // a unit may fail without an exit at all (a timeout, a start limit).
        return detail_texts::lastExit(entry.job);
    case Topic::stopped:
        return u"它应当一直运行，现在没有进程。"_s;
    case Topic::cannotStart:
        return detail_texts::programProblem(entry.job);
    case Topic::overThreshold: {
        const auto tokens = entry_texts::newestTokens(entry);
        if (!tokens || !r.threshold)
            return {};
        return u"最新 "_s + text::groupedInteger(*tokens) + u" Token，阈值 "_s +
               text::groupedInteger(*r.threshold) + u"。"_s;
    }
    case Topic::missedRun:
        return u"按计划应运行的一次没有记录。"_s;
    case Topic::recovered:
        return entry_texts::statusLine(entry);
    }
    return {};
}

QString summaryTitle(qsizetype count) {
    return u"晓灯簿："_s + QString::number(count) + u" 项有变化"_s;
}

QString summaryBody(const QList<QString>& lines) {
    return lines.join(u'\n');
}

QString openAction() {
    return u"打开晓灯簿"_s;
}

QString snoozeAction() {
    return u"暂停提醒 1 小时"_s;
}

QString checkNowAction() {
    return u"立即核对"_s;
}

QString quietTodayAction() {
    return u"今天不再提醒"_s;
}

QString quitAction() {
    return u"退出"_s;
}

QString trayTooltip(qsizetype attention) {
    if (attention <= 0)
        return u"晓灯簿：一切正常"_s;
    return u"晓灯簿："_s + QString::number(attention) + u" 项需检查"_s;
}

QString keptNotice() {
    return u"晓灯簿仍在后台核对，可从状态栏图标打开或退出。"_s;
}

QString switchTitle() {
    return u"任务出错时提醒我"_s;
}

QString switchNote(bool tray) {
    if (!tray)
        return u"此桌面没有状态栏图标：提醒只在窗口打开时有效，关闭窗口即退出。"_s;
    return u"每 5 分钟在后台核对一次，到截止时间再核对一次；关闭窗口后留在状态栏。"
           u"通知只会打开窗口，不会改动任务。"_s;
}

QString quietTitle() {
    return u"安静时段"_s;
}

QString snoozeNote(const QDateTime& until, const QDateTime& now) {
    const QDateTime end = until.toLocalTime();
    const QDateTime local = now.toLocalTime();
    if (end.time() == QTime(0, 0) && end.date() == local.date().addDays(1))
        return u"今天不再提醒，明天起照常提醒。"_s;
    QString at = twoDigits(end.time().hour()) + u':' + twoDigits(end.time().minute());
    if (end.date() != local.date())
        at = u"明天 "_s + at;
    return u"提醒暂停到 "_s + at + u"。"_s;
}

QString resumeAction() {
    return u"恢复提醒"_s;
}

QString quietFromLabel() {
    return u"从"_s;
}

QString quietToLabel() {
    return u"到"_s;
}

QString quietPickerName(bool end, bool minute) {
    return (end ? u"结束："_s : u"开始："_s) + (minute ? u"分钟"_s : u"小时"_s);
}

QString quietEmptyNote() {
    return u"开始与结束是同一时刻，不会有安静时段。"_s;
}

QString quietNote() {
    return u"这段时间里的变化不会打扰你，结束时合并成一条通知。"_s;
}

QString dailyTitle() {
    return u"仍未恢复时每天再提醒一次"_s;
}

QString taskTitle() {
    return u"提醒"_s;
}

QString loginTitle() {
    return u"登录时启动"_s;
}

QString loginNote(bool needsApproval, bool unavailable) {
    if (needsApproval)
        return u"还需在系统设置的“登录项”里允许晓灯簿。"_s;
    if (unavailable)
        return u"此系统未能设置登录时启动。"_s;
    return {};
}

} // namespace lanthorn::alert_texts
