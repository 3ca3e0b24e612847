// lanthorn-scan: prints one reading of this machine, the same scan the window runs.
// It only reads: the machine, and the registrations (a file or the application's preferences).
#include "model/library.h"
#include "model/preferences.h"
#include "model/scan.h"
#include "platform/file_paths.h"
#include "platform/nofollow_open.h"
#include "presentation/detail_texts.h"
#include "presentation/entry_texts.h"
#include "presentation/reading_texts.h"
#include "records/records.h"
#include "registrations/registration_store.h"
#include "sampling/command_runner.h"
#include "text/next_run.h"
#include "tools/report_json.h"
#include "tools/report_prom.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QRandomGenerator>
#include <QSettings>
#include <QTextStream>

#include <unicode/uchar.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lanthorn;

namespace {

constexpr const char* kUsage =
    "usage: lanthorn-scan [--home DIR] [--usage] [--registrations FILE] [--json] [--prom FILE] "
    "[--help] [--version]\n";

constexpr qsizetype kLargestRegistrations = 1024 * 1024;

[[noreturn]] void fail(const QString& line) {
    std::fprintf(stderr, "lanthorn-scan: %s\n", line.toUtf8().constData());
    std::exit(2);
}

// The whole file when it is a regular file of at most 1 MiB reached without links; read the
// way the scan reads, so a FIFO or a device cannot stall or flood the report.
std::optional<QByteArray> readRegistrations(const QString& path) {
    platform::SmallFile file =
        platform::readSmallFile(path, kLargestRegistrations, platform::Links::refuse);
    if (file.state != platform::SmallFile::State::read)
        return std::nullopt;
    return std::move(file.bytes);
}

// The folder a metrics file is written in, checked before anything is read: it must exist, be
// a folder this user may write in, and the file itself must not be a link or other than a
// regular file. The file is then only ever replaced whole, by a rename in that folder.
class MetricsFile {
public:
    explicit MetricsFile(const QString& path)
        : m_path(path) {
        const qsizetype slash = path.lastIndexOf(u'/');
        const QString folder = slash > 0 ? path.left(slash) : QStringLiteral("/");
        m_name = path.mid(slash + 1).toUtf8();
        if (m_name.isEmpty() || m_name == "." || m_name == "..")
            fail(QStringLiteral("metrics file has no file name: ") + path);
        m_folder = platform::Descriptor(
            ::open(folder.toUtf8().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!m_folder)
            fail(QStringLiteral("cannot use the metrics file's folder (%1): %2")
                     .arg(QString::fromLocal8Bit(std::strerror(errno)), folder));
        if (::faccessat(m_folder.get(), ".", W_OK, AT_EACCESS) != 0)
            fail(QStringLiteral("cannot write in the metrics file's folder (%1): %2")
                     .arg(QString::fromLocal8Bit(std::strerror(errno)), folder));
        struct stat st = {};
        if (::fstatat(m_folder.get(), m_name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(st.st_mode))
                fail(QStringLiteral("metrics file is a symbolic link: ") + path);
            if (!S_ISREG(st.st_mode))
                fail(QStringLiteral("metrics file is not a regular file: ") + path);
        } else if (errno != ENOENT) {
            fail(QStringLiteral("cannot use the metrics file (%1): %2")
                     .arg(QString::fromLocal8Bit(std::strerror(errno)), path));
        }
    }

    // Written beside the file under a hidden name the collector does not read (it takes only
    // "*.prom"), then renamed over it, so a reader sees the old file or the new one, whole.
    [[nodiscard]] bool replace(const std::string& contents) const {
        QByteArray temporary;
        platform::Descriptor out;
        for (int attempt = 0; attempt < 16 && !out; ++attempt) {
            temporary = '.' + m_name + '.' +
                        QByteArray::number(QRandomGenerator::system()->generate64(), 36) + ".tmp";
            out = platform::Descriptor(
                ::openat(m_folder.get(), temporary.constData(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
            if (!out && errno != EEXIST)
                break;
        }
        if (!out)
            return complain("cannot create a file beside it");
        size_t written = 0;
        while (written < contents.size()) {
            const ssize_t n =
                ::write(out.get(), contents.data() + written, contents.size() - written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return discard(temporary, "cannot write it");
            written += size_t(n);
        }
        if (::fsync(out.get()) != 0)
            return discard(temporary, "cannot write it");
        out = platform::Descriptor();
        if (::renameat(m_folder.get(), temporary.constData(), m_folder.get(), m_name.constData()) !=
            0)
            return discard(temporary, "cannot put it in place");
        return true;
    }

private:
    bool complain(const char* what) const {
        const int error = errno;
        std::fprintf(stderr, "lanthorn-scan: metrics file %s: %s: %s\n",
                     m_path.toUtf8().constData(), what, std::strerror(error));
        return false;
    }
    bool discard(const QByteArray& temporary, const char* what) const {
        complain(what);
        ::unlinkat(m_folder.get(), temporary.constData(), 0);
        return false;
    }

    QString m_path;
    QByteArray m_name;
    platform::Descriptor m_folder;
};

QString absolute(const QString& path) {
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

// Terminal columns of a text: wide and full-width characters take two.
int columns(const QString& s) {
    int n = 0;
    for (uint c : s.toUcs4()) {
        const auto w = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
        n += (w == U_EA_WIDE || w == U_EA_FULLWIDTH) ? 2 : 1;
    }
    return n;
}

// A report that did not reach its reader is a failure: a full disk, a quota, a lost terminal.
int finished() {
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    if (flushed && !std::ferror(stdout))
        return 0;
    std::fprintf(stderr, "lanthorn-scan: cannot write the report%s%s\n", flushed ? "" : ": ",
                 flushed ? "" : std::strerror(error));
    return 1;
}

void printTable(const Snapshot& s) {
    const QStringList heads{
        QStringLiteral("任务"),     QStringLiteral("来源"),     QStringLiteral("状态"),
        QStringLiteral("触发"),     QStringLiteral("核对"),     QStringLiteral("代价"),
        QStringLiteral("上次退出"), QStringLiteral("下次运行"), QStringLiteral("程序")};
    const auto orDash = [](const QString& t) { return t.isEmpty() ? QStringLiteral("—") : t; };
    // One zone for the whole table; each distinct schedule's text is worked out once.
    const text::Calendar cal = text::Calendar::current();
    QHash<QList<text::CalendarRule>, QString> nextRuns;
    const auto nextRun = [&](const Job& job) {
        if (job.nextRunAt)
            return detail_texts::nextRun(job, s.sampled, cal);
        const QList<text::CalendarRule> calendar = detail_texts::runningCalendar(job);
        auto known = nextRuns.find(calendar);
        if (known == nextRuns.end())
            known = nextRuns.insert(calendar, detail_texts::nextRun(job, s.sampled, cal));
        return *known;
    };
    QList<QStringList> lines{heads};
    for (const Entry& e : s.entries)
        lines.append({e.job.title, sourceName(e.job.source), entry_texts::state(e), e.job.schedule,
                      entry_texts::statusLine(e), entry_texts::shortCost(e),
                      orDash(detail_texts::lastExit(e.job)), orDash(nextRun(e.job)),
                      orDash(detail_texts::programNote(e.job))});
    QList<int> widths(heads.size(), 0);
    for (const QStringList& l : lines)
        for (qsizetype i = 0; i < l.size(); ++i)
            widths[i] = std::max(widths[i], columns(l[i]));
    QTextStream out(stdout);
    for (const QStringList& l : lines) {
        QString row;
        for (qsizetype i = 0; i < l.size(); ++i) {
            row += l[i];
            if (i + 1 < l.size())
                row += QString(widths[i] - columns(l[i]) + 2, u' ');
        }
        out << row << '\n';
    }
    out << QStringLiteral("%1 项，").arg(s.entries.size())
        << s.sampled.toLocalTime().toString(Qt::ISODate) << '\n';
    for (const QString& w : s.warnings)
        out << QStringLiteral("注意：") << w << '\n';
    for (const RefusedFile& f : s.refused)
        out << QStringLiteral("未读入：") << f.file << QStringLiteral("（")
            << reading_texts::refusal(f.reason) << QStringLiteral("）") << '\n';
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // The window's own store, read when no registrations file is named.
    preferences::nameApplication();

    QString home = platform::homeFolder();
    QCommandLineParser parser;
    const QCommandLineOption homeOption(QStringLiteral("home"),
                                        QStringLiteral("Scan DIR as the home folder."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption usageOption(QStringLiteral("usage"),
                                         QStringLiteral("Also read the Codex run records."));
    const QCommandLineOption registrationsOption(
        QStringLiteral("registrations"),
        QStringLiteral("Registrations in their stored JSON form, instead of the preferences."),
        QStringLiteral("FILE"));
    const QCommandLineOption jsonOption(QStringLiteral("json"),
                                        QStringLiteral("Print one JSON object."));
    const QCommandLineOption promOption(
        QStringLiteral("prom"),
        QStringLiteral("Write the reading to FILE in the Prometheus text format, replacing it "
                       "whole; print nothing else unless --json is given."),
        QStringLiteral("FILE"));
    parser.addOptions({homeOption, usageOption, registrationsOption, jsonOption, promOption});
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fputs(kUsage, stderr);
        fail(parser.errorText());
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fputs(kUsage, stderr);
        fail(QStringLiteral("unknown option: ") + parser.positionalArguments().constFirst());
    }
    if (parser.isSet(helpOption) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(parser.helpText().toUtf8().constData(), stdout);
        return finished();
    }
    if (parser.isSet(versionOption)) {
        std::fputs("lanthorn-scan " LANTHORN_VERSION "\n", stdout);
        return finished();
    }
    // The scan takes absolute paths only: it could not check the links leading to the
    // working folder.
    if (parser.isSet(homeOption))
        home = absolute(parser.value(homeOption));
    const bool usage = parser.isSet(usageOption);
    const bool json = parser.isSet(jsonOption);
    // Checked before anything is read, so a wrong folder costs no scan and writes nothing.
    std::optional<MetricsFile> metrics;
    if (parser.isSet(promOption))
        metrics.emplace(absolute(parser.value(promOption)));
    std::optional<QString> registrationsFile;
    if (parser.isSet(registrationsOption))
        registrationsFile = absolute(parser.value(registrationsOption));

    Registrations registered;
    if (registrationsFile) {
        const auto bytes = readRegistrations(*registrationsFile);
        if (!bytes)
            fail(QStringLiteral("cannot read registrations file (a regular file of at most 1 MiB, "
                                "reached without links): ") +
                 *registrationsFile);
        const auto decoded = registrations::decode(*bytes);
        if (!decoded)
            fail(QStringLiteral("registrations file is not a stored registration map: ") +
                 *registrationsFile);
        registered = *decoded;
    } else {
        // The application's own domain only, as the window reads it, and only a store file
        // that can be read: never a FIFO, a device or one over 1 MiB.
        const QString file = preferences::applicationStoreFile();
        const preferences::FileState state =
            file.isEmpty() ? preferences::FileState::usable : preferences::fileState(file);
        const std::unique_ptr<QSettings> prefs = preferences::openStore(file, state);
        if (prefs)
            prefs->setFallbacksEnabled(false);
        else
            std::fputs("lanthorn-scan: the preferences store is not a regular file of at most "
                       "1 MiB; scanning without the stored registrations\n",
                       stderr);
        const QVariant stored = prefs ? prefs->value(Library::registrationsKey()) : QVariant();
        if (stored.isValid()) {
            if (const auto decoded = registrations::decode(stored.toByteArray()))
                registered = *decoded;
            else
                std::fputs("lanthorn-scan: the stored registrations cannot be read; "
                           "scanning without them\n",
                           stderr);
        }
    }

    // The user's own manager and crontab belong to this account, not to a folder: read them
    // only for the user's own home.
    const inventory::Machine machine =
        parser.isSet(homeOption) ? inventory::Machine{} : inventory::Machine::current();
    const Snapshot s = snapshot::scan(registered, usage, home, readSnapshot, machine);
    if (metrics && !metrics->replace(report::prometheus(s)))
        return 1;
    if (json) {
        report::writeJson(
            s, [](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), stdout); });
    } else if (!metrics) {
        printTable(s);
    }
    return finished();
}
