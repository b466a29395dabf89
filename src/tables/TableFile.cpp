/*
 * Moves tables between files and memory, choosing CSV or XLSX by the extension alone. Reading
 * settles the format, checks the kind and size of the file, loads it whole and hands the bytes to
 * the matching reader. Writing builds the complete output in memory before the file is touched, so
 * an error while building leaves the disk as it was. Errors raised by the readers and the file
 * writer are rethrown with the path in the message.
 */
#include "tables/TableFile.h"

#include "base/QtReason.h"
#include "package/AtomicFile.h"
#include "tables/CsvTable.h"
#include "tables/XlsxTable.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace vormid::tables {

namespace {

[[noreturn]] void fail(const QString& path, const QString& reason)
{
    // The two-argument arg fills both places in one pass, so a path that itself holds "%2" is not
    // filled in.
    throw std::runtime_error(QStringLiteral("Не удалось прочитать таблицу «%1»: %2").arg(path, reason).toStdString());
}

QString unknownFormat()
{
    return QStringLiteral("таблица должна быть файлом CSV (.csv) или книгой Excel (.xlsx)");
}

} // namespace

namespace {

struct Extension
{
    const char* text;
    TableFormat format;
};
// One list serves both tableExtensions and tableFormatOf, so an extension added here is offered
// and recognised alike.
constexpr Extension kExtensions[] = {{".csv", TableFormat::Csv}, {".xlsx", TableFormat::Xlsx}};

} // namespace

QStringList tableExtensions()
{
    QStringList list;
    for (const Extension& extension : kExtensions)
        list.append(QLatin1String(extension.text));
    return list;
}

std::optional<TableFormat> tableFormatOf(const QString& path)
{
    for (const Extension& extension : kExtensions) {
        // Only the end of the name counts: "Data.CSV" is CSV, while "data.csv.bak" has no format.
        if (path.endsWith(QLatin1String(extension.text), Qt::CaseInsensitive))
            return extension.format;
    }
    return std::nullopt;
}

Table readTableFile(const QString& path, const TableLimits& limits)
{
    const std::optional<TableFormat> format = tableFormatOf(path);
    if (!format)
        fail(path, unknownFormat());
    const QFileInfo info(path);
    if (!info.exists())
        fail(path, QStringLiteral("файл не найден"));
    // A pipe or a device could block for ever or never end.
    if (!info.isFile())
        fail(path, QStringLiteral("это не обычный файл"));
    // A cheap refusal before anything is read; the size is checked again below, as the file may
    // grow in between.
    if (std::uint64_t(info.size()) > limits.fileSize)
        fail(path, QStringLiteral("файл слишком большой (больше %1 МБ)").arg(limits.fileSize >> 20));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(path, QStringLiteral("файл не читается: %1").arg(base::fileReason(file)));
    // One byte more than the limit is requested, so a file that has grown too large shows itself:
    // with a limit of 64 MB, a result of 67108865 bytes is refused.
    const QByteArray bytes = file.read(qint64(limits.fileSize) + 1);
    if (file.error() != QFileDevice::NoError)
        fail(path, QStringLiteral("файл не читается: %1").arg(base::fileReason(file)));
    if (std::uint64_t(bytes.size()) > limits.fileSize)
        fail(path, QStringLiteral("файл слишком большой (больше %1 МБ)").arg(limits.fileSize >> 20));
    try {
        if (*format == TableFormat::Csv)
            return readCsv(std::string_view(bytes.constData(), std::size_t(bytes.size())), limits);
        return readXlsx(bytes.toStdString(), limits);
    } catch (const std::bad_alloc&) {
        // This handler must come before the general one, since bad_alloc derives from
        // std::exception and would be caught there.
        fail(path, QStringLiteral("недостаточно памяти"));
    } catch (const std::exception& e) {
        fail(path, QString::fromUtf8(e.what()));
    }
}

QByteArray tableBytes(const QList<QStringList>& rows, TableFormat format)
{
    if (format == TableFormat::Csv)
        return csvText(rows);
    const std::string workbook = xlsxWorkbook(rows);
    return QByteArray(workbook.data(), qsizetype(workbook.size()));
}

void writeTableFile(const QString& path, const QList<QStringList>& rows)
{
    const std::optional<TableFormat> format = tableFormatOf(path);
    if (!format) {
        throw std::runtime_error(
            QStringLiteral("Не удалось записать таблицу «%1»: %2").arg(path, unknownFormat()).toStdString());
    }
    // An unknown extension has been refused by now, so the format can be dereferenced.
    const QByteArray bytes = tableBytes(rows, *format);
    try {
        package::AtomicFile::writeFile(QFile::encodeName(path).toStdString(), bytes.constData(),
                                      std::size_t(bytes.size()));
    } catch (const std::exception& e) {
        throw std::runtime_error(
            QStringLiteral("Не удалось записать таблицу «%1»: %2").arg(path, QString::fromUtf8(e.what())).toStdString());
    }
}

} // namespace vormid::tables
