#include "presentation/editor_face.h"

#include "support/entries.h"

#include <QMetaProperty>
#include <QTest>

using namespace lanthorn;
using namespace Qt::Literals::StringLiterals;

class TestEditorFace : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The effect picker shows the draft's effect; one outside the four shows no choice.
    void effectIndex_data() {
        QTest::addColumn<QString>("effect");
        QTest::addColumn<int>("index");
        QTest::newRow("first") << u"待核对"_s << 0;
        QTest::newRow("last") << u"同步或写入"_s << 3;
        QTest::newRow("second") << u"仅本机"_s << 1;
        QTest::newRow("not one of them") << u"别的"_s << -1;
        QTest::newRow("none") << QString() << -1;
    }
    void effectIndex() {
        EditorInputs in;
        QFETCH(QString, effect);
        in.effect = effect;
        QTEST(editorFace(in).effectIndex, "index");
    }

    // Without an entry the editor offers nothing of its own; with one the title is the task's.
    void entryAndForm() {
        EditorFace s = editorFace({});
        QVERIFY(s.title.isEmpty());
        QVERIFY(!s.showsForm && !s.showsSave && !s.showsRemove && !s.showsThreshold);
        QVERIFY(!s.showsFormError);
        EditorInputs in;
        in.forEdit = test::codex();
        in.canSave = true;
        in.formError = u"请填写正整数。"_s;
        in.minute = 510;
        s = editorFace(in);
        QCOMPARE(s.title, u"x"_s);
        QVERIFY(s.showsForm && s.showsSave && s.showsThreshold);
        QVERIFY(s.showsFormError);
        QCOMPARE(s.formError, in.formError);
        QCOMPARE(s.hourIndex, 8);
        QCOMPARE(s.minuteIndex, 30);
    }

    // Every fixed label is there: an empty one leaves a blank field or button on screen.
    void everyLabelFilled() {
        const EditorFace s = editorFace({});
        const QMetaObject& mo = EditorFace::staticMetaObject;
        static const QList<QByteArray> own{"title", "fileButton", "path", "formError"};
        for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i) {
            const QMetaProperty p = mo.property(i);
            if (p.metaType() != QMetaType::fromType<QString>() || own.contains(p.name()))
                continue;
            QVERIFY2(!p.readOnGadget(&s).toString().isEmpty(), p.name());
        }
    }
};

QTEST_GUILESS_MAIN(TestEditorFace)
#include "test_editor_face.moc"
