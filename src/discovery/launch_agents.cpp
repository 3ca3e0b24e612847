#include "discovery/launch_agents.h"

#include "discovery/config_files.h"
#include "discovery/display_text.h"
#include "discovery/file_pool.h"
#include "discovery/inventory.h"
#include "discovery/property_list.h"
#include "discovery/schedule_sentence.h"
#include "text/unicode.h"

#include <vector>

namespace lanthorn::Inventory {

std::optional<std::pair<QString, Definition>> definition(const QByteArray& bytes,
                                                         const QString& file, const QString& home,
                                                         ProjectFolders* folders) {
    const PropertyList plist = PropertyList::parse(bytes);
    const PlistValue* root = plist.root();
    if (!PropertyList::isDictionary(root))
        return std::nullopt;
    const auto label = PropertyList::text(PropertyList::item(root, "Label"));
    if (!label || !displayable(*label, kNameLimit))
        return std::nullopt;
    Definition d;
    d.file = file;
    if (const auto directory = PropertyList::text(PropertyList::item(root, "WorkingDirectory")))
        d.folder = project(directory, home, folders);
    d.schedule = Schedule::trigger(root);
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
    FilePool::each(
        files, listed, folder, names, warnings,
        [&](qsizetype i, const std::optional<QByteArray>& bytes, Warnings&) {
            if (bytes)
                read[static_cast<size_t>(i)] = definition(*bytes, paths[i], home, &folders);
        },
        workers);

    LaunchAgents found;
    // Canonical form of each label to the spelling it was first met in, so that labels
    // differing only in composition count as the same label.
    QHash<QString, QString> spelling;
    for (auto& one : read) {
        if (!one) {
            warnings.insert(warning::kAgentUnreadable);
            continue;
        }
        const QString canonical = text::canonical(one->first);
        const auto known = spelling.constFind(canonical);
        if (known != spelling.cend()) {
            found.duplicates.insert(*known);
            warnings.insert(warning::kAgentDuplicate);
            found.labels.insert(*known, one->second);
            continue;
        }
        spelling.insert(canonical, one->first);
        found.labels.insert(one->first, std::move(one->second));
    }
    return found;
}

} // namespace lanthorn::Inventory
