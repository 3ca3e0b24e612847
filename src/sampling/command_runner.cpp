#include "sampling/command_runner.h"

#include "platform/child_process.h"
#include "text/unicode.h"

namespace lanthorn {

std::optional<QString> readSnapshot(const QString& executable, const QStringList& arguments) {
    // The whole environment of the child: a fixed locale for stable output and a path
    // limited to the system's own tools.
    static const QStringList environment{QStringLiteral("LC_ALL=C"),
                                         QStringLiteral("PATH=/bin:/usr/bin")};
    const auto bytes = platform::ChildProcess::capture(executable, arguments, environment,
                                                       platform::ChildProcess::Limits{});
    if (!bytes)
        return std::nullopt;
    bool ok = false;
    QString text = text::decodeUtf8(bytes->constData(), bytes->size(), &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

} // namespace lanthorn
