/*
 * Turns the bytes of an XLSX package into a Table, and rows of text into the bytes of a new
 * one-sheet workbook. Reading goes from the main part to the id of the chosen sheet, through the
 * workbook's relationships to part names, then to styles, shared strings and last the sheet. That
 * order matters, because cells refer to formats and strings by index. The XML parts read here pass
 * through one parse step, which escapes control references and counts the data against the limits.
 * Writing stores cells as inline text, so it needs no shared strings part.
 */
#include "tables/XlsxTable.h"

#include "package/PackageError.h"
#include "package/PackageWriter.h"
#include "package/PartReader.h"
#include "package/Relationships.h"
#include "package/XmlPart.h"
#include "package/ZipReader.h"
#include "tables/CellText.h"

#include <QHash>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

namespace vormid::tables {

namespace {

using package::PartReader;
using package::Relationship;
using package::Relationships;
using package::XmlPart;
using package::ZipEntry;
using package::ZipReader;

using package::isElement;
using package::localName;

// Searches direct children only, and the first match wins. A missing element gives a null node,
// which pugixml treats as having no children, attributes or text, so callers chain lookups without
// checking each step.
pugi::xml_node child(pugi::xml_node node, const char* local)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (isElement(c, local))
            return c;
    }
    return {};
}

// An attribute by its local name; prefixed says whether it must carry a prefix (r:id) or
// must not (the element's own attributes).
const char* attribute(pugi::xml_node node, const char* local, bool prefixed = false)
{
    for (const pugi::xml_attribute a : node.attributes()) {
        const char* name = a.name();
        // The pointers differ when the local name starts after a prefix, as in "r:id", and are
        // equal for a plain "id". An absent attribute is returned as "", just like an empty one.
        if (std::strcmp(localName(name), local) == 0 && (localName(name) != name) == prefixed)
            return a.value();
    }
    return "";
}

// A character reference to a control character that XML cannot hold ("&#0;", "&#x1B;"): the
// parser would take the character in, and a NUL would end the cell's text there without a
// word. Such a reference becomes the workbook's own escape for the character ("_x0000_"), so
// that the cell holds it and the reader of the table can refuse it with its row.
void escapeControlReferences(std::string& xml)
{
    std::size_t at = xml.find("&#");
    if (at == std::string::npos)
        return;
    std::string out;
    out.reserve(xml.size());
    // Marks the end of the input already dealt with. A reference that is left alone does not move
    // it, so its text goes over unchanged with the next piece or with the tail.
    std::size_t copied = 0;
    for (; at != std::string::npos; at = xml.find("&#", at + 2)) {
        const bool hex = at + 2 < xml.size() && (xml[at + 2] == 'x' || xml[at + 2] == 'X');
        const std::size_t digits = at + (hex ? 3 : 2);
        const std::size_t end = xml.find(';', digits);
        // The first character must be a digit, because strtoul would otherwise skip blanks or
        // accept a sign. With at most eight characters before the semicolon, a distant semicolon
        // is not taken for the end of a reference.
        if (end == std::string::npos || end == digits || end - digits > 8
            || !std::isxdigit(static_cast<unsigned char>(xml[digits])))
            continue;
        char* parsed = nullptr;
        const unsigned long code = std::strtoul(xml.c_str() + digits, &parsed, hex ? 16 : 10);
        // Parsing must stop exactly at the semicolon, so "&#12z;" stays as it is. Tab, line feed
        // and carriage return are characters XML allows and are left to the parser. "&#x1B;" and
        // "&#27;" both give 27 and become "_x001B_".
        if (parsed != xml.c_str() + end || code >= 0x20 || code == '\t' || code == '\n' || code == '\r')
            continue;
        // The escape is seven characters and a terminating NUL, which fills the array exactly. It
        // fits because the code is below 0x20 here and is padded to four digits.
        char escape[8];
        std::snprintf(escape, sizeof escape, "_x%04lX_", code);
        out.append(xml, copied, at - copied).append(escape);
        copied = end + 1;
    }
    if (copied == 0)
        return;
    out.append(xml, copied, std::string::npos);
    xml = std::move(out);
}

