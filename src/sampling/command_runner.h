#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace lanthorn {

/// Runs executable with arguments as a child (no shell) with the environment LC_ALL=C and
/// PATH=/bin:/usr/bin only, null standard input and error, under a 2-second deadline and a
/// 4 MiB output cap. Returns the whole standard output as UTF-8 text, or nothing.
[[nodiscard]] std::optional<QString> readSnapshot(const QString& executable,
                                                  const QStringList& arguments);

} // namespace lanthorn
