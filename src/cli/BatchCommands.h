#pragma once

// The commands on tables of a client template: table writes an empty one with the right
// header, batch produces one document per row (templates/DocumentBatch.h). Both run in the
// working folder.

#include "cli/Command.h"

namespace vormid::cli {

QList<Command> batchCommands();

} // namespace vormid::cli