// XML booleans may be spelled either way. Anything else, including the "" of an absent attribute,
// counts as false.
bool isTrue(const char* value)
{
    return std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0;
}

// Text as the file stores it, with the escapes of characters XML cannot hold ("_x000D_",
// "_x005F_" for an underscore) undone.
QString stringText(const char* text)
{
    QString value = QString::fromUtf8(text);
    if (!value.contains(QLatin1String("_x")))
        return value;
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        bool ok = false;
        // An escape is seven characters long, so the closing underscore must lie at i + 6, within
        // the text.
        if (value.at(i) == QLatin1Char('_') && i + 6 < value.size() && value.at(i + 1) == QLatin1Char('x')
            && value.at(i + 6) == QLatin1Char('_')) {
            const ushort code = value.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                // Skips the rest of the escape; the loop adds the last step. Decoded characters
                // are not scanned again, so "_x005F_x000D_" becomes the literal text "_x000D_" and
                // not a carriage return.
                i += 6;
                continue;
            }
        }
        out += value.at(i);
    }
    return out;
}

// The text of a string item (<si> or <is>): its own <t>, or its runs' <t>; phonetic runs
// (<rPh>) are no part of what the cell shows.
QString itemText(pugi::xml_node item)
{
    // Runs differ in formatting only, so their texts are joined with nothing between them. An item
    // with no text gives an empty string.
    QString text;
    for (pugi::xml_node c = item.first_child(); c; c = c.next_sibling()) {
        if (isElement(c, "t")) {
            text += stringText(c.child_value());
        } else if (isElement(c, "r")) {
            if (const pugi::xml_node t = child(c, "t"))
                text += stringText(t.child_value());
        }
    }
    return text;
}

// "B12" -> column 1 (from 0) and row 12; false when it is no cell reference.
bool parseReference(const char* reference, std::uint64_t& column, std::uint64_t& row)
{
    const char* p = reference;
    std::uint64_t letters = 0;
    column = 0;
    for (; *p >= 'A' && *p <= 'Z'; ++p) {
        // Letters are digits of base 26 that run from 1 to 26, with no zero: "AA" is 1 * 26 + 1 =
        // 27, which the decrement below turns into column 26. Three letters at most keep the value
        // small; the table's own column limit is applied in readSheet.
        column = column * 26 + std::uint64_t(*p - 'A' + 1);
        if (++letters > 3)
            return false;
    }
    row = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        row = row * 10 + std::uint64_t(*p - '0');
        // Checked after each digit, so a long run of digits is refused before the number can
        // overflow. The bound is the last row of an Excel sheet.
        if (row > 1'048'576)
            return false;
    }
    // Letters, a row from 1 and nothing after it are required. Requiring a letter also keeps the
    // decrement of the unsigned column from wrapping below zero. On false the output values may be
    // partly filled and must not be used.
    if (letters == 0 || *p != '\0' || row == 0)
        return false;
    --column;
    return true;
}

bool parseNumber(const char* text, double& value)
{
    // The file writes numbers with a point, whatever the locale; strtod would read the C
    // locale's, which the application takes from the system (a comma on a Russian desktop).
    const char* const last = text + std::strlen(text);
    // from_chars takes a minus sign but no plus, so a leading plus is stepped over.
    const char* first = *text == '+' ? text + 1 : text;
    const auto [end, error] = std::from_chars(first, last, value);
    // The whole text must be consumed: "12 kg" is no number, although its start is one.
    return error == std::errc() && end == last && first != last;
}

// Whether bytes read as text (what a CSV file is): no control characters but tabs and line
// breaks near the start.
bool looksLikeText(std::string_view bytes)
{
    return std::none_of(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 4096), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 && u != '\t' && u != '\n' && u != '\r';
    });
}

