#pragma once

// The commands on the catalogue of the working folder: init, list, add-standard and sample.
// Each makes the working folder (templates/WorkingFolder.h) the current directory before it
// does anything, once its arguments are known to be right.

#include "cli/Command.h"

namespace vormid::cli {

QList<Command> catalogueCommands();

using Run = std::function<int(const Invocation&, QTextStream&, QTextStream&)>;
// The command, run in the working folder.
Run inWorkingFolder(Run run);

// The folder a settings file of the working folder names (what: "Папка шаблонов"). Throws
// std::runtime_error with the message for the user when none is chosen or it is not there.
QString configuredFolder(const QString& settingFile, const QString& what);

} // namespace vormid::cli
