#include "presentation/sidebar_texts.h"

namespace lanthorn {

using namespace Qt::Literals::StringLiterals;

SidebarFooter sidebarFooter(bool demo) {
    SidebarFooter f;
    f.listName = u"边栏"_s;
    f.connectVisible = demo;
#ifdef Q_OS_MACOS
    f.connectTitle = u"查看我的 Mac"_s;
    f.title = demo ? u"演示数据"_s : u"我的 Mac"_s;
    f.detail = demo ? u"没有扫描你的 Mac"_s : u"本机只读"_s;
#else
    f.connectTitle = u"查看这台电脑"_s;
    f.title = demo ? u"演示数据"_s : u"这台电脑"_s;
    f.detail = demo ? u"没有扫描这台电脑"_s : u"本机只读"_s;
#endif
    f.icon = demo ? u"rectangle.on.rectangle.angled"_s : u"desktopcomputer"_s;
    f.helpTitle = u"使用说明"_s;
    f.helpDetail = u"范围与隐私"_s;
    return f;
}

namespace sidebar_texts {

QString projectsSection() {
    return u"项目"_s;
}

QString sourcesSection() {
    return u"来源"_s;
}

QString spoken(const QString& title, qsizetype count) {
    if (count == 0)
        return title;
    return title + u"，"_s + QString::number(count) + u" 项"_s;
}

} // namespace sidebar_texts

} // namespace lanthorn
