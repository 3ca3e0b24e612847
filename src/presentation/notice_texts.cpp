/*
 * Formats short outcome messages, each filled by at most one arg call, so a "%1" inside a path is
 * not expanded again.
 */
#include "notice_texts.h"

using namespace Qt::StringLiterals;

namespace lanthorn::notice_texts {

QString revealFailed(const QString& path) {
    return u"没有文件管理器响应。定义文件在 %1，可在文件管理器或终端中打开查看。"_s.arg(path);
}

QString saved(bool removed) {
    return removed ? u"登记已移除。"_s : u"登记已保存。"_s;
}

QString listUpdated(qsizetype count) {
    return u"任务清单已更新，共 %1 项。"_s.arg(count);
}

} // namespace lanthorn::notice_texts
