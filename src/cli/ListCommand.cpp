/*
 * Prints the templates of the default database, one line each: name, tab, description. The
 * arguments are turned into a filter first, and the store is created and queried only when that
 * succeeds, so wrong arguments cost no database access.
 */
#include "ListCommand.h"

#include "TemplateStore.h"

#include <QRegularExpression>

#include <optional>

namespace vormid::cli {

namespace {

// One template, one line, two columns: line breaks and tabs inside become spaces.
QString oneLine(QString text)
{
    // The pair \r\n stands before the single characters so that it becomes one space: "a\r\nb"
    // gives "a b", not two spaces. A tab left in the name would shift the description to a third
    // column.
    static const QRegularExpression breaks(QStringLiteral("\r\n|[\r\n\t]"));
    return text.replace(breaks, QStringLiteral(" "));
}

} // namespace

QString ListCommand::name() const
{
    return QStringLiteral("list");
}

QString ListCommand::summary() const
{
    return QStringLiteral("показать шаблоны: все, одного вида или по части названия");
}

QString ListCommand::help() const
{
    return QStringLiteral(
        "Использование: vormid-cli list [--kind ВИД | --search ТЕКСТ]\n"
        "Выводит шаблоны из базы Vormid_DB.mdb рабочей папки в порядке добавления,\n"
        "по одному в строке: название, табуляция, описание. Переводы строк и табуляции\n"
        "внутри описания заменяются пробелами.\n"
        "  --kind ВИД       только шаблоны этого вида (\"стандарт\" или \"клиентский\")\n"
        "  --search ТЕКСТ   только шаблоны, в названии которых есть этот текст;\n"
        "                   пустой текст показывает все\n"
        "Регистр букв не учитывается; символы % и _ ищутся как есть.");
}

int ListCommand::execute(const QStringList& args, QTextStream& out, QTextStream& err)
{
    // Stays empty when the arguments match no accepted form, such as "--kind" without a value or
    // both options together. That is what the usage check below relies on.
    std::optional<store::TemplateFilter> filter;
    if (args.isEmpty()) {
        filter = store::TemplateFilter::all();
    } else if (args.size() == 2 && args[0] == QLatin1String("--kind")) {
        filter = store::TemplateFilter::ofKind(args[1]);
    } else if (args.size() == 2 && args[0] == QLatin1String("--search")) {
        // As the catalogue's search: an empty text lists everything.
        filter = args[1].isEmpty() ? store::TemplateFilter::all() : store::TemplateFilter::nameContains(args[1]);
    }
    if (!filter) {
        err << help() << '\n';
        return 2;
    }
    store::TemplateStore store(store::defaultDatabaseName());
    for (const store::TemplateRow& row : store.list_templates(*filter))
        out << oneLine(row.name) << '\t' << oneLine(row.description) << '\n';
    return 0;
}

} // namespace vormid::cli
