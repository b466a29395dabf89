// vormid-cli show NAME: the template, a key, a tab and a value a line.

#include "cli/Command.h"
#include "cli/Output.h"
#include "cli/Workplace.h"
#include "forms/FieldKind.h"
#include "store/TemplateStore.h"
#include "templates/NewTemplate.h"
#include "templates/TemplateEditing.h"

namespace vormid::cli {

namespace {

// Prints the stored form of each template with the given name as lines of key, tab and value. The
// name is resolved to keys, storedTemplate loads each key into a NewTemplate, and the nested loops
// write its head, its categories and their fields. The order of lines carries the structure: a
// field belongs to the category line last printed, and a kind or table mark to the line it
// follows. Reordering the output would therefore change its meaning.
class Show final : public Command
{
public:
    Show()
    {
        name = QStringLiteral("show");
        summary = QStringLiteral("показать шаблон: описание, документ, категории и поля");
        description = QStringLiteral(
            "Выводит шаблон с этим НАЗВАНИЕМ (регистр букв не учитывается) из базы Vormid_DB.mdb\n"
            "рабочей папки, по строке на значение: ключ, табуляция, значение. Сначала строки\n"
            "«Название», «Вид», «Описание» и «Документ» (путь к документу шаблона в папке шаблонов из\n"
            "файла way.txt), затем для каждой категории строка «Категория» и по строке «Поле» на\n"
            "каждое её поле, в порядке добавления. За категорией-таблицей (её строки вводятся\n"
            "сколько нужно) следует строка «Таблица» со значением «да», за полем вида иного, чем\n"
            "Текст, — строка «Вид поля» с его видом. Перевод строки внутри значения выводится\n"
            "как \\n.\n"
            "Если шаблона нет, завершается с кодом 1.");
        arguments = {{QStringLiteral("НАЗВАНИЕ"), Argument::Count::One, Argument::Type::Name}};
    }

    // Templates that share the name (an older catalogue) one after the other, an empty line
    // between them.
    int execute(Run& run) const override
    {
        const std::unique_ptr<store::TemplateStore> store = run.place.catalogueToRead();
        // More than one key is fine here, unlike in the remove command: showing them all changes
        // nothing.
        const QList<qint64> keys = keysOf(store.get(), run.invocation.arguments.at(0));
        const QString folder = run.place.templateFolderSetting();
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const templates::NewTemplate shown = templates::storedTemplate(*store, folder, keys.at(i));
            // Written before each template but the first, so three templates have two empty lines
            // and none trails at the end.
            if (i > 0)
                run.out << '\n';
            // Line breaks in a value are written as \n, so a description of two lines still takes
            // one. Tabs inside a value are left as they are, so a reader should split at the first
            // tab only.
            const auto line = [&run](const char* key, const QString& value) {
                run.out << key << '\t' << escapedBreaks(value) << '\n';
            };
            line("Название", shown.name);
            line("Вид", shown.kind);
            line("Описание", shown.description);
            line("Документ", shown.sourceDocument);
            for (const templates::NewCategory& category : shown.categories) {
                line("Категория", category.name);
                // Printed for repeating categories only; a missing line means an ordinary
                // category.
                if (category.repeating)
                    line("Таблица", QStringLiteral("да"));
                for (qsizetype f = 0; f < category.fields.size(); ++f) {
                    line("Поле", category.fields.at(f));
                    // What differs from a field of old: its kind, as stored.
                    const QString type = category.types.value(f).trimmed();
                    // Text is the default kind and is not printed. value() gives an empty string
                    // when the list of types is shorter than that of fields, so with three fields
                    // and one type the last two count as Text too.
                    if (!type.isEmpty() && type != QString::fromUtf8(forms::kindName(forms::FieldKind::Text)))
                        line("Вид поля", type);
                }
            }
        }
        return 0;
    }
};

} // namespace

const Command& showCommand()
{
    static const Show command;
    return command;
}

} // namespace vormid::cli
