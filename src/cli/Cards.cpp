// vormid-cli cards [--kind own|counterparty] [--search TEXT]: the cards by title, one a line.

#include "cli/Command.h"
#include "cli/Output.h"
#include "cli/Workplace.h"
#include "store/CardStore.h"

namespace vormid::cli {

namespace {

// The accepted words come from cardKindName, so they match what the listing prints. The command
// keeps the addresses of both options, and execute looks them up by the same objects.
const Option kKind{QStringLiteral("--kind"), QStringLiteral("own|counterparty"),
                   QStringLiteral("только карточки этого вида: своей организации или контрагентов"),
                   {store::cardKindName(store::CardKind::Own), store::cardKindName(store::CardKind::Counterparty)}};
const Option kSearch{QStringLiteral("--search"), QStringLiteral("ТЕКСТ"),
                     QStringLiteral("только карточки, в названии или значениях которых есть этот текст")};

class Cards final : public Command
{
public:
    Cards()
    {
        name = QStringLiteral("cards");
        summary = QStringLiteral("показать карточки своей организации и контрагентов");
        description = QStringLiteral(
            "Выводит карточки из базы шаблонов по названию, по одной в строке: название, табуляция,\n"
            "вид (own — своя организация, counterparty — контрагент) и у основной карточки своей\n"
            "организации ещё табуляция и «основная». Регистр букв и разница «е» и «ё» не\n"
            "учитываются; символы % и _ ищутся как есть.");
        options = {&kKind, &kSearch};
    }

    int execute(Run& run) const override
    {
        // An empty kind means no filter. cardKindNamed also gives an empty result for a word it
        // does not know, so the words listed in kKind must stay ones it knows.
        const std::optional<store::CardKind> kind =
            run.invocation.isSet(kKind) ? store::cardKindNamed(run.invocation.value(kKind)) : std::nullopt;
        const std::unique_ptr<store::TemplateStore> store = run.place.catalogueToRead();
        // Without a catalogue there is nothing to list: no output and code 0, whereas the card
        // command refuses in that case.
        if (!store)
            return 0;
        for (const store::Card& card : store->cards().list_cards(kind, run.invocation.value(kSearch))) {
            // A line has two fields, or three for the default card: title A gives A, own and
            // основная with tabs between. oneLine keeps a tab inside a title from shifting these
            // columns.
            run.out << oneLine(card.title) << '\t' << store::cardKindName(card.kind);
            if (card.isDefault)
                run.out << '\t' << QStringLiteral("основная");
            run.out << '\n';
        }
        return 0;
    }
};

} // namespace

const Command& cardsCommand()
{
    static const Cards command;
    return command;
}

} // namespace vormid::cli
