#pragma once

#include "discovery/property_list.h"

#include <QString>
#include <optional>

namespace lanthorn {

/// Reads the decoded text of an XML property list into values, by the platform reader's rules:
/// the first element is the list (anything after it is ignored), "plist" wraps exactly one
/// value, containers hold only elements, comments and white space, and every scalar element's
/// text is read as written (see plist_scalars.h). Containers nest at most depth levels.
/// Returns the top value, or nullptr when the text is refused.
[[nodiscard]] const PlistValue* readXmlPlist(QStringView text, PropertyList::Values& values,
                                             int depth);

/// The same reading through QXmlStreamReader alone, which knows every form of XML.
[[nodiscard]] const PlistValue* readXmlPlistStream(const QString& text,
                                                   PropertyList::Values& values, int depth);

/// The same reading by a plain scan that knows only the forms property lists are written in
/// (the usual declaration and document type, elements, a few kinds of attribute, white space,
/// comments, the predefined and numeric references). Nothing when the text holds anything
/// else or would be refused: readXmlPlistStream decides those. Its values are readXmlPlistStream's
/// wherever it answers.
[[nodiscard]] std::optional<const PlistValue*>
readXmlPlistPlain(QStringView text, PropertyList::Values& values, int depth);

} // namespace lanthorn
