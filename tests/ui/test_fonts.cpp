#include "fonts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QRawFont>
#include <QTest>

using namespace lanthorn;

namespace {

QFont sized(const QString& family, int weight, int pixelSize) {
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    return f;
}

// The face that is really drawn, whatever the request said.
QString faceOf(const QFont& f) {
    const QRawFont raw = QRawFont::fromFont(f);
    return raw.familyName() + u' ' + raw.styleName();
}

// Where the Chinese face's own digits are one width, figures take it too.
constexpr bool kFiguresInTheChineseFace =
#ifdef Q_OS_MACOS
    false;
#else
    true;
#endif

} // namespace

class TestFonts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The sizes and weights the views give figures: a record's count, a task's cost line, a
    // detail value, a meter.
    void figuresHaveEvenDigits_data() {
        QTest::addColumn<int>("weight");
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("caption") << int(QFont::Normal) << 10;
        QTest::newRow("callout") << int(QFont::Normal) << 12;
        QTest::newRow("body") << int(QFont::Normal) << 13;
        QTest::newRow("meter") << int(QFont::DemiBold) << 14;
    }

    void figuresHaveEvenDigits() {
        QFETCH(int, weight);
        QFETCH(int, pixelSize);
        const QFont f = sized(Fonts::figureFamily(), weight, pixelSize);
        if (QRawFont::fromFont(f).familyName() != Fonts::figureFamily())
            QSKIP("the figure face is not installed");
        const QFontMetricsF m(f);
        const qreal zero = m.horizontalAdvance(u'0');
        for (char16_t d = u'1'; d <= u'9'; ++d)
            QCOMPARE(m.horizontalAdvance(QChar(d)), zero);
        // Figures and words come from one face: a face of the figures' own would cost its
        // outlines, tables and caches for a handful of glyphs.
        if (kFiguresInTheChineseFace)
            QCOMPARE(faceOf(f), faceOf(sized(Fonts::chineseFamilies().first(), weight, pixelSize)));
    }

    // A font made whole for one item still puts the Chinese face first, as the application's.
    void sizedFontKeepsTheApplicationFamilies() {
        const QFont before = QGuiApplication::font();
        QFont app = before;
        app.setFamilies(Fonts::chineseFamilies() << app.family());
        QGuiApplication::setFont(app);
        const QFont f = Fonts::of(15, QFont::DemiBold);
        QGuiApplication::setFont(before);
        QCOMPARE(f.families(), app.families());
        QCOMPARE(f.pixelSize(), 15);
        QCOMPARE(f.weight(), QFont::DemiBold);
    }

    // Asking for a weight that has no face of its own draws the nearest face in an engine of
    // its own; the weight named then is the face's.
    void mediumWeightNamesTheFaceItDraws() {
        const QString family = Fonts::chineseFamilies().first();
        const QString medium = faceOf(sized(family, QFont::Medium, 12));
        QCOMPARE(faceOf(sized(family, Fonts::mediumWeight(), 12)), medium);
        if (medium == faceOf(sized(family, QFont::Normal, 12)))
            QCOMPARE(Fonts::mediumWeight(), int(QFont::Normal));
    }
};

QTEST_MAIN(TestFonts)
#include "test_fonts.moc"
