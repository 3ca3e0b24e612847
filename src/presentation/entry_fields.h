#pragma once

#include <QString>

#include <span>
#include <string_view>

/// The fields of an entry as the user meets them: each field's pair in the detail pane, its
/// member in the JSON report and its line in the man page come from one row of one table.
/// A new field is a row here and its value where it is shown (the switches over `Field`).
namespace lanthorn::entry_fields {

/// Every field the report writes or the detail pane pairs with a label.
enum class Field {
    id,
    title,
    source,
    active,
    schedule,
    nextRun,
    effect,
    pid,
    lastExit,
    folder,
    cpu,
    rssBytes,
    note,
    file,
    programProblem,
    registration,
    check,
    checkLabel,
    records,
    runs,
    state,
    icon,
    memoryText,
    tokenText,
    shortCost,
    statusLine,
    attention,
    overThreshold,
    alert,
};

/// Where the detail pane shows a field with its label.
enum class Place {
    none,   ///< not labelled in the pane
    cost,   ///< a figure of the running cost card, under its label
    source, ///< a pair of the source section, in the table's order
};

/// One field: its name, what the report and the man page say of it, where the pane shows it.
struct Row {
    Field field;
    /// Its name: the report's key where it is reported, the pair's name in the pane.
    std::string_view name;
    bool reported;             ///< a member of each entry in the JSON report
    std::string_view manual;   ///< the man page's paragraph on it (troff), after its name
    Place place;               ///< where the pane shows it labelled
    std::u16string_view label; ///< its label in the pane
    bool figures;              ///< its value is a time, a count or a number
    bool always;               ///< its pair stands even when its value is empty
};

/// Every row, in the order the man page lists the report's members and the pane its pairs.
[[nodiscard]] std::span<const Row> rows();
/// The reported rows in the report's order: their names' code points, as JSON readers sort.
[[nodiscard]] std::span<const Row* const> reportOrder();
/// The row of one field.
[[nodiscard]] const Row& row(Field field);
/// A field's label in the pane, or empty when it has none.
[[nodiscard]] QString label(Field field);
/// The man page's list of an entry's members: a tagged paragraph for each reported row.
[[nodiscard]] QString manual();

} // namespace lanthorn::entry_fields
