#include "qt_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstring>

namespace lanthorn::ui {

namespace {

// The words of Qt Quick's file panel that Qt's own Chinese catalogue does not have yet.
class FilePanelWords final : public QTranslator {
public:
    using QTranslator::QTranslator;

    [[nodiscard]] bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* source, const char* /*disambiguation*/,
                      int /*n*/) const override {
        if (!context || !source || std::strcmp(context, "FileDialog") != 0)
            return {};
        if (std::strcmp(source, "Filter") == 0)
            return QStringLiteral("文件类型");
        if (std::strcmp(source, "File name") == 0)
            return QStringLiteral("文件名");
        return {};
    }
};

} // namespace

void speakQtInChinese(QCoreApplication* app) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* catalogue : {"qtbase_zh_CN", "qtdeclarative_zh_CN"}) {
        auto* translator = new QTranslator(app);
        if (translator->load(QString::fromLatin1(catalogue), folder))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
    QCoreApplication::installTranslator(new FilePanelWords(app));
    const QLocale::Territory region = QLocale::system().territory();
    QLocale chinese(QLocale::Chinese, QLocale::SimplifiedHanScript,
                    region == QLocale::AnyTerritory ? QLocale::China : region);
    // Qt has Chinese for a few regions only; elsewhere it would fall back to another language.
    if (chinese.language() != QLocale::Chinese)
        chinese = QLocale(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
}

} // namespace lanthorn::ui
