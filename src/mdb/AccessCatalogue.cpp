#include "mdb/AccessCatalogue.h"

#include "base/Reason.h"
#include "mdb/JetText.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QStringList>

#include <mdbtools.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vormid::mdb {

namespace {

using Kind = AccessError::Kind;

// What a catalogue of templates needs by far; a file beyond it is refused, not read.
constexpr qint64 kMaxRows = 1'000'000;                  // rows of one table
constexpr qint64 kMaxTextBytes = qint64(1) << 20;       // one stored text: half a million characters
constexpr qint64 kMaxAllTextBytes = qint64(256) << 20;  // every text of the file together
// Reading a whole file asks for each page a few times (its table's scan, the long texts kept
// on it); a corrupt file whose pages point at each other would have libmdb ask for ever.
constexpr qint64 kReadsPerPage = 32;
constexpr qint64 kReadsBesides = 4096;

// The table of tables, on the third page of every Jet 4 file, and the kind of its rows that
// are tables of the file itself (not linked ones, queries or forms).
constexpr unsigned long kCatalogPage = 2;
constexpr qint64 kLocalTable = 1;

// A long text (memo) in its row: length and kind, and where the rest lies.
constexpr int kMemoHeader = 12;
constexpr quint32 kMemoInline = 0x80;
constexpr quint32 kMemoOnePage = 0x40;
constexpr quint32 kMemoPages = 0x00;

quint32 le32(const unsigned char* at)
{
    return quint32(at[0]) | quint32(at[1]) << 8 | quint32(at[2]) << 16 | quint32(at[3]) << 24;
}

// The file's pages as libmdb reads them: through a stream of ours, which checks that every
// page asked for lies inside the file and counts the reads. A page outside, or one read too
// many, fails the read, and libmdb stops there; the reader then refuses the file.
struct PageSource
{
    int fd = -1;            // the file, or
    QByteArrayView memory;  // its bytes
    qint64 size = 0;
    qint64 position = 0;
    qint64 reads = 0;
    qint64 readLimit = 0;
    bool outside = false;   // a page beyond the end was asked for
    bool exhausted = false; // more reads than reading the whole file can need
    int error = 0;          // the system's error reading the file

