#pragma once

#include "discovery/property_list.h"

#include <QString>

namespace lanthorn {

/// Reads the decoded text of an XML property list into values, by the platform reader's rules:
/// the first element is the list (anything after it is ignored), "plist" wraps exactly one
/// value, containers hold only elements, comments and white space, and every scalar element's
/// text is read as written (see plist_scalars.h). Containers nest at most depth levels.
/// Returns the top value, or nullptr when the text is refused.
[[nodiscard]] const PlistValue* readXmlPlist(const QString& text, PropertyList::Values& values,
                                             int depth);

} // namespace lanthorn
