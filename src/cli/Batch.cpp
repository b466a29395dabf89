// vormid-cli batch [--overwrite] [--pdf] NAME TABLE: one document per data row; every row
// checked before anything is written; the documents recorded in the register with their
// numbers. With --pdf the documents written are then converted by LibreOffice, a few dozen
// per process, each PDF beside its document.

#include "cli/Command.h"
#include "cli/Workplace.h"
#include "store/TemplateStore.h"
#include "tables/TableFile.h"
#include "templates/DocumentBatch.h"
#include "templates/Messages.h"
#include "templates/PdfConversion.h"

#include <QFileInfo>

namespace vormid::cli {

namespace {

// These live at namespace level because the command stores their addresses in its options and
// execute asks isSet about the same objects; they must outlive the command.
const Option kOverwrite{QStringLiteral("--overwrite"), QString(), QStringLiteral("заменять уже существующие документы")};
const Option kPdf{QStringLiteral("--pdf"), QString(),
                  QStringLiteral("сделать из каждого документа PDF рядом с ним (нужен LibreOffice)")};

// Works in two phases. planBatch checks the whole table against the template and the folders
// without creating documents, and runBatch then carries out that plan. Messages and progress go to
// the error stream, so the standard output holds just the summary and the PDF count.
class Batch final : public Command
{
public:
    Batch()
    {
        name = QStringLiteral("batch");
        summary = QStringLiteral("создать по документу на каждую строку таблицы");
        description = QStringLiteral(
            "Заполняет клиентский шаблон НАЗВАНИЕ по каждой строке ТАБЛИЦЫ (.csv или .xlsx, первая\n"
            "строка — заголовки, как пишет команда table) и сохраняет документы в\n"
            "<папка документов>/<НАЗВАНИЕ>/<Документ>.docx, как окно заполнения.\n"
            "Сначала проверяются все строки: столбцы, названия документов, пустые значения,\n"
            "повторы названий и уже существующие документы. Если что-то не так, печатаются все\n"
            "ошибки с номерами строк таблицы и ничего не создаётся. Ход работы печатается в\n"
            "стандартный поток ошибок. Каждый документ записывается целиком или не записывается;\n"
            "прерванный запуск можно завершить, повторив его с --overwrite.\n"
            "Документы записываются в журнал документов. Строки с пустым столбцом поля вида «Номер»\n"
            "получают следующие свободные номера шаблона в этом году, по порядку строк; номер,\n"
            "указанный в таблице, проверяется, как введённый в окне.");
        options = {&kOverwrite, &kPdf};
        arguments = {{QStringLiteral("НАЗВАНИЕ"), Argument::Count::One, Argument::Type::Name},
                     {QStringLiteral("ТАБЛИЦА"), Argument::Count::One, Argument::Type::Path, tables::tableExtensions()}};
    }

    int execute(Run& run) const override
    {
        const QString name = run.invocation.arguments.at(0);
        const bool overwrite = run.invocation.isSet(kOverwrite);
        const bool pdf = run.invocation.isSet(kPdf);
        if (pdf)
            templates::requireLibreOffice(); // before anything is written
        const QString templateFolder = run.place.templateFolder();
        const QString documentFolder = run.place.documentFolder();
        // Without a store there can be no such template, so the user gets the same message as for
        // an unknown name. refuse must not return, since the store is dereferenced right after.
        const std::unique_ptr<store::TemplateStore> store = run.place.catalogueToRead();
        if (!store)
            templates::refuse(templates::templateNotFoundMessage(name));
        const templates::TemplateFields templ = templates::clientTemplateFields(*store, name);
        // A column of a category's name holds a card's title.
        const templates::BatchCards cards = templates::batchCards(*store, name);
        const tables::Table rows = tables::readTableFile(run.invocation.arguments.at(1));
        const templates::BatchPlan plan = templates::planBatch(templateFolder, documentFolder, name,
                                                               templates::fieldColumns(templ), rows, overwrite, &cards,
                                                               templ.numberField());
        QTextStream& err = run.err;
        // One problem in any row stops the whole batch. The hint about overwriting appears just
        // when existing documents are among the problems: with two of them in the way and no
        // --overwrite, both are reported, then the hint, and the result is 1.
        if (!plan.problems.isEmpty()) {
            for (const QString& problem : plan.problems)
                err << problem << '\n';
            if (plan.existing > 0 && !overwrite)
                err << QStringLiteral("Чтобы заменить существующие документы, добавьте %1.").arg(kOverwrite.name) << '\n';
            err << QStringLiteral("Ничего не создано: исправьте таблицу и запустите команду снова.") << '\n';
            err.flush();
            return 1;
        }

        templates::BatchOptions options;
        // The journal is given the store's location and not the open store, along with the
        // template's fields.
        options.journal = templates::BatchJournal{store->location(), templ, {}};
        QList<templates::PdfTarget> pdfs; // progress is called one document at a time
        // err and pdfs are captured by reference, so both have to outlive runBatch. For the second
        // of five documents, saved as Акт.docx, the line reads "2/5 Акт.docx"; the flush makes it
        // appear while the work is still going on.
        options.progress = [&err, &pdfs, pdf](int done, int total, const QString& path) {
            err << done << '/' << total << ' ' << QFileInfo(path).fileName() << '\n';
            err.flush();
            if (pdf)
                pdfs.append({path, templates::pdfBeside(path)});
        };
        const templates::BatchResult result = templates::runBatch(plan, options);
        for (const QString& failure : result.failures)
            err << failure << '\n';
        err.flush();
        run.out << templates::batchSummary(result) << '\n';
        // The list is empty without --pdf, and also when no document was reported, so LibreOffice
        // is not started for nothing. Conversion waits until the batch is over, and the documents
        // are already in place if it fails.
        if (!pdfs.isEmpty()) {
            err << QStringLiteral("Документы переводятся в PDF…") << '\n';
            err.flush();
            templates::convertToPdf(pdfs);
            run.out << QStringLiteral("PDF созданы: %1").arg(pdfs.size()) << '\n';
        }
        // The result counts documents, not PDFs: four written of five gives 1 although those four
        // remain, five of five gives 0.
        return result.written == result.total ? 0 : 1;
    }
};

} // namespace

const Command& batchCommand()
{
    // The options are initialised before this object is first built, as it is created on demand
    // and not at program start.
    static const Batch command;
    return command;
}

} // namespace vormid::cli