    // The end libmdb is told: beyond any page, so that it asks for a page past the real end
    // instead of quietly skipping it.
    static constexpr qint64 kToldEnd = qint64(1) << 62;
};

ssize_t readFromSource(void* cookie, char* into, size_t length)
{
    auto& source = *static_cast<PageSource*>(cookie);
    if (++source.reads > source.readLimit) {
        source.exhausted = true;
        errno = EIO;
        return -1;
    }
    // The stream reads ahead of a page at times: only a read that starts past the end is
    // one of a page there.
    if (source.position < 0 || source.position >= source.size) {
        source.outside = true;
        errno = EIO;
        return -1;
    }
    length = size_t(std::min<qint64>(qint64(length), source.size - source.position));
    if (source.fd < 0) {
        std::memcpy(into, source.memory.data() + source.position, length);
    } else {
        size_t done = 0;
        while (done < length) {
            const ssize_t got = ::pread(source.fd, into + done, length - done, source.position + qint64(done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                source.error = got < 0 ? errno : EIO;
                errno = EIO;
                return -1;
            }
            done += size_t(got);
        }
    }
    source.position += qint64(length);
    return ssize_t(length);
}

int seekInSource(void* cookie, off64_t* offset, int whence)
{
    auto& source = *static_cast<PageSource*>(cookie);
    const qint64 base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? source.position : PageSource::kToldEnd;
    source.position = base + *offset;
    *offset = source.position;
    return 0;
}

int closeSource(void*)
{
    return 0;
}

// One value of a row: a number or a text; NULL as zero or the empty text.
struct Value
{
    bool null = true;
    qint64 number = 0;
    QString text;
};

enum class ValueKind { Number, Text };

struct WantedColumn
{
    const char* name;
    ValueKind kind;
};

// An open file: libmdb's handle over the page source.
class Database
{
public:
    Database(PageSource& source, QByteArrayView firstPage, const QString& path)
        : m_source(source)
        , m_path(path)
        , m_firstPage(firstPage.toByteArray())
    {
        // libmdb takes the header from a copy of the first page, then reads every page through
        // the source.
        m_mdb.reset(mdb_open_buffer(m_firstPage.data(), size_t(m_firstPage.size()), MDB_NOFLAGS));
        if (!m_mdb)
            damaged();
        const cookie_io_functions_t functions{readFromSource, nullptr, seekInSource, closeSource};
        FILE* pages = fopencookie(&m_source, "r", functions);
        if (!pages)
            throw std::bad_alloc();
        std::fclose(m_mdb->f->stream);
        m_mdb->f->stream = pages;
        if (m_mdb->f->jet_version != MDB_VER_JET4 || m_mdb->f->db_key != 0)
            damaged();
    }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    MdbHandle* handle() const { return m_mdb.get(); }
    qint64 pageCount() const { return m_source.size / kJet4PageSize; }
    const QString& path() const { return m_path; }

    [[noreturn]] void refuse(Kind kind, const QString& reason) const { throw AccessError(kind, m_path, reason); }
    [[noreturn]] void damaged(const QString& detail = {}) const
    {
        refuse(Kind::Damaged, QStringLiteral("файл обрезан или повреждён%1. Если он открывается в Access, выполните там "
                                             "«Сжать и восстановить базу данных» и перенесите шаблоны снова")
                                  .arg(detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail)));
    }

    // After every call into libmdb: whether it had to stop at a page it could not read.
    void checkPages() const
    {
        if (m_source.error != 0)
            throw AccessError(Kind::Damaged, m_path,
                              QStringLiteral("ошибка чтения: %1").arg(QString::fromStdString(base::systemReason(m_source.error))));
        if (m_source.outside || m_source.exhausted)
            damaged();
    }

    // Counts text against the limit of the whole file.
    void account(qint64 bytes)
    {
        m_textBytes += bytes;
        if (m_textBytes > kMaxAllTextBytes)
            refuse(Kind::TooLarge, QStringLiteral("в базе больше 256 МБ текста"));
    }

private:
    PageSource& m_source;
    QString m_path;
    QByteArray m_firstPage; // read by libmdb until the source takes its place
    std::unique_ptr<MdbHandle, decltype(&mdb_close)> m_mdb{nullptr, mdb_close};
    qint64 m_textBytes = 0;
};

// Whether libmdb can walk the table's usage map, the list of its data pages: a map of pages
// from a first one on (type 0) or a list of map pages (type 1), every page inside the file.
// libmdb itself reads an empty map at a null pointer and a short one past its end.
bool usableMap(const MdbTableDef& table, qint64 pages)
{
    const unsigned char* map = table.usage_map;
    const qint64 size = qint64(table.map_sz);
    if (!map || size < 1 || size > kJet4PageSize)
        return false;
    if (map[0] == 0)
        return size >= 5 && le32(map + 1) < quint64(pages);
    if (map[0] != 1)
        return false;
    for (qint64 at = 1; at + 4 <= size; at += 4) {
        if (le32(map + at) >= quint64(pages))
            return false;
    }
    return true;
}

// A table of the file, its definition and columns read.
class Table
{
public:
    Table(Database& db, const char* name, unsigned long page)
        : m_db(db)
    {
        std::memset(&m_entry, 0, sizeof m_entry);
        m_entry.mdb = db.handle();
        std::snprintf(m_entry.object_name, sizeof m_entry.object_name, "%s", name);
        m_entry.object_type = MDB_TABLE;
        m_entry.table_pg = page;
        m_table.reset(mdb_read_table(&m_entry));
        db.checkPages();
        if (!m_table || !usableMap(*m_table, db.pageCount()))
            db.damaged();
        const GPtrArray* columns = mdb_read_columns(m_table.get());
        db.checkPages();
        if (!columns || columns->len != m_table->num_cols)
            db.damaged();
    }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // The column of this name (as Jet compares names: ASCII letters in any case), or null.
    MdbColumn* column(const char* name) const
    {
        for (guint i = 0; i < m_table->num_cols; ++i) {
            auto* column = static_cast<MdbColumn*>(g_ptr_array_index(m_table->columns, i));
            if (g_ascii_strcasecmp(column->name, name) == 0)
                return column;
        }
        return nullptr;
    }

