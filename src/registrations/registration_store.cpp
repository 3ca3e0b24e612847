/*
 * Converts the registrations map to JSON bytes and back, reconciles task ids that are canonically
 * equal but spelled differently, and derives the revision text that identifies a task's
 * definition. encode and decode work on bytes only, and the id functions return a new map instead
 * of altering the caller's. Decoding keeps the keys as stored; canonicalKeys is the separate step
 * that unifies them. Only the file form of revision looks at the disk, and it takes metadata, not
 * contents.
 */
#include "registrations/registration_store.h"

#include "platform/file_paths.h"
#include "text/dates.h"
#include "text/unicode.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

#include <algorithm>

namespace lanthorn::registrations {

namespace {

// QJsonObject sorts its members, and the stored form keeps a fixed member order, so each
// registration is written by hand; the JSON writer still does the string escaping.
void appendString(QByteArray& out, const QString& s) {
    const QByteArray array = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    // Cuts the array's brackets off and keeps the quotes: the 5 bytes ["a"] become the 3 bytes
    // "a".
    out += QByteArrayView(array).sliced(1, array.size() - 2);
}

void appendMember(QByteArray& out, const char* name, bool first = false) {
    if (!first)
        out += ',';
    out += '"';
    out += name;
    out += "\":";
}

QByteArray encodeOne(const Registration& r) {
    QByteArray out;
    out += '{';
    appendMember(out, "project", true);
    appendString(out, r.project);
    appendMember(out, "purpose");
    appendString(out, r.purpose);
    appendMember(out, "effect");
    appendString(out, r.effect);
    appendMember(out, "path");
    appendString(out, r.path);
    appendMember(out, "minute");
    out += QByteArray::number(r.minute);
    appendMember(out, "revision");
    appendString(out, r.revision);
    // An unset threshold leaves its member out, which decodeOne reads back as unset.
    if (r.threshold) {
        appendMember(out, "threshold");
        out += QByteArray::number(*r.threshold);
    }
    out += '}';
    return out;
}

bool readText(const QJsonObject& o, QLatin1StringView name, QString& to) {
    const QJsonValue v = o.value(name);
    if (!v.isString())
        return false;
    to = v.toString();
    return true;
}

// Qt's reader keeps integer text exact over the whole signed 64-bit range and turns a
// number with a fraction or exponent into an integer only when its double value is
// integral and in range: 1e3 reads as 1000, 1.5 is refused.
bool readInteger(const QJsonValue& v, qint64& to) {
    // A missing member is undefined and gives an invalid variant, so it fails the type test like
    // text or 1.5 does.
    const QVariant number = v.toVariant();
    if (number.typeId() != QMetaType::LongLong)
        return false;
    to = number.toLongLong();
    return true;
}

// Needs all six members besides threshold, and ignores unknown ones. Ranges are not checked: a
// minute of 2000 decodes, and evaluate answers unavailable for it once a path is set.
std::optional<Registration> decodeOne(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    Registration r;
    if (!readText(o, QLatin1StringView("project"), r.project) ||
        !readText(o, QLatin1StringView("purpose"), r.purpose) ||
        !readText(o, QLatin1StringView("effect"), r.effect) ||
        !readText(o, QLatin1StringView("path"), r.path) ||
        !readText(o, QLatin1StringView("revision"), r.revision) ||
        !readInteger(o.value(QLatin1StringView("minute")), r.minute))
        return std::nullopt;
    const QJsonValue threshold = o.value(QLatin1StringView("threshold"));
    if (!threshold.isUndefined() && !threshold.isNull()) {
        qint64 t = 0;
        if (!readInteger(threshold, t))
            return std::nullopt;
        r.threshold = t;
    }
    return r;
}

} // namespace

QByteArray encode(const Registrations& registered) {
    // Task ids in a steady order, so that saving the same map writes the same bytes.
    QStringList ids = registered.keys();
    std::sort(ids.begin(), ids.end());
    QByteArray out;
    out += '{';
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i > 0)
            out += ',';
        appendString(out, ids[i]);
        out += ':';
        out += encodeOne(registered.value(ids[i]));
    }
    out += '}';
    return out;
}

// All or nothing: one entry that does not decode refuses the whole data, so a caller never gets a
// partial map. Empty data is a parse error and gives nothing, while "{}" gives an empty map.
std::optional<Registrations> decode(const QByteArray& data) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject map = doc.object();
    Registrations registered;
    registered.reserve(map.size());
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        auto r = decodeOne(it.value());
        if (!r)
            return std::nullopt;
        registered.insert(it.key(), std::move(*r));
    }
    return registered;
}

Registrations canonicalKeys(const Registrations& registered) {
    QStringList keys = registered.keys();
    // The hash has no steady order, so sorting decides which of several equivalent keys wins: the
    // first by code unit. "e" plus a combining accent sorts before the single "é", so its
    // registration is the one kept.
    std::sort(keys.begin(), keys.end());
    Registrations out;
    out.reserve(registered.size());
    for (const QString& key : keys) {
        const QString canonical = text::canonical(key);
        if (!out.contains(canonical))
            out.insert(canonical, registered.value(key));
    }
    return out;
}

Registrations withChange(Registrations stored, const QString& id,
                         const std::optional<Registration>& registration) {
    const QString canonical = text::canonical(id);
    QString spelling = id;
    // Removes every key equivalent to id, not just an exact match, so that one entry at most
    // remains for the task. The stored spelling is reused for the new value; id's own spelling
    // serves only when nothing matched. Without a registration the call is a plain removal.
    for (auto it = stored.begin(); it != stored.end();) {
        if (text::canonical(it.key()) == canonical) {
            spelling = it.key();
            // erase already returns the following entry; advancing again would skip one.
            it = stored.erase(it);
        } else {
            ++it;
        }
    }
    if (registration)
        stored.insert(spelling, *registration);
    return stored;
}

QString revision(const std::optional<QString>& file) {
    if (!file || file->isEmpty())
        return {};
    // The item itself: a link at the path is never followed.
    const auto info = platform::itemInfo(*file);
    if (!info || !info->regularFile || info->symbolicLink)
        return {};
    // Joins name, modification time and size with bars, so a change in any of them gives a new
    // revision. The folder is not part of it. A file that fails the test above yields empty text.
    return QFileInfo(*file).fileName() + u'|' + text::shortestSeconds(info->modifiedSeconds) +
           u'|' + QString::number(info->size);
}

QString revision(const Job& job) {
    if (job.fingerprint.isEmpty())
        return revision(job.file);
    // Keeps 32 hex digits, the first 16 of the hash's 32 bytes. This form has a single bar and the
    // file form at least two, so the two kinds never compare equal.
    return QStringLiteral("definition|") +
           QString::fromLatin1(
               QCryptographicHash::hash(job.fingerprint.toUtf8(), QCryptographicHash::Sha256)
                   .toHex()
                   .left(32));
}

} // namespace lanthorn::registrations
