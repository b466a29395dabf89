// The runs of table and batch: tables of a client template, and documents made from them
// (templates/DocumentBatch.h). Part of the catalogue module: they need the store.

#include "cli/CatalogueCommands.h"
#include "store/TemplateStore.h"
#include "tables/TableFile.h"
#include "templates/DocumentBatch.h"
#include "templates/Messages.h"
#include "templates/PdfConversion.h"
#include "templates/Settings.h"
#include "templates/WorkingFolder.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace vormid::cli {

namespace {

// vormid-cli table NAME [FILE.csv|FILE.xlsx]: the template's empty table, to standard output
// as CSV without a file. An existing file is never replaced: it may hold a filled table.
int table(const Invocation& invocation, QTextStream& out, QTextStream&)
{
    const QString name = invocation.arguments.at(0);
    store::TemplateStore store(catalogue(invocation));
    const QStringList header = templates::tableHeader(templates::fieldColumns(store, name));
    if (invocation.arguments.size() < 2) {
        // As bytes: the byte order mark and CR LF exactly as a file would hold them.
        const QByteArray csv = tables::tableBytes({header}, tables::TableFormat::Csv);
        out.flush();
        if (std::fwrite(csv.constData(), 1, std::size_t(csv.size()), stdout) != std::size_t(csv.size())
            || std::fflush(stdout) != 0)
            templates::refuse(QStringLiteral("Не удалось вывести таблицу"));
        return 0;
    }
    const QString path = invocation.arguments.at(1);
    requireNewTable(path);
    tables::writeTableFile(path, {header});
    out << QStringLiteral("Таблица для шаблона «%1» записана: %2").arg(name, QDir::toNativeSeparators(path)) << '\n';
    return 0;
}

// vormid-cli batch [--overwrite] [--pdf] NAME TABLE: one document per data row; every row
// checked before anything is written. With --pdf the documents written are then converted
// by LibreOffice, a few dozen per process, each PDF beside its document.
int batch(const Invocation& invocation, QTextStream& out, QTextStream& err)
{
    const QString name = invocation.arguments.at(0);
    const bool overwrite = invocation.options.contains(QStringLiteral("--overwrite"));
    const bool pdf = invocation.options.contains(QStringLiteral("--pdf"));
    if (pdf)
        templates::requireLibreOffice(); // before anything is written
    const QString templateFolder = configuredTemplateFolder();
    const QString documentFolder = configuredDocumentFolder();
    store::TemplateStore store(catalogue(invocation));
    const QStringList columns = templates::fieldColumns(store, name);
    const templates::BatchCards cards = templates::batchCards(store, name);
    const tables::Table rows = tables::readTableFile(invocation.arguments.at(1));
    const templates::BatchPlan plan =
        templates::planBatch(templateFolder, documentFolder, name, columns, rows, overwrite, &cards);
    if (!plan.problems.isEmpty()) {
        for (const QString& problem : plan.problems)
            err << problem << '\n';
        if (plan.existing > 0 && !overwrite)
            err << QStringLiteral("Чтобы заменить существующие документы, добавьте --overwrite.") << '\n';
        err << QStringLiteral("Ничего не создано: исправьте таблицу и запустите команду снова.") << '\n';
        err.flush();
        return 1;
    }

    templates::BatchOptions options;
    QList<templates::PdfTarget> pdfs; // progress is called one document at a time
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
    out << templates::batchSummary(result) << '\n';
    if (!pdfs.isEmpty()) {
        err << QStringLiteral("Документы переводятся в PDF…") << '\n';
        err.flush();
        templates::convertToPdf(pdfs);
        out << QStringLiteral("PDF созданы: %1").arg(pdfs.size()) << '\n';
    }
    return result.written == result.total ? 0 : 1;
}

} // namespace

void requireNewTable(const QString& path)
{
    if (!tables::tableFormatOf(path))
        templates::refuse(QStringLiteral("Имя файла таблицы должно кончаться на .csv или .xlsx: «%1»").arg(path));
    if (QFileInfo::exists(path))
        templates::refuse(QStringLiteral("Файл «%1» уже есть; он не заменяется. Укажите другое имя.").arg(path));
}

Run batchRun(const QString& name)
{
    if (name == QLatin1String("table"))
        return inWorkingFolder(table);
    if (name == QLatin1String("batch"))
        return inWorkingFolder(batch);
    return {};
}

} // namespace vormid::cli
