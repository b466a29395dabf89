#pragma once

// The runs of the catalogue commands live in a module of their own, vormid-cli-catalogue.so,
// with the store, Qt Sql and SQLite: vormid-cli loads it only when one of these commands runs,
// so that fill, anchors and the help start without them. The module lies at
// kCatalogueModulePath from the folder of vormid-cli, in the build tree as when installed.

#include "cli/Command.h"

namespace vormid::cli {

// What the module exports: runs the catalogue command of that name (catalogueRun).
using CatalogueModuleEntry = int (*)(const QString& name, const Invocation& invocation, QTextStream& out,
                                     QTextStream& err);
inline constexpr char kCatalogueModuleEntry[] = "vormid_cli_catalogue_run";

// The run of the catalogue command of that name, which loads the module when it runs; a module
// that cannot be loaded fails the command with the loader's reason.
Run catalogueRunFromModule(const QString& name);

} // namespace vormid::cli
