#include "records/records.h"

#include "text/unicode.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace lanthorn {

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

bool isEffect(const QString& s) {
    for (const QString& e : Registration::effects()) {
        if (text::same(s, e))
            return true;
    }
    return false;
}

} // namespace

bool Registration::apply(const QString& pasted) {
    if (!wellFormed(pasted))
        return false;
    const QByteArray bytes = pasted.toUtf8();
    if (bytes.size() > kMaxPastedBytes)
        return false;

    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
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
        if (hasControlOrFormat(*v) || !wellFormed(*v))
            return false;
    }

    // Line separators (U+2028, U+2029) are neither controls nor formats, so the ends are
    // cut of line breaks as well as white space, as the emptiness test above cut them.
    project = text::trimmed(newProject);
    purpose = text::trimmed(newPurpose);
    effect = newEffect;
    return true;
}

} // namespace lanthorn
