// vormid-cli list [--kind KIND | --search TEXT]: the templates, one a line, in store order.

#include "cli/Command.h"
#include "cli/Output.h"
#include "cli/Workplace.h"
#include "store/TemplateStore.h"

namespace vormid::cli {

namespace {

// Prints the templates as tab-separated lines, name then description. The options choose one
// TemplateFilter, the catalogue is opened for reading, and its rows are written in the order
// list_templates returns them. Both columns pass through oneLine, which keeps a record on its line
// and leaves the tab between the columns as the only one.
const Option kKind{QStringLiteral("--kind"), QStringLiteral("ВИД"),
                   QStringLiteral("только шаблоны этого вида (\"стандарт\" или \"клиентский\")"),
                   {store::standardKind(), store::clientKind()}};
const Option kSearch{QStringLiteral("--search"), QStringLiteral("ТЕКСТ"),
                     QStringLiteral("только шаблоны, в названии которых есть этот текст; пустой текст показывает все")};

class List final : public Command
{
public:
    List()
    {
        name = QStringLiteral("list");
        summary = QStringLiteral("показать шаблоны: все, одного вида или по части названия");
        description = QStringLiteral("Выводит шаблоны из базы шаблонов в порядке добавления,\n"
                                     "по одному в строке: название, табуляция, описание. Переводы строк и табуляции\n"
                                     "внутри описания заменяются пробелами. Регистр букв не учитывается;\n"
                                     "символы % и _ ищутся как есть.");
        options = {&kKind, &kSearch};
        // The two options exclude each other because execute holds a single filter: a search text
        // would replace the kind filter, not narrow it.
        choice = Choice::AtMostOne;
    }

    int execute(Run& run) const override
    {
        // Starts from all templates, so with neither option, or with an empty search text, nothing
        // is filtered out.
        store::TemplateFilter filter = store::TemplateFilter::all();
        if (run.invocation.isSet(kKind))
            filter = store::TemplateFilter::ofKind(run.invocation.value(kKind));
        // As the catalogue's search: an empty text lists everything.
        if (const QString text = run.invocation.value(kSearch); !text.isEmpty())
            filter = store::TemplateFilter::nameContains(text);
        const std::unique_ptr<store::TemplateStore> store = run.place.catalogueToRead();
        // No catalogue means no templates: nothing is printed and the command still succeeds, so a
        // script sees an empty list, not an error.
        if (!store)
            return 0;
        for (const store::TemplateRow& row : store->list_templates(filter))
            run.out << oneLine(row.name) << '\t' << oneLine(row.description) << '\n';
        return 0;
    }
};

} // namespace

const Command& listCommand()
{
    static const List command;
    return command;
}

} // namespace vormid::cli
