// vormid-cli cards import [--update] FILE: counterparties from a table; every row checked
// first, then all stored or none (templates/CardTable.h).

#include "cli/Command.h"
#include "cli/Workplace.h"
#include "store/CardStore.h"
#include "tables/TableFile.h"
#include "templates/CardTable.h"

namespace vormid::cli {

namespace {

// One object serves the declaration, the lookup in execute and the hint to the user, so renaming
// the option here changes all three.
const Option kUpdate{QStringLiteral("--update"), QString(), QStringLiteral("обновлять контрагентов, которые уже есть")};

// Works in three steps: read the table, plan the import against the stored cards, then store the
// plan. Only a plan without problems reaches the last step.
class CardsImport final : public Command
{
public:
    CardsImport()
    {
        name = QStringLiteral("cards import");
        summary = QStringLiteral("добавить контрагентов из таблицы");
        description = QStringLiteral(
            "Читает ФАЙЛ (.csv или .xlsx): в первой строке названия строк карточек, среди них\n"
            "«Название» — название карточки; каждая строка ниже — контрагент. Сначала проверяются все\n"
            "строки: название (непустое, без повторов), ИНН, КПП, ОГРН, БИК, расчётный и корр. счёт\n"
            "в строках с этими названиями. Если что-то не так, печатаются все ошибки с номерами\n"
            "строк таблицы и ничего не сохраняется; иначе всё сохраняется одной транзакцией.\n"
            "Карточка с уже существующим названием обновляется только с --update: каждый столбец\n"
            "задаёт значение её строки с этим названием, остальные её строки не меняются.");
        options = {&kUpdate};
        arguments = {{QStringLiteral("ФАЙЛ.csv|ФАЙЛ.xlsx"), Argument::Count::One, Argument::Type::Path,
                      tables::tableExtensions()}};
    }

    int execute(Run& run) const override
    {
        const bool update = run.invocation.isSet(kUpdate);
        // Read before the catalogue is opened for change, so a table that fails to read leaves the
        // catalogue untouched.
        const tables::Table table = tables::readTableFile(run.invocation.arguments.at(0));
        // The store is used without a null check, unlike the result of catalogueToRead in the
        // commands that only read.
        const std::unique_ptr<store::TemplateStore> store = run.place.catalogueToChange();
        templates::CardImportPlan plan = templates::planCardImport(store->cards(), table, update);
        // This return must stay ahead of storeCardImport: a single problem in one row keeps back
        // the good rows too.
        if (!plan.problems.isEmpty()) {
            QTextStream& err = run.err;
            for (const QString& problem : plan.problems)
                err << problem << '\n';
            // The hint appears only where the option would help. With existing at 2 and no
            // --update it is printed; with --update the problems have another cause.
            if (plan.existing > 0 && !update)
                err << QStringLiteral("Чтобы обновить карточки, которые уже есть, добавьте %1.").arg(kUpdate.name) << '\n';
            err << QStringLiteral("Ничего не сохранено: исправьте таблицу и запустите команду снова.") << '\n';
            err.flush();
            return 1;
        }
        // The summary is made from the same plan after storing, so it is printed only if storing
        // did not throw.
        templates::storeCardImport(store->cards(), plan);
        run.out << templates::cardImportSummary(plan) << '\n';
        return 0;
    }
};

} // namespace

const Command& cardsImportCommand()
{
    static const CardsImport command;
    return command;
}

} // namespace vormid::cli
