#include "discovery/crontab.h"

#include <QFileInfo>

namespace lanthorn::crontab {

namespace {

bool blank(QChar c) {
    return c == u' ' || c == u'\t';
}

QStringView trimmed(QStringView s) {
    qsizetype a = 0;
    qsizetype b = s.size();
    while (a < b && blank(s[a]))
        ++a;
    while (b > a && blank(s[b - 1]))
        --b;
    return s.sliced(a, b - a);
}

QStringView unquoted(QStringView s) {
    if (s.size() >= 2 && (s.front() == u'"' || s.front() == u'\'') && s.back() == s.front())
        return s.sliced(1, s.size() - 2);
    return s;
}

// "NAME=value", with blanks around "=" and either side optionally quoted, as cron reads an
// environment line before it tries the line as an entry.
struct Assignment {
    QStringView name;
    QStringView value;
};
std::optional<Assignment> assignment(QStringView line) {
    const QStringView s = trimmed(line);
    if (s.isEmpty())
        return std::nullopt;
    qsizetype end = 0;
    if (s.front() == u'"' || s.front() == u'\'') {
        end = s.indexOf(s.front(), 1);
        if (end < 0)
            return std::nullopt;
        ++end;
    } else {
        while (end < s.size() && s[end] != u'=' && !blank(s[end]))
            ++end;
    }
    const QStringView name = unquoted(s.first(end));
    QStringView after = trimmed(s.mid(end));
    if (name.isEmpty() || !after.startsWith(u'='))
        return std::nullopt;
    return Assignment{name, unquoted(trimmed(after.mid(1)))};
}

// The command as cron runs it: a "%" not escaped by a backslash starts its standard input.
QString commandOf(QStringView rest) {
    QString out;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest[i] == u'\\' && i + 1 < rest.size() && rest[i + 1] == u'%') {
            out += u'%';
            ++i;
        } else if (rest[i] == u'%') {
            break;
        } else {
            out += rest[i];
        }
    }
    return trimmed(out).toString();
}

} // namespace

QList<Entry> parse(QStringView table) {
    QList<Entry> entries;
    QByteArray cronZone;
    QByteArray tz;
    std::optional<QString> label;
    int number = 0;
    for (QStringView line : table.tokenize(u'\n')) {
        ++number;
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QStringView body = trimmed(line);
        std::optional<QString> above = std::move(label);
        label.reset();
        if (body.isEmpty())
            continue;
        if (body.startsWith(u'#')) {
            const QStringView text = trimmed(body.mid(1));
            // A line put out of use ("#0 3 * * * job") says nothing about the next one.
            QStringView rest;
            const bool disabled = text::parseCronSchedule(text, &rest) && !rest.isEmpty();
            if (!text.isEmpty() && !disabled)
                label = text.toString();
            continue;
        }
        if (const auto a = assignment(line)) {
            if (a->name == u"CRON_TZ")
                cronZone = a->value.toUtf8();
            else if (a->name == u"TZ")
                tz = a->value.toUtf8();
            continue;
        }
        QStringView rest;
        const auto schedule = text::parseCronSchedule(body, &rest);
        if (!schedule || rest.isEmpty())
            continue;
        Entry e;
        e.line = line.toString();
        e.label = std::move(above);
        e.command = commandOf(rest);
        e.schedule = *schedule;
        e.zone = cronZone.isEmpty() ? tz : cronZone;
        if (e.zone.startsWith(':'))
            e.zone.remove(0, 1);
        e.lineNumber = number;
        entries.append(std::move(e));
    }
    return entries;
}

std::optional<QString> program() {
    for (const char* path : {"/usr/bin/crontab", "/bin/crontab"}) {
        const QFileInfo info(QString::fromLatin1(path));
        if (info.isFile() && info.isExecutable())
            return info.filePath();
    }
    return std::nullopt;
}

std::optional<QList<Entry>> read(const CommandRunner& command,
                                 const std::optional<QString>& executable) {
    if (!executable)
        return std::nullopt;
    const std::optional<QString> table = command(*executable, {QStringLiteral("-l")});
    if (!table)
        return std::nullopt;
    return parse(*table);
}

} // namespace lanthorn::crontab
