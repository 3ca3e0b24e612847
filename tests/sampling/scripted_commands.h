#pragma once

#include "records/records.h"

#include <QList>
#include <QStringList>
#include <memory>
#include <optional>

namespace lanthorn::test {

/// A command runner with scripted answers: successive `launchctl list` outputs and one `ps`
/// output; every call is recorded (executable followed by its arguments).
class ScriptedCommands {
public:
    explicit ScriptedCommands(QList<std::optional<QString>> listings = {},
                              std::optional<QString> ps = std::nullopt)
        : m_state(std::make_shared<State>()) {
        m_state->listings = std::move(listings);
        m_state->ps = std::move(ps);
    }

    [[nodiscard]] CommandRunner runner() const {
        return [state = m_state](const QString& executable,
                                 const QStringList& arguments) -> std::optional<QString> {
            state->calls.append(QStringList{executable} + arguments);
            if (executable == QStringLiteral("/bin/launchctl") &&
                arguments == QStringList{QStringLiteral("list")}) {
                if (state->listingsGiven >= state->listings.size())
                    return std::nullopt;
                return state->listings.at(state->listingsGiven++);
            }
            if (executable == QStringLiteral("/bin/ps"))
                return state->ps;
            return std::nullopt;
        };
    }

    [[nodiscard]] const QList<QStringList>& calls() const { return m_state->calls; }

    /// The executables called, by file name, in order ("launchctl", "ps", ...).
    [[nodiscard]] QStringList programs() const {
        QStringList out;
        for (const QStringList& call : m_state->calls)
            out.append(call.first().section(u'/', -1));
        return out;
    }

private:
    struct State {
        QList<std::optional<QString>> listings;
        std::optional<QString> ps;
        qsizetype listingsGiven = 0;
        QList<QStringList> calls;
    };
    std::shared_ptr<State> m_state;
};

} // namespace lanthorn::test
