#pragma once

// The commands on the catalogue of the working folder: init, list, add-standard, show, remove,
// check, copy-catalogue and sample; table and batch, many documents from a table of a client
// template.
// Each works in the working folder (cli/Workplace.h), decided once its arguments are known to
// be right.
//
// Their descriptions need nothing but Qt Core; their runs need the store. vormid-cli links the
// descriptions and loads the runs from a module only when one of these commands runs
// (CatalogueModule.h), so that the commands on documents load no database code.

#include "cli/Command.h"
#include "cli/Workplace.h"

#include <functional>
#include <memory>

namespace vormid::store {
class StoreLocation;
class TemplateStore;
}

namespace vormid::cli {

// The commands as data; runOf(name) gives the run of the command of that name.
QList<Command> catalogueCommands(const std::function<Run(const QString& name)>& runOf);

// The commands' own runs, by name (CatalogueRuns.cpp, with the store).
Run catalogueRun(const QString& name);
// The runs of table and batch (BatchRuns.cpp); empty for any other name.
Run batchRun(const QString& name);
// The catalogue a command works on: --database when given, else the one db.txt names.
store::StoreLocation catalogueLocation(const Invocation& invocation, Workplace& place);
// The catalogue for a command that only reads it: none when it is a file that is not there,
// for reading never creates a catalogue.
std::unique_ptr<store::TemplateStore> catalogueToRead(const Invocation& invocation, Workplace& place);
// The catalogue for a command that changes it: made when it is missing, with the working folder.
std::unique_ptr<store::TemplateStore> catalogueToChange(const Invocation& invocation, Workplace& place);

// The commands with their own runs linked in.
QList<Command> catalogueCommands();

} // namespace vormid::cli
