#include "discovery/refusal.h"

namespace lanthorn {

QString refusalText(Refusal refusal) {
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
        break;
    }
    return QStringLiteral("无法读取");
}

} // namespace lanthorn
