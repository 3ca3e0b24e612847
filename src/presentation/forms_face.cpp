/*
 * Fills a FormsFace from top to bottom and keeps no state between calls, so equal arguments give
 * equal values. The platform picks the access texts and the first guide note at compile time. The
 * four arguments reach only the guide's second note, the stop and confirm fields and the refused
 * list. Shortcut names come from key_names and refusal reasons from reading_texts.
 */
#include "presentation/forms_face.h"

#include "presentation/key_names.h"
#include "presentation/reading_texts.h"

namespace lanthorn {

using namespace Qt::Literals::StringLiterals;

FormsFace formsFace(bool demo, const QList<RefusedFile>& refused, bool alerts, bool login) {
    FormsFace s;
    s.cancelTitle = u"取消"_s;
    s.doneTitle = u"完成"_s;
#ifdef Q_OS_MACOS
    s.accessTitle = u"查看我的 Mac"_s;
    s.accessIntro =
        u"只检查当前用户的启动项和本地 Codex 日程。不会运行脚本、改动计划或连接模型。"_s;
    s.accessNames = u"读取两处配置的名称、触发规则和状态"_s;
    s.accessFolders = u"~/Library/LaunchAgents\n~/.codex/automations"_s;
#else
    s.accessTitle = u"查看这台电脑"_s;
    s.accessIntro =
        u"只检查当前用户的 systemd 用户服务、crontab 和本地 Codex 日程。不会运行脚本、改动计划或连接模型。"_s;
    s.accessNames = u"读取这几处配置的名称、触发规则和状态"_s;
    s.accessFolders =
        u"~/.config/systemd/user 和用户服务管理器\ncrontab -l\n~/.codex/automations"_s;
#endif
    s.accessSampling = u"采样已识别主进程的 CPU 和驻留内存"_s;
    s.usageTitle = u"读取 Codex 关联会话的 Token 计数"_s;
    s.usageNote =
        u"可选。只查询本机数据库中的计划与会话标识、时间、归属标记和计数，不查询消息正文。最多列出近期 5 条记录。关闭后不再查询。"_s;
    s.stopTitle = u"停止读取，回到演示"_s;
    s.guideTitle = u"晓灯簿 · 免费预览版"_s;
    s.guideIntro =
        u"先选一项任务，核对它的代价和结果。把可能重复触发的任务登记在同一个项目，再逐项检查。"_s;
    s.guideScopeTitle = u"范围与隐私"_s;
    s.eraseLink = u"清除本地登记…"_s;
    s.settingsLink = u"读取设置…"_s;
    s.eraseTitle = u"清除登记并停止读取？"_s;
    s.eraseIntro =
        u"将删除此应用保存的全部项目说明和文件检查规则，清除本机读取偏好并回到演示。不会删除任何文件、会话或后台任务。此操作不可撤销。"_s;
    s.eraseConfirm = u"清除登记"_s;
    s.refusedTitle = u"未读入的配置文件"_s;
    s.refusedIntro = u"这些文件没有列入清单。晓灯簿只读取，不会改动它们。"_s;
    // The second note is a single string joined from pieces, so each conditional needs its
    // parentheses. The login pieces continue the words before them: one opens with a full stop,
    // the other with a comma, and both have to end the sentence.
    s.guideNotes = {
#ifdef Q_OS_MACOS
        u"仅读取当前用户的 LaunchAgents 和本地 Codex 计划。没有找到不代表任务不存在。无法覆盖系统守护进程、云任务、其他账号、全部终端和远程机器。"_s,
#else
        u"仅读取当前用户的 systemd 用户服务、crontab 和本地 Codex 计划。没有找到不代表任务不存在。无法覆盖系统服务、云任务、其他账号、全部终端和远程机器。"_s,
#endif
        u"前台约每 30 秒刷新，"_s + key_names::text(key_names::refresh()) + u" 立即核对。"_s +
            (alerts ? u"已开启后台提醒：窗口关闭后仍每 5 分钟核对，出错时通知你，通知只打开窗口。"_s
                    : QString()) +
            u"应用本身不调用模型，不发送清单"_s +
            (login ? u"。已开启登录时启动：除偏好设置外，只写入这一个登录启动项。"_s
                   : u"，不创建登录项。"_s) +
            u"退出后停止检查，已有任务继续按原规则运行。"_s,
        u"项目、用途和文件路径保存在本地偏好设置里。只将修改时间当作线索。CPU 和 RSS 取本机主进程快照，短进程可能错过。Token 与套餐、信用额度和实际费用分开核对。"_s,
    };
    // A demonstration has no reading to stop, and its confirm button starts reading instead of
    // applying a change.
    s.showsStop = !demo;
    s.confirmTitle = demo ? u"读取本机任务"_s : u"应用"_s;
    QStringList lines;
    // With nothing refused the text stays empty; join adds no line feed after the last line.
    for (const RefusedFile& r : refused)
        lines.append(r.file + u"："_s + reading_texts::refusal(r.reason));
    s.refusedText = lines.join(u'\n');
    return s;
}

} // namespace lanthorn
