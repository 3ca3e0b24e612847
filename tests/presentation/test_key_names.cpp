/*
 * Checks how key_names::text writes a portable shortcut such as "Ctrl+R" for each platform, and
 * that the window's texts use the form of the platform the test runs on. The first test names the
 * platform explicitly, so both forms are checked on any machine. The second leaves the platform
 * out, builds a FormsFace and a ShellFace and looks for the refresh key in them. Off the Mac it
 * also walks their text properties by reflection, so a newly added text property is covered
 * without a change here.
 */
#include "presentation/forms_face.h"
#include "presentation/key_names.h"
#include "presentation/shell_face.h"

#include <QMetaProperty>
#include <QTest>

using namespace lanthorn;
using namespace Qt::Literals::StringLiterals;
using key_names::Platform;

namespace {

// Every text a sheet value holds, lists included.
template <typename Sheet> QStringList texts(const Sheet& s) {
    QStringList out;
    const QMetaObject& mo = Sheet::staticMetaObject;
    // Starting at propertyOffset() leaves out properties inherited from a base gadget. Properties
    // that are neither a string nor a string list, such as flags, are passed over.
    for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i) {
        const QVariant v = mo.property(i).readOnGadget(&s);
        if (v.metaType() == QMetaType::fromType<QString>())
            out.append(v.toString());
        else if (v.metaType() == QMetaType::fromType<QStringList>())
            out += v.toStringList();
    }
    return out;
}

} // namespace

class TestKeyNames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void written_data() {
        QTest::addColumn<QString>("portable");
        QTest::addColumn<QString>("mac");
        QTest::newRow("command") << u"Ctrl+R"_s << u"⌘R"_s;
        QTest::newRow("option and command, in the system's order") << u"Ctrl+Alt+I"_s << u"⌥⌘I"_s;
        QTest::newRow("control and command") << u"Ctrl+Meta+S"_s << u"⌃⌘S"_s;
        // The symbols come out as control, option, shift, command, whatever order the portable
        // text lists them in.
        QTest::newRow("every modifier") << u"Shift+Ctrl+Meta+Alt+K"_s << u"⌃⌥⇧⌘K"_s;
        QTest::newRow("punctuation key") << u"Ctrl+,"_s << u"⌘,"_s;
        QTest::newRow("question mark") << u"Ctrl+?"_s << u"⌘?"_s;
        // The last plus is the key itself, so splitting the text at each plus sign would lose it.
        QTest::newRow("plus key") << u"Ctrl++"_s << u"⌘+"_s;
    }
    void written() {
        QFETCH(QString, portable);
        QFETCH(QString, mac);
        QCOMPARE(key_names::text(portable, Platform::mac), mac);
        QCOMPARE(key_names::text(portable, Platform::other), portable);
    }

    // The guide names the refresh key as this platform writes it, as the toolbar's tooltip and
    // the menu do; no text of the window names another platform's keys.
    void everyTextNamesThisPlatformsKeys() {
        const QString refresh = key_names::text(key_names::refresh());
        const FormsFace forms = formsFace(false, {});
        // Joining the notes lets the phrase stand in whichever of them holds it.
        QVERIFY(forms.guideNotes.join(u'\n').contains(refresh + u" 立即核对"_s));
        ShellState state;
        state.refreshKeys = refresh;
        const ShellFace shell = shellFace(state);
        QCOMPARE(shell.refreshToolTip, u"刷新  "_s + refresh);
        // On the Mac the symbols searched for below are the right ones, so the test ends here
        // there.
        if (key_names::current() == Platform::mac) {
            QCOMPARE(refresh, u"⌘R"_s);
            return;
        }
        QCOMPARE(refresh, u"Ctrl+R"_s);
        for (const QString& t : texts(forms) + texts(shell))
            for (const QChar symbol : u"⌘⌥⌃⇧"_s)
                QVERIFY2(!t.contains(symbol), qPrintable(t));
    }
};

QTEST_GUILESS_MAIN(TestKeyNames)
#include "test_key_names.moc"
