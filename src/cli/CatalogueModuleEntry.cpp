// The one symbol vormid-cli-catalogue.so exports (CatalogueModule.h).

#include "cli/CatalogueCommands.h"
#include "cli/CatalogueModule.h"

extern "C" Q_DECL_EXPORT int vormid_cli_catalogue_run(const QString& name, const vormid::cli::Invocation& invocation,
                                                      QTextStream& out, QTextStream& err)
{
    return vormid::cli::catalogueRun(name)(invocation, out, err);
}

// The loader calls the entry through this type: a change of either breaks the build.
static_assert(std::is_same_v<decltype(&vormid_cli_catalogue_run), vormid::cli::CatalogueModuleEntry>);
