#pragma once

#include <QString>

namespace lanthorn {

/// Why a definition file was left out of the inventory: one of a fixed set.
enum class Refusal {
    symbolicLink,   ///< reached through a symbolic link
    notRegular,     ///< a folder, pipe, socket or a file with more than one hard link
    tooLarge,       ///< over 512 KiB
    budgetSpent,    ///< the folder's read budget did not cover it
    unparsable,     ///< not a property list with a dictionary at the top (an empty file too)
    noLabel,        ///< no "Label" text that can be shown
    duplicateLabel, ///< its label is used by another file
    unsupported,    ///< read, but its fields do not make a task this system can list
    unreadable,     ///< permission or I/O
};

/// The short Chinese reason shown beside the file name.
[[nodiscard]] QString refusalText(Refusal refusal);

} // namespace lanthorn
