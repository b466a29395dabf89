/*
 * Defines the table and batch commands, which meet in one header: table writes the columns that
 * fieldColumns() gives for a template, and batch asks for the same columns to check a filled table
 * against them. batch works in two stages, a plan that collects the problems of the rows and a run
 * that writes the documents, and the run starts only from a plan without problems. Results go to
 * the output stream, while problems, progress and failures go to the error stream. Refusals are
 * thrown.
 */
#include "cli/BatchCommands.h"

#include "cli/CatalogueCommands.h"
#include "store/TemplateStore.h"
#include "tables/TableFile.h"
#include "templates/DocumentBatch.h"
#include "templates/Messages.h"
#include "templates/Settings.h"
#include "templates/WorkingFolder.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace vormid::cli {

namespace {

using Count = Argument::Count;

// vormid-cli table NAME [FILE.csv|FILE.xlsx]: the template's empty table, to standard output
// as CSV without a file. An existing file is never replaced: it may hold a filled table.
int table(const Invocation& invocation, QTextStream& out, QTextStream&)
{
    const QString name = invocation.arguments.at(0);
    store::TemplateStore store(store::defaultDatabaseName());
    // Built before the output is chosen, so the printed table and the file get the same header
    // row.
    const QStringList header = templates::tableHeader(templates::fieldColumns(store, name));
    if (invocation.arguments.size() < 2) {
        // As bytes: the byte order mark and CR LF exactly as a file would hold them.
        const QByteArray csv = tables::tableBytes({header}, tables::TableFormat::Csv);
        // The text stream has its own buffer. It is emptied first so that text already written to
        // it cannot land after the bytes sent straight to stdout.
        out.flush();
        // fwrite() may just fill the C library's buffer; fflush() brings out a write error, such
        // as a full disk, while it can still be reported.
        if (std::fwrite(csv.constData(), 1, std::size_t(csv.size()), stdout) != std::size_t(csv.size())
            || std::fflush(stdout) != 0)
            templates::refuse(QStringLiteral("Не удалось вывести таблицу"));
        return 0;
    }
    const QString path = invocation.arguments.at(1);
    // The ending of the name selects the format, so an unknown one is refused before the disk is
    // looked at.
    if (!tables::tableFormatOf(path))
        templates::refuse(QStringLiteral("Имя файла таблицы должно кончаться на .csv или .xlsx: «%1»").arg(path));
    if (QFileInfo::exists(path))
        templates::refuse(QStringLiteral("Файл «%1» уже есть; он не заменяется. Укажите другое имя.").arg(path));
    // The table is a list of rows, here a single one: the header.
    tables::writeTableFile(path, {header});
    out << QStringLiteral("Таблица для шаблона «%1» записана: %2").arg(name, QDir::toNativeSeparators(path)) << '\n';
    return 0;
}

// vormid-cli batch [--overwrite] NAME TABLE: one document per data row; every row checked
// before anything is written.
int batch(const Invocation& invocation, QTextStream& out, QTextStream& err)
{
    const QString name = invocation.arguments.at(0);
    const bool overwrite = invocation.options.contains(QStringLiteral("--overwrite"));
    // Both folders are resolved before the store and the table are read, so a missing setting is
    // reported first.
    const QString templateFolder =
        configuredFolder(templates::templateFolderSettingFile(), QStringLiteral("Папка шаблонов"));
    const QString documentFolder =
        configuredFolder(templates::documentFolderSettingFile(), QStringLiteral("Папка документов"));
    store::TemplateStore store(store::defaultDatabaseName());
    const QStringList columns = templates::fieldColumns(store, name);
    const tables::Table rows = tables::readTableFile(invocation.arguments.at(1));
    // The plan is told about overwrite because that decides whether a document that already exists
    // stands in the way.
    const templates::BatchPlan plan =
        templates::planBatch(templateFolder, documentFolder, name, columns, rows, overwrite);
    // One problem stops the whole batch: with 40 rows and one bad one, no document is written and
    // the exit code is 1.
    if (!plan.problems.isEmpty()) {
        for (const QString& problem : plan.problems)
            err << problem << '\n';
        // The hint is given only where it can help: some documents exist and the option was not
        // used.
        if (plan.existing > 0 && !overwrite)
            err << QStringLiteral("Чтобы заменить существующие документы, добавьте --overwrite.") << '\n';
        err << QStringLiteral("Ничего не создано: исправьте таблицу и запустите команду снова.") << '\n';
        err.flush();
        return 1;
    }

    templates::BatchOptions options;
    // The callback holds err by reference, which is valid because runBatch() is called in this
    // same scope. The third document of 40 gives a line such as «3/40 Name.docx», flushed at once
    // so that it shows during the run.
    options.progress = [&err](int done, int total, const QString& path) {
        err << done << '/' << total << ' ' << QFileInfo(path).fileName() << '\n';
        err.flush();
    };
    const templates::BatchResult result = templates::runBatch(plan, options);
    for (const QString& failure : result.failures)
        err << failure << '\n';
    err.flush();
    // Printed after failures as well, since the other documents may have been written.
    out << templates::batchSummary(result) << '\n';
    // 39 documents written out of 40 give 1, so a script notices a partial run.
    return result.written == result.total ? 0 : 1;
}

} // namespace

QList<Command> batchCommands()
{
    // The entries and their runs must agree. batch reads arguments 0 and 1 without checking the
    // count, so both are declared as required; table tests the size before reading its optional
    // second one. The option's name is the string that batch() looks up.
    return {
        {QStringLiteral("table"),
         QStringLiteral("записать пустую таблицу клиентского шаблона для команды batch"),
         QStringLiteral("Записывает таблицу с одной строкой заголовков: «Документ», затем «Категория: Поле»\n"
                        "для каждого поля шаблона в порядке якорей. Без ФАЙЛА печатает её как CSV.\n"
                        "CSV пишется так, как его сразу открывает русская электронная таблица: UTF-8 с BOM,\n"
                        "точка с запятой, CR LF; .xlsx — книга Excel из одного листа. Существующий файл\n"
                        "не заменяется."),
         {},
         false,
         {{QStringLiteral("НАЗВАНИЕ")}, {QStringLiteral("ФАЙЛ.csv|ФАЙЛ.xlsx"), Count::Optional, true}},
         inWorkingFolder(table)},
        {QStringLiteral("batch"),
         QStringLiteral("создать по документу на каждую строку таблицы"),
         QStringLiteral("Заполняет клиентский шаблон НАЗВАНИЕ по каждой строке ТАБЛИЦЫ (.csv или .xlsx, первая\n"
                        "строка — заголовки, как пишет команда table) и сохраняет документы в\n"
                        "<папка документов>/<НАЗВАНИЕ>/<Документ>.docx, как окно заполнения.\n"
                        "Сначала проверяются все строки: столбцы, названия документов, пустые значения,\n"
                        "повторы названий и уже существующие документы. Если что-то не так, печатаются все\n"
                        "ошибки с номерами строк таблицы и ничего не создаётся. Ход работы печатается в\n"
                        "стандартный поток ошибок. Каждый документ записывается целиком или не записывается;\n"
                        "прерванный запуск можно завершить, повторив его с --overwrite."),
         {{QStringLiteral("--overwrite"), QString(), QStringLiteral("заменять уже существующие документы")}},
         false,
         {{QStringLiteral("НАЗВАНИЕ")}, {QStringLiteral("ТАБЛИЦА"), Count::One, true}},
         inWorkingFolder(batch)},
    };
}

} // namespace vormid::cli
