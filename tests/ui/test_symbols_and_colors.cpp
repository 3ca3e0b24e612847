#include "colors.h"
#include "glyphs.h"
#include "platform/icon_theme_cache.h"
#include "platform/symbols.h"
#include "presentation/entry_texts.h"
#include "sidebar_model.h"
#include "symbol_provider.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPalette>
#include <QRegularExpression>
#include <QTest>
#include <cmath>

using namespace lanthorn;
using namespace Qt::Literals::StringLiterals;

namespace {

// Every symbol name written in the views: string literals on lines that name a symbol.
QStringList symbolsInViews() {
    QStringList out;
    const QDir dir(QStringLiteral(LANTHORN_QML_DIR));
    const QRegularExpression uses(uR"re((\bsymbol\s*:|Glyphs\.url\())re"_s);
    const QRegularExpression literal(uR"re("([a-z0-9]+(?:\.[a-z0-9]+)*)")re"_s);
    for (const QString& name : dir.entryList({u"*.qml"_s}, QDir::Files)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
            if (!uses.match(line).hasMatch())
                continue;
            for (auto m = literal.globalMatch(line); m.hasNext();)
                out.append(m.next().captured(1));
        }
    }
    out.removeDuplicates();
    return out;
}

// Every symbol name the C++ side hands to the views.
QStringList symbolsFromModels() {
    QStringList out;
    for (Library::Page p : Library::pages())
        out.append(SidebarModel::icon(p));
    out += {u"folder"_s, u"rectangle.on.rectangle.angled"_s, u"desktopcomputer"_s, u"tray"_s,
            u"magnifyingglass"_s};
    // One entry for each rule of the badge symbol.
    Entry e;
    for (const auto& [effect, path, source] :
         {std::tuple{u"发送或发布"_s, QString(), Source::codex},
          std::tuple{u"待核对"_s, u"/tmp/a"_s, Source::codex},
          std::tuple{u"同步或写入"_s, QString(), Source::codex},
          std::tuple{u"待核对"_s, QString(), Source::codex},
          std::tuple{u"待核对"_s, QString(), Source::launchAgent}}) {
        e.registration.effect = effect;
        e.registration.path = path;
        e.job.source = source;
        out.append(entry_texts::icon(e));
    }
    out.removeDuplicates();
    return out;
}

bool hasInk(const QImage& image, const QColor& color) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255 && c.rgb() == color.rgb())
                return true;
        }
    }
    return false;
}

bool hasCoverage(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).alpha() > 128)
                return true;
        }
    }
    return false;
}

} // namespace