    // Every row, in the order the rows stand in the table, with the columns wanted (found
    // beforehand with column()).
    std::vector<std::vector<Value>> rows(const std::vector<std::pair<MdbColumn*, ValueKind>>& wanted)
    {
        std::vector<std::vector<Value>> rows;
        mdb_rewind_table(m_table.get());
        while (mdb_fetch_row(m_table.get())) {
            m_db.checkPages();
            if (qint64(rows.size()) >= kMaxRows)
                m_db.refuse(Kind::TooLarge, QStringLiteral("в таблице «%1» больше миллиона строк")
                                                .arg(QLatin1String(m_entry.object_name)));
            std::vector<Value> row;
            row.reserve(wanted.size());
            for (const auto& [column, kind] : wanted)
                row.push_back(value(*column, kind));
            rows.push_back(std::move(row));
        }
        m_db.checkPages();
        // libmdb passes over a row it cannot make out as over a deleted one; the table's own
        // count tells. A file closed by a crash may have it zero, and then it tells nothing.
        if (m_table->num_rows != 0 && qint64(m_table->num_rows) != qint64(rows.size()))
            m_db.damaged(QStringLiteral("в таблице «%1» прочитано строк: %2 из %3")
                             .arg(QLatin1String(m_entry.object_name))
                             .arg(rows.size())
                             .arg(m_table->num_rows));
        return rows;
    }

private:
    // The value of column in the row just fetched, read from the page's bytes.
    Value value(const MdbColumn& column, ValueKind kind)
    {
        MdbHandle* mdb = m_db.handle();
        const int start = column.cur_value_start;
        const int length = column.cur_value_len;
        Value read;
        if (length == 0)
            return read;
        if (start < 0 || length < 0 || start > kJet4PageSize || length > kJet4PageSize - start)
            m_db.damaged();
        const unsigned char* at = mdb->pg_buf + start;
        read.null = false;
        if (kind == ValueKind::Number) {
            switch (column.col_type) {
            case MDB_BYTE:
                read.number = at[0];
                break;
            case MDB_INT:
                if (length < 2)
                    m_db.damaged();
                read.number = qint16(at[0] | at[1] << 8);
                break;
            default: // MDB_LONGINT
                if (length < 4)
                    m_db.damaged();
                read.number = qint32(le32(at));
                break;
            }
            return read;
        }
        const QByteArray stored = column.col_type == MDB_MEMO
            ? memo(at, length)
            : QByteArray(reinterpret_cast<const char*>(at), length);
        m_db.account(stored.size());
        read.text = jetText(stored);
        if (read.text.contains(QChar(0)))
            m_db.damaged();
        return read;
    }

    // The stored bytes of a long text: in its row, on one page of its own, or over a chain of
    // pages, each piece starting with where the next one lies.
    QByteArray memo(const unsigned char* field, int length)
    {
        if (length < kMemoHeader)
            m_db.damaged();
        unsigned char header[kMemoHeader];
        std::memcpy(header, field, sizeof header);
        const quint32 word = le32(header);
        const qint64 size = word & 0x00FFFFFF;
        const quint32 type = word >> 24;
        if (size > kMaxTextBytes)
            m_db.refuse(Kind::TooLarge, QStringLiteral("в таблице «%1» есть текст длиннее миллиона байт")
                                            .arg(QLatin1String(m_entry.object_name)));
        if (type == kMemoInline) {
            if (length - kMemoHeader < size)
                m_db.damaged();
            return QByteArray(reinterpret_cast<const char*>(field + kMemoHeader), size);
        }
        if (type != kMemoOnePage && type != kMemoPages)
            m_db.damaged();
        QByteArray bytes;
        quint32 pageRow = le32(header + 4);
        while (bytes.size() < size) {
            if (pageRow == 0)
                m_db.damaged();
            void* page = nullptr;
            int offset = 0;
            size_t rowLength = 0;
            const int found = mdb_find_pg_row(m_db.handle(), int(pageRow), &page, &offset, &rowLength);
            m_db.checkPages();
            if (found != 0 || offset < 0 || rowLength > size_t(kJet4PageSize - offset))
                m_db.damaged();
            const auto* row = static_cast<const unsigned char*>(page) + offset;
            if (type == kMemoOnePage) {
                if (qint64(rowLength) < size)
                    m_db.damaged();
                return QByteArray(reinterpret_cast<const char*>(row), size);
            }
            // Every piece holds a byte at least, so the chain ends within size pieces.
            if (rowLength <= 4)
                m_db.damaged();
            pageRow = le32(row);
            bytes.append(reinterpret_cast<const char*>(row + 4), qsizetype(std::min<qint64>(qint64(rowLength) - 4, size - bytes.size())));
        }
        return bytes;
    }

