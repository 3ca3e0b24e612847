#include "platform/program_check.h"
#include "support/temp_home.h"

#include <QtTest>

#include <sys/stat.h>

using namespace lanthorn;
using namespace lanthorn::platform;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(lanthorn::platform::ProgramProblem)

class TestProgramCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reasons_data() {
        QTest::addColumn<QString>("program"); // "@" stands for the temporary home
        QTest::addColumn<bool>("absent");
        QTest::addColumn<bool>("searched");
        QTest::addColumn<ProgramProblem>("problem");
        using P = ProgramProblem;
        QTest::newRow("no program") << QString() << true << false << P::unspecified;
        QTest::newRow("empty text") << QString() << false << false << P::unspecified;
        QTest::newRow("relative Program") << u"bin/tool"_s << false << false << P::relative;
        QTest::newRow("bare Program") << u"tool"_s << false << false << P::relative;
        QTest::newRow("relative argument with a slash")
            << u"./tool"_s << false << true << P::relative;
        QTest::newRow("bare argument is looked up by launchd")
            << u"python3"_s << false << true << P::none;
        QTest::newRow("tilde") << u"~/bin/tool"_s << false << false << P::tilde;
        QTest::newRow("tilde as an argument") << u"~/bin/tool"_s << false << true << P::tilde;
        QTest::newRow("missing") << u"@/bin/absent"_s << false << false << P::missing;
        QTest::newRow("under a file") << u"@/bin/plain/tool"_s << false << false << P::missing;
        QTest::newRow("not executable") << u"@/bin/plain"_s << false << false << P::notExecutable;
        QTest::newRow("a folder") << u"@/bin"_s << false << false << P::notExecutable;
        QTest::newRow("executable") << u"@/bin/tool"_s << false << false << P::none;
        QTest::newRow("link to a program") << u"@/bin/link"_s << false << false << P::none;
        QTest::newRow("dangling link") << u"@/bin/dangling"_s << false << false << P::missing;
    }

    void reasons() {
        QFETCH(QString, program);
        QFETCH(bool, absent);
        QFETCH(bool, searched);
        QFETCH(ProgramProblem, problem);
        test::TempHome home;
        const QString tool = home.write(u"bin/tool"_s, "#!/bin/sh\n");
        QCOMPARE(::chmod(tool.toUtf8().constData(), 0755), 0);
        const QString plain = home.write(u"bin/plain"_s, "data");
        QCOMPARE(::chmod(plain.toUtf8().constData(), 0644), 0);
        home.symlink(tool, u"bin/link"_s);
        home.symlink(home.file(u"bin/gone"_s), u"bin/dangling"_s);
        program.replace(u"@"_s, home.path());
        const std::optional<QString> named = absent ? std::nullopt : std::optional(program);
        QCOMPARE(checkProgram(named, searched), problem);
    }
};

QTEST_GUILESS_MAIN(TestProgramCheck)
#include "test_program_check.moc"
