#pragma once

// The commands on documents alone: fill, anchors and convert. They need the document engine and no
// catalogue: no working folder, no store.

#include "cli/Command.h"

namespace vormid::cli {

QList<Command> documentCommands();

} // namespace vormid::cli