    Database& m_db;
    MdbCatalogEntry m_entry;
    std::unique_ptr<MdbTableDef, decltype(&mdb_free_tabledef)> m_table{nullptr, mdb_free_tabledef};
};

struct WantedTable
{
    const char* name;
    std::vector<WantedColumn> columns;
};

const WantedTable kTemplates{"inform_examp",
                           {{"id", ValueKind::Number},
                            {"name_examp", ValueKind::Text},
                            {"inf_name_examp", ValueKind::Text},
                            {"type_examp", ValueKind::Text}}};
const WantedTable kCategories{
    "categories", {{"id", ValueKind::Number}, {"id_examp", ValueKind::Number}, {"name_category", ValueKind::Text}}};
const WantedTable kFields{
    "poles", {{"id_category", ValueKind::Number}, {"name_pole", ValueKind::Text}, {"type_pole", ValueKind::Text}}};

bool holds(const MdbColumn& column, ValueKind kind)
{
    if (kind == ValueKind::Number)
        return column.col_type == MDB_BYTE || column.col_type == MDB_INT || column.col_type == MDB_LONGINT;
    return column.col_type == MDB_TEXT || column.col_type == MDB_MEMO;
}

// "«a»", "«a» и «b»", "«a», «b» и «c»".
QString quotedList(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << QStringLiteral("«%1»").arg(name);
    if (quoted.size() < 2)
        return quoted.join(QString());
    const QString last = quoted.takeLast();
    return quoted.join(QStringLiteral(", ")) + QStringLiteral(" и ") + last;
}

// The three tables of the catalogue, their columns checked; every table or column missing
// is named at once.
class CatalogueTables
{
public:
    explicit CatalogueTables(Database& db)
    {
        const std::map<QString, unsigned long> pages = tablePages(db);
        QStringList missingTables;
        QStringList problems;
        for (const WantedTable* table : {&kTemplates, &kCategories, &kFields}) {
            const auto page = pages.find(QString::fromLatin1(table->name));
            if (page == pages.end()) {
                missingTables << QString::fromLatin1(table->name);
                continue;
            }
            auto& opened = m_tables.emplace_back(std::make_unique<Table>(db, table->name, page->second));
            auto& wanted = m_wanted.emplace_back();
            QStringList missingColumns;
            for (const WantedColumn& column : table->columns) {
                MdbColumn* found = opened->column(column.name);
                if (!found) {
                    missingColumns << QString::fromLatin1(column.name);
                } else if (!holds(*found, column.kind)) {
                    problems << QStringLiteral("столбец «%1» таблицы «%2» хранит не %3")
                                    .arg(QLatin1String(column.name), QLatin1String(table->name),
                                         column.kind == ValueKind::Number ? QStringLiteral("числа")
                                                                          : QStringLiteral("текст"));
                }
                wanted.emplace_back(found, column.kind);
            }
            if (!missingColumns.isEmpty())
                problems << QStringLiteral("в таблице «%1» нет %2 %3")
                                .arg(QLatin1String(table->name),
                                     missingColumns.size() == 1 ? QStringLiteral("столбца") : QStringLiteral("столбцов"),
                                     quotedList(missingColumns));
        }
        if (missingTables.size() == 3) {
            db.refuse(Kind::Foreign, QStringLiteral("в нём нет таблиц «inform_examp», «categories» и «poles»: это база "
                                                    "другой программы"));
        }
        if (!missingTables.isEmpty())
            problems.prepend(QStringLiteral("в нём нет %1 %2")
                                 .arg(missingTables.size() == 1 ? QStringLiteral("таблицы") : QStringLiteral("таблиц"),
                                      quotedList(missingTables)));
        if (!problems.isEmpty())
            db.refuse(Kind::Foreign, problems.join(QStringLiteral("; ")));
    }

    std::vector<std::vector<Value>> rows(int table) { return m_tables[table]->rows(m_wanted[table]); }

private:
    // The tables of the file by name (folded to lower case, as Jet compares names) and the
    // page of each one's definition, from the table of tables.
    static std::map<QString, unsigned long> tablePages(Database& db)
    {
        Table objects(db, "MSysObjects", kCatalogPage);
        std::vector<std::pair<MdbColumn*, ValueKind>> wanted;
        for (const WantedColumn& column :
             {WantedColumn{"Id", ValueKind::Number}, {"Name", ValueKind::Text}, {"Type", ValueKind::Number}}) {
            MdbColumn* found = objects.column(column.name);
            if (!found || !holds(*found, column.kind))
                db.damaged();
            wanted.emplace_back(found, column.kind);
        }
        std::map<QString, unsigned long> pages;
        for (const std::vector<Value>& object : objects.rows(wanted)) {
            if (object[2].number != kLocalTable || object[0].null)
                continue;
            pages.try_emplace(object[1].text.toLower(), (unsigned long)(object[0].number & 0x00FFFFFF));
        }
        return pages;
    }

