#pragma once

#include "discovery/unit_files.h"
#include "records/records.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace lanthorn::platform {
class UserManagerBus;
}

/// The user's systemd units that are tasks: every timer, every service defined in the
/// user's own folders, every unit that failed.
namespace lanthorn::user_units {

/// What the manager (or, without one, the unit file) says about one task.
struct Unit {
    enum class State {
        running,   ///< its service has a main process
        failed,    ///< the service or its timer failed
        waiting,   ///< a timer that waits for its next elapse
        stopped,   ///< a timer that is stopped, or that the manager has not loaded
        loaded,    ///< a service without a timer and without a process
        notLoaded, ///< a service file the manager has not loaded
        unknown,   ///< no manager to ask
    };
    QString id;      ///< the timer's name for a timer and its service, else the unit's
    QString service; ///< the unit it runs (the timer's Unit=, else id)
    bool timer = false;
    QString title; ///< the service's Description, else the unit name
    State state = State::unknown;
    QList<QPair<QString, QString>> calendar;  ///< (setting, normalized expression)
    QList<QPair<QString, quint64>> monotonic; ///< (setting, microseconds)
    bool atLogin = false;                     ///< wanted by default.target
    std::optional<qint64> nextRun;            ///< microseconds since 1970, realtime
    std::optional<qint64> lastRun;            ///< microseconds since 1970
    QString result;              ///< the service's Result ("success", "exit-code", ...)
    std::optional<int> exitCode; ///< ExecMainStatus after a normal exit
    std::optional<int> signal;   ///< the signal that ended it (killed or dumped)
    std::optional<qint64> pid;
    std::optional<double> cpu;       ///< percent of one CPU since its start
    std::optional<qint64> memory;    ///< bytes
    std::optional<qint64> startedAt; ///< microseconds since 1970: its main process started
    std::optional<QString> file;     ///< FragmentPath
    QString program;                 ///< ExecStart's program
    QString fingerprint;             ///< the properties that define it, as one text
    bool operator==(const Unit&) const = default;
};

/// The user's own unit folders: $XDG_CONFIG_HOME/systemd/user (default
/// ~/.config/systemd/user) and $XDG_DATA_HOME/systemd/user (default ~/.local/share/...).
[[nodiscard]] QStringList folders(const QString& home);

/// Upper bound on the units whose properties are asked for in one reading.
constexpr int kMostUnits = 2000;

/// The tasks from a manager; nothing when it stops answering. `now` (µs since 1970) turns
/// cumulative CPU time into a share.
[[nodiscard]] std::optional<QList<Unit>> fromManager(const platform::UserManagerBus& bus,
                                                     const QStringList& folders, qint64 now);

/// A unit file that could not be read, and why.
struct Refused {
    QString file; ///< the path
    Refusal reason;
};

/// The tasks from the unit files alone, in the state `unknown`: files read bounded, links
/// refused.
[[nodiscard]] QList<Unit> fromFiles(const QStringList& folders, Warnings& warnings,
                                    QList<Refused>* refused = nullptr);

/// The unit from one timer or service file's contents (name: the file name).
[[nodiscard]] Unit fromFile(const QString& name, const unit_files::UnitFile& file,
                            const std::optional<unit_files::UnitFile>& service);

} // namespace lanthorn::user_units
