#pragma once

// The commands on the catalogue of the working folder: init, list, add-standard and sample.
// Each makes the working folder (templates/WorkingFolder.h) the current directory before it
// does anything, once its arguments are known to be right.

#include "cli/Command.h"

namespace vormid::cli {

QList<Command> catalogueCommands();

} // namespace vormid::cli
