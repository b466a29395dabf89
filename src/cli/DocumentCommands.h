#pragma once

// The commands on documents alone: fill and anchors. They need the document engine and no
// catalogue: no store. fill reads which template folder the working folder names, so as never
// to write into it.

#include "cli/Command.h"

namespace vormid::cli {

QList<Command> documentCommands();

} // namespace vormid::cli
