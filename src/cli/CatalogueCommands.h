#pragma once

// The commands on the catalogue of the working folder: init, list, add-standard, show, remove,
// check, copy-catalogue and sample; table and batch, many documents from a table of a client
// template; import-mdb, the catalogue of the Windows program taken over.
// Each makes the working folder (templates/WorkingFolder.h) the current directory before it
// does anything, once its arguments are known to be right.
//
// Their descriptions need nothing but Qt Core; their runs need the store. vormid-cli links the
// descriptions and loads the runs from a module only when one of these commands runs
// (CatalogueModule.h), so that the commands on documents load no database code.

#include "cli/Command.h"

#include <functional>

namespace vormid::store {
class StoreLocation;
}

namespace vormid::cli {

// The commands as data; runOf(name) gives the run of the command of that name.
QList<Command> catalogueCommands(const std::function<Run(const QString& name)>& runOf);

// The commands' own runs, by name (CatalogueRuns.cpp, with the store).
Run catalogueRun(const QString& name);
// The runs of table and batch (BatchRuns.cpp); empty for any other name.
Run batchRun(const QString& name);
// Throws std::runtime_error with the message for the user unless path may be a new table: a
// name ending in .csv or .xlsx, and no file there (a filled table is never replaced).
void requireNewTable(const QString& path);
// The run of import-mdb (ImportRun.cpp); empty for any other name.
Run importRun(const QString& name);
// The runs of cards, card, cards import and cards export (CardRuns.cpp); empty for any other.
Run cardRun(const QString& name);
// A value on one line of a listing: line breaks and tabs become spaces.
QString oneLine(QString text);
// A value on one line of a key-and-value listing: a line break becomes "\n".
QString escapedBreaks(QString text);
// The catalogue a command works on: --database when given, else the one db.txt names.
store::StoreLocation catalogue(const Invocation& invocation);
// The run, in the working folder.
Run inWorkingFolder(Run run);
// The template folder and the document folder the working folder's settings name. Throw
// std::runtime_error with the message for the user when none is chosen or it is not there.
QString configuredTemplateFolder();
QString configuredDocumentFolder();

// The commands with their own runs linked in.
QList<Command> catalogueCommands();

} // namespace vormid::cli