// Why bytes that are no zip archive are not a workbook, in the user's words.
std::string notAWorkbookReason(std::string_view bytes)
{
    // The length is given explicitly, so the comparison covers exactly these eight bytes.
    if (bytes.starts_with(std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
        return "это книга Excel старого формата (.xls), а программа читает книги .xlsx и таблицы .csv";
    // A zip archive that starts with an entry has control bytes in its header and so does not pass
    // for text. An empty reason, also given for empty input, means only that no better explanation
    // was found, and opening the archive decides.
    if (!bytes.empty() && looksLikeText(bytes))
        return "это не книга Excel (.xlsx), а текстовый файл: если это таблица CSV, дайте файлу расширение .csv";
    return {};
}

// Reads one workbook: read() is meant to be called once, as formats and strings are appended to
// the members. The limits are kept by reference and must outlive the reader.
class WorkbookReader
{
public:
    WorkbookReader(std::string bytes, const TableLimits& limits)
        : m_bytes(std::move(bytes))
        , m_limits(limits)
    {
    }

    Table read()
    {
        if (const std::string reason = notAWorkbookReason(m_bytes); !reason.empty())
            throw std::runtime_error(reason);
        try {
            // Built from the member and not from a local, so the bytes stay in place for as long
            // as the archive is read.
            m_zip = std::make_unique<ZipReader>(m_bytes, m_limits.entries);
        } catch (const package::PackageError& e) {
            throw std::runtime_error(std::string("файл повреждён или это не книга Excel (.xlsx): ") + e.what());
        }
        m_parts = std::make_unique<PartReader>(*m_zip, m_limits);
        const std::string workbookPart = officeDocument();
        const auto workbook = parse(workbookPart);
        if (!isElement(workbook->root(), "workbook"))
            throw std::runtime_error("это не книга Excel (.xlsx)");
        m_date1904 = isTrue(attribute(child(workbook->root(), "workbookPr"), "date1904"));
        const std::string sheetId = firstSheetId(workbook->root());

        std::string sheetPart;
        std::string stylesPart;
        std::string stringsPart;
        const std::string relationshipsName = Relationships::relationshipsPartOf(workbookPart);
        if (m_zip->find(relationshipsName)) {
            const Relationships relationships(parse(relationshipsName)->root());
            for (const Relationship& r : relationships.all()) {
                // An external target lies outside the package and cannot name one of its parts.
                if (r.external)
                    continue;
                const std::string target = Relationships::resolve(workbookPart, r.target);
                // The sheet is matched by the id that the workbook gave, since a workbook may have
                // many relationships of the worksheet type. Styles and strings are found by their
                // type.
                if (r.id == sheetId)
                    sheetPart = target;
                else if (Relationships::hasType(r, "styles"))
                    stylesPart = target;
                else if (Relationships::hasType(r, "sharedStrings"))
                    stringsPart = target;
            }
        }
        if (sheetPart.empty() || !m_zip->find(sheetPart))
            throw std::runtime_error("в книге нет первого листа");
        // Styles and shared strings are optional: without them cells get the default format, and
        // only a cell that refers to a shared string fails. Each parsed tree is freed at the end
        // of its statement, before the next part is opened.
        if (!stylesPart.empty() && m_zip->find(stylesPart))
            readStyles(*parse(stylesPart));
        if (!stringsPart.empty() && m_zip->find(stringsPart))
            readStrings(*parse(stringsPart));
        return readSheet(*parse(sheetPart));
    }

private:
    std::string officeDocument()
    {
        if (std::string main = m_parts->mainPart(); !main.empty())
            return main;
        // Reached only when the package names no main part. OpenDocument files are zip archives
        // too, and their mimetype entry allows a more helpful message.
        if (const ZipEntry* mimetype = m_zip->find("mimetype")) {
            bool exceeded = false;
            if (m_zip->inflate(*mimetype, 256, exceeded).view().find("opendocument") != std::string_view::npos)
                throw std::runtime_error("это таблица OpenDocument (.ods); сохраните её как книгу Excel (.xlsx) или как CSV");
        }
        throw std::runtime_error("это не книга Excel (.xlsx)");
    }

    std::string firstSheetId(pugi::xml_node workbook) const
    {
        const pugi::xml_node sheets = child(workbook, "sheets");
        std::string first;
        for (pugi::xml_node sheet = sheets.first_child(); sheet; sheet = sheet.next_sibling()) {
            if (!isElement(sheet, "sheet"))
                continue;
            const std::string id = attribute(sheet, "id", true);
            // Remembered in case no visible sheet follows. With sheets hidden, visible, visible
            // the second one's id is returned; with every sheet hidden, the first one's.
            if (first.empty())
                first = id;
            // The first sheet the user sees: hidden ones come only when all are.
            const char* state = attribute(sheet, "state");
            if (std::strcmp(state, "hidden") != 0 && std::strcmp(state, "veryHidden") != 0)
                return id;
        }
        if (first.empty())
            throw std::runtime_error("в книге нет листов");
        return first;
    }

    std::unique_ptr<XmlPart> parse(const std::string& name)
    {
        if (!m_zip->find(name))
            throw std::runtime_error("в книге нет части «" + name + "»");
        // Control characters are escaped before the markup is counted and parsed.
        const package::PartBuffer inflated = m_parts->inflate(name);
        // A copy of its own, because escaping rewrites the text and can lengthen it: "&#0;" is
        // four characters, "_x0000_" seven.
        std::string data(inflated.view());
        escapeControlReferences(data);
        m_parts->account(name, data);
        return std::make_unique<XmlPart>(name, std::move(data));
    }

    void readStyles(const XmlPart& styles)
    {
        // The custom codes are gathered first, so that each xf below can be resolved at once. A
        // number defined here takes precedence over the built-in format of the same number.
        std::map<int, CellFormat> custom;
        for (pugi::xml_node f = child(styles.root(), "numFmts").first_child(); f; f = f.next_sibling()) {
            if (isElement(f, "numFmt"))
                custom[std::atoi(attribute(f, "numFmtId"))] = formatOfCode(QString::fromUtf8(attribute(f, "formatCode")));
        }
        for (pugi::xml_node xf = child(styles.root(), "cellXfs").first_child(); xf; xf = xf.next_sibling()) {
            if (!isElement(xf, "xf"))
                continue;
            const int id = std::atoi(attribute(xf, "numFmtId"));
            const auto found = custom.find(id);
            // One entry per xf, in file order, because a cell's s attribute is an index into this
            // list. Skipping an xf would shift the formats of the cells that use later ones.
            m_formats.push_back(found != custom.end() ? found->second : builtInFormat(id));
        }
    }

    void readStrings(const XmlPart& strings)
    {
        for (pugi::xml_node si = strings.root().first_child(); si; si = si.next_sibling()) {
            // Empty items are appended too, since cells refer to strings by position.
            if (isElement(si, "si"))
                m_strings.append(itemText(si));
        }
    }

    QString cellValue(pugi::xml_node cell) const
    {
        const char* type = attribute(cell, "t");
        const char* value = child(cell, "v").child_value();
        // A missing attribute reads as 0, the first format, and a negative one is raised to 0. An
        // index past the list gets the default format instead of an error.
        const std::size_t style = std::size_t(std::max(0, std::atoi(attribute(cell, "s"))));
        const CellFormat format = style < m_formats.size() ? m_formats[style] : CellFormat{};
        if (std::strcmp(type, "s") == 0) {
            double index = -1;
            // A broken index stops the reading, as showing an empty cell instead would silently
            // lose data. An empty value is refused here as well.
            if (!parseNumber(value, index) || index < 0 || index >= double(m_strings.size()))
                throw std::runtime_error("ячейка ссылается на строку, которой нет в книге");
            return m_strings.at(qsizetype(index));
        }
        if (std::strcmp(type, "inlineStr") == 0)
            return itemText(child(cell, "is"));
        if (std::strcmp(type, "b") == 0)
            return *value == '\0' ? QString() : isTrue(value) ? QStringLiteral("ИСТИНА") : QStringLiteral("ЛОЖЬ");
        if (std::strcmp(type, "d") == 0)
            return isoDateText(QString::fromUtf8(value), format);
        double number = 0;
        // A missing type means a number. Text that does not parse falls through and is kept as
        // written.
        if ((*type == '\0' || std::strcmp(type, "n") == 0) && parseNumber(value, number))
            return cellText(number, format, m_date1904);
        // A formula's text ("str"), an error ("e"), or what no number is: as written.
        return stringText(value);
    }

    Table readSheet(const XmlPart& sheet) const
    {
        Table table;
        std::uint64_t cells = 0;
        std::uint64_t previousRow = 0;
        const pugi::xml_node data = child(sheet.root(), "sheetData");
        for (pugi::xml_node row = data.first_child(); row; row = row.next_sibling()) {
            if (!isElement(row, "row"))
                continue;
            const char* r = attribute(row, "r");
            // A row without a number follows the one before it. An attribute that does not start
            // with a number gives 0, which is refused below.
            std::uint64_t number = *r ? std::strtoull(r, nullptr, 10) : previousRow + 1;
            if (number == 0 || number > 1'048'576)
                throw std::runtime_error("неверный номер строки листа");
            previousRow = number;
            QStringList values;
            std::uint64_t nextColumn = 0;
            bool empty = true;
            for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
                if (!isElement(cell, "c"))
                    continue;
                // A cell without a reference follows the previous cell, so after "C5" the next one
                // is column 3.
                std::uint64_t column = nextColumn;
                if (const char* reference = attribute(cell, "r"); *reference) {
                    std::uint64_t cellRow = 0;
                    if (!parseReference(reference, column, cellRow))
                        throw std::runtime_error(std::string("неверная ссылка на ячейку «") + reference + "»");
                }
                nextColumn = column + 1;
                const QString value = cellValue(cell);
                // Empty cells are passed over before the limits are checked, so cells that carry
                // only formatting neither count nor lengthen the row. They still move nextColumn
                // on.
                if (value.isEmpty())
                    continue;
                if (column >= m_limits.columns)
                    throw std::runtime_error("в таблице слишком много столбцов");
                if (std::uint64_t(values.size()) <= column) {
                    // Gaps count as well, because resize fills them with empty cells: a row of 2
                    // cells that gets a value in column 5 adds 5 + 1 - 2 = 4. The total is checked
                    // before the memory is taken. A repeated reference replaces the earlier value
                    // and adds nothing.
                    cells += column + 1 - std::uint64_t(values.size());
                    if (cells > m_limits.cells)
                        throw std::runtime_error("в таблице слишком много ячеек (не больше "
                                                 + std::to_string(m_limits.cells) + ")");
                    values.resize(qsizetype(column + 1));
                }
                values[qsizetype(column)] = value;
                // Blanks are kept in the cell's text, but do not by themselves make the row worth
                // keeping.
                empty = empty && value.trimmed().isEmpty();
            }
            // previousRow is already updated, so leaving out a blank row does not disturb the
            // numbering of the rows after it.
            if (empty)
                continue;
            // The list includes the header row, so a limit of 100000 lets 100001 rows in and
            // refuses the next.
            if (std::uint64_t(table.rows.size()) > m_limits.rows)
                throw std::runtime_error("в таблице слишком много строк (не больше " + std::to_string(m_limits.rows)
                                         + " под заголовками)");
            table.rows.append({int(number), values});
        }
        return table;
    }

    std::string m_bytes;
    const TableLimits& m_limits;
    // Members are destroyed in reverse order, so m_parts goes before the archive it was built on,
    // and the archive before m_bytes.
    std::unique_ptr<ZipReader> m_zip;
    std::unique_ptr<PartReader> m_parts; // every part read is counted against the limits
    bool m_date1904 = false;
    std::vector<CellFormat> m_formats;
    QStringList m_strings;
};

// Column letters of a column from 0: 0 -> "A", 26 -> "AA".
std::string columnName(qsizetype column)
{
    std::string name;
    // Subtracting 1 at each step accounts for the missing zero digit. Column 27 starts as n = 28:
    // 27 % 26 gives "B", then n = 27 / 26 = 1 gives "A", so the name is "AB".
    for (qsizetype n = column + 1; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), char('A' + (n - 1) % 26));
    return name;
}

