#pragma once

// Every command of vormid-cli, in the order the overview lists them (Commands.cpp).

#include "cli/Command.h"

#include <QList>

namespace vormid::cli {

QList<const Command*> allCommands();

} // namespace vormid::cli
