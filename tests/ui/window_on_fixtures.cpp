// The real window in reading mode over a temporary home laid out from the shared real
// definition files, with a canned launchctl/ps reading (this machine has neither). For
// looking at the window and for screen-reader checks; not run by CTest.
#include "glyphs.h"
#include "library_singleton.h"
#include "model/scan.h"
#include "registrations/registration_store.h"
#include "shell.h"
#include "support/settings_file.h"
#include "support/temp_home.h"
#include "symbol_provider.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QRegularExpression>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(LanthornPlugin)

using namespace lanthorn;
using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lays the shared real files out as a home folder: agents by file name, automations in a
// folder named after their id.
void layOut(const test::TempHome& home, const QString& shared) {
    const QDir agents(shared + u"/fixtures/real/launchagents"_s);
    for (const QString& name : agents.entryList({u"*.plist"_s}, QDir::Files))
        home.write(u"Library/LaunchAgents/"_s + name.section(u"__"_s, 1),
                   readAll(agents.filePath(name)));
    const QDir automations(shared + u"/fixtures/real/automations"_s);
    const QRegularExpression id(uR"re(^id\s*=\s*"([^"]+)")re"_s,
                                QRegularExpression::MultilineOption);
    for (const QString& name : automations.entryList({u"*.toml"_s}, QDir::Files)) {
        const QByteArray bytes = readAll(automations.filePath(name));
        const auto m = id.match(QString::fromUtf8(bytes));
        if (m.hasMatch())
            home.write(u".codex/automations/"_s + m.captured(1) + u"/automation.toml"_s, bytes);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QQuickStyle::setStyle(u"Fusion"_s);
    QFont font = QApplication::font();
    font.setFamilies({u"Noto Sans CJK SC"_s, font.family()});
    QApplication::setFont(font);
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << u"/usr/share/icons"_s);
    QIcon::setThemeName(u"Adwaita"_s);

    QString shared = qEnvironmentVariable("LANTHORN_SHARED");
    if (shared.isEmpty())
        shared = QStringLiteral(LANTHORN_SHARED_DEFAULT);
    test::TempHome home;
    layOut(home, shared);
    // "--refused": two files the reading must leave out, so the banner offers to list them.
    if (QCoreApplication::arguments().contains(u"--refused"_s)) {
        home.symlink(home.file(u"Library/LaunchAgents/syncthing.plist"_s),
                     u"Library/LaunchAgents/linked.plist"_s);
        home.write(u"Library/LaunchAgents/empty.plist"_s, {});
    }

    // Two agents loaded, one of them with a process; the rest of the listing is the real one.
    const QString listing =
        QString::fromUtf8(readAll(shared +
                                  u"/fixtures/real/launchctl/"
                                  "jarvis08_TIL__LaunchAgents.md__launchctl-list-macos.txt"_s)) +
        u"4242\t0\tsyncthing\n-\t0\tcom.google.santad\n"
        u"-\t78\tcom.googlecode.munki.managedsoftwareupdate-check\n"_s;
    const QString ps = u"4242 "_s + QString::number(::getuid()) + u" 3.5 86016\n"_s;
    // "--no-launchctl": what this machine really answers, so the warnings banner shows.
    const bool bare = QCoreApplication::arguments().contains(u"--no-launchctl"_s);
    const CommandRunner runner = [=](const QString& exe,
                                     const QStringList&) -> std::optional<QString> {
        if (bare)
            return std::nullopt;
        if (exe == u"/bin/launchctl")
            return listing;
        if (exe == u"/bin/ps")
            return ps;
        return std::nullopt;
    };

    test::SettingsFile prefs;
    Registrations rules;
    Registration sync;
    sync.project = u"文件同步"_s;
    sync.purpose = u"同步工作目录"_s;
    rules.insert(u"launch:syncthing"_s, sync);
    Registration report;
    report.project = u"运维日报"_s;
    report.path = home.file(u"report.txt"_s);
    home.write(u"report.txt"_s, "ok");
    rules.insert(u"launch:com.company.daily_report.plist"_s, report);
    prefs.get()->setValue(Library::registrationsKey(), registrations::encode(rules));
    prefs.get()->setValue(Library::scanKey(), true);

    const QString root = home.path();
    Library library(prefs.get(), nullptr, [root, runner](const Registrations& r, bool usage) {
        return snapshot::scan(r, usage, root, runner);
    });
    Shell shell(&library);
    // "--select=ID": the task the detail column shows once the first reading is in;
    // "--show-refused": then the sheet of refused files; "--show-settings": the reading
    // settings.
    QObject::connect(&library, &Library::snapshotChanged, &library, [&library, &shell] {
        static bool once = false;
        if (once || library.demo())
            return;
        once = true;
        for (const QString& arg : QCoreApplication::arguments()) {
            if (arg.startsWith(u"--select="_s))
                library.setSelectedId(arg.mid(9));
            if (arg == u"--show-refused"_s)
                shell.showRefused();
            if (arg == u"--show-settings"_s)
                shell.openSettings();
        }
    });
    LibrarySingleton::setInstance(&library);
    Shell::setInstance(&shell);

    QQmlApplicationEngine engine;
    engine.addImportPath(u"qrc:/qt/qml"_s);
    engine.addImageProvider(QString::fromLatin1(Glyphs::kProvider), new SymbolProvider);
    engine.load(QUrl(u"qrc:/qt/qml/Lanthorn/MainWindow.qml"_s));
    if (engine.rootObjects().isEmpty())
        return 1;
    return QApplication::exec();
}