// Text for a cell: XML's escapes, and the workbook's own ("_x000D_") for the control
// characters XML cannot hold.
std::string escaped(const QString& text)
{
    std::string out;
    // Works on UTF-8 bytes; the cast below keeps the bytes of non-ASCII characters, negative where
    // char is signed, from being taken for control characters. Quotes stay as they are, because
    // the result is placed in element text and not in an attribute.
    for (const char c : text.toStdString()) {
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') {
            // A carriage return is escaped although XML allows it, because a parser would turn a
            // bare one into a line feed.
            char code[8];
            std::snprintf(code, sizeof code, "_x%04X_", unsigned(c));
            out += code;
        } else {
            out += c;
        }
    }
    return out;
}

constexpr std::string_view kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

} // namespace

Table readXlsx(std::string bytes, const TableLimits& limits)
{
    try {
        return WorkbookReader(std::move(bytes), limits).read();
    } catch (const std::bad_alloc&) {
        // Callers thus get running out of memory as a runtime_error with a readable reason, like
        // other failures.
        throw std::runtime_error("недостаточно памяти");
    }
}

std::string xlsxWorkbook(const QList<QStringList>& rows)
{
    const std::string declaration(package::kXmlDeclaration);
    const std::string main(kMain);
    // The r:id must match the id under which the sheet is related to the workbook below.
    const std::string workbook = declaration + "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + std::string(package::kRelationships)
        + "\"><sheets><sheet name=\"Лист1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    // Style 1: text (numFmtId 49); style 2: text in bold, for the header.
    const std::string styles = declaration + "<styleSheet xmlns=\"" + main + "\">"
        + "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
          "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
          "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
          "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
          "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
          "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
          "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
          "<xf numFmtId=\"49\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
          "<xf numFmtId=\"49\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\" applyFont=\"1\"/>"
          "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
          "</styleSheet>";

    // Rows may differ in length; the longest decides how many columns are described. With no cells
    // the cols element is left out, as it may not be empty.
    qsizetype columns = 0;
    for (const QStringList& row : rows)
        columns = std::max(columns, row.size());
    std::string sheet = declaration + "<worksheet xmlns=\"" + main + "\">";
    if (columns > 0) {
        // Wide enough for the longest heading, and text for whatever is typed below it.
        sheet += "<cols>";
        for (qsizetype c = 0; c < columns; ++c) {
            qsizetype widest = 10;
            // Every row is measured, and value(c) gives an empty string where a row is shorter.
            // The longest text of 5 characters gives the minimum of 10, one of 20 gives 22, and
            // one of 100 is capped at 80.
            for (const QStringList& row : rows)
                widest = std::max(widest, row.value(c).size() + 2);
            const std::string n = std::to_string(c + 1);
            sheet += "<col min=\"" + n + "\" max=\"" + n + "\" width=\"" + std::to_string(std::min<qsizetype>(widest, 80))
                     + "\" style=\"1\" customWidth=\"1\"/>";
        }
        sheet += "</cols>";
    }
    sheet += "<sheetData>";
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const std::string number = std::to_string(r + 1);
        sheet += "<row r=\"" + number + "\">";
        for (qsizetype c = 0; c < rows.at(r).size(); ++c) {
            // The s values are positions in cellXfs above: 2 for the first row and 1 for the
            // others, so reordering the xf elements would change how cells look. xml:space keeps
            // blanks at the ends of the text.
            sheet += "<c r=\"" + columnName(c) + number + "\" s=\"" + (r == 0 ? "2" : "1")
                     + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + escaped(rows.at(r).at(c)) + "</t></is></c>";
        }
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";

    // The common start of the content types; each part below adds its own ending.
    const std::string spreadsheetml = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    package::PackageWriter package;
    package.relate("", "rId1", "officeDocument", "xl/workbook.xml");
    package.part("xl/workbook.xml", workbook, spreadsheetml + "sheet.main+xml");
    package.relate("xl/workbook.xml", "rId1", "worksheet", "worksheets/sheet1.xml");
    package.relate("xl/workbook.xml", "rId2", "styles", "styles.xml");
    package.part("xl/styles.xml", styles, spreadsheetml + "styles+xml");
    package.part("xl/worksheets/sheet1.xml", sheet, spreadsheetml + "worksheet+xml");
    return package.build();
}

} // namespace vormid::tables
