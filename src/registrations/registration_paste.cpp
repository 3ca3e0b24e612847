#include "registrations/registration_paste.h"

#include "text/unicode.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace lanthorn::registrations {

namespace {

constexpr qsizetype kMaxPastedBytes = 2048;
constexpr qsizetype kMaxProject = 42;
constexpr qsizetype kMaxPurpose = 140;

// A lone surrogate cannot be written as UTF-8; such text is not what the user sees.
bool wellFormed(const QString& s) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= s.size() || !s.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

bool changesDirection(const QString& s) {
    for (const char32_t c : s.toUcs4()) {
        if ((c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
            return true;
    }
    return false;
}

bool hasControlOrFormat(const QString& s) {
    for (const char32_t c : s.toUcs4()) {
        if (text::isControlOrFormat(c))
            return true;
    }
    return false;
}

// U+2028 and U+2029 end a line as \n does, though they are neither controls nor formats.
bool hasLineSeparator(const QString& s) {
    return s.contains(QChar(0x2028)) || s.contains(QChar(0x2029));
}

// The decoder keeps only the last of two members with one name, so the first value would
// pass unseen: read the names of the outer object from the text itself. json is known to
// parse as an object.
bool repeatsMemberName(const QByteArray& json) {
    QSet<QString> names;
    int depth = 0;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == '"') {
            const qsizetype start = i;
            for (++i; i < json.size() && json.at(i) != '"'; ++i) {
                if (json.at(i) == '\\')
                    ++i;
            }
            qsizetype next = i + 1;
            while (next < json.size() && (json.at(next) == ' ' || json.at(next) == '\t' ||
                                          json.at(next) == '\n' || json.at(next) == '\r'))
                ++next;
            if (depth != 1 || next >= json.size() || json.at(next) != ':')
                continue;
            // The same decoder spells out the escapes, so "purpos\u0065" is "purpose".
            const QByteArray quoted = '[' + json.mid(start, i + 1 - start) + ']';
            const QString name = QJsonDocument::fromJson(quoted).array().at(0).toString();
            if (names.contains(name))
                return true;
            names.insert(name);
        }
    }
    return false;
}

bool isEffect(const QString& s) {
    for (const QString& e : Registration::effects()) {
        if (text::same(s, e))
            return true;
    }
    return false;
}

} // namespace

bool apply(Registration& registration, const QString& pasted) {
    if (!wellFormed(pasted))
        return false;
    const QByteArray bytes = pasted.toUtf8();
    if (bytes.size() > kMaxPastedBytes)
        return false;

    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    if (repeatsMemberName(bytes))
        return false;
    const QJsonObject o = doc.object();
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        if (!it.value().isString())
            return false;
    }

    const auto projectName = QLatin1StringView("project");
    const auto purposeName = QLatin1StringView("purpose");
    const auto effectName = QLatin1StringView("effect");
    if (o.size() != 3 || !o.contains(projectName) || !o.contains(purposeName) ||
        !o.contains(effectName))
        return false;
    const QString newProject = o.value(projectName).toString();
    const QString newPurpose = o.value(purposeName).toString();
    const QString newEffect = o.value(effectName).toString();

    if (!isEffect(newEffect))
        return false;
    if (text::graphemeCount(newProject) > kMaxProject ||
        text::graphemeCount(newPurpose) > kMaxPurpose)
        return false;
    if (text::trimmed(newProject).isEmpty())
        return false;
    // Over the whole text, not only the values: an override outside a value still
    // reorders what the user reads in the paste box.
    if (changesDirection(pasted))
        return false;
    // Escapes such as \u0000 or \ud800 reach the values without showing in the text.
    for (const QString* v : {&newProject, &newPurpose, &newEffect}) {
        if (hasControlOrFormat(*v) || hasLineSeparator(*v) || !wellFormed(*v))
            return false;
    }

    registration.project = text::trimmed(newProject);
    registration.purpose = text::trimmed(newPurpose);
    registration.effect = newEffect;
    return true;
}

} // namespace lanthorn::registrations
