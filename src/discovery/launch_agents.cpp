#include "discovery/launch_agents.h"

#include "discovery/config_files.h"
#include "discovery/display_text.h"
#include "discovery/file_pool.h"
#include "discovery/project_folder.h"
#include "discovery/property_list.h"
#include "discovery/schedule_sentence.h"
#include "platform/program_check.h"
#include "text/unicode.h"

#include <vector>

namespace lanthorn::inventory {

namespace {

// The check of why launchd could not start the program named by "Program", else the first of
// "ProgramArguments"; nothing is held against an agent without either, nor against a program
// in an application's bundle ("BundleProgram"), which is found from the bundle, not from here.
std::optional<platform::ProgramCheck> programCheck(const PlistValue* definition) {
    if (PropertyList::item(definition, "BundleProgram"))
        return std::nullopt;
    platform::ProgramQuery query;
    if (const PlistValue* named = PropertyList::item(definition, "Program")) {
        query.program = PropertyList::text(named);
    } else if (const PlistValue* arguments = PropertyList::item(definition, "ProgramArguments");
               arguments && arguments->kind == PlistValue::Kind::array &&
               !arguments->elements.empty()) {
        query.program = PropertyList::text(arguments->elements.front());
        query.searched = true;
    }
    query.workingDirectory = PropertyList::text(PropertyList::item(definition, "WorkingDirectory"));
    return platform::ProgramCheck(query);
}

} // namespace

std::optional<std::pair<QString, Definition>>
definition(const QByteArray& bytes, const QString& file, const QString& home,
           ProjectFolders* folders, Refusal* why, std::optional<platform::ProgramCheck>* check) {
    const PropertyList plist = PropertyList::parse(bytes);
    const PlistValue* root = plist.root();
    if (!PropertyList::isDictionary(root)) {
        if (why)
            *why = Refusal::unparsable;
        return std::nullopt;
    }
    const auto label = PropertyList::text(PropertyList::item(root, "Label"));
    if (!label || !displayable(*label, kNameLimit)) {
        if (why)
            *why = Refusal::noLabel;
        return std::nullopt;
    }
    Definition d;
    d.file = file;
    if (const auto directory = PropertyList::text(PropertyList::item(root, "WorkingDirectory")))
        d.folder = project(directory, home, folders);
    d.schedule = schedule::trigger(root);
    // launchd loads a disabled agent only when told to, so its calendar says nothing of when
    // it runs.
    if (!PropertyList::isBooleanTrue(PropertyList::item(root, "Disabled")))
        d.calendar = schedule::calendar(root);
    // Started here, answered when wanted: the checking thread works while the files are read.
    if (auto started = programCheck(root); check)
        *check = std::move(started);
    else if (started)
        d.programProblem = started->answer();
    // Kept as written: whether launchd could use them is judged when they are read.
    d.errorLog = PropertyList::text(PropertyList::item(root, "StandardErrorPath"));
    d.outputLog = PropertyList::text(PropertyList::item(root, "StandardOutPath"));
    d.keptAlive = PropertyList::isBooleanTrue(PropertyList::item(root, "KeepAlive"));
    return std::pair{*label, std::move(d)};
}

LaunchAgents launchAgents(const QString& home, Warnings& warnings, int workers) {
    const QString folder = home + QStringLiteral("/Library/LaunchAgents");
    ConfigFiles files;
    platform::Descriptor listed;
    QStringList names;
    QStringList paths;
    for (const QString& name : ConfigFiles::entries(folder, warnings, listed)) {
        if (name.endsWith(QStringLiteral(".plist"))) {
            names.append(name);
            paths.append(folder + u'/' + name);
        }
    }
    // Files are read and parsed side by side; what they hold is taken in listing order.
    ProjectFolders folders;
    std::vector<std::optional<std::pair<QString, Definition>>> read(
        static_cast<size_t>(paths.size()));
    std::vector<Refusal> why;
    std::vector<std::optional<platform::ProgramCheck>> checks(read.size());
    FilePool::each(
        files, listed, folder, names, warnings,
        [&](qsizetype i, const std::optional<QByteArray>& bytes, Warnings&) {
            const auto at = static_cast<size_t>(i);
            if (bytes)
                read[at] = definition(*bytes, paths[i], home, &folders, &why[at], &checks[at]);
        },
        workers, &why);
    for (size_t i = 0; i < read.size(); ++i)
        if (read[i] && checks[i])
            read[i]->second.programProblem = checks[i]->answer();

    LaunchAgents found;
    // Canonical form of each label to the spelling it was first met in, so that labels
    // differing only in composition count as the same label.
    QHash<QString, QString> spelling;
    for (size_t i = 0; i < read.size(); ++i) {
        auto& one = read[i];
        const QString& name = names[static_cast<qsizetype>(i)];
        if (!one) {
            warnings.insert(Warning::agentUnreadable);
            found.refused.append({name, why[i]});
            continue;
        }
        const QString canonical = text::canonical(one->first);
        const auto known = spelling.constFind(canonical);
        if (known != spelling.cend()) {
            found.refused.append({name, Refusal::duplicateLabel});
            found.duplicates.insert(*known);
            warnings.insert(Warning::agentDuplicate);
            found.labels.insert(*known, one->second);
            continue;
        }
        spelling.insert(canonical, one->first);
        found.labels.insert(one->first, std::move(one->second));
    }
    return found;
}

} // namespace lanthorn::inventory
