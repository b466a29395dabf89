// vormid-cli card TITLE: the card, a key, a tab and a value a line.

#include "cli/Command.h"
#include "cli/Output.h"
#include "cli/Workplace.h"
#include "store/CardStore.h"
#include "templates/Messages.h"

namespace vormid::cli {

namespace {

// Prints one card by its title and changes nothing. The constructor declares what the command
// takes, and execute looks the card up and writes it field by field.
class Card final : public Command
{
public:
    Card()
    {
        name = QStringLiteral("card");
        summary = QStringLiteral("показать карточку: вид и строки");
        description = QStringLiteral(
            "Выводит карточку с этим НАЗВАНИЕМ (регистр букв не учитывается), по строке на значение:\n"
            "ключ, табуляция, значение. Сначала «Название» и «Вид» (own или counterparty), у карточки\n"
            "своей организации «Основная» (да или нет), затем «Строка», табуляция, название строки,\n"
            "табуляция и её значение для каждой строки карточки по порядку. Перевод строки внутри\n"
            "значения выводится как \\n. Если карточки нет, завершается с кодом 1.");
        arguments = {{QStringLiteral("НАЗВАНИЕ"), Argument::Count::One, Argument::Type::Name}};
    }

    int execute(Run& run) const override
    {
        const QString title = run.invocation.arguments.at(0);
        const std::unique_ptr<store::TemplateStore> store = run.place.catalogueToRead();
        // A null store, meaning no catalogue to read, gives the same empty result as a title that
        // is not there, so both end in the refusal below.
        const std::optional<store::Card> found = store ? store->cards().find_card_titled(title) : std::nullopt;
        // Everything below dereferences found without another check, so control must not get past
        // this call when the card is missing.
        if (!found)
            templates::refuse(QStringLiteral("Карточка «%1» не найдена").arg(title));
        QTextStream& out = run.out;
        out << QStringLiteral("Название") << '\t' << escapedBreaks(found->title) << '\n';
        out << QStringLiteral("Вид") << '\t' << store::cardKindName(found->kind) << '\n';
        if (found->kind == store::CardKind::Own)
            out << QStringLiteral("Основная") << '\t' << (found->isDefault ? QStringLiteral("да") : QStringLiteral("нет")) << '\n';
        // The name goes through oneLine because a tab in it would look like a separator. The value
        // comes last and keeps its tabs, so a reader should split at the first two tabs only. A
        // value of two lines, A and B, prints as A\nB.
        for (const store::CardRow& row : found->rows)
            out << QStringLiteral("Строка") << '\t' << oneLine(row.name) << '\t' << escapedBreaks(row.value) << '\n';
        return 0;
    }
};

} // namespace

const Command& cardCommand()
{
    static const Card command;
    return command;
}

} // namespace vormid::cli
