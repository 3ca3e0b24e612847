#include "discovery/journal_tail.h"

#include "text/log_lines.h"

#include <QFileInfo>
#include <algorithm>
#include <array>

namespace lanthorn::journal {

using namespace Qt::Literals::StringLiterals;

namespace {

// systemd's own limit, the terminating zero left out.
constexpr qsizetype kUnitNameMax = 255;

constexpr std::array kUnitTypes{u".service", u".timer", u".socket",    u".target",
                                u".path",    u".mount", u".automount", u".swap",
                                u".slice",   u".scope", u".device"};

bool unitCharacter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u':' || u == u'-' || u == u'_' || u == u'.' || u == u'\\' || u == u'@';
}

// journalctl's own remarks between entries: "-- No entries --", "-- Boot 3f… --", and
// older releases' "-- Logs begin at … --". An entry starts with its time, or with spaces
// where it goes on from the line before.
bool remark(QStringView line) {
    return line.size() >= 6 && line.startsWith(u"-- ") && line.endsWith(u" --");
}

} // namespace

bool isUnitName(QStringView name) {
    if (name.isEmpty() || name.size() > kUnitNameMax)
        return false;
    if (!std::all_of(name.begin(), name.end(), unitCharacter))
        return false;
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0)
        return false;
    const QStringView suffix = name.sliced(dot);
    if (std::none_of(kUnitTypes.begin(), kUnitTypes.end(),
                     [&](const char16_t* t) { return suffix == QStringView(t); }))
        return false;
    const QStringView prefix = name.first(dot);
    const qsizetype at = prefix.indexOf(u'@');
    if (at < 0)
        return true;
    // An instance of a template: a name before the "@" and an instance after it.
    return at > 0 && at + 1 < prefix.size() && prefix.indexOf(u'@', at + 1) < 0;
}

QStringList arguments(const QString& unit) {
    return {u"--user-unit"_s, unit, u"-n"_s, QString::number(kLines), u"-o"_s, u"short-iso"_s};
}

std::optional<QString> program() {
    for (const char* path : {"/usr/bin/journalctl", "/bin/journalctl"}) {
        const QFileInfo info(QString::fromLatin1(path));
        if (info.isFile() && info.isExecutable())
            return info.filePath();
    }
    return std::nullopt;
}

QStringList lines(QStringView output) {
    QByteArray kept;
    // The break after the last line ends it; it starts no empty one.
    const QStringView whole = output.endsWith(u'\n') ? output.chopped(1) : output;
    for (const QStringView line : whole.tokenize(u'\n')) {
        // Every carriage return at the end: the display takes off one more, which would turn
        // a remark with two into a line that looks like one.
        QStringView bare = line;
        while (bare.endsWith(u'\r'))
            bare.chop(1);
        if (remark(bare))
            continue;
        kept += bare.toUtf8();
        kept += '\n';
    }
    return text::logLines(kept, false, kLines);
}

Tail read(const CommandRunner& command, const std::optional<QString>& executable,
          const QString& unit) {
    Tail tail;
    if (!executable || !isUnitName(unit))
        return tail;
    const std::optional<QString> output = command(*executable, arguments(unit));
    if (!output)
        return tail;
    tail.lines = lines(*output);
    tail.outcome = tail.lines.isEmpty() ? Tail::Outcome::empty : Tail::Outcome::lines;
    return tail;
}

} // namespace lanthorn::journal
