// lanthorn-scan: prints one reading of this machine, the same scan the window runs.
// It only reads: the machine, and the registrations (a file or the application's preferences).
#include "model/library.h"
#include "platform/file_paths.h"
#include "records/records.h"
#include "registrations/registration_store.h"
#include "sampling/command_runner.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTextStream>

#include <unicode/uchar.h>

#include <cstdio>

using namespace lanthorn;

namespace {

constexpr const char* kUsage =
    "usage: lanthorn-scan [--home DIR] [--usage] [--registrations FILE] [--json]\n";

[[noreturn]] void fail(const QString& line) {
    std::fprintf(stderr, "lanthorn-scan: %s\n", line.toUtf8().constData());
    std::exit(2);
}

QJsonValue date(const std::optional<QDateTime>& d) {
    if (!d || !d->isValid())
        return QJsonValue::Null;
    // A fixed offset prints as "+08:00"; a local-time value would print without one.
    const QDateTime local = d->toLocalTime();
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

template <typename T> QJsonValue optional(const std::optional<T>& v) {
    if (!v)
        return QJsonValue::Null;
    if constexpr (std::is_same_v<T, qint64>)
        return QJsonValue(static_cast<qint64>(*v));
    else
        return QJsonValue(*v);
}

QJsonObject registrationJson(const Registration& r) {
    QJsonObject o{{QStringLiteral("project"), r.project}, {QStringLiteral("purpose"), r.purpose},
                  {QStringLiteral("effect"), r.effect},   {QStringLiteral("path"), r.path},
                  {QStringLiteral("minute"), r.minute},   {QStringLiteral("revision"), r.revision}};
    if (r.threshold)
        o.insert(QStringLiteral("threshold"), *r.threshold);
    return o;
}

QJsonObject entryJson(const Entry& e) {
    QJsonObject check{{QStringLiteral("case"), e.check.name()}};
    if (e.check.is(Check::Case::changed))
        check.insert(QStringLiteral("date"), date(e.check.date()));
    QJsonArray records;
    for (const Receipt& r : e.records)
        records.append(QJsonObject{{QStringLiteral("date"), date(r.date)},
                                   {QStringLiteral("updated"), date(r.updated)},
                                   {QStringLiteral("tokens"), optional(r.tokens)}});
    const Job& j = e.job;
    return QJsonObject{
        {QStringLiteral("id"), j.id},
        {QStringLiteral("title"), j.title},
        {QStringLiteral("source"), j.source},
        {QStringLiteral("active"), optional(j.active)},
        {QStringLiteral("pid"), optional(j.pid)},
        {QStringLiteral("cpu"), optional(j.cpu)},
        {QStringLiteral("rssBytes"), optional(j.rssBytes)},
        {QStringLiteral("schedule"), j.schedule},
        {QStringLiteral("file"), optional(j.file)},
        {QStringLiteral("folder"), optional(j.folder)},
        {QStringLiteral("note"), j.note},
        {QStringLiteral("registration"), registrationJson(e.registration)},
        {QStringLiteral("check"), check},
        {QStringLiteral("checkLabel"), e.check.label()},
        {QStringLiteral("records"), records},
        {QStringLiteral("state"), e.state()},
        {QStringLiteral("icon"), e.icon()},
        {QStringLiteral("memoryText"), e.memoryText()},
        {QStringLiteral("tokenText"), e.tokenText()},
        {QStringLiteral("shortCost"), e.shortCost()},
        {QStringLiteral("statusLine"), e.statusLine()},
        {QStringLiteral("attention"), e.attention()},
        {QStringLiteral("overThreshold"), e.overThreshold()},
    };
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

void printTable(const Snapshot& s) {
    const QStringList heads{QStringLiteral("任务"), QStringLiteral("来源"), QStringLiteral("状态"),
                            QStringLiteral("触发"), QStringLiteral("核对"), QStringLiteral("代价")};
    QList<QStringList> lines{heads};
    for (const Entry& e : s.entries)
        lines.append(
            {e.job.title, e.job.source, e.state(), e.job.schedule, e.statusLine(), e.shortCost()});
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
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Lanthorn"));
    QCoreApplication::setApplicationName(QStringLiteral("Lanthorn"));

    QString home = platform::homeFolder();
    bool usage = false;
    bool json = false;
    std::optional<QString> registrationsFile;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QStringLiteral("--usage")) {
            usage = true;
        } else if (a == QStringLiteral("--json")) {
            json = true;
        } else if (a == QStringLiteral("--home") || a == QStringLiteral("--registrations")) {
            if (i + 1 >= args.size())
                fail(a + QStringLiteral(" needs a value"));
            (a == QStringLiteral("--home") ? home : registrationsFile.emplace()) = args[++i];
        } else if (a == QStringLiteral("--help") || a == QStringLiteral("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fputs(kUsage, stderr);
            fail(QStringLiteral("unknown option: ") + a);
        }
    }

    Rules rules;
    if (registrationsFile) {
        QFile f(*registrationsFile);
        if (!f.open(QIODevice::ReadOnly))
            fail(QStringLiteral("cannot read registrations file: ") + *registrationsFile);
        const auto decoded = registrations::decode(f.readAll());
        if (!decoded)
            fail(QStringLiteral("registrations file is not a stored registration map: ") +
                 *registrationsFile);
        rules = *decoded;
    } else {
        QSettings prefs;
        // The application's own domain only, as the window reads it.
        prefs.setFallbacksEnabled(false);
        const QVariant stored = prefs.value(Library::recordsKey());
        if (stored.isValid()) {
            if (const auto decoded = registrations::decode(stored.toByteArray()))
                rules = *decoded;
            else
                std::fputs("lanthorn-scan: the stored registrations cannot be read; "
                           "scanning without them\n",
                           stderr);
        }
    }

    const Snapshot s = Snapshot::scan(rules, usage, home, readSnapshot);
    if (json) {
        QJsonArray entries;
        for (const Entry& e : s.entries)
            entries.append(entryJson(e));
        const QJsonObject root{{QStringLiteral("sampled"), date(s.sampled)},
                               {QStringLiteral("warnings"), QJsonArray::fromStringList(s.warnings)},
                               {QStringLiteral("entries"), entries}};
        const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    } else {
        printTable(s);
    }
    return 0;
}
