/*
 * Turns the bytes of a CSV text into a Table, and rows of strings back into CSV bytes. Reading
 * first checks the whole text as UTF-8 and picks the separator from the first line; libcsv then
 * calls back into one Reader, which gathers cells until a row ends and keeps the rows that are not
 * blank. A passed limit is only noted during parsing and thrown as an error afterwards. Writing
 * uses semicolons, CR LF and a leading byte order mark.
 */
#include "tables/CsvTable.h"

#include "base/Reason.h"

#include <QStringDecoder>

#include <csv.h>

#include <array>
#include <memory>
#include <stdexcept>

namespace vormid::tables {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Blanks are part of a field: the value is taken as written.
int noBlanks(unsigned char)
{
    // By default libcsv drops spaces and tabs around an unquoted field; with 0 for every byte, "
    // a" stays " a".
    return 0;
}

struct Reader
{
    const TableLimits& limits;
    Table table;
    QStringList cells;
    bool fieldsInRow = false;
    bool afterCarriageReturn = false;
    int number = 1;
    std::uint64_t cellCount = 0;
    // Null until a limit is passed, then the word readCsv puts into its message.
    const char* tooMuch = nullptr;

    void field(const char* data, std::size_t size)
    {
        fieldsInRow = true;
        cells.append(QString::fromUtf8(data, qsizetype(size)));
    }

    // Every line end outside quotes comes here (CSV_REPALL_NL), so that empty lines count
    // as the spreadsheet's empty rows; the LF of a CR LF after a row is no row of its own.
    void rowEnd(int terminator)
    {
        if (!fieldsInRow) {
            // With "a\r\n\r\nb", the first LF and the second are skipped as second halves and only
            // the second CR counts as an empty row, so b gets number 3.
            const bool secondHalf = terminator == '\n' && afterCarriageReturn;
            afterCarriageReturn = !secondHalf && terminator == '\r';
            if (!secondHalf)
                ++number;
            return;
        }
        afterCarriageReturn = terminator == '\r';
        keep();
        cells.clear();
        fieldsInRow = false;
        ++number;
    }

    void keep()
    {
        bool empty = true;
        for (const QString& cell : std::as_const(cells))
            empty = empty && cell.trimmed().isEmpty();
        // Blank rows use up neither limit, yet rowEnd still numbers them. Once a limit is passed
        // nothing more is stored, though parsing runs to the end.
        if (empty || tooMuch)
            return;
        cellCount += std::uint64_t(cells.size());
        // Compared before appending, so one row beyond the limit fits, for the headings: with a
        // limit of 2, three rows are kept and the fourth sets tooMuch.
        if (std::uint64_t(table.rows.size()) > limits.rows)
            tooMuch = "строк";
        else if (cellCount > limits.cells || std::uint64_t(cells.size()) > limits.columns)
            tooMuch = "ячеек";
        else
            table.rows.append({number, cells});
    }
};

void onField(void* data, std::size_t size, void* reader)
{
    static_cast<Reader*>(reader)->field(static_cast<const char*>(data), size);
}

void onRowEnd(int terminator, void* reader)
{
    static_cast<Reader*>(reader)->rowEnd(terminator);
}

bool needsQuotes(const QString& field)
{
    return field.contains(QLatin1Char(';')) || field.contains(QLatin1Char('"')) || field.contains(QLatin1Char('\n'))
           || field.contains(QLatin1Char('\r')) || field.startsWith(QLatin1Char(' ')) || field.endsWith(QLatin1Char(' '));
}

// The separator readCsv takes for this text.
char detectSeparator(std::string_view bytes)
{
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        bytes.remove_prefix(kByteOrderMark.size());
    // Ties go to the semicolon, then the tab: a Russian spreadsheet writes semicolons.
    constexpr std::array<char, 3> candidates{';', '\t', ','};
    std::array<std::size_t, 3> counts{};
    bool quoted = false;
    for (const char c : bytes) {
        // A doubled quote inside a quoted field flips this twice and so changes nothing.
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            break;
        else if (!quoted)
            for (std::size_t i = 0; i < candidates.size(); ++i)
                counts[i] += c == candidates[i];
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        // Strictly greater, so a tie keeps the earlier candidate: "1,5;2" has one comma and one
        // semicolon and gives the semicolon.
        if (counts[i] > counts[best])
            best = i;
    }
    return candidates[best];
}

} // namespace


Table readCsv(std::string_view bytes, const TableLimits& limits)
{
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        bytes.remove_prefix(kByteOrderMark.size());
    // Stateless makes a sequence cut off at the end an error too. The conversion runs only when
    // the result becomes a QString, so hasError means nothing before that.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (utf8.hasError())
        throw std::runtime_error("текст не в кодировке UTF-8; сохраните таблицу как «CSV UTF-8» или как книгу Excel (.xlsx)");

    csv_parser parser;
    if (csv_init(&parser, CSV_REPALL_NL) != 0)
        throw std::runtime_error("недостаточно памяти");
    const std::unique_ptr<csv_parser, void (*)(csv_parser*)> freed(&parser, csv_free);
    csv_set_space_func(&parser, noBlanks);
    csv_set_delim(&parser, static_cast<unsigned char>(detectSeparator(bytes)));

    Reader reader{limits, {}, {}};
    // csv_fini delivers a last row that has no line end; it is not called when csv_parse stopped
    // early.
    if (csv_parse(&parser, bytes.data(), bytes.size(), onField, onRowEnd, &reader) != bytes.size()
        || csv_fini(&parser, onField, onRowEnd, &reader) != 0) {
        const int error = csv_error(&parser);
        const std::string reason = error == CSV_ENOMEM ? "недостаточно памяти"
                                   : error == CSV_ETOOBIG ? "в таблице слишком длинное значение"
                                                          : "таблица не читается как CSV";
        throw std::runtime_error(base::withDetail(reason, std::string("libcsv: ") + csv_strerror(error)));
    }
    if (reader.tooMuch) {
        throw std::runtime_error(std::string("в таблице слишком много ") + reader.tooMuch + " (не больше "
                                 + std::to_string(limits.rows) + " строк под заголовками и " + std::to_string(limits.cells)
                                 + " ячеек)");
    }
    // A member of a local is not moved by a plain return; without std::move the table would be
    // copied.
    return std::move(reader.table);
}

QByteArray csvText(const QList<QStringList>& rows)
{
    QByteArray text(kByteOrderMark.data(), qsizetype(kByteOrderMark.size()));
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                text += ';';
            QString field = row.at(i);
            // Inner quotes are doubled before the outer ones are added: a"b becomes "a""b".
            if (needsQuotes(field))
                field = QLatin1Char('"') + field.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
            text += field.toUtf8();
        }
        text += "\r\n";
    }
    return text;
}

} // namespace vormid::tables
