// vormid-cli cards export FILE: the counterparties in the shape cards import reads. An existing
// file is never replaced.

#include "cli/Command.h"
#include "cli/Workplace.h"
#include "store/CardStore.h"
#include "tables/TableFile.h"
#include "templates/CardTable.h"
#include "templates/Messages.h"

#include <QDir>
#include <QFileInfo>

namespace vormid::cli {

namespace {

// Writes the counterparties only; cards of the own organisation are left out by the kind passed to
// list_cards.
class CardsExport final : public Command
{
public:
    CardsExport()
    {
        name = QStringLiteral("cards export");
        summary = QStringLiteral("записать контрагентов в таблицу");
        description = QStringLiteral(
            "Записывает всех контрагентов в ФАЙЛ в том виде, в каком его читает cards import:\n"
            "«Название» и названия всех строк карточек, затем по строке на контрагента. CSV пишется\n"
            "так, как его сразу открывает русская электронная таблица: UTF-8 с BOM, точка с запятой,\n"
            "CR LF; .xlsx — книга Excel из одного листа. Существующий файл не заменяется.");
        arguments = {{QStringLiteral("ФАЙЛ.csv|ФАЙЛ.xlsx"), Argument::Count::One, Argument::Type::Path,
                      tables::tableExtensions()}};
    }

    int execute(Run& run) const override
    {
        const QString path = run.invocation.arguments.at(0);
        // Checked before the catalogue is opened, so a name already taken ends the command before
        // any other work.
        if (QFileInfo::exists(path))
            templates::refuse(QStringLiteral("Файл «%1» уже есть; он не заменяется. Укажите другое имя.").arg(path));
        const std::unique_ptr<store::TemplateStore> store = run.place.catalogueToRead();
        // Without a catalogue the list is empty, but the table is still written and the count
        // reported is 0.
        const QList<store::Card> counterparties =
            store ? store->cards().list_cards(store::CardKind::Counterparty) : QList<store::Card>();
        tables::writeTableFile(path, templates::cardTableRows(counterparties));
        // The message follows the write, so a write that throws reports no success. The count is
        // filled in before the path: each arg replaces the lowest marker left, so a path such as
        // a%1.csv, put in last, is printed unchanged. In the reverse order its %1 would be taken
        // for the count's place.
        run.out << QStringLiteral("Контрагентов записано: %1. Файл: %2")
                       .arg(counterparties.size())
                       .arg(QDir::toNativeSeparators(path))
                << '\n';
        return 0;
    }
};

} // namespace

const Command& cardsExportCommand()
{
    static const CardsExport command;
    return command;
}

} // namespace vormid::cli
