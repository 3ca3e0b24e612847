#pragma once

#include "platform/desktop.h"

#include <QStringList>

namespace lanthorn::test {

/// Records what the model asked of the desktop and answers as told.
class FakeDesktop : public platform::Desktop {
public:
    std::optional<QString> nextFile;
    bool opens = true;
    bool reveals = true;
    QStringList opened;
    QStringList revealed;
    QStringList panels; ///< "title|prompt" of every panel shown

    std::optional<QString> chooseFile(const QString& title, const QString& prompt) override {
        panels.append(title + u'|' + prompt);
        return nextFile;
    }
    bool openLink(const QString& url) override {
        opened.append(url);
        return opens;
    }
    bool reveal(const QString& path) override {
        revealed.append(path);
        return reveals;
    }
};

} // namespace lanthorn::test
