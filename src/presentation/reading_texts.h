#pragma once

#include "records/records.h"

#include <QString>
#include <QStringList>

/// The words for what a reading met: its warnings and why it left files out.
namespace lanthorn::reading_texts {

/// The banner line of one warning.
[[nodiscard]] QString warning(Warning warning);
/// Every warning's line, each once, in plain text order (so the order does not depend on
/// which source met which first).
[[nodiscard]] QStringList warningLines(const Warnings& warnings);
/// The short reason shown beside a file that was left out.
[[nodiscard]] QString refusal(Refusal refusal);

} // namespace lanthorn::reading_texts
