#include "presentation/forms_face.h"

#include <QMetaProperty>
#include <QTest>

using namespace lanthorn;
using namespace Qt::Literals::StringLiterals;

class TestFormsFace : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Only the confirming button and the stop button follow the mode.
    void mode_data() {
        QTest::addColumn<bool>("demo");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<bool>("stop");
        QTest::newRow("demonstration") << true << u"读取本机任务"_s << false;
        QTest::newRow("reading this machine") << false << u"应用"_s << true;
    }
    void mode() {
        QFETCH(bool, demo);
        const FormsFace s = formsFace(demo, {});
        QTEST(s.confirmTitle, "confirm");
        QTEST(s.showsStop, "stop");
    }

    // One line per refused file in the order given, with the full-width colon; none, no text.
    void refusedLines() {
        QVERIFY(formsFace(false, {}).refusedText.isEmpty());
        const QList<RefusedFile> refused{{u"b.plist"_s, Refusal::tooLarge},
                                         {u"a.plist"_s, Refusal::symbolicLink}};
        QCOMPARE(formsFace(false, refused).refusedText,
                 u"b.plist：超过 512 KiB\na.plist：符号链接"_s);
    }

    // Every fixed text of the panels is there: an empty one would leave a blank button or
    // heading on screen.
    void everyTextFilled() {
        const FormsFace s = formsFace(true, {});
        const QMetaObject& mo = FormsFace::staticMetaObject;
        for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i) {
            const QMetaProperty p = mo.property(i);
            if (p.metaType() != QMetaType::fromType<QString>() ||
                QByteArray(p.name()) == "refusedText")
                continue;
            QVERIFY2(!p.readOnGadget(&s).toString().isEmpty(), p.name());
        }
        QCOMPARE(s.guideNotes.size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestFormsFace)
#include "test_forms_face.moc"
