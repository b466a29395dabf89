// vormid-cli import-mdb [--templates DIR] [--rename] [--skip-missing] [--dry-run] FILE.mdb: the
// catalogue of the Windows program's Access file taken over into the catalogue in use
// (templates/CatalogueImport.h). Every problem first, on standard error, then all written at
// once, or with --dry-run nothing.

#include "cli/Command.h"
#include "cli/Workplace.h"
#include "mdb/AccessCatalogue.h"
#include "store/TemplateStore.h"
#include "templates/CatalogueChange.h"
#include "templates/CatalogueImport.h"
#include "templates/Messages.h"

#include <QDir>
#include <QFileInfo>

namespace vormid::cli {

namespace {

const Option kTemplates{QStringLiteral("--templates"), QStringLiteral("ПАПКА"),
                        QStringLiteral("старая папка шаблонов: откуда копировать документы"), {}, true};
const Option kRename{QStringLiteral("--rename"), QString(),
                     QStringLiteral("повторяющиеся названия переносить как «НАЗВАНИЕ (2)», «НАЗВАНИЕ (3)»…, с "
                                    "документом под новым именем")};
const Option kSkipMissing{QStringLiteral("--skip-missing"), QString(),
                          QStringLiteral("не переносить шаблоны без документа или с документом, который не открывается")};
const Option kDryRun{QStringLiteral("--dry-run"), QString(), QStringLiteral("только проверить и напечатать, что будет сделано")};

class ImportMdb final : public Command
{
public:
    ImportMdb()
    {
        name = QStringLiteral("import-mdb");
        summary = QStringLiteral("перенести шаблоны из базы Access программы для Windows");
        description = QStringLiteral(
            "Читает базу Access (.mdb, формат Access 2000–2003) Windows-версии программы — таблицы\n"
            "inform_examp, categories и poles — и добавляет её шаблоны с категориями и полями в базу\n"
            "шаблонов в том же порядке. С --templates документы шаблонов копируются из старой папки\n"
            "шаблонов (клиентские: «НАЗВАНИЕ.docx», стандартные: «Стандартный пакет/НАЗВАНИЕ.docx»)\n"
            "в папку шаблонов из файла way.txt. Шаблон, название которого уже есть в каталоге или\n"
            "повторяется в файле (без учёта регистра), или не годится в имя файла, не переносится;\n"
            "шаблон без документа или с документом, который не открывается, переносится без\n"
            "документа. Сначала проверяется всё и печатаются все замечания; затем всё записывается\n"
            "одной транзакцией вместе с документами или не записывается ничего. Файл Access не\n"
            "меняется.");
        options = {&kTemplates, &kRename, &kSkipMissing, &kDryRun};
        arguments = {{QStringLiteral("ФАЙЛ.mdb"), Argument::Count::One, Argument::Type::Path}};
    }

    int execute(Run& run) const override
    {
        templates::ImportOptions options;
        options.documentFolder = run.invocation.value(kTemplates);
        options.rename = run.invocation.isSet(kRename);
        options.skipMissing = run.invocation.isSet(kSkipMissing);
        const bool dryRun = run.invocation.isSet(kDryRun);
        if (!options.documentFolder.isEmpty() && !QFileInfo(options.documentFolder).isDir())
            templates::refuse(
                QStringLiteral("Папка «%1» не найдена").arg(QDir::toNativeSeparators(options.documentFolder)));
        // The documents go to the template folder of way.txt; rows alone need none.
        const QString templateFolder = options.documentFolder.isEmpty() ? QString() : run.place.templateFolder();
        // The Access file first: a file that is refused leaves the catalogue as it was, not created.
        const mdb::AccessCatalogue old = mdb::readAccessCatalogue(run.invocation.arguments.at(0));

        // A dry run creates no catalogue: a missing one has no templates.
        const std::unique_ptr<store::TemplateStore> store =
            dryRun ? run.place.catalogueToRead() : run.place.catalogueToChange();
        // What a dead change left in the template folder is cleared before the plan looks at it.
        if (!dryRun && !templateFolder.isEmpty())
            templates::finishChanges(*store, templateFolder);
        const QList<store::TemplateRow> existing =
            store ? store->list_templates(store::TemplateFilter::all()) : QList<store::TemplateRow>();
        const templates::ImportPlan plan = templates::planImport(existing, old, templateFolder, options);
        for (const QString& problem : plan.problems)
            run.err << problem << '\n';
        if (plan.renamable > 0 && !options.rename)
            run.err << QStringLiteral("Чтобы перенести и их, под названиями с номером «… (2)», добавьте %1.")
                           .arg(kRename.name)
                    << '\n';
        run.err.flush();
        if (dryRun) {
            run.out << templates::planSummary(plan) << '\n'
                    << QStringLiteral("Ничего не записано (%1).").arg(kDryRun.name) << '\n';
            return 0;
        }
        run.out << templates::importSummary(templates::importPlan(*store, plan)) << '\n';
        return 0;
    }
};

} // namespace

const Command& importMdbCommand()
{
    static const ImportMdb command;
    return command;
}

} // namespace vormid::cli