class TestSymbolsAndColors : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everySymbolTheViewsUseResolves_data() {
        QTest::addColumn<QString>("symbol");
        const QStringList views = symbolsInViews();
        QVERIFY2(views.contains(u"exclamationmark.triangle.fill"_s), "the views were not read");
        QStringList all = views + symbolsFromModels();
        all.removeDuplicates();
        for (const QString& s : all)
            QTest::newRow(qPrintable(s)) << s;
    }

    void everySymbolTheViewsUseResolves() {
        QFETCH(QString, symbol);
        QVERIFY2(platform::Symbols::known(symbol), "not in the symbol table");
        // The bundled image alone is enough, whatever icon theme the desktop has.
        const QImage bundled = Glyphs::bundled(symbol, 32);
        QVERIFY2(!bundled.isNull(), "no bundled image");
        QVERIFY2(hasCoverage(bundled), "the bundled image is blank");
        const QColor ink = Colors::ink(Colors::Appearance::light);
        const QImage drawn = Glyphs::render(symbol, ink, 32);
        QCOMPARE(drawn.size(), QSize(32, 32));
        QVERIFY2(hasInk(drawn, ink), "not drawn in the colour asked for");
        QVERIFY(!Glyphs::origin(symbol).isEmpty());
    }

    // The themes' name caches rule out a name exactly when the icon theme itself lacks it, for
    // every name a symbol may ask this desktop's themes for.
    void theCachesAgreeWithTheTheme() {
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << u"/usr/share/icons"_s);
        QIcon::setThemeName(u"Adwaita"_s);
        const platform::IconThemeCaches caches({QIcon::themeName(), QIcon::themeSearchPaths(),
                                                QIcon::fallbackThemeName(),
                                                QIcon::fallbackSearchPaths()});
        if (!caches.decides())
            QSKIP("this desktop's icon themes have no name caches to trust");
        QStringList all = symbolsInViews() + symbolsFromModels();
        all.removeDuplicates();
        int ruledOut = 0;
        for (const QString& symbol : all) {
            for (const QString& name : platform::Symbols::themeNames(symbol)) {
                const bool absent = caches.certainlyAbsent(name);
                ruledOut += absent;
                QVERIFY2(absent != QIcon::hasThemeIcon(name), qPrintable(name));
            }
        }
        QVERIFY2(ruledOut > 0, "no name was ruled out: nothing was compared");
    }

    // Themes draw help as a lifebuoy and a magnifier for the file check, which reads as search;
    // both are the program's own drawings (a question mark; a page with a clock).
    void bundledWhereThemesMislead_data() {
        QTest::addColumn<QString>("symbol");
        QTest::newRow("help") << u"questionmark.circle"_s;
        QTest::newRow("file check") << u"doc.text.magnifyingglass"_s;
    }
    void bundledWhereThemesMislead() {
        QFETCH(QString, symbol);
        QIcon::setThemeName(u"Adwaita"_s);
        QCOMPARE(Glyphs::origin(symbol), u"bundled"_s);
    }

    void unknownSymbolsDrawNothing() {
        QVERIFY(!platform::Symbols::known(u"no.such.symbol"_s));
        QVERIFY(Glyphs::render(u"no.such.symbol"_s, Qt::black, 16).isNull());
        QVERIFY(Glyphs().url(QString(), Qt::black).isEmpty());
        QCOMPARE(Glyphs().url(u"cpu"_s, QColor(0x26, 0x5e, 0x59)).toString(),
                 u"image://symbol/265e59ff/cpu"_s);
    }

    void theProviderDrawsTheColourOfTheUrl() {
        // What a view asks for (a half-transparent secondary, say) is what it gets.
        const QColor wanted = QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f);
        const QUrl url = Glyphs().url(u"tray"_s, wanted);
        SymbolProvider provider;
        QSize size;
        const QImage image = provider.requestImage(url.path().mid(1), &size, QSize(24, 24));
        QCOMPARE(size, QSize(24, 24));
        int strongest = 0;
        QColor seen;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() > strongest) {
                    strongest = c.alpha();
                    seen = c;
                }
            }
        }
        QVERIFY2(qAbs(strongest - wanted.alpha()) <= 2, qPrintable(QString::number(strongest)));
        QVERIFY(qAbs(seen.red() - wanted.red()) <= 3);
        QVERIFY(qAbs(seen.blue() - wanted.blue()) <= 3);
    }

    void inkHasALightAndADarkValue_data() {
        QTest::addColumn<int>("appearance"); // -1: no best match
        QTest::addColumn<double>("red");
        QTest::addColumn<double>("green");
        QTest::addColumn<double>("blue");
        QTest::newRow("dark") << int(Colors::Appearance::dark) << 0.53 << 0.80 << 0.74;
        QTest::newRow("light") << int(Colors::Appearance::light) << 0.15 << 0.37 << 0.35;
        QTest::newRow("no best match counts as light") << -1 << 0.15 << 0.37 << 0.35;
    }

    void inkHasALightAndADarkValue() {
        QFETCH(int, appearance);
        QFETCH(double, red);
        QFETCH(double, green);
        QFETCH(double, blue);
        const auto a = appearance < 0 ? std::nullopt
                                      : std::optional(static_cast<Colors::Appearance>(appearance));
        const QColor c = Colors::ink(a);
        QVERIFY(qAbs(c.redF() - red) < 0.003);
        QVERIFY(qAbs(c.greenF() - green) < 0.003);
        QVERIFY(qAbs(c.blueF() - blue) < 0.003);
        QCOMPARE(c.alphaF(), 1.0f);
    }

    // The prominent buttons' text on ink reads in both appearances (WCAG contrast ratio).
    void textOnInkReads_data() {
        QTest::addColumn<int>("appearance");
        QTest::newRow("light") << int(Colors::Appearance::light);
        QTest::newRow("dark") << int(Colors::Appearance::dark);
    }

    void textOnInkReads() {
        QFETCH(int, appearance);
        const auto a = static_cast<Colors::Appearance>(appearance);
        const auto luminance = [](const QColor& c) {
            const auto lin = [](double v) {
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
        };
        const double bg = luminance(Colors::ink(a));
        const double fg = luminance(Colors::onInk(a));
        const double ratio = (std::max(bg, fg) + 0.05) / (std::min(bg, fg) + 0.05);
        QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
    }

    void appearanceOfAPalette() {
        QPalette light(Qt::black, Qt::white);
        light.setColor(QPalette::Window, Qt::white);
        light.setColor(QPalette::WindowText, Qt::black);
        QCOMPARE(Colors::bestMatch(light), std::optional(Colors::Appearance::light));
        QPalette dark = light;
        dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
        QCOMPARE(Colors::bestMatch(dark), std::optional(Colors::Appearance::dark));
        QPalette flat = light;
        flat.setColor(QPalette::WindowText, Qt::white);
        QCOMPARE(Colors::bestMatch(flat), std::nullopt);
    }
};

QTEST_MAIN(TestSymbolsAndColors)
#include "test_symbols_and_colors.moc"
