#include "discovery/user_units.h"

#include "discovery/config_files.h"
#include "platform/user_manager_bus.h"

#include <QHash>
#include <QSet>
#include <QtGlobal>

#include <array>
#include <functional>
#include <limits>

namespace lanthorn::user_units {

namespace {

using namespace Qt::StringLiterals;
using Properties = QVariantMap;

constexpr quint64 kInfinity = std::numeric_limits<quint64>::max();
const QString kUnitInterface = u"org.freedesktop.systemd1.Unit"_s;
const QString kTimerInterface = u"org.freedesktop.systemd1.Timer"_s;
const QString kServiceInterface = u"org.freedesktop.systemd1.Service"_s;

// A template ("name@.service") has no instance to run.
bool isTemplate(QStringView name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 && name[dot - 1] == u'@';
}

// A time in microseconds; 0 and infinity are none.
std::optional<qint64> usec(const Properties& p, const QString& key) {
    bool ok = false;
    const quint64 v = p.value(key).toULongLong(&ok);
    if (!ok || v == 0 || v == kInfinity || v > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return static_cast<qint64>(v);
}

std::optional<quint64> counter(const Properties& p, const QString& key) {
    bool ok = false;
    const quint64 v = p.value(key).toULongLong(&ok);
    if (!ok || v == kInfinity)
        return std::nullopt;
    return v;
}

QString text(const Properties& p, const QString& key) {
    return p.value(key).toString();
}

// The first ExecStart= entry: (program, arguments).
QStringList execStart(const Properties& service) {
    const QVariantList commands = service.value(u"ExecStart"_s).toList();
    if (commands.isEmpty())
        return {};
    const QVariantList first = commands.front().toList();
    if (first.size() < 2)
        return {};
    QStringList out{first.at(0).toString()};
    out += first.at(1).toStringList();
    return out;
}

// What defines the task, the same whether read from the manager or from its files.
QString fingerprintOf(const Unit& u) {
    QStringList parts{u.id, u.service, u.file.value_or(QString()), u.program};
    QStringList triggers;
    for (const auto& [setting, expression] : u.calendar)
        triggers.append(setting + u'=' + expression);
    for (const auto& [setting, span] : u.monotonic)
        triggers.append(setting + u'=' + QString::number(span));
    triggers.sort();
    parts += triggers;
    return parts.join(u'\x1e');
}

struct Known {
    platform::ManagerUnit unit;
    Properties unitProperties;
    Properties typed; ///< Timer or Service properties
};

// The facts of one task from the manager's properties.
Unit make(const QString& id, const Known* timer, const Known* service, qint64 now) {
    static const Properties none;
    const Properties& timerUnit = timer ? timer->unitProperties : none;
    const Properties& timerProps = timer ? timer->typed : none;
    const Properties& unit = service ? service->unitProperties : none;
    const Properties& serviceProps = service ? service->typed : none;

    Unit u;
    u.id = id;
    u.timer = timer != nullptr;
    u.service = timer ? text(timerProps, u"Unit"_s) : id;
    const QString description = text(unit, u"Description"_s);
    const QString timerDescription = text(timerUnit, u"Description"_s);
    u.title = !description.isEmpty() && description != u.service      ? description
              : !timerDescription.isEmpty() && timerDescription != id ? timerDescription
                                                                      : id;

    const QString active = service ? service->unit.activeState : QString();
    const QString timerActive = timer ? timer->unit.activeState : QString();
    bool ok = false;
    const qint64 pid = serviceProps.value(u"MainPID"_s).toLongLong(&ok);
    if (ok && pid > 0)
        u.pid = pid;
    if (u.pid)
        u.state = Unit::State::running;
    else if (active == u"failed" || timerActive == u"failed")
        u.state = Unit::State::failed;
    else if (timer)
        u.state = timerActive == u"active" ? Unit::State::waiting : Unit::State::stopped;
    else
        u.state = Unit::State::loaded;

    for (const QVariant& c : timerProps.value(u"TimersCalendar"_s).toList()) {
        const QVariantList row = c.toList();
        if (row.size() >= 2)
            u.calendar.append({row.at(0).toString(), row.at(1).toString()});
    }
    for (const QVariant& c : timerProps.value(u"TimersMonotonic"_s).toList()) {
        const QVariantList row = c.toList();
        if (row.size() >= 2)
            u.monotonic.append({row.at(0).toString(), row.at(1).toULongLong()});
    }
    // The realtime elapse only: the monotonic one is wrong after a suspend.
    if (timer && timerActive == u"active")
        u.nextRun = usec(timerProps, u"NextElapseUSecRealtime"_s);
    u.lastRun = usec(timerProps, u"LastTriggerUSec"_s);
    u.atLogin = unit.value(u"WantedBy"_s).toStringList().contains(u"default.target"_s);

    u.result = text(serviceProps, u"Result"_s);
    const int code = serviceProps.value(u"ExecMainCode"_s).toInt();
    const int status = serviceProps.value(u"ExecMainStatus"_s).toInt();
    // CLD_EXITED 1, CLD_KILLED 2, CLD_DUMPED 3; 0 when it never ran.
    if (code == 1)
        u.exitCode = status;
    else if (code == 2 || code == 3)
        u.signal = status;

    if (u.pid) {
        u.startedAt = usec(serviceProps, u"ExecMainStartTimestamp"_s);
        const auto cpu = counter(serviceProps, u"CPUUsageNSec"_s);
        if (cpu && u.startedAt && now > *u.startedAt)
            u.cpu = static_cast<double>(*cpu) / 1000.0 / static_cast<double>(now - *u.startedAt) *
                    100.0;
        if (const auto memory = counter(serviceProps, u"MemoryCurrent"_s);
            memory && *memory <= quint64(std::numeric_limits<qint64>::max()))
            u.memory = static_cast<qint64>(*memory);
    }
    const QString fragment = text(timer ? timerUnit : unit, u"FragmentPath"_s);
    if (!fragment.isEmpty())
        u.file = fragment;
    u.program = execStart(serviceProps).value(0);
    u.fingerprint = fingerprintOf(u);
    return u;
}

// Of the unit and service interfaces, only the properties the reading needs, each asked on
// its own: asked for all of them, the manager would also work out each unit's enablement
// (walking every folder it loads units from) and each service's execution settings (a
// system call or a file read for several). The description comes with the list of units.
const QStringList kUnitProperties{u"FragmentPath"_s, u"WantedBy"_s};
// How its last run ended and what it starts, for every service; what its process uses only
// for one that may have a process (the list of units says it is neither inactive nor failed).
const QStringList kEndedProperties{u"ExecMainCode"_s, u"ExecMainStatus"_s, u"Result"_s,
                                   u"ExecStart"_s};
const QStringList kServiceProperties =
    kEndedProperties +
    QStringList{u"MainPID"_s, u"ExecMainStartTimestamp"_s, u"CPUUsageNSec"_s, u"MemoryCurrent"_s};

bool mayRun(const platform::ManagerUnit& unit) {
    return unit.activeState != u"inactive" && unit.activeState != u"failed";
}

// The named properties of each unit's interface, in the units' order, all asked at once.
QList<Properties> ask(const platform::UserManagerBus& bus, const QHash<QString, Known>& known,
                      const QStringList& names, const QString& interface,
                      const std::function<const QStringList&(const Known&)>& keysOf) {
    QList<platform::UserManagerBus::PropertyOf> requests;
    for (const QString& name : names) {
        const Known& k = known[name];
        for (const QString& key : keysOf(k))
            requests.append({k.unit.path, interface, key});
    }
    const QList<std::optional<QVariant>> answers = bus.property(requests);
    QList<Properties> out;
    out.reserve(names.size());
    qsizetype at = 0;
    for (const QString& name : names) {
        Properties p;
        for (const QString& key : keysOf(known[name])) {
            if (const std::optional<QVariant> value = answers.value(at++))
                p.insert(key, *value);
        }
        out.append(std::move(p));
    }
    return out;
}

const QStringList& unitKeys(const Known&) {
    return kUnitProperties;
}

const QStringList& serviceKeys(const Known& k) {
    return mayRun(k.unit) ? kServiceProperties : kEndedProperties;
}

} // namespace

QStringList folders(const QString& home) {
    const auto base = [&](const char* variable, const QString& fallback) {
        const QString v = qEnvironmentVariable(variable);
        // XDG base folders must be absolute; a relative value is ignored, as other readers do.
        return v.startsWith(u'/') ? v : home + u'/' + fallback;
    };
    return {base("XDG_CONFIG_HOME", u".config"_s) + u"/systemd/user"_s,
            base("XDG_DATA_HOME", u".local/share"_s) + u"/systemd/user"_s};
}

std::optional<QList<Unit>> fromManager(const platform::UserManagerBus& bus,
                                       const QStringList& folders, qint64 now) {
    const auto listed = bus.listUnits();
    if (!listed)
        return std::nullopt;

    QHash<QString, Known> known;
    for (const platform::ManagerUnit& u : *listed) {
        if (known.size() >= kMostUnits)
            break;
        known.insert(u.name, Known{u, {}, {}});
    }
    // The user's own unit files, by name, in the folders' order (the first one counts). The
    // folders are listed here rather than asked of the manager: its list of unit files walks
    // every folder it loads from and works out each file's enablement, which takes it
    // hundreds of milliseconds with a few hundred units.
    QStringList own;
    QSet<QString> ownSet;
    for (const QString& folder : folders) {
        Warnings ignored;
        for (const QString& name : ConfigFiles::entries(folder, ignored)) {
            if ((name.endsWith(u".service") || name.endsWith(u".timer")) && !isTemplate(name) &&
                !ownSet.contains(name)) {
                own.append(name);
                ownSet.insert(name);
            }
        }
    }

    // First the timers, which name their services.
    QStringList timers;
    for (auto it = known.cbegin(); it != known.cend(); ++it) {
        if (it.key().endsWith(u".timer") && it->unit.loadState == u"loaded")
            timers.append(it.key());
    }
    timers.sort();
    QList<platform::UserManagerBus::PropertiesOf> requests;
    for (const QString& t : timers)
        requests.append({known[t].unit.path, kTimerInterface});
    const auto timerAnswers = bus.properties(requests);
    const QList<Properties> timerUnits = ask(bus, known, timers, kUnitInterface, unitKeys);
    for (qsizetype i = 0; i < timers.size(); ++i) {
        Known& k = known[timers[i]];
        k.unitProperties = timerUnits.value(i);
        k.unitProperties.insert(u"Description"_s, k.unit.description);
        k.typed = timerAnswers.value(i).value_or(Properties{});
    }

    QSet<QString> byTimer;
    for (const QString& t : timers)
        byTimer.insert(text(known[t].typed, u"Unit"_s));
    QStringList others; // units that are tasks of their own
    for (auto it = known.cbegin(); it != known.cend(); ++it) {
        const QString& name = it.key();
        if (name.endsWith(u".timer") || byTimer.contains(name))
            continue;
        if (it->unit.activeState == u"failed" ||
            (name.endsWith(u".service") && ownSet.contains(name)))
            others.append(name);
    }
    others.sort();
    QStringList services(byTimer.begin(), byTimer.end());
    services += others;
    QStringList asked;
    for (const QString& s : services) {
        const auto k = known.constFind(s);
        if (k != known.cend() && !k->unit.path.isEmpty())
            asked.append(s);
    }
    // A timer's service shows neither its own file nor its own start at login: the timer's
    // stand for it.
    QStringList ownTasks;
    for (const QString& s : asked) {
        if (!byTimer.contains(s))
            ownTasks.append(s);
    }
    const QList<Properties> units = ask(bus, known, ownTasks, kUnitInterface, unitKeys);
    QStringList serviceNames;
    for (const QString& s : asked) {
        if (s.endsWith(u".service"))
            serviceNames.append(s);
    }
    const QList<Properties> typed = ask(bus, known, serviceNames, kServiceInterface, serviceKeys);
    for (qsizetype i = 0, service = 0, own = 0; i < asked.size(); ++i) {
        Known& k = known[asked[i]];
        k.unitProperties = byTimer.contains(asked[i]) ? Properties{} : units.value(own++);
        k.unitProperties.insert(u"Description"_s, k.unit.description);
        if (asked[i].endsWith(u".service"))
            k.typed = typed.value(service++);
    }

    QList<Unit> out;
    for (const QString& t : timers) {
        const Known& timer = known[t];
        const auto service = known.constFind(text(timer.typed, u"Unit"_s));
        out.append(make(t, &timer, service == known.cend() ? nullptr : &*service, now));
    }
    for (const QString& s : others)
        out.append(make(s, nullptr, &known[s], now));

    // Own files the manager has not loaded: read as files, stated so.
    const QStringList unloaded = [&] {
        QStringList names;
        for (const QString& name : own) {
            if (!known.contains(name) && !byTimer.contains(name))
                names.append(name);
        }
        return names;
    }();
    if (!unloaded.isEmpty()) {
        Warnings ignored;
        QSet<QString> wanted(unloaded.begin(), unloaded.end());
        for (Unit u : fromFiles(folders, ignored)) {
            if (!wanted.contains(u.id))
                continue;
            // The manager unloads a timer nobody started: it is stopped.
            u.state = u.timer ? Unit::State::stopped : Unit::State::notLoaded;
            out.append(std::move(u));
        }
    }
    return out;
}

Unit fromFile(const QString& name, const unit_files::UnitFile& file,
              const std::optional<unit_files::UnitFile>& service) {
    Unit u;
    u.id = name;
    u.timer = name.endsWith(u".timer");
    const QString stem = name.section(u'.', 0, -2);
    u.service = u.timer ? (file.unit.isEmpty() ? stem + u".service"_s : file.unit) : name;
    const unit_files::UnitFile& s = u.timer && service ? *service : file;
    u.title = !s.description.isEmpty()      ? s.description
              : !file.description.isEmpty() ? file.description
                                            : name;
    for (const QString& c : file.calendar)
        u.calendar.append({u"OnCalendar"_s, unit_files::normalizedCalendar(c)});
    u.monotonic = file.monotonic;
    u.atLogin = s.wantedBy.contains(u"default.target"_s);
    u.program = u.timer && !service ? QString() : s.program;
    u.fingerprint = fingerprintOf(u);
    return u;
}

QList<Unit> fromFiles(const QStringList& folders, Warnings& warnings, QList<Refused>* refused) {
    // The first folder that holds a name defines it.
    QStringList names;
    QHash<QString, unit_files::UnitFile> read;
    QHash<QString, QString> paths;
    for (const QString& folder : folders) {
        ConfigFiles files;
        platform::Descriptor listed;
        for (const QString& name : ConfigFiles::entries(folder, warnings, listed)) {
            if ((!name.endsWith(u".timer") && !name.endsWith(u".service")) || isTemplate(name) ||
                read.contains(name))
                continue;
            Refusal why = Refusal::unreadable;
            std::optional<ConfigFiles::Opened> opened =
                listed.valid() ? ConfigFiles::open(listed, name, &why) : std::nullopt;
            std::optional<QByteArray> bytes;
            if (opened && files.charge(opened->size, &why))
                bytes = ConfigFiles::contents(*opened);
            const auto parsed = bytes ? unit_files::parse(*bytes) : std::nullopt;
            if (!parsed) {
                if (opened && bytes)
                    why = Refusal::unparsable;
                if (refused)
                    refused->append({folder + u'/' + name, why});
                continue;
            }
            names.append(name);
            read.insert(name, *parsed);
            paths.insert(name, folder + u'/' + name);
        }
    }
    QSet<QString> byTimer;
    QList<Unit> out;
    for (const QString& name : names) {
        if (!name.endsWith(u".timer"))
            continue;
        const unit_files::UnitFile& timer = read[name];
        const QString service =
            timer.unit.isEmpty() ? name.section(u'.', 0, -2) + u".service"_s : timer.unit;
        byTimer.insert(service);
        const auto s = read.constFind(service);
        Unit u = fromFile(name, timer, s == read.cend() ? std::nullopt : std::optional(*s));
        u.file = paths[name];
        u.fingerprint = fingerprintOf(u);
        out.append(std::move(u));
    }
    for (const QString& name : names) {
        if (!name.endsWith(u".service") || byTimer.contains(name))
            continue;
        Unit u = fromFile(name, read[name], std::nullopt);
        u.file = paths[name];
        u.fingerprint = fingerprintOf(u);
        out.append(std::move(u));
    }
    return out;
}

} // namespace lanthorn::user_units
