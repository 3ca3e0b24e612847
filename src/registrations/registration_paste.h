#pragma once

#include "records/records.h"

#include <QString>

namespace lanthorn::registrations {

/// Fills project, purpose and effect of registration from pasted JSON: one object of exactly
/// those three text members. False refuses the text and leaves registration unchanged.
bool apply(Registration& registration, const QString& pasted);

} // namespace lanthorn::registrations
