#pragma once

// The commands on the catalogue of the working folder: init, list, add-standard, check and
// sample. Each makes the working folder (templates/WorkingFolder.h) the current directory
// before it does anything, once its arguments are known to be right.
//
// Their descriptions need nothing but Qt Core; their runs need the store. vormid-cli links the
// descriptions and loads the runs from a module only when one of these commands runs
// (CatalogueModule.h), so that the commands on documents load no database code.

#include "cli/Command.h"

#include <functional>

namespace vormid::cli {

// The commands as data; runOf(name) gives the run of the command of that name.
QList<Command> catalogueCommands(const std::function<Run(const QString& name)>& runOf);

// The commands' own runs, by name (CatalogueRuns.cpp, with the store).
Run catalogueRun(const QString& name);

// The commands with their own runs linked in.
QList<Command> catalogueCommands();

} // namespace vormid::cli
