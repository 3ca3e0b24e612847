/*
 * Builds everything the registration editor shows as one value: fixed wording first, then the
 * parts that depend on the inputs. Questions about the threshold, pasting, the path, the time and
 * removal are answered by editor_rules, and the results are copied into the face. Nothing is
 * stored between calls.
 */
#include "presentation/editor_face.h"

#include "presentation/editor_rules.h"
#include "text/unicode.h"

namespace lanthorn {

using namespace Qt::Literals::StringLiterals;

EditorFace editorFace(const EditorInputs& in) {
    EditorFace s;
    s.panelTitle = u"登记与文件检查"_s;
    s.projectPlaceholder = u"项目名"_s;
    s.projectMenu = u"已有项目"_s;
    s.effectLabel = u"影响"_s;
    s.purposePlaceholder = u"用途和停用影响（可选）"_s;
    s.thresholdLabel = u"Token 关注值"_s;
    s.thresholdPlaceholder = u"可选，填正整数"_s;
    s.thresholdNote = u"最近关联会话达到此值时标记，不会自动停用。"_s;
    s.usageNote = u"需在读取设置中开启会话计数才可判断。"_s;
    s.pasteTitle = u"用 AI 提供的登记信息填写"_s;
    s.pasteNote =
        u"粘贴只含 project、purpose、effect 的 JSON 文本，填好后请亲自核对。登记不能执行命令。"_s;
    s.pastePlaceholder = u"粘贴登记信息"_s;
    s.pasteButton = u"填入"_s;
    s.fileLabel = u"每天应更新的文件"_s;
    s.removePathTitle = u"移除"_s;
    s.deadlineLabel = u"最晚更新时间"_s;
    s.hourName = u"小时"_s;
    s.minuteName = u"分钟"_s;
    s.localTime = u"本地时间"_s;
    s.fileNote =
        in.alerts
            ? u"仅适合每天更新同一个文件的任务。每次核对当天的修改时间，不读取内容。已开启后台提醒：窗口关闭后仍每 5 分钟核对，截止时再核对一次，到点未更新时通知你。"_s
            : u"仅适合每天更新同一个文件的任务。每次前台刷新核对当天的修改时间，不读取内容。应用退出后不检查，未开启后台提醒。"_s;
    s.removeTitle = u"移除登记"_s;
    s.cancelTitle = u"取消"_s;
    s.saveTitle = u"确认并保存"_s;
    // Null when no entry is being edited. The title is then left unset, and the threshold and
    // usage checks below stop before dereferencing it.
    const Job* job = in.forEdit ? &in.forEdit->job : nullptr;
    if (job)
        s.title = job->title;
    s.showsForm = in.canSave;
    s.showsSave = in.canSave;
    s.projects = in.projects;
    s.showsProjectMenu = editor_rules::showsProjectMenu(in.projects);
    const QStringList& effects = Registration::effects();
    // The first effect matching the input sets the selection; without a match the index keeps the
    // default it has in EditorFace.
    for (qsizetype i = 0; i < effects.size(); ++i) {
        if (text::same(effects.at(i), in.effect)) {
            s.effectIndex = int(i);
            break;
        }
    }
    s.showsThreshold = job && editor_rules::showsThreshold(*job);
    s.showsUsageNote = job && editor_rules::showsUsageNote(*job, in.showUsage);
    s.canPaste = editor_rules::canPaste(in.raw);
    s.path = in.path;
    s.fileButton = editor_rules::fileButton(in.path);
    s.showsPath = editor_rules::showsDeadline(in.path);
    // When the rule yields no hour or minute, -1 is stored, which lies outside the positions of a
    // list and so cannot be taken for hour or minute 0.
    s.hourIndex = editor_rules::shownHour(in.minute).value_or(-1);
    s.minuteIndex = editor_rules::shownMinute(in.minute).value_or(-1);
    s.formError = in.formError;
    s.showsFormError = !in.formError.isEmpty();
    s.showsRemove = editor_rules::showsRemove(in.forEdit);
    return s;
}

} // namespace lanthorn
