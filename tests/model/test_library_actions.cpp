/*
 * Exercises a Library as a user would drive it, through editing, saving, removing, picking files,
 * managing, pasting and erasing, and checks both what it holds in memory and what reaches the
 * settings store. An Editing supplies the usual setup: the Library hands its registrations to a
 * callback, the callback turns them into a Snapshot over real files, and that snapshot becomes the
 * entries the tests act on. Scans finish asynchronously, so a test waits for working() to turn
 * false before it relies on entries. Stored values are read back through a reopened store, so a
 * change held only in the Library cannot pass for a saved one.
 */
#include "model/library.h"
#include "model/preferences.h"
#include "registrations/registration_store.h"
#include "support/fake_desktop.h"
#include "support/read_only_store.h"
#include "support/settings_file.h"
#include "support/temp_home.h"
#include "text/dates.h"
#include "text/locale_text.h"

#include <QFile>
#include <QMetaType>
#include <QSemaphore>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace lanthorn;

// Lets QTest carry this enum through addColumn and QFETCH in unwritableStore. The macro
// specialises a template of the global namespace, so it has to stay outside the namespace below.
Q_DECLARE_METATYPE(lanthorn::test::ReadOnlyStore::What)

namespace {

/// A model in reading mode over one task per source whose definition files are real files.
struct Editing {
    // Members are destroyed in reverse order, so the Library goes before the home, the store and
    // the desktop that it and its callback refer to. Keep these three above it.
    test::TempHome home;
    test::SettingsFile prefs;
    test::FakeDesktop desktop;
    std::unique_ptr<Library> l;
    Registrations lastRegistrations;
    int scans = 0;

    // Both definition files exist before the Library is built, and the first scan has been awaited
    // at the end, so a test can call edit() straight away.
    Editing() {
        home.write("agent.plist", "<plist/>");
        home.write("automation.toml", "version = 1\n");
        // The callback captures this, so an Editing has to stay at the address where it was
        // constructed.
        l = std::make_unique<Library>(
            prefs.get(), &desktop,
            [this](const Registrations& rules, bool) { return snapshot(rules); });
        l->turnReadingOn();
        settle();
    }
    // Two jobs are present in every snapshot, whatever the rules say, and each further id in the
    // rules becomes a placeholder. Rules that hold only "launch:gone" therefore give three
    // entries: codex:nightly and launch:local.sync with default registrations, then launch:gone
    // with the check "missing".
    Snapshot snapshot(const Registrations& rules) {
        Snapshot s;
        s.sampled = QDateTime::currentDateTimeUtc();
        Entry codex;
        codex.job.id = "codex:nightly";
        codex.job.title = "nightly";
        codex.job.source = Source::codex;
        codex.job.file = home.file("automation.toml");
        // This receipt is added whatever the callback's bool says.
        // connectWhileReadingDropsReceiptsAtOnce needs it to have something to drop.
        codex.receipts = {Receipt{s.sampled, {}, 10}};
        Entry agent;
        agent.job.id = "launch:local.sync";
        agent.job.title = "local.sync";
        agent.job.source = Source::launchAgent;
        agent.job.file = home.file("agent.plist");
        // value() gives a default Registration for an id that is not in the rules. The loop works
        // through pointers because the locals must be complete before they are copied into the
        // list.
        for (Entry* e : {&codex, &agent})
            e->registration = rules.value(e->job.id);
        s.entries = {codex, agent};
        for (auto it = rules.begin(); it != rules.end(); ++it) {
            if (it.key() != codex.job.id && it.key() != agent.job.id) {
                // A placeholder gets no job.file, which is what leaves withoutDefinitionFile with
                // nothing to compare a save against.
                Entry p;
                p.job.id = it.key();
                p.job.source = Source::launchAgent;
                p.registration = it.value();
                p.check = Check::of(Check::Case::missing);
                s.entries.append(p);
            }
        }
        return s;
    }
    // The macro runs the event loop while it waits, which gives a pending scan the chance to
    // deliver its result.
    void settle() { QTRY_VERIFY(!l->working()); }
    // A value that decode() refuses comes back as an empty set, so an empty result does not prove
    // that the key is absent. Tests that care about the difference look at the raw value or at the
    // keys.
    Registrations stored() const {
        const auto reader = prefs.reopen();
        return registrations::decode(reader->value(Library::registrationsKey()).toByteArray())
            .value_or(Registrations{});
    }
};

} // namespace

