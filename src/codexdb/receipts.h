#pragma once

#include "records/records.h"

#include <QHash>
#include <QStringList>

namespace lanthorn::Receipts {

/// Up to five receipts per Codex task id, newest first, read from the Codex databases under
/// root (the ".codex" folder). Ids without runs are absent. Never fails.
[[nodiscard]] QHash<QString, QList<Receipt>> fetch(const QStringList& ids, const QString& root);

} // namespace lanthorn::Receipts
