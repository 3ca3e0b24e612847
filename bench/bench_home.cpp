// lanthorn-bench-home DIR: lays out the generated home in DIR for whole-process comparisons.
//   DIR/home                the home folder (definitions and both Codex databases)
//   DIR/bin/launchctl, ps   copies of lanthorn-bench-tool with their fixed outputs beside them;
//                           bench/compare.sh mounts DIR/bin over /bin in a private namespace
//   DIR/registrations.json  the stored registration map, for lanthorn-scan --registrations
#include "home_generator.h"
#include "registrations/registration_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

using namespace lanthorn;

namespace {

int fail(const char* what) {
    std::fprintf(stderr, "lanthorn-bench-home: %s\n", what);
    return 1;
}

bool copyTool(const QString& tool, const QString& to, const QString& outputFile) {
    QFile::remove(to);
    QFile::remove(to + QStringLiteral(".out"));
    return QFile::copy(tool, to) && QFile::copy(outputFile, to + QStringLiteral(".out")) &&
           QFile::setPermissions(to, QFile::permissions(tool));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.size() % 2 != 1) {
        std::fputs("usage: lanthorn-bench-home DIR [--extra N] [--depth N] [--registrations N] "
                   "[--indexed 0|1] [--part N]\n",
                   stderr);
        return 2;
    }
    bench::HomeShape shape;
    int registrations = 0;
    int part = 1; // 1/N of the home: of its agents, automations, recorded ones and crontab lines
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        bool ok = false;
        const int n = args[i + 1].toInt(&ok);
        if (!ok || n < 0)
            return fail("counts are whole numbers");
        if (args[i] == QStringLiteral("--extra"))
            shape.extraFiles = n;
        else if (args[i] == QStringLiteral("--depth"))
            shape.depth = n;
        else if (args[i] == QStringLiteral("--registrations"))
            registrations = n;
        else if (args[i] == QStringLiteral("--indexed"))
            shape.indexed = n != 0;
        else if (args[i] == QStringLiteral("--part"))
            part = n;
        else
            return fail("unknown option");
    }
    if (part < 1)
        return fail("--part is 1 or more");
    shape.agents /= part;
    shape.automations /= part;
    shape.recorded /= part;
    shape.cronLines /= part;
    const QString dir = args.first();
    if (!QDir().mkpath(dir) || !QDir().mkpath(dir + QStringLiteral("/bin")))
        return fail("cannot create the folder");
    const bench::GeneratedHome home(dir, shape);
    if (!home.isValid())
        return fail("cannot lay out the home");
    const QString tool =
        QCoreApplication::applicationDirPath() + QStringLiteral("/lanthorn-bench-tool");
    const QString bin = QDir(dir).canonicalPath() + QStringLiteral("/bin");
    if (!copyTool(tool, bin + QStringLiteral("/launchctl"), home.listingFile()) ||
        !copyTool(tool, bin + QStringLiteral("/ps"), home.psFile()) ||
        !copyTool(tool, bin + QStringLiteral("/crontab"), home.crontabFile()))
        return fail("cannot place the stand-in tools (is lanthorn-bench-tool built?)");
    QFile stored(dir + QStringLiteral("/registrations.json"));
    if (!stored.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        stored.write(registrations::encode(home.registrations(registrations))) < 0)
        return fail("cannot write the registrations");
    std::printf("%s\n", QFile::encodeName(home.home()).constData());
    return 0;
}
