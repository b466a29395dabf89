// vormid-cli table NAME [FILE.csv|FILE.xlsx]: the template's empty table, to standard output
// as CSV without a file. An existing file is never replaced: it may hold a filled table.

#include "cli/Command.h"
#include "cli/Workplace.h"
#include "tables/TableFile.h"
#include "templates/DocumentBatch.h"
#include "templates/Messages.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace vormid::cli {

namespace {

class Table final : public Command
{
public:
    Table()
    {
        name = QStringLiteral("table");
        summary = QStringLiteral("записать пустую таблицу клиентского шаблона для команды batch");
        description = QStringLiteral(
            "Записывает таблицу с одной строкой заголовков: «Документ», затем «Категория: Поле»\n"
            "для каждого поля шаблона в порядке якорей. Без ФАЙЛА печатает её как CSV.\n"
            "CSV пишется так, как его сразу открывает русская электронная таблица: UTF-8 с BOM,\n"
            "точка с запятой, CR LF; .xlsx — книга Excel из одного листа. Существующий файл\n"
            "не заменяется.");
        arguments = {{QStringLiteral("НАЗВАНИЕ"), Argument::Count::One, Argument::Type::Name},
                     {QStringLiteral("ФАЙЛ.csv|ФАЙЛ.xlsx"), Argument::Count::Optional, Argument::Type::Path,
                      tables::tableExtensions()}};
    }

    int execute(Run& run) const override
    {
        const QString name = run.invocation.arguments.at(0);
        const QStringList header = templates::tableHeader(run.place.fieldColumns(name));
        if (run.invocation.arguments.size() < 2) {
            // As bytes: the byte order mark and CR LF exactly as a file would hold them.
            const QByteArray csv = tables::tableBytes({header}, tables::TableFormat::Csv);
            run.out.flush();
            if (std::fwrite(csv.constData(), 1, std::size_t(csv.size()), stdout) != std::size_t(csv.size())
                || std::fflush(stdout) != 0)
                templates::refuse(QStringLiteral("Не удалось вывести таблицу"));
            return 0;
        }
        const QString path = run.invocation.arguments.at(1);
        if (QFileInfo::exists(path))
            templates::refuse(QStringLiteral("Файл «%1» уже есть; он не заменяется. Укажите другое имя.").arg(path));
        tables::writeTableFile(path, {header});
        run.out << QStringLiteral("Таблица для шаблона «%1» записана: %2").arg(name, QDir::toNativeSeparators(path))
                << '\n';
        return 0;
    }
};

} // namespace

const Command& tableCommand()
{
    static const Table command;
    return command;
}

} // namespace vormid::cli
