#include "discovery/launch_agents.h"

#include "discovery/config_files.h"
#include "discovery/display_text.h"
#include "discovery/inventory.h"
#include "discovery/property_list.h"
#include "discovery/schedule_sentence.h"
#include "text/unicode.h"

namespace lanthorn::Inventory {

std::optional<std::pair<QString, Definition>> definition(const QByteArray& bytes,
                                                         const QString& file, const QString& home) {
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
        d.folder = project(directory, home);
    d.schedule = Schedule::trigger(root);
    return std::pair{*label, std::move(d)};
}

LaunchAgents launchAgents(const QString& home, Warnings& warnings) {
    const QString folder = home + QStringLiteral("/Library/LaunchAgents");
    ConfigFiles files;
    LaunchAgents found;
    // Canonical form of each label to the spelling it was first met in, so that labels
    // differing only in composition count as the same label.
    QHash<QString, QString> spelling;
    for (const QString& name : ConfigFiles::entries(folder, warnings)) {
        if (!name.endsWith(QStringLiteral(".plist")))
            continue;
        const QString path = folder + u'/' + name;
        const auto bytes = files.read(path);
        auto read = bytes ? definition(*bytes, path, home) : std::nullopt;
        if (!read) {
            warnings.insert(warning::kAgentUnreadable);
            continue;
        }
        const QString canonical = text::canonical(read->first);
        const auto known = spelling.constFind(canonical);
        if (known != spelling.cend()) {
            found.duplicates.insert(*known);
            warnings.insert(warning::kAgentDuplicate);
            found.labels.insert(*known, read->second);
            continue;
        }
        spelling.insert(canonical, read->first);
        found.labels.insert(read->first, read->second);
    }
    return found;
}

} // namespace lanthorn::Inventory
