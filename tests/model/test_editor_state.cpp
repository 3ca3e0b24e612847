#include "model/editor_state.h"
#include "support/temp_home.h"

#include <QSignalSpy>
#include <QTest>

using namespace lanthorn;

namespace {

/// An editor opened on one task whose definition file is a real file.
struct Open {
    test::TempHome home;
    EditorState editor;
    explicit Open(Source source, bool withFile = true) {
        Entry e;
        e.job.id = QStringLiteral("launch:local.sync");
        e.job.source = source;
        if (withFile)
            e.job.file = home.write(QStringLiteral("definition"), "version = 1\n");
        e.registration.threshold = 25;
        editor.open(e);
    }
};

} // namespace

class TestEditorState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openCloseAndClear() {
        test::TempHome home;
        EditorState editor;
        QSignalSpy entry(&editor, &EditorState::editorChanged);
        editor.setRaw(QStringLiteral("{"));
        editor.setFormError(QStringLiteral("旧错误"));
        Entry e;
        e.job.id = QStringLiteral("codex:nightly");
        e.job.source = Source::codex;
        e.job.file = home.write(QStringLiteral("automation.toml"), "version = 1\n");
        e.registration.project = QStringLiteral("经营日报");
        e.registration.threshold = 9000;
        editor.open(e);
        QCOMPARE(entry.count(), 1);
        QVERIFY(editor.canSave());
        QCOMPARE(editor.draft(), e.registration);
        QCOMPARE(editor.limitInput(), QStringLiteral("9000"));
        QVERIFY(editor.raw().isEmpty());
        QVERIFY(editor.formError().isEmpty());
        QVERIFY(!editor.previousStamp().isEmpty());

        // Closing after a save keeps the threshold as typed; clearing forgets it too.
        editor.close();
        QCOMPARE(entry.count(), 2);
        QVERIFY(!editor.forEdit() && !editor.canSave());
        QCOMPARE(editor.draft(), Registration{});
        QCOMPARE(editor.limitInput(), QStringLiteral("9000"));
        editor.clear();
        QCOMPARE(entry.count(), 2);
        QVERIFY(editor.limitInput().isEmpty());
        QVERIFY(editor.previousStamp().isEmpty());
        QVERIFY(!editor.checked(false) && !editor.checked(true));
    }

    void checked_data() {
        QTest::addColumn<Source>("source");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<bool>("touched");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("error");
        QTest::addColumn<qint64>("threshold"); // 0: none
        const QString none;
        QTest::newRow("a Codex task keeps a threshold")
            << Source::codex << true << false << "  经营日报 "
            << "25" << none << qint64(25);
        QTest::newRow("an agent ignores what is typed as threshold")
            << Source::launchAgent << true << false << "经营日报"
            << "abc" << none << qint64(0);
        QTest::newRow("an empty threshold stores none")
            << Source::codex << true << false << "经营日报"
            << "" << none << qint64(0);
        QTest::newRow("a zero threshold is refused")
            << Source::codex << true << false << "经营日报"
            << "0"
            << "Token 关注值请填正整数，或留空。" << qint64(0);
        QTest::newRow("spaces alone are nothing filled in")
            << Source::launchAgent << true << false << "   "
            << ""
            << "先填写一项，或取消。" << qint64(0);
        QTest::newRow("no definition to check against")
            << Source::launchAgent << false << false << "经营日报"
            << ""
            << "没有可核对的任务定义。" << qint64(0);
        QTest::newRow("a definition changed since the editor opened")
            << Source::launchAgent << true << true << "经营日报"
            << ""
            << "定义不可用，请刷新后重试。" << qint64(0);
    }
    void checked() {
        QFETCH(Source, source);
        QFETCH(bool, withFile);
        QFETCH(bool, touched);
        QFETCH(QString, project);
        QFETCH(QString, limit);
        QFETCH(QString, error);
        QFETCH(qint64, threshold);
        Open t(source, withFile);
        t.editor.setDraftProject(project);
        t.editor.setLimitInput(limit);
        if (touched)
            t.home.touch(QStringLiteral("definition"), 1700000000.25);
        const auto put = t.editor.checked(false);
        QCOMPARE(t.editor.formError(), error);
        QCOMPARE(put.has_value(), error.isEmpty());
        if (!put)
            return;
        QCOMPARE(put->registration->project, QStringLiteral("经营日报"));
        QCOMPARE(put->registration->threshold,
                 threshold ? std::optional<qint64>(threshold) : std::nullopt);
        QCOMPARE(put->registration->revision, t.editor.previousStamp());
        QCOMPARE(t.editor.draft(), *put->registration);
    }

    void removingNeedsNoDefinitionAndNoCheck() {
        Open t(Source::launchAgent, false);
        t.editor.setLimitInput(QStringLiteral("abc"));
        const auto put = t.editor.checked(true);
        QVERIFY(put);
        QVERIFY(!put->registration);
        QVERIFY(t.editor.formError().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestEditorState)
#include "test_editor_state.moc"
