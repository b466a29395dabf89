// The run of import-mdb: the catalogue of the Windows program's Access file taken over into the
// catalogue in use (templates/CatalogueImport.h). Part of the catalogue module: it needs the store.

#include "cli/CatalogueCommands.h"
#include "mdb/AccessCatalogue.h"
#include "store/TemplateStore.h"
#include "templates/CatalogueChange.h"
#include "templates/CatalogueImport.h"
#include "templates/Messages.h"

#include <QDir>
#include <QFileInfo>

namespace vormid::cli {

namespace {

// vormid-cli import-mdb [--templates DIR] [--rename] [--skip-missing] [--dry-run] FILE.mdb: every
// problem first, on standard error, then all written at once, or with --dry-run nothing.
int importMdb(const Invocation& invocation, QTextStream& out, QTextStream& err)
{
    templates::ImportOptions options;
    options.documentFolder = invocation.options.value(QStringLiteral("--templates"));
    options.rename = invocation.options.contains(QStringLiteral("--rename"));
    options.skipMissing = invocation.options.contains(QStringLiteral("--skip-missing"));
    const bool dryRun = invocation.options.contains(QStringLiteral("--dry-run"));
    if (!options.documentFolder.isEmpty() && !QFileInfo(options.documentFolder).isDir())
        templates::refuse(QStringLiteral("Папка «%1» не найдена").arg(QDir::toNativeSeparators(options.documentFolder)));
    // The documents go to the template folder of way.txt; rows alone need none.
    const QString templateFolder = options.documentFolder.isEmpty() ? QString() : configuredTemplateFolder();
    // The Access file first: a file that is refused leaves the catalogue as it was, not created.
    const mdb::AccessCatalogue old = mdb::readAccessCatalogue(invocation.arguments.at(0));

    store::TemplateStore store(catalogue(invocation));
    // A dry run creates no catalogue file: a missing one has no templates.
    const bool missing = !store.location().isServer() && !QFileInfo::exists(store.databasePath());
    // What a dead change left in the template folder is cleared before the plan looks at it.
    if (!dryRun && !templateFolder.isEmpty())
        templates::finishChanges(store, templateFolder);
    const QList<store::TemplateRow> existing =
        dryRun && missing ? QList<store::TemplateRow>() : store.list_templates(store::TemplateFilter::all());
    const templates::ImportPlan plan = templates::planImport(existing, old, templateFolder, options);
    for (const QString& problem : plan.problems)
        err << problem << '\n';
    if (plan.renamable > 0 && !options.rename)
        err << QStringLiteral("Чтобы перенести и их, под названиями с номером «… (2)», добавьте --rename.") << '\n';
    err.flush();
    if (dryRun) {
        out << templates::planSummary(plan) << '\n' << QStringLiteral("Ничего не записано (--dry-run).") << '\n';
        return 0;
    }
    out << templates::importSummary(templates::importPlan(store, plan)) << '\n';
    return 0;
}

} // namespace

Run importRun(const QString& name)
{
    if (name == QLatin1String("import-mdb"))
        return inWorkingFolder(importMdb);
    return {};
}

} // namespace vormid::cli
