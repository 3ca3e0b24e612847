/*
 * Maps warnings and refusal reasons to fixed words and turns a collection of warnings into sorted
 * banner lines. The order follows the finished text and not the enum, so rewording a sentence can
 * move it. A value that matches no case gives an empty string, which warningLines would still
 * list.
 */
#include "presentation/reading_texts.h"

#include "text/unicode.h"

#include <algorithm>

namespace lanthorn::reading_texts {

QString warning(Warning warning) {
    switch (warning) {
    case Warning::folderUnreachable:
        return QStringLiteral("部分配置目录不可访问，清单可能不完整。");
    case Warning::folderUnreadable:
        return QStringLiteral("部分配置目录不可读取。");
    case Warning::folderInterrupted:
        return QStringLiteral("读取配置目录时中断，清单可能不完整。");
    case Warning::badEntryName:
        return QStringLiteral("有配置文件名无法识别，已略过。");
    case Warning::tooManyEntries:
        // The number is part of the literal, so a changed limit does not reach this text by
        // itself.
        return QStringLiteral("目录条目较多，只检查了前 1,024 项。");
    case Warning::agentUnreadable:
        return QStringLiteral("部分启动项不可读、过大或格式不受支持，清单可能不完整。");
    case Warning::agentDuplicate:
        return QStringLiteral("有多个启动项使用相同标签，已保留一条待核对记录。");
    case Warning::codexUnreadable:
        return QStringLiteral("部分 Codex 配置不可读、过大或格式不受支持，清单可能不完整。");
    case Warning::codexStatus:
        return QStringLiteral("有 Codex 日程的状态无法识别，请在 Codex 中核对。");
    case Warning::listingMissing:
        return QStringLiteral("未能核对启动项的加载状态，请稍后刷新。");
    case Warning::usageMissing:
        return QStringLiteral("这次没有取得进程用量，请稍后刷新。");
    case Warning::secondListingMissing:
        return QStringLiteral("采样结束时无法确认进程归属，请稍后刷新。");
    case Warning::stateChanged:
        return QStringLiteral("采样时有启动项状态发生变化，请刷新后核对。");
    case Warning::userManagerMissing:
        return QStringLiteral("用户服务管理器未运行，无法核对状态。");
    }
    return {};
}

QStringList warningLines(const Warnings& warnings) {
    QStringList lines;
    lines.reserve(warnings.size());
    // The loop variable cannot be called warning, as that would hide the function called here.
    // Duplicates are not removed: a warning gives as many lines as it has entries in the input.
    for (const Warning w : warnings)
        lines.append(warning(w));
    // Testing for less than zero keeps equal lines from ranking before each other, as std::sort
    // requires.
    std::sort(lines.begin(), lines.end(),
              [](const QString& a, const QString& b) { return text::scalarCompare(a, b) < 0; });
    return lines;
}

QString refusal(Refusal refusal) {
    // These are bare phrases because formsFace sets them after a file name and a full-width colon,
    // as in "a.plist：符号链接".
    switch (refusal) {
    case Refusal::symbolicLink:
        return QStringLiteral("符号链接");
    case Refusal::notRegular:
        return QStringLiteral("不是普通文件");
    case Refusal::tooLarge:
        return QStringLiteral("超过 512 KiB");
    case Refusal::budgetSpent:
        return QStringLiteral("读取预算已用完");
    case Refusal::unparsable:
        return QStringLiteral("无法解析");
    case Refusal::noLabel:
        return QStringLiteral("缺少 Label");
    case Refusal::duplicateLabel:
        return QStringLiteral("Label 重复");
    case Refusal::unsupported:
        return QStringLiteral("格式不受支持");
    case Refusal::unreadable:
        return QStringLiteral("无法读取");
    }
    return {};
}

} // namespace lanthorn::reading_texts
