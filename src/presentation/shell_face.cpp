/*
 * Builds the window's texts and its visible and enabled flags from one model state. shellFace
 * starts from a default ShellFace, fills in the fixed words, then derives the rest from the state,
 * with two helpers for the subtitle and the banner. Nothing is kept between calls, so equal states
 * give equal values.
 */
#include "presentation/shell_face.h"

#include "text/dates.h"

namespace lanthorn {

using namespace Qt::Literals::StringLiterals;

namespace {

QString subtitle(const ShellState& state) {
    QString out = state.demo ? u"演示 · "_s : u"本机 · "_s;
    out += QString::number(state.rows) + u" 项 · "_s;
    out += text::hourText(state.sampled);
    if (!state.demo)
        out += u" 更新"_s;
    return out;
}

QString banner(const ShellState& state) {
    QStringList parts{state.message};
    parts += state.warnings;
    // Drops the empty message, and any empty warning, before joining; otherwise an empty message
    // with warnings "a" and "b" would read " a b" instead of "a b".
    parts.removeAll(QString());
    return parts.join(u' ');
}

} // namespace

QString applicationName() {
    return u"晓灯簿"_s;
}

ShellFace shellFace(const ShellState& state) {
    ShellFace s;
    s.windowTitle = applicationName();
    s.quitTitle = u"退出"_s;
    s.fileMenu = u"文件"_s;
    s.viewMenu = u"显示"_s;
    s.helpMenu = u"帮助"_s;
    s.settingsCommand = u"本机读取设置…"_s;
    s.refreshCommand = u"刷新任务"_s;
    s.searchCommand = u"搜索"_s;
    s.inspectorCommand = u"显示或隐藏详情"_s;
    s.sidebarCommand = u"显示或隐藏边栏"_s;
    s.guideCommand = u"使用说明与隐私"_s;
    s.showFilesTitle = u"查看文件"_s;
    s.closeBannerTitle = u"关闭通知"_s;
    s.noSelection = u"选择一项任务"_s;
    s.sortTitle = u"排列方式"_s;
    s.refreshTitle = u"刷新"_s;
    s.searchPlaceholder = u"搜索任务或项目"_s;
    s.clearSearchTitle = u"清除搜索"_s;
    s.inspectorTitle = u"任务详情"_s;
    s.subtitle = subtitle(state);
    s.bannerVisible = !state.message.isEmpty() || !state.warnings.isEmpty();
    s.bannerText = banner(state);
    // Warnings alone show a banner that cannot be closed; only a message makes it closable.
    s.bannerClosable = !state.message.isEmpty();
    s.bannerShowsFiles = state.refused;
    s.refreshVisible = !state.demo;
    s.refreshEnabled = !state.working;
    s.refreshToolTip = u"刷新  "_s + state.refreshKeys;
    s.sheetOpen = state.sheetOpen;
    s.settingsEnabled = !state.sheetOpen;
    // The command has no visibility flag of its own, so demo mode, which hides the toolbar button,
    // must disable it here.
    s.refreshCommandEnabled = !state.demo && !state.working && !state.sheetOpen;
    s.guideEnabled = !state.sheetOpen;
    s.hasCurrent = state.current.has_value();
    if (state.current) {
        s.currentId = state.current->id();
        s.currentTitle = state.current->job.title;
    }
    return s;
}

} // namespace lanthorn
