#pragma once

#include "store/StoreLocation.h"
#include "store/StoreNames.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

namespace vormid::store {

class CardStore;
class JournalStore;

// Every failure of the store: the text says what failed and on which file.
class StoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A name or a kind as the store compares them: in Unicode normal form C, then case folded.
// Two texts are the same name when these forms are equal ("Й" typed as one character or as
// "И" and a combining breve, in any letter case); the store keeps every text as typed.
QString comparableText(const QString& text);

struct TemplateRow
{
    QString name;        // name_examp
    QString description; // inf_name_examp
    qint64 key = 0;      // id: which of several templates of one name
};

// One template row in full.
struct TemplateRecord
{
    qint64 key = 0;      // id
    QString name;        // name_examp
    QString description; // inf_name_examp
    QString kind;        // type_examp
};

struct CategoryRow
{
    qint64 id = 0;       // categories.id
    QString name;        // name_category
    bool repeating = false; // its fields are a table's columns, its rows entered as many as needed
};

// A category with its fields, in store order.
struct CategoryFields
{
    qint64 id = 0;       // categories.id
    QString name;        // name_category
    QStringList fields;  // name_pole
    QStringList types;   // type_pole of each field
    bool repeating = false;
};

// A template with its categories and their fields, in store order.
struct TemplateContents
{
    qint64 key = 0;      // id
    QString name;        // name_examp
    QString kind;        // type_examp
    QList<CategoryFields> categories;
};

struct FieldRow
{
    QString name;        // name_pole
    QString type;        // type_pole, as stored
};

// Which templates list_templates returns.
class TemplateFilter
{
public:
    enum class Type { All, Kind, NamePart };

    static TemplateFilter all() { return TemplateFilter(Type::All, {}); }
    static TemplateFilter ofKind(const QString& kind) { return TemplateFilter(Type::Kind, kind); }
    static TemplateFilter nameContains(const QString& part) { return TemplateFilter(Type::NamePart, part); }

    Type type() const { return m_type; }
    const QString& text() const { return m_text; }

private:
    TemplateFilter(Type type, QString text) : m_type(type), m_text(std::move(text)) {}
    Type m_type;
    QString m_text;
};

// The catalogue of templates, their categories and fields, in Vormid_DB.mdb or in a
// database on a PostgreSQL server. The connection opens at the first operation and stays
// open (a server's is made again at the next operation when it was lost). Every listing
// comes back complete, in the order its rows were added. Names and kinds compare as
// comparableText makes them: without regard to letter case, for all of Unicode, or to
// normalisation; on both engines alike.
class TemplateStore
{
public:
    explicit TemplateStore(QString databasePath = defaultDatabaseName());
    explicit TemplateStore(const StoreLocation& location);
    ~TemplateStore();
    TemplateStore(const TemplateStore&) = delete;
    TemplateStore& operator=(const TemplateStore&) = delete;

    // The eight operations.
    QList<TemplateRow> list_templates(const TemplateFilter& filter);
    QString get_template_kind(const QString& name);
    void rename_template(const QString& oldName, const QString& newName);
    qint64 add_template(const QString& name, const QString& description);
    qint64 add_category(qint64 templateKey, const QString& name);
    void add_field(qint64 categoryKey, const QString& name);
    QList<CategoryRow> list_categories(const QString& templateName);
    QStringList list_fields(qint64 categoryKey);

    // Beyond them: what the command-line tool and the all-or-nothing saves need.
    // Adds a template row of any kind (the standard set comes in through the tool).
    qint64 add_template_of_kind(const QString& name, const QString& description, const QString& kind);
    // Adds a field whose type_pole is type (add_field gives every field "Текст"): a catalogue
    // taken over from the Windows program keeps its own.
    void add_field_of_type(qint64 categoryKey, const QString& name, const QString& type);
    // Marks the category of this key as repeating (CategoryRow::repeating). The mark is kept in
    // a table of our own beside the three (vormid_repeating), made by the first mark; without
    // it every category reads as not repeating. Throws StoreError when a table of that name is
    // there without our columns.
    void mark_repeating(qint64 categoryKey);
    // Whether a template of this name exists, as the store compares names.
    bool template_exists(const QString& name);
    // The fields of a category with their kinds, in store order (list_fields gives the names).
    QList<FieldRow> list_field_rows(qint64 categoryKey);
    // Every template with its categories and their fields (what list_categories_of and
    // list_fields give for each), templates by key: one pass over each table, however
    // large the catalogue.
    QList<TemplateContents> list_contents();

    // Editing and deleting one template, found by its key (TemplateRow::key), never by its
    // name: several rows of an older catalogue may share a name.
    // The template of this key; nothing when there is none.
    std::optional<TemplateRecord> find_template(qint64 key);
    // The keys of the templates of this name, as the store compares names, in store order.
    QList<qint64> template_keys(const QString& name);
    // Whether a template other than the one of key bears this name.
    bool template_exists_besides(const QString& name, qint64 key);
    // The categories of the template of this key, in store order.
    QList<CategoryRow> list_categories_of(qint64 templateKey);
    // Gives the template of this key a name and a description.
    void update_template(qint64 key, const QString& name, const QString& description);
    // Removes the categories of the template of this key, with their fields and marks.
    void remove_categories(qint64 templateKey);
    // Removes the template of this key, with its categories and their fields.
    void remove_template(qint64 key);
    // Copies every template, category and field of source into this catalogue in one
    // transaction, with their keys, so that store order and the links between the tables stay
    // as they were; keys added afterwards come after the copied ones; the marks of repeating
    // categories and the cards too, in their order. This catalogue must hold no rows and no cards (missing tables are created):
    // otherwise throws StoreError and changes nothing.
    // The register of documents comes along, in its order.
    struct CopiedRows
    {
        qint64 templates = 0;
        qint64 categories = 0;
        qint64 fields = 0;
        qint64 cards = 0;
        qint64 documents = 0;
    };
    CopiedRows copyFrom(TemplateStore& source);
    // The cards of this catalogue (store/CardStore.h).
    CardStore& cards();
    // The register of the documents made from this catalogue's templates (store/JournalStore.h).
    JournalStore& journal();
    // Opens the database now, creating it with the empty schema when the file is missing or
    // the server's database has none of our tables.
    void open();
    // Whether the catalogue is there to be read: the file (or a link in its place), or on a
    // server, tables of our tables' names. Creates nothing; a server is connected to.
    bool exists();
    const StoreLocation& location() const;
    // The file's absolute path; for a server, its connection string.
    QString databasePath() const;
    // Which catalogue this is, as the files of a change in its template folder name it: the
    // same text for every path or connection string that reaches it. For a file, its path with
    // every link resolved (the file need not exist yet); for a server, the server's system
    // identifier, the database and the schema of our tables (connecting first). Not within a
    // transaction.
    QString catalogueIdentity();
    // Gives the database file the name path, never over a file that is there already (a
    // database built aside appears complete or not at all); the store then works on it at
    // its new place. Not within a transaction; a file catalogue only.
    void moveTo(const QString& path);

    // All operations between begin and commit land together or not at all. Another
    // process that begins a transaction meanwhile, on this machine or another, waits for
    // the commit.
    class Transaction
    {
    public:
        explicit Transaction(TemplateStore& store);
        ~Transaction(); // rolls back unless committed
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();

    private:
        TemplateStore& m_store;
        bool m_done = false;
    };

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace vormid::store