    std::vector<std::unique_ptr<Table>> m_tables;
    std::vector<std::vector<std::pair<MdbColumn*, ValueKind>>> m_wanted;
};

QString withLineFeeds(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

enum class Depth { Tables, Rows };

AccessCatalogue readCatalogue(PageSource& source, QByteArrayView firstPage, const QString& path, Depth depth)
{
    checkAccessHeader(firstPage, source.size, path);
    source.readLimit = kReadsPerPage * (source.size / kJet4PageSize) + kReadsBesides;
    Database db(source, firstPage, path);
    CatalogueTables tables(db);
    AccessCatalogue catalogue;
    if (depth == Depth::Tables)
        return catalogue;

    std::vector<std::vector<Value>> templateRows = tables.rows(0);
    std::vector<std::vector<Value>> categoryRows = tables.rows(1);
    std::vector<std::vector<Value>> fieldRows = tables.rows(2);

    // Keys are the old store's order; one key twice is a broken file.
    const auto byKey = [](const std::vector<Value>& a, const std::vector<Value>& b) { return a[0].number < b[0].number; };
    const auto sameKey = [](const std::vector<Value>& a, const std::vector<Value>& b) { return a[0].number == b[0].number; };
    for (auto* rows : {&templateRows, &categoryRows}) {
        std::stable_sort(rows->begin(), rows->end(), byKey);
        if (std::adjacent_find(rows->begin(), rows->end(), sameKey) != rows->end())
            db.damaged();
    }

    QHash<qint64, qsizetype> templateAt;
    for (const std::vector<Value>& row : templateRows) {
        templateAt.insert(row[0].number, catalogue.templates.size());
        catalogue.templates.append({row[0].number, row[1].text, withLineFeeds(row[2].text), row[3].text, {}});
    }
    // Where each category went: its template's index and its own there.
    QHash<qint64, std::pair<qsizetype, qsizetype>> categoryAt;
    for (const std::vector<Value>& row : categoryRows) {
        const auto owner = templateAt.constFind(row[1].number);
        if (row[1].null || owner == templateAt.constEnd()) {
            ++catalogue.orphanCategories;
            continue;
        }
        QList<AccessCategory>& categories = catalogue.templates[*owner].categories;
        categoryAt.insert(row[0].number, {*owner, categories.size()});
        categories.append({row[0].number, row[2].text, {}});
    }
    for (const std::vector<Value>& row : fieldRows) {
        const auto owner = categoryAt.constFind(row[0].number);
        if (row[0].null || owner == categoryAt.constEnd()) {
            ++catalogue.orphanFields;
            continue;
        }
        catalogue.templates[owner->first].categories[owner->second].fields.append({row[1].text, row[2].text});
    }
    return catalogue;
}

AccessCatalogue readFile(const QString& path, Depth depth)
{
    const QByteArray native = QFile::encodeName(path);
    struct Descriptor
    {
        int fd;
        ~Descriptor()
        {
            if (fd >= 0)
                ::close(fd);
        }
    };
    const auto cannotRead = [&path](int error) {
        throw AccessError(Kind::NotAccess, path,
                          QStringLiteral("не удалось прочитать файл: %1").arg(QString::fromStdString(base::systemReason(error))));
    };
    // Without blocking: a pipe or a device put in its place cannot hang the open.
    const Descriptor file{::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0)
        cannotRead(errno);
    struct stat status {};
    if (::fstat(file.fd, &status) != 0)
        cannotRead(errno);
    if (!S_ISREG(status.st_mode))
        throw AccessError(Kind::NotAccess, path, QStringLiteral("это не обычный файл"));
    PageSource source;
    source.fd = file.fd;
    source.size = status.st_size;
    QByteArray firstPage(int(std::min<qint64>(status.st_size, kJet4PageSize)), '\0');
    qsizetype got = 0;
    while (got < firstPage.size()) {
        const ssize_t n = ::pread(file.fd, firstPage.data() + got, size_t(firstPage.size() - got), got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            cannotRead(errno);
        if (n == 0)
            break;
        got += n;
    }
    firstPage.truncate(got);
    return readCatalogue(source, firstPage, path, depth);
}

} // namespace

int AccessCatalogue::categoryCount() const
{
    int count = 0;
    for (const AccessTemplate& t : templates)
        count += int(t.categories.size());
    return count;
}

int AccessCatalogue::fieldCount() const
{
    int count = 0;
    for (const AccessTemplate& t : templates) {
        for (const AccessCategory& category : t.categories)
            count += int(category.fields.size());
    }
    return count;
}

AccessCatalogue readAccessCatalogue(const QString& path)
{
    return readFile(path, Depth::Rows);
}

AccessCatalogue readAccessCatalogue(QByteArrayView file)
{
    PageSource source;
    source.memory = file;
    source.size = file.size();
    return readCatalogue(source, file.first(std::min<qsizetype>(file.size(), kJet4PageSize)), QString(), Depth::Rows);
}

void checkAccessCatalogue(const QString& path)
{
    readFile(path, Depth::Tables);
}

} // namespace vormid::mdb