// QTest runs the private slots in the order they are declared, and a slot whose name ends in _data
// supplies the rows for the slot of the same name without it.
class TestLibraryActions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the tests. The expected messages below are fixed Chinese texts, so the
    // results must not depend on the locale or zone of the machine.
    void initTestCase() {
        text::setUserLocale("zh_CN");
        text::setDefaultZone("Asia/Shanghai");
    }

    // Nothing switches reading on here, so edit() has to leave the sheet closed with no entry
    // taken, and manage() must not reach the desktop at all.
    void editInDemonstrationDoesNothing() {
        test::SettingsFile prefs;
        test::FakeDesktop desktop;
        Library l(prefs.get(), &desktop);
        l.edit(QStringLiteral("report"));
        QCOMPARE(l.sheet(), Library::Panel::none);
        QVERIFY(!l.forEdit());
        l.manage(QStringLiteral("report"));
        QVERIFY(desktop.opened.isEmpty() && desktop.revealed.isEmpty());
    }

    // Zero can stand for "none stored" in the last column because a typed zero is itself refused,
    // so no accepted row ever needs it as a real threshold.
    void thresholds_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qint64>("threshold"); // 0: none stored
        QTest::newRow("plus sign") << "codex:nightly"
                                   << "+25" << true << qint64(25);
        QTest::newRow("leading zeros") << "codex:nightly"
                                       << "007" << true << qint64(7);
        // This is 2^63 - 1, the largest qint64. The "overflow" row is one higher and must be
        // refused, not wrapped or cut down to this value.
        QTest::newRow("largest") << "codex:nightly"
                                 << "9223372036854775807" << true << qint64(9223372036854775807);
        QTest::newRow("empty clears") << "codex:nightly"
                                      << "" << true << qint64(0);
        QTest::newRow("zero") << "codex:nightly"
                              << "0" << false << qint64(0);
        QTest::newRow("negative") << "codex:nightly"
                                  << "-3" << false << qint64(0);
        QTest::newRow("fraction") << "codex:nightly"
                                  << "2.5" << false << qint64(0);
        QTest::newRow("exponent") << "codex:nightly"
                                  << "1e3" << false << qint64(0);
        // Spaces around a number are refused, although the project typed in the same form is
        // trimmed and accepted.
        QTest::newRow("space before") << "codex:nightly"
                                      << " 25" << false << qint64(0);
        QTest::newRow("space after") << "codex:nightly"
                                     << "25 " << false << qint64(0);
        QTest::newRow("overflow") << "codex:nightly"
                                  << "9223372036854775808" << false << qint64(0);
        QTest::newRow("sign only") << "codex:nightly"
                                   << "+" << false << qint64(0);
        // These are U+FF12 and U+FF15, which QChar::isDigit() accepts as digits. A check built on
        // it would let them through.
        QTest::newRow("full-width digits") << "codex:nightly"
                                           << "２５" << false << qint64(0);
        // For a launch agent the limit is not even validated: "abc" does not block the save, and
        // no threshold is stored.
        QTest::newRow("ignored for an agent") << "launch:local.sync"
                                              << "abc" << true << qint64(0);
    }
    // Runs each row through a whole edit. A refused number must leave the form open and the store
    // empty; an accepted one closes the sheet and stores exactly one registration. The argument
    // false means an ordinary save, while save(true) removes the registration.
    void thresholds() {
        QFETCH(QString, id);
        QFETCH(QString, input);
        QFETCH(bool, accepted);
        QFETCH(qint64, threshold);
        Editing t;
        t.l->edit(id);
        QCOMPARE(t.l->sheet(), Library::Panel::edit);
        t.l->setDraftProject(QStringLiteral("  经营日报  "));
        t.l->setLimitInput(input);
        t.l->save(false);
        if (!accepted) {
            QCOMPARE(t.l->formError(), QStringLiteral("Token 关注值请填正整数，或留空。"));
            QCOMPARE(t.l->sheet(), Library::Panel::edit);
            // The project is already trimmed although the save was refused, so the draft is
            // cleaned even when the limit does not pass.
            QCOMPARE(t.l->draftProject(), QStringLiteral("经营日报"));
            QVERIFY(t.stored().isEmpty());
            return;
        }
        QCOMPARE(t.l->sheet(), Library::Panel::none);
        const Registrations stored = t.stored();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.value(id).project, QStringLiteral("经营日报"));
        // The column's 0 becomes nullopt here, while 25 is compared as an optional holding 25.
        QCOMPARE(stored.value(id).threshold,
                 threshold ? std::optional<qint64>(threshold) : std::nullopt);
        // The test never sets a revision, so the Library has to supply one.
        QVERIFY(!stored.value(id).revision.isEmpty());
        t.settle();
        QCOMPARE(t.l->entry(id)->registration, stored.value(id));
        if (threshold) {
            // Emptying the field of a stored threshold clears it.
            t.l->edit(id);
            // The field shows the stored number and not the text once typed: "007" comes back as
            // "7" and "+25" as "25".
            QCOMPARE(t.l->limitInput(), QString::number(threshold));
            t.l->setLimitInput(QString());
            t.l->save(false);
            QCOMPARE(t.stored().value(id).threshold, std::nullopt);
            t.settle();
        }
    }

    // Texts are trimmed and cut to a limit, 42 characters for the project and 140 for the purpose.
    // Overlong text is shortened silently and does not stop the save.
    void cleaningAndRefusals() {
        Editing t;
        t.l->edit(QStringLiteral("launch:local.sync"));
        // Trimming has to come before cutting. Cutting the padded text at 42 first would keep the
        // two leading spaces and leave only 40 of these characters.
        const QString fifty = QString(50, QChar(u'项'));
        t.l->setDraftProject(QStringLiteral("  ") + fifty + QStringLiteral("  "));
        t.l->setDraftPurpose(QString(200, u'x'));
        t.l->setDraftMinute(600);
        t.l->save(false);
        QCOMPARE(t.l->sheet(), Library::Panel::none);
        QCOMPARE(t.stored().value(QStringLiteral("launch:local.sync")).project,
                 QString(42, QChar(u'项')));
        QCOMPARE(t.stored().value(QStringLiteral("launch:local.sync")).purpose.size(), 140);
        t.settle();

        // Only a minute: refused, cleaned fields and new revision stay in the draft.
        t.l->edit(QStringLiteral("codex:nightly"));
        t.l->setDraftMinute(700);
        t.l->save(false);
        QCOMPARE(t.l->formError(), QStringLiteral("先填写一项，或取消。"));
        QVERIFY(!t.l->draft().revision.isEmpty());
        QVERIFY(!t.stored().contains(QStringLiteral("codex:nightly")));
    }

    // edit() remembers the state of the definition file and save() compares it again, so a
    // registration is never written for a definition that changed while the form was open.
    void definitionTouchedWhileEditing() {
        Editing t;
        t.l->edit(QStringLiteral("launch:local.sync"));
        t.l->setDraftProject(QStringLiteral("p"));
        t.home.touch("agent.plist", 1700000000.25);
        t.l->save(false);
        QCOMPARE(t.l->formError(), QStringLiteral("定义不可用，请刷新后重试。"));
        QCOMPARE(t.l->sheet(), Library::Panel::edit);
        // Closing and reopening takes the new fingerprint.
        t.l->setSheet(Library::Panel::none);
        t.l->clearEditor();
        t.l->edit(QStringLiteral("launch:local.sync"));
        t.l->setDraftProject(QStringLiteral("p"));
        t.l->save(false);
        QCOMPARE(t.l->sheet(), Library::Panel::none);
        QVERIFY(t.stored().contains(QStringLiteral("launch:local.sync")));
        t.settle();

        // A definition replaced by a symbolic link to a copy is refused as well.
        t.l->edit(QStringLiteral("launch:local.sync"));
        t.l->setDraftProject(QStringLiteral("q"));
        // The copy has the same text the definition was created with, so comparing contents alone
        // would not notice the swap.
        t.home.write("copy.plist", "<plist/>");
        QVERIFY(QFile::remove(t.home.file("agent.plist")));
        t.home.symlink(t.home.file("copy.plist"), "agent.plist");
        t.l->save(false);
        QCOMPARE(t.l->formError(), QStringLiteral("定义不可用，请刷新后重试。"));
        // The refused save leaves the earlier registration as it was: "p" is still stored, not
        // "q".
        QCOMPARE(t.stored().value(QStringLiteral("launch:local.sync")).project,
                 QStringLiteral("p"));
    }

    // Covers a registration whose job no longer exists. It is written straight to the store under
    // an id that snapshot() does not know, so the second Library sees it as a placeholder entry.
    void withoutDefinitionFile() {
        Editing t;
        Registrations rules;
        Registration r;
        r.project = QStringLiteral("旧");
        rules.insert(QStringLiteral("launch:gone"), r);
        t.prefs.get()->setValue(Library::registrationsKey(), registrations::encode(rules));
        Library l(t.prefs.get(), &t.desktop,
                  [&](const Registrations& rr, bool) { return t.snapshot(rr); });
        // Reading is already switched on in the store, so start-up scans at once.
        l.start();
        QVERIFY(!l.demo());
        QTRY_VERIFY(!l.working());
        l.edit(QStringLiteral("launch:gone"));
        // canSave() only reports the state. save() is called regardless, to show that it makes the
        // same check itself and gives the reason.
        QVERIFY(!l.canSave());
        l.save(false);
        QCOMPARE(l.formError(), QStringLiteral("没有可核对的任务定义。"));
        // Removing a placeholder's registration needs no definition.
        l.save(true);
        QCOMPARE(l.sheet(), Library::Panel::none);
        QVERIFY(!t.stored().contains(QStringLiteral("launch:gone")));
        QTRY_VERIFY(!l.working());
        // With the id gone from the rules, snapshot() builds no placeholder for it, so the entry
        // disappears along with its registration.
        QVERIFY(!l.entry(QStringLiteral("launch:gone")));
        // Managing a placeholder does nothing.
        l.manage(QStringLiteral("launch:gone"));
        QVERIFY(t.desktop.revealed.isEmpty());
    }

    // Only an existing regular file reached without symbolic links is accepted. A link is refused
    // both when it is the file itself and when it is a folder on the way to it.
    void pickFile() {
        Editing t;
        t.home.write("daily/report.pdf", "x");
        t.home.symlink(t.home.file("daily/report.pdf"), "link.pdf");
        t.home.symlink(t.home.file("daily"), "linked");
        t.l->edit(QStringLiteral("codex:nightly"));
        struct Case {
            QString path;
            bool accepted;
        };
        // The last path holds ".." but no link, so it must pass. Comparing the text of a path with
        // its canonical form would wrongly refuse it.
        const QList<Case> cases{{t.home.file("link.pdf"), false},
                                {t.home.file("linked/report.pdf"), false},
                                {t.home.file("daily"), false},
                                {t.home.file("missing.pdf"), false},
                                {t.home.file("daily/../daily/report.pdf"), true}};
        for (const Case& c : cases) {
            // Emptied for each case, so a draft path found afterwards can only come from this
            // pick.
            t.l->setDraftPath(QString());
            t.desktop.nextFile = c.path;
            t.l->pickFile();
            QCOMPARE(t.l->draftPath().isEmpty(), !c.accepted);
            // The accepted case comes after four refused ones, so this also shows that the earlier
            // error does not linger.
            QCOMPARE(t.l->formError().isEmpty(), c.accepted);
        }
        QCOMPARE(t.desktop.panels.first(), QStringLiteral("选择每天应该更新的文件|检查这个文件"));
        // Cancelling changes nothing.
        t.desktop.nextFile.reset();
        t.l->pickFile();
        QVERIFY(t.l->formError().isEmpty());
    }

    // Turning usage off while reading must remove the receipts already held, without waiting for
    // the next scan to replace them.
    void connectWhileReadingDropsReceiptsAtOnce() {
        Editing t;
        QVERIFY(!t.l->entry(QStringLiteral("codex:nightly"))->receipts.isEmpty());
        t.l->configure();
        QCOMPARE(t.l->sheet(), Library::Panel::access);
        t.l->setShowUsage(false);
        t.l->turnReadingOn();
        // No event loop has run since turnReadingOn(), so the scan is still pending and the
        // entries checked next are the old ones. After settle() they would be new ones.
        QVERIFY(t.l->working());
        QVERIFY(t.l->entry(QStringLiteral("codex:nightly"))->receipts.isEmpty());
        t.settle();
    }

    // The store is first filled with the reading switch, the usage choice and a registration, so
    // that erase() has more than one kind of value to remove.
    void eraseLeavesNoKey() {
        Editing t;
        t.l->configure();
        t.l->setShowUsage(true);
        t.l->turnReadingOn();
        t.settle();
        t.l->edit(QStringLiteral("codex:nightly"));
        t.l->setDraftProject(QStringLiteral("p"));
        t.l->save(false);
        t.settle();
        QVERIFY(t.prefs.get()->contains(Library::registrationsKey()));
        t.l->erase();
        QVERIFY(t.l->demo());
        QVERIFY(t.l->registrations().isEmpty());
        const auto reader = t.prefs.reopen();
        // Looks at the keys themselves, because stored() would also be empty if a key with an
        // unreadable value had been left behind.
        QVERIFY(reader->allKeys().isEmpty());
        Library again(t.prefs.get());
        again.start();
        QVERIFY(again.message().isEmpty());
        QVERIFY(again.demo());
    }

    void unwritableStore_data() {
        QTest::addColumn<test::ReadOnlyStore::What>("what");
        QTest::newRow("read-only file") << test::ReadOnlyStore::What::file;
        QTest::newRow("read-only folder") << test::ReadOnlyStore::What::folder;
    }
    // Tries a save, a removal and an erase in turn against a store that cannot be written. Each
    // must report the failure and leave the registrations in memory as they were, so that memory
    // and disk still agree.
    void unwritableStore() {
        QFETCH(test::ReadOnlyStore::What, what);
        if (!test::ReadOnlyStore::possible())
            QSKIP("a read-only store cannot be made for root here");
        Editing t;
        t.l->edit(QStringLiteral("launch:local.sync"));
        t.l->setDraftProject(QStringLiteral("旧"));
        t.l->save(false);
        t.settle();
        const Registrations before = t.stored();
        QCOMPARE(before.size(), 1);
        const Registrations memory = t.l->registrations();
        {
            // The store is locked for the lifetime of this object. The block has to end before the
            // last part of the test, which expects its writes to succeed.
            test::ReadOnlyStore locked(t.prefs.path(), what, {t.home.path()});
            const QString notSaved = QStringLiteral("登记未能保存：无法写入本机偏好设置。");
            t.l->edit(QStringLiteral("codex:nightly"));
            t.l->setDraftProject(QStringLiteral("新"));
            t.l->setLimitInput(QStringLiteral("25"));
            t.l->save(false);
            QCOMPARE(t.l->formError(), notSaved);
            QCOMPARE(t.l->sheet(), Library::Panel::edit);
            QCOMPARE(t.l->draftProject(), QStringLiteral("新"));
            QCOMPARE(t.l->limitInput(), QStringLiteral("25"));
            QCOMPARE(t.l->registrations(), memory);

            t.l->setSheet(Library::Panel::none);
            t.l->clearEditor();
            t.l->edit(QStringLiteral("launch:local.sync"));
            t.l->save(true);
            QCOMPARE(t.l->formError(), notSaved);
            // A removal that could not be written keeps the sheet open, just as a failed save
            // does, and the registration stays in memory.
            QCOMPARE(t.l->sheet(), Library::Panel::edit);
            QCOMPARE(t.l->registrations(), memory);

            t.l->setSheet(Library::Panel::erase);
            t.l->clearEditor();
            t.l->erase();
            // A failed erase must not fall back to the demonstration, which would look as if the
            // registrations were gone.
            QVERIFY(!t.l->demo());
            QCOMPARE(t.l->message(), QStringLiteral("未能清除登记：无法写入本机偏好设置。"));
            QCOMPARE(t.l->registrations(), memory);

            // Turning reading on still reads, and says it will not last.
            Library fresh(t.prefs.get(), &t.desktop,
                          [](const Registrations&, bool) { return Snapshot{}; });
            fresh.turnReadingOn();
            QVERIFY(!fresh.demo());
            QCOMPARE(fresh.message(),
                     QStringLiteral("无法写入本机偏好设置，下次启动仍会显示演示。"));
            QTRY_VERIFY(!fresh.working());

            // Going back to the demonstration does so, and says the next start still reads.
            t.l->setMessage(QString());
            t.l->tryDemo();
            QVERIFY(t.l->demo());
            QCOMPARE(t.l->message(),
                     QStringLiteral("无法写入本机偏好设置，下次启动仍会读取本机。"));
            // The switch on disk is still on, which is exactly what the message warns about.
            QVERIFY(preferences::isOn(t.prefs.reopen()->value(Library::scanKey())));
        }
        QCOMPARE(t.stored(), before);
        // A refused change never reaches the disk with a later write that succeeds.
        t.l->setMessage(QString());
        // QSettings holds on to values that a failed sync could not write and tries them again at
        // the next one. A refused registration left there would be written out by this call, so it
        // has to be taken back when the save fails.
        t.l->turnReadingOn();
        t.settle();
        QVERIFY(t.l->message().isEmpty());
        QCOMPARE(t.stored(), before);
    }

    // Each Library loads the store before the other one saves. If a save wrote only what its own
    // Library remembered, the second would drop the first's registration; it has to merge with
    // what is stored now.
    void twoWindowsKeepEachOthersSaves() {
        Editing t;
        QSettings otherStore(t.prefs.path(), QSettings::IniFormat);
        Library other(&otherStore, &t.desktop,
                      [&](const Registrations& rules, bool) { return t.snapshot(rules); });
        other.start();
        QTRY_VERIFY(!other.working());
        t.l->edit(QStringLiteral("codex:nightly"));
        t.l->setDraftProject(QStringLiteral("一"));
        t.l->save(false);
        other.edit(QStringLiteral("launch:local.sync"));
        other.setDraftProject(QStringLiteral("二"));
        other.save(false);
        QCOMPARE(other.sheet(), Library::Panel::none);
        const Registrations stored = t.stored();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.value(QStringLiteral("codex:nightly")).project, QStringLiteral("一"));
        QCOMPARE(stored.value(QStringLiteral("launch:local.sync")).project, QStringLiteral("二"));
        // The second Library also takes over the registration it found while saving, so its memory
        // matches the store.
        QCOMPARE(other.registrations(), stored);
        t.settle();
        QTRY_VERIFY(!other.working());
    }

    // Registrations that cannot be decoded must not be lost. They stay untouched while the Library
    // only reads, and are set aside when the first save has to replace them.
    void undecodableRegistrationsAreKeptByTheFirstSave() {
        Editing t;
        t.prefs.get()->setValue(Library::registrationsKey(), QByteArray("{not json"));
        t.prefs.get()->sync();
        Library l(t.prefs.get(), &t.desktop,
                  [&](const Registrations& rules, bool) { return t.snapshot(rules); });
        l.start();
        // Editing has already switched reading on in this store, so it is the unreadable value
        // that keeps start() in the demonstration.
        QVERIFY(l.demo());
        l.turnReadingOn();
        QTRY_VERIFY(!l.working());
        QCOMPARE(t.prefs.reopen()->value(Library::registrationsKey()).toByteArray(),
                 QByteArray("{not json"));
        // Nothing is set aside yet, because turning reading on has not overwritten the old value.
        QVERIFY(!t.prefs.reopen()->contains(Library::keptKey()));
        l.edit(QStringLiteral("codex:nightly"));
        l.setDraftProject(QStringLiteral("新"));
        l.save(false);
        QCOMPARE(l.sheet(), Library::Panel::none);
        QCOMPARE(t.stored().size(), 1);
        // Kept beside the store, exactly as it was.
        QFile kept(t.prefs.reopen()->value(Library::keptKey()).toString());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("{not json"));
        QTRY_VERIFY(!l.working());
        t.settle();
    }

    // A fresh home has no folder for the store yet: the first write makes it, as it always did.
    void firstWriteInAFreshHome() {
        // Declared before the store, so the folder is removed only after the QSettings that writes
        // into it has been destroyed.
        QTemporaryDir dir;
        QSettings store(dir.filePath(QStringLiteral("config/Lanthorn/Lanthorn.conf")),
                        QSettings::IniFormat);
        test::FakeDesktop desktop;
        Library l(&store, &desktop, [](const Registrations&, bool) { return Snapshot{}; });
        l.start();
        l.turnReadingOn();
        QTRY_VERIFY(!l.working());
        QVERIFY(l.message().isEmpty());
        // The key is spelled out here, so renaming it in the Library fails this test. A renamed
        // key would lose the switch in existing stores.
        QCOMPARE(QSettings(store.fileName(), QSettings::IniFormat)
                     .value(QStringLiteral("enabled"))
                     .toBool(),
                 true);
    }

    // A launch agent is managed by revealing its definition file, a codex job by opening an
    // address. When the desktop takes neither, a message tells the user what to do by hand.
    void manage() {
        Editing t;
        t.l->manage(QStringLiteral("launch:local.sync"));
        QCOMPARE(t.desktop.revealed, QStringList{t.home.file("agent.plist")});
        QVERIFY(t.l->message().isEmpty());
        // No file manager took it: the banner says where to look instead.
        t.desktop.reveals = false;
        t.l->manage(QStringLiteral("launch:local.sync"));
        QCOMPARE(
            t.l->message(),
            QStringLiteral("没有文件管理器响应。定义文件在 %1，可在文件管理器或终端中打开查看。")
                .arg(t.home.file("agent.plist")));
        t.l->setMessage({});
        t.desktop.opens = false;
        t.l->manage(QStringLiteral("codex:nightly"));
        // The fake records the request even though it is set to fail, so this shows that opening
        // was tried before the message appeared.
        QCOMPARE(t.desktop.opened, QStringList{QStringLiteral("codex://automations")});
        QCOMPARE(t.l->message(),
                 QStringLiteral("请打开 ChatGPT 或 Codex 的「定时任务」管理日程。"));
        t.l->tryDemo();
        QVERIFY(t.l->message().isEmpty());
    }

    // A paste that is accepted fills the draft and empties the raw text. One that is refused keeps
    // the raw text, so the user can correct it.
    void pastedRegistration() {
        Editing t;
        t.l->edit(QStringLiteral("codex:nightly"));
        t.l->setRaw(QStringLiteral(R"({"project":" 经营日报 ","purpose":"","effect":"仅本机"})"));
        t.l->applyPaste();
        QCOMPARE(t.l->draftProject(), QStringLiteral("经营日报"));
        QCOMPARE(t.l->draftEffect(), QStringLiteral("仅本机"));
        QVERIFY(t.l->raw().isEmpty());
        QVERIFY(t.l->formError().isEmpty());
        // The project may have spaces around it and is trimmed, but the effect has to match an
        // option exactly: the one trailing space is enough to refuse the paste.
        const QString bad = QStringLiteral(R"({"project":"x","purpose":"","effect":"仅本机 "})");
        t.l->setRaw(bad);
        t.l->applyPaste();
        QCOMPARE(t.l->raw(), bad);
        QCOMPARE(t.l->formError(),
                 QStringLiteral("请检查登记格式和影响选项。只支持三个文本字段。"));
    }
};

// Starts a QCoreApplication without a GUI, which is enough for the event loop that the waiting
// macros need.
QTEST_GUILESS_MAIN(TestLibraryActions)
#include "test_library_actions.moc"
