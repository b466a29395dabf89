// vormid-cli journal [--template NAME] [--from DATE] [--to DATE] [--search TEXT]
// [FILE.csv|FILE.xlsx]: the register of documents as a table, the rows the page would show
// for the same choice, newest first; to standard output as CSV without a file.

#include "cli/Command.h"
#include "cli/Workplace.h"
#include "store/JournalStore.h"
#include "store/TemplateStore.h"
#include "tables/TableFile.h"
#include "templates/DocumentJournal.h"
#include "templates/Messages.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace vormid::cli {

namespace {

// Exports the document register as a table, to a file or to standard output. The option values
// become one JournalFilter, the catalogue is opened for reading, and journalTable turns the
// matching documents into rows with a heading row first. A template name is resolved to keys
// before filtering, through both the templates and the register. The date options share dayOf with
// their check notADay, so what passes the check is what execute later parses.
const Option kTemplate{QStringLiteral("--template"), QStringLiteral("НАЗВАНИЕ"),
                       QStringLiteral("только документы шаблонов этого названия, также удалённых")};
// "05.03.2026", "5.3.2026" or "2026-03-05"; an invalid date when it is none of them.
QDate dayOf(const QString& text)
{
    // The first format takes one or two digits for day and month, so 5.3.2026 and 05.03.2026 give
    // the same day. 2026-03-05 fails it and matches the second. 31.02.2026 fits neither, as there
    // is no such day.
    for (const char* format : {"d.M.yyyy", "yyyy-MM-dd"}) {
        const QDate day = QDate::fromString(text.trimmed(), QLatin1String(format));
        if (day.isValid())
            return day;
    }
    return {};
}

QString notADay(const QString& text)
{
    // An empty string means the text is accepted; anything else is the message that says why not.
    return dayOf(text).isValid()
               ? QString()
               : QStringLiteral("«%1» — не дата; нужны день, месяц и год, например 05.03.2026").arg(text);
}

const Option kFrom{QStringLiteral("--from"), QStringLiteral("ДАТА"),
                   QStringLiteral("только документы, сделанные в этот день или позже (дд.мм.гггг)"), {}, false, notADay};
const Option kTo{QStringLiteral("--to"), QStringLiteral("ДАТА"),
                 QStringLiteral("только документы, сделанные в этот день или раньше (дд.мм.гггг)"), {}, false, notADay};
const Option kSearch{QStringLiteral("--search"), QStringLiteral("ТЕКСТ"),
                     QStringLiteral("только документы, в названии или значениях полей которых есть этот текст")};

class Journal final : public Command
{
public:
    Journal()
    {
        name = QStringLiteral("journal");
        summary = QStringLiteral("выгрузить журнал документов в таблицу");
        description = QStringLiteral(
            "Записывает журнал документов — каждый сделанный документ, новые первыми — таблицей\n"
            "со столбцами «Дата», «Номер», «Шаблон», «Документ», «Пользователь» и столбцом на\n"
            "каждое название поля. Без ФАЙЛА печатает её как CSV (UTF-8 с BOM, точка с запятой,\n"
            "CR LF, как пишет команда table); .xlsx — книга Excel. Существующий файл не\n"
            "заменяется. Заменённый документ отмечен словом «(заменён)» после названия.");
        options = {&kTemplate, &kFrom, &kTo, &kSearch};
        arguments = {{QStringLiteral("ФАЙЛ.csv|ФАЙЛ.xlsx"), Argument::Count::Optional, Argument::Type::Path,
                      tables::tableExtensions()}};
    }

    int execute(Run& run) const override
    {
        store::JournalFilter filter;
        filter.search = run.invocation.value(kSearch);
        // A bound is set only when its option was given; otherwise the filter keeps its own
        // default. The parsed date is not tested here, as notADay is attached to both options for
        // that.
        if (run.invocation.isSet(kFrom))
            filter.from = dayOf(run.invocation.value(kFrom));
        if (run.invocation.isSet(kTo))
            filter.to = dayOf(run.invocation.value(kTo));
        const QString path = run.invocation.arguments.value(0);
        // Tested before the catalogue is opened, so a taken name ends the command early. An empty
        // path means standard output and has nothing to check.
        if (!path.isEmpty() && QFileInfo::exists(path))
            templates::refuse(QStringLiteral("Файл «%1» уже есть; он не заменяется. Укажите другое имя.").arg(path));

        const std::unique_ptr<store::TemplateStore> store = run.place.catalogueToRead();
        if (run.invocation.isSet(kTemplate)) {
            const QString name = run.invocation.value(kTemplate).trimmed();
            // The templates of that name now, and those the register knows by it.
            if (store) {
                filter.templateKeys = store->template_keys(name);
                // Both names go through comparableText, so they are compared in the same form. If
                // the store gives keys 3 and 7 and the register knows 7 and 9 by this name, the
                // filter ends up with 3, 7 and 9; the contains test keeps 7 from entering twice.
                const QString key = store::comparableText(name);
                for (const store::JournalTemplate& known : store->journal().templates()) {
                    if (store::comparableText(known.name) == key && !filter.templateKeys.contains(known.key))
                        filter.templateKeys << known.key;
                }
            }
            // Must stop here: a run without the option leaves the keys untouched too, so an empty
            // list would not express "no such template". A missing catalogue also ends here when a
            // name was asked for.
            if (filter.templateKeys.isEmpty())
                templates::refuse(templates::templateNotFoundMessage(name));
        }
        // Without a catalogue the table is built from no documents, so the command still gives a
        // result instead of failing.
        const QList<QStringList> table =
            store ? templates::journalTable(store->journal(), filter) : templates::journalTable({});

        if (path.isEmpty()) {
            // As bytes: the byte order mark and CR LF exactly as a file would hold them.
            const QByteArray csv = tables::tableBytes(table, tables::TableFormat::Csv);
            // The bytes below bypass run.out, so whatever it still buffers has to go out first to
            // keep the order.
            run.out.flush();
            // A full fwrite may only have reached the C buffer; a full disk or closed pipe can
            // show up as late as fflush, so both results count.
            if (std::fwrite(csv.constData(), 1, std::size_t(csv.size()), stdout) != std::size_t(csv.size())
                || std::fflush(stdout) != 0)
                templates::refuse(QStringLiteral("Не удалось вывести журнал"));
            return 0;
        }
        tables::writeTableFile(path, table);
        // The heading row is not a document: a table of 13 rows is reported as 12.
        run.out << QStringLiteral("Журнал документов записан: документов %1 — %2")
                       .arg(table.size() - 1)
                       .arg(QDir::toNativeSeparators(path))
                << '\n';
        return 0;
    }
};

} // namespace

const Command& journalCommand()
{
    static const Journal command;
    return command;
}

} // namespace vormid::cli
