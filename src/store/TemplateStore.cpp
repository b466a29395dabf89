/*
 * Keeps the catalogue of templates, their categories and the categories' fields in three tables
 * tied by keys, and runs the same statements on an SQLite file or a PostgreSQL server through one
 * Backend. Where the engines differ, as in comparing names or ordering fields, the backend
 * supplies that piece of SQL. Changing methods wrap their statements in a Writing, which joins an
 * open transaction or runs its own, and report changed template names to the backend before the
 * commit. The cards, the journal and the marks of repeating categories share that backend, so
 * their rows can change in the same transaction.
 */
#include "store/TemplateStore.h"

#include "store/Backend.h"
#include "store/CardStore.h"
#include "store/JournalStore.h"
#include "store/OwnTables.h"
#include "store/PostgresBackend.h"
#include "store/SqliteBackend.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace vormid::store {

namespace {

// The marks of repeating categories, by category key: a category is repeating when a row here
// names it.
const QList<OwnTable>& repeatingTables()
{
    // The unique index allows one mark per category: a second row with the same id_category is
    // rejected by the database, not by a check here.
    static const QList<OwnTable> tables = {
        {"vormid_repeating",
         {"id", "id_category"},
         {"CREATE TABLE IF NOT EXISTS vormid_repeating (id %1, id_category bigint)",
          "CREATE UNIQUE INDEX IF NOT EXISTS vormid_repeating_category ON vormid_repeating (id_category)"}},
    };
    return tables;
}

} // namespace

class TemplateStore::Impl
{
public:
    // Chooses the backend once, for the life of the store. The concrete pointer is taken before
    // the unique_ptr is moved into m_backend, because hasTables and the file's moveTo are called
    // on the concrete class; exactly one of m_sqlite and m_server is set.
    explicit Impl(StoreLocation location) : m_location(std::move(location))
    {
        if (m_location.isServer()) {
            auto server = std::make_unique<PostgresBackend>(m_location.text());
            m_server = server.get();
            m_backend = std::move(server);
        } else {
            auto sqlite = std::make_unique<SqliteBackend>(m_location.text());
            m_sqlite = sqlite.get();
            m_backend = std::move(sqlite);
        }
        m_repeating = std::make_unique<OwnTables>(*m_backend, repeatingTables(), QStringLiteral("категорий-таблиц"),
                                                  QStringLiteral("Категории-таблицы не записываются"));
    }

    // Whether the marks can be read: a foreign table of their name reads as no marks.
    bool marksThere() { return m_repeating->state() == OwnTables::State::There; }
    // Sets repeating on the categories that are marked.
    void readMarks(QList<CategoryRow>& categories);

    StoreLocation m_location;
    // Owns the backend that the two raw pointers below also point to. It is declared before the
    // card, journal and mark stores built on it, so it is destroyed after them; keep that order.
    std::unique_ptr<Backend> m_backend;
    SqliteBackend* m_sqlite = nullptr; // the backend, when it is a file
    PostgresBackend* m_server = nullptr; // the backend, when it is a server
    std::unique_ptr<CardStore> m_cards;
    std::unique_ptr<JournalStore> m_journal;
    std::unique_ptr<OwnTables> m_repeating;
};

void TemplateStore::Impl::readMarks(QList<CategoryRow>& categories)
{
    // Without categories the statement below would end in "IN ()", and there is no need to ask
    // about the table either.
    if (categories.isEmpty() || !marksThere())
        return;
    // A template's categories are few: their keys in one statement, well inside every engine's
    // limit on bound values, a hundred at a time all the same.
    constexpr qsizetype kKeysPerQuery = 100;
    // The rows come back in no promised order, so each key leads back to its category's place in
    // the list.
    QHash<qint64, qsizetype> placeByKey;
    for (qsizetype i = 0; i < categories.size(); ++i)
        placeByKey.insert(categories[i].id, i);
    // With 250 categories this runs three statements, binding 100, 100 and 50 keys.
    for (qsizetype from = 0; from < categories.size(); from += kKeysPerQuery) {
        QVariantList keys;
        for (qsizetype i = from; i < std::min(categories.size(), from + kKeysPerQuery); ++i)
            keys << categories[i].id;
        // One "?" for each key, so the last, shorter batch gets a shorter list.
        QStringList marks(keys.size(), QStringLiteral("?"));
        for (const Row& row : m_backend->run("list_categories",
                                             QStringLiteral("SELECT id_category FROM vormid_repeating WHERE id_category IN (%1)")
                                                 .arg(marks.join(QStringLiteral(", "))),
                                             keys)) {
            if (const auto at = placeByKey.constFind(row.value(0).toLongLong()); at != placeByKey.cend())
                categories[*at].repeating = true;
        }
    }
}

namespace {

// Reads the new key from an INSERT ... RETURNING id, which gives one row of one column. The
// assertion is there in debug builds only; without it an empty result reads as 0.
qint64 key(const Rows& rows)
{
    Q_ASSERT(rows.size() == 1 && rows[0].size() == 1);
    return rows.value(0).value(0).toLongLong();
}

// One write: within the caller's transaction, or in a transaction of its own, so that the
// template rows and what the store keeps beside them change together.
class Writing
{
public:
    // Whether the transaction is its own is settled before begin(), since afterwards
    // inTransaction() could not tell the two cases apart. A nested Writing, such as that of
    // remove_categories inside remove_template, still prepares for writing but neither commits nor
    // rolls back.
    explicit Writing(Backend& db) : m_db(db), m_own(!db.inTransaction())
    {
        if (m_own)
            m_db.begin();
        // A constructor that throws never gets its destructor run, so the transaction begun above
        // has to be rolled back here. One that belongs to the caller is left for the caller to
        // end.
        try {
            m_db.prepareWrite();
        } catch (...) {
            if (m_own)
                m_db.rollback();
            throw;
        }
    }
    // Reached without done() when a statement has thrown: the write's own transaction is undone,
    // while a joined one is left to its owner.
    ~Writing()
    {
        if (m_own && !m_done)
            m_db.rollback();
    }
    Writing(const Writing&) = delete;
    Writing& operator=(const Writing&) = delete;
    void done()
    {
        // The commit comes before m_done is set, so that if it throws the destructor still rolls
        // back.
        if (m_own)
            m_db.commit();
        m_done = true;
    }

private:
    Backend& m_db;
    const bool m_own;
    bool m_done = false;
};

} // namespace

// Composes before folding, so that texts differing only in case or in how an accent is encoded
// become equal: "Й" written as "И" plus a combining breve and a single "Й" both give "й".
QString comparableText(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C).toCaseFolded();
}

TemplateStore::TemplateStore(QString databasePath) : TemplateStore(StoreLocation::file(databasePath)) {}

TemplateStore::TemplateStore(const StoreLocation& location) : m_impl(std::make_unique<Impl>(location)) {}

TemplateStore::~TemplateStore() = default;

CardStore& TemplateStore::cards()
{
    // Made on first use and kept, so later calls return the same object. It works on this store's
    // backend and therefore inside whatever transaction is open there.
    if (!m_impl->m_cards)
        m_impl->m_cards = std::make_unique<CardStore>(*m_impl->m_backend);
    return *m_impl->m_cards;
}

JournalStore& TemplateStore::journal()
{
    if (!m_impl->m_journal)
        m_impl->m_journal = std::make_unique<JournalStore>(*m_impl->m_backend, m_impl->m_location);
    return *m_impl->m_journal;
}

void TemplateStore::open()
{
    m_impl->m_backend->open();
}

// A server's catalogue exists when its tables do, a file's when its path is taken.
// QFileInfo::exists() follows links and is false for one whose target is missing, so isSymLink()
// is asked as well to count such a link as taken.
bool TemplateStore::exists()
{
    if (m_impl->m_server)
        return m_impl->m_server->hasTables();
    const QFileInfo file(m_impl->m_location.text());
    return file.exists() || file.isSymLink();
}

const StoreLocation& TemplateStore::location() const
{
    return m_impl->m_location;
}

QString TemplateStore::databasePath() const
{
    return m_impl->m_location.text();
}

QString TemplateStore::catalogueIdentity()
{
    return m_impl->m_backend->identity();
}

// For a catalogue in a file only. The path is made absolute once, so the backend and m_location
// get the same one, and m_location changes last: if the backend's move throws, the store goes on
// naming the old file.
void TemplateStore::moveTo(const QString& path)
{
    Q_ASSERT(m_impl->m_sqlite);
    const QString absolute = QFileInfo(path).absoluteFilePath();
    m_impl->m_sqlite->moveTo(absolute);
    m_impl->m_location = StoreLocation::file(absolute);
}

QList<TemplateRow> TemplateStore::list_templates(const TemplateFilter& filter)
{
    Backend& db = *m_impl->m_backend;
    QString statement = QStringLiteral("SELECT name_examp, inf_name_examp, id FROM inform_examp");
    QVariantList values;
    // The filter text is bound, not pasted into the statement, and both sides of the comparison
    // are folded alike by the backend. Kind asks for equality and NamePart for a piece of the
    // name; All binds nothing.
    switch (filter.type()) {
    case TemplateFilter::Type::All:
        break;
    case TemplateFilter::Type::Kind:
        statement += QStringLiteral(" WHERE %1 = %2").arg(db.fold(QStringLiteral("type_examp")), db.fold(QStringLiteral("?")));
        values << filter.text();
        break;
    case TemplateFilter::Type::NamePart:
        statement += QStringLiteral(" WHERE ") + db.contains(db.fold(QStringLiteral("name_examp")), db.fold(QStringLiteral("?")));
        values << filter.text();
        break;
    }
    statement += QStringLiteral(" ORDER BY id");
    QList<TemplateRow> templates;
    for (const Row& row : db.run("list_templates", statement, values))
        templates.append({row[0], row[1], row[2].toLongLong()});
    return templates;
}

// Names need not be unique: among templates of the same name the one with the lowest id answers.
// An unknown name gives a null string.
QString TemplateStore::get_template_kind(const QString& name)
{
    Backend& db = *m_impl->m_backend;
    const Rows rows = db.run("get_template_kind",
                             QStringLiteral("SELECT type_examp FROM inform_examp WHERE %1 ORDER BY id LIMIT 1")
                                 .arg(db.sameName()),
                             {name});
    return rows.isEmpty() ? QString() : rows[0][0];
}

void TemplateStore::rename_template(const QString& oldName, const QString& newName)
{
    Backend& db = *m_impl->m_backend;
    Writing writing(db);
    // The keys are collected before the UPDATE, because afterwards the old name no longer finds
    // these rows. Every template that bears the old name is renamed, and each key has to be
    // reported to the backend.
    const QList<qint64> renamed = template_keys(oldName);
    // Values are bound in the order of the placeholders: the new name belongs to SET, the old one
    // to the condition from sameName().
    db.run("rename_template", QStringLiteral("UPDATE inform_examp SET name_examp = ? WHERE %1").arg(db.sameName()),
           {newName, oldName});
    for (qint64 key : renamed)
        db.nameWritten(key);
    writing.done();
}

qint64 TemplateStore::add_template(const QString& name, const QString& description)
{
    return add_template_of_kind(name, description, clientKind());
}

qint64 TemplateStore::add_template_of_kind(const QString& name, const QString& description, const QString& kind)
{
    Backend& db = *m_impl->m_backend;
    Writing writing(db);
    const qint64 added = key(db.run(
        "add_template",
        QStringLiteral("INSERT INTO inform_examp (name_examp, inf_name_examp, type_examp) VALUES (?, ?, ?) RETURNING id"),
        {name, description, kind}));
    // Reported inside the transaction, so the row and what the backend keeps about its name are
    // committed or undone together.
    db.nameWritten(added);
    writing.done();
    return added;
}

qint64 TemplateStore::add_category(qint64 templateKey, const QString& name)
{
    Backend& db = *m_impl->m_backend;
    Writing writing(db);
    const qint64 added = key(db.run(
        "add_category", QStringLiteral("INSERT INTO categories (id_examp, name_category) VALUES (?, ?) RETURNING id"),
        {templateKey, name}));
    writing.done();
    return added;
}

void TemplateStore::add_field(qint64 categoryKey, const QString& name)
{
    add_field_of_type(categoryKey, name, QStringLiteral("Текст"));
}

void TemplateStore::add_field_of_type(qint64 categoryKey, const QString& name, const QString& type)
{
    Backend& db = *m_impl->m_backend;
    Writing writing(db);
    db.run("add_field", QStringLiteral("INSERT INTO poles (id_category, name_pole, type_pole) VALUES (?, ?, ?)"),
           {categoryKey, name, type});
    writing.done();
}

// Gathers the categories of every template that bears the name: if templates 3 and 8 share it, the
// categories of both come in one list, ordered by their own ids. Use list_categories_of for a
// single template.
QList<CategoryRow> TemplateStore::list_categories(const QString& templateName)
{
    Backend& db = *m_impl->m_backend;
    const Rows rows = db.run("list_categories",
                             QStringLiteral("SELECT id, name_category FROM categories WHERE id_examp IN"
                                            " (SELECT id FROM inform_examp WHERE %1) ORDER BY id")
                                 .arg(db.sameName()),
                             {templateName});
    QList<CategoryRow> categories;
    for (const Row& row : rows)
        categories.append({row[0].toLongLong(), row[1]});
    m_impl->readMarks(categories);
    return categories;
}

void TemplateStore::mark_repeating(qint64 categoryKey)
{
    Backend& db = *m_impl->m_backend;
    Writing writing(db);
    // The table may not exist until the first mark, so it is made before the INSERT. Both happen
    // in this transaction, and both are undone if the insert fails.
    m_impl->m_repeating->make();
    db.run("mark_repeating", QStringLiteral("INSERT INTO vormid_repeating (id_category) VALUES (?)"), {categoryKey});
    writing.done();
}

QStringList TemplateStore::list_fields(qint64 categoryKey)
{
    Backend& db = *m_impl->m_backend;
    QStringList names;
    for (const Row& row : db.run("list_fields",
                                 QStringLiteral("SELECT name_pole FROM poles WHERE id_category = ? ORDER BY %1").arg(db.fieldOrder()),
                                 {categoryKey}))
        names.append(row[0]);
    return names;
}

QList<FieldRow> TemplateStore::list_field_rows(qint64 categoryKey)
{
    Backend& db = *m_impl->m_backend;
    QList<FieldRow> fields;
    for (const Row& row : db.run("list_fields",
                                 QStringLiteral("SELECT name_pole, type_pole FROM poles WHERE id_category = ? ORDER BY %1")
                                     .arg(db.fieldOrder()),
                                 {categoryKey}))
        fields.append({row[0], row[1]});
    return fields;
}

namespace {

// The place of key among keys, which increase: found at once where they run without gaps,
// else by halving; -1 when it is not there.
qsizetype placeOf(const QList<qint64>& keys, qint64 key)
{
    if (keys.isEmpty())
        return -1;
    // Works when the keys run without gaps: in 5, 6, 7 the key 7 gives place 2 at once. In 5, 8, 9
    // the key 8 gives 3, past the end, and the binary search finds place 1. Comparing keys[guess]
    // with the key keeps a gap from giving a wrong place.
    const qint64 guess = key - keys.front();
    if (guess >= 0 && guess < keys.size() && keys[guess] == key)
        return qsizetype(guess);
    const auto found = std::lower_bound(keys.cbegin(), keys.cend(), key);
    return found != keys.cend() && *found == key ? found - keys.cbegin() : -1;
}

} // namespace

// Reads the whole catalogue with one statement per table and joins the rows in memory, instead of
// asking for each template and category in turn. The order is fixed: templates, categories, marks,
// fields, since each pass looks up places recorded by an earlier one.
QList<TemplateContents> TemplateStore::list_contents()
{
    Backend& db = *m_impl->m_backend;
    QList<TemplateContents> templates;
    QList<qint64> templateKeys;
    // ORDER BY id is what placeOf relies on: templateKeys has to increase, and its places have to
    // match those in templates.
    db.each("list_contents", QStringLiteral("SELECT id, name_examp, type_examp FROM inform_examp ORDER BY id"), {}, [&](Row& row) {
        templateKeys.append(row[0].toLongLong());
        templates.append({templateKeys.back(), std::move(row[1]), std::move(row[2]), {}});
    });
    // Each category's key, and where it went: its template's place and its own among the template's.
    QList<qint64> categoryKeys;
    // Places are kept rather than pointers, because the category lists still grow and may move
    // their elements.
    QList<std::pair<qsizetype, qsizetype>> categoryPlaces;
    db.each("list_contents", QStringLiteral("SELECT id, id_examp, name_category FROM categories ORDER BY id"), {}, [&](Row& row) {
        const qsizetype owner = placeOf(templateKeys, row[1].toLongLong());
        // Its key is not recorded either, so its mark and its fields find no place in the later
        // passes and are left out too.
        if (owner < 0)
            return; // a category of no template
        QList<CategoryFields>& categories = templates[owner].categories;
        categoryKeys.append(row[0].toLongLong());
        categoryPlaces.append({owner, categories.size()});
        categories.append({categoryKeys.back(), std::move(row[2]), {}, {}});
    });
    if (m_impl->marksThere() && !categoryKeys.isEmpty()) {
        db.each("list_contents", QStringLiteral("SELECT id_category FROM vormid_repeating ORDER BY id"), {}, [&](Row& row) {
            const qsizetype place = placeOf(categoryKeys, row[0].toLongLong());
            if (place >= 0)
                templates[categoryPlaces[place].first].categories[categoryPlaces[place].second].repeating = true;
        });
    }
    // The fields of a category mostly follow each other: the last category found is tried first.
    qint64 lastKey = 0;
    // A pointer is sound here, unlike in the pass over the categories: no template or category is
    // added any more, only the fields and types inside them.
    CategoryFields* last = nullptr;
    db.each("list_contents", QStringLiteral("SELECT id_category, name_pole, type_pole FROM poles ORDER BY %1").arg(db.fieldOrder()), {},
            [&](Row& row) {
                const qint64 key = row[0].toLongLong();
                // Testing last as well keeps the starting lastKey of 0 from passing for a category
                // already found. After a field of no category last is null, so the next row is
                // looked up again even if its key is the same.
                if (!last || key != lastKey) {
                    const qsizetype place = placeOf(categoryKeys, key);
                    last = place < 0 ? nullptr
                                     : &templates[categoryPlaces[place].first].categories[categoryPlaces[place].second];
                    lastKey = key;
                }
                if (last) { // else a field of no category
                    // Names and types are appended together, so fields[i] and types[i] describe
                    // the same field.
                    last->fields.append(std::move(row[1]));
                    last->types.append(std::move(row[2]));
                }
            });
    return templates;
}

bool TemplateStore::template_exists(const QString& name)
{
    Backend& db = *m_impl->m_backend;
    return !db.run("template_exists",
                   QStringLiteral("SELECT 1 FROM inform_examp WHERE %1 LIMIT 1").arg(db.sameName()),
                   {name})
                .isEmpty();
}

namespace {

// A key column's value to bind: an empty text is a NULL there.
QVariant keyValue(const QString& text)
{
    // Converting an empty text would give 0, a real number in place of the missing value.
    return text.isEmpty() ? QVariant() : QVariant(text.toLongLong());
}

} // namespace

// Copies everything in one transaction on the target, after checking that its three tables and its
// journal are empty. An exception at any point rolls the target back, so it ends up with the full
// copy or with none of it.
TemplateStore::CopiedRows TemplateStore::copyFrom(TemplateStore& source)
{
    Backend& from = *source.m_impl->m_backend;
    Backend& to = *m_impl->m_backend;
    // The source is read under its write lock, so that its three tables are read as one.
    Transaction reading(source);
    Transaction writing(*this);
    const Rows counts = to.run("copy",
                               QStringLiteral("SELECT (SELECT count(*) FROM inform_examp), (SELECT count(*) FROM categories),"
                                              " (SELECT count(*) FROM poles)"));
    // Values arrive as text, hence the comparison with "0". One row left in any of the three
    // tables is enough to refuse.
    if (counts.value(0) != Row{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")})
        throw StoreError(QStringLiteral("База шаблонов «%1» не пуста (шаблонов: %2, категорий: %3, полей: %4): "
                                        "копировать можно только в пустую базу. Она оставлена как была.")
                             .arg(m_impl->m_location.displayName(), counts.value(0).value(0), counts.value(0).value(1),
                                  counts.value(0).value(2))
                             .toStdString());
    if (const qint64 documents = journal().count(); documents != 0)
        throw StoreError(QStringLiteral("В журнале документов базы шаблонов «%1» уже есть записи (%2): копировать можно "
                                        "только в пустую базу. Она оставлена как была.")
                             .arg(m_impl->m_location.displayName())
                             .arg(documents)
                             .toStdString());
    // A Transaction only begins and ends; the preparation that Writing does for other changes has
    // to be asked for here.
    to.prepareWrite();

    CopiedRows copied;
    // Rows keep their ids instead of getting new ones, so id_examp and id_category in the rows
    // copied after them still point to the right parents.
    for (const Row& row : from.run("copy",
                                   QStringLiteral("SELECT id, name_examp, inf_name_examp, type_examp FROM inform_examp ORDER BY id"))) {
        to.run("copy", QStringLiteral("INSERT INTO inform_examp (id, name_examp, inf_name_examp, type_examp) VALUES (?, ?, ?, ?)"),
               {keyValue(row[0]), row[1], row[2], row[3]});
        ++copied.templates;
    }
    for (const Row& row : from.run("copy", QStringLiteral("SELECT id, id_examp, name_category FROM categories ORDER BY id"))) {
        to.run("copy", QStringLiteral("INSERT INTO categories (id, id_examp, name_category) VALUES (?, ?, ?)"),
               {keyValue(row[0]), keyValue(row[1]), row[2]});
        ++copied.categories;
    }
    // The ordering column is copied as a value, which keeps the fields in their order. Its name
    // comes from each backend separately, since source and target may be of different kinds.
    for (const Row& row : from.run("copy", QStringLiteral("SELECT %1, id_category, name_pole, type_pole FROM poles ORDER BY %1")
                                               .arg(from.fieldOrder()))) {
        to.run("copy", QStringLiteral("INSERT INTO poles (%1, id_category, name_pole, type_pole) VALUES (?, ?, ?, ?)")
                           .arg(to.fieldOrder()),
               {keyValue(row[0]), keyValue(row[1]), row[2], row[3]});
        ++copied.fields;
    }
    if (source.m_impl->marksThere()) {
        const Rows marks = from.run("copy", QStringLiteral("SELECT id_category FROM vormid_repeating ORDER BY id"));
        // The target gets the marks table only when there is a mark to put into it.
        if (!marks.isEmpty())
            m_impl->m_repeating->make();
        for (const Row& row : marks)
            to.run("copy", QStringLiteral("INSERT INTO vormid_repeating (id_category) VALUES (?)"), {keyValue(row[0])});
    }
    copied.cards = cards().copyFrom(source.cards());
    copied.documents = journal().copyFrom(source.journal());
    // Said once for all the copied templates, where single writes call nameWritten for each key,
    // and before the commit, so that it belongs to the same transaction.
    to.rowsCopied();
    writing.commit();
    return copied;
}

std::optional<TemplateRecord> TemplateStore::find_template(qint64 key)
{
    const Rows rows = m_impl->m_backend->run(
        "find_template", QStringLiteral("SELECT id, name_examp, inf_name_examp, type_examp FROM inform_examp WHERE id = ?"),
        {key});
    if (rows.isEmpty())
        return std::nullopt;
    return TemplateRecord{rows[0][0].toLongLong(), rows[0][1], rows[0][2], rows[0][3]};
}

QList<qint64> TemplateStore::template_keys(const QString& name)
{
    Backend& db = *m_impl->m_backend;
    QList<qint64> keys;
    for (const Row& row : db.run("template_keys",
                                 QStringLiteral("SELECT id FROM inform_examp WHERE %1 ORDER BY id").arg(db.sameName()),
                                 {name}))
        keys.append(row[0].toLongLong());
    return keys;
}

// Tells whether another template has this name. The template's own row is excluded: asked about
// template 7 and its present name, it is true only if a second template bears that name too.
bool TemplateStore::template_exists_besides(const QString& name, qint64 key)
{
    Backend& db = *m_impl->m_backend;
    return !db.run("template_exists_besides",
                   QStringLiteral("SELECT 1 FROM inform_examp WHERE %1 AND id <> ? LIMIT 1").arg(db.sameName()),
                   {name, key})
                .isEmpty();
}

QList<CategoryRow> TemplateStore::list_categories_of(qint64 templateKey)
{
    QList<CategoryRow> categories;
    for (const Row& row : m_impl->m_backend->run(
             "list_categories_of", QStringLiteral("SELECT id, name_category FROM categories WHERE id_examp = ? ORDER BY id"),
             {templateKey}))
        categories.append({row[0].toLongLong(), row[1]});
    m_impl->readMarks(categories);
    return categories;
}

void TemplateStore::update_template(qint64 key, const QString& name, const QString& description)
{
    Backend& db = *m_impl->m_backend;
    Writing writing(db);
    db.run("update_template", QStringLiteral("UPDATE inform_examp SET name_examp = ?, inf_name_examp = ? WHERE id = ?"),
           {name, description, key});
    db.nameWritten(key);
    writing.done();
}

// Empties a template but leaves its own row. Fields and marks are found through the categories
// table, so the categories go last; deleted first, they would leave those rows with nothing to be
// found by.
void TemplateStore::remove_categories(qint64 templateKey)
{
    Backend& db = *m_impl->m_backend;
    Writing writing(db);
    db.run("remove_categories",
           QStringLiteral("DELETE FROM poles WHERE id_category IN (SELECT id FROM categories WHERE id_examp = ?)"),
           {templateKey});
    // The marks table is made on demand, and a DELETE from a table that does not exist would fail
    // the whole removal.
    if (m_impl->marksThere())
        db.run("remove_categories",
               QStringLiteral("DELETE FROM vormid_repeating WHERE id_category IN (SELECT id FROM categories WHERE id_examp = ?)"),
               {templateKey});
    db.run("remove_categories", QStringLiteral("DELETE FROM categories WHERE id_examp = ?"), {templateKey});
    writing.done();
}

void TemplateStore::remove_template(qint64 key)
{
    Backend& db = *m_impl->m_backend;
    Writing writing(db);
    // Joins the transaction opened above, so its done() commits nothing: the fields, marks,
    // categories and the template's row disappear together at the commit below, or not at all.
    remove_categories(key);
    db.run("remove_template", QStringLiteral("DELETE FROM inform_examp WHERE id = ?"), {key});
    db.nameWritten(key);
    writing.done();
}

// Groups several calls on the store into one transaction. It begins one unconditionally, unlike
// Writing, and the changing methods called during its life join it, leaving the outcome to
// commit() or the destructor.
TemplateStore::Transaction::Transaction(TemplateStore& store) : m_store(store)
{
    m_store.m_impl->m_backend->begin();
}

TemplateStore::Transaction::~Transaction()
{
    // Leaving the scope without commit(), by a return or an exception, undoes everything.
    // rollback() is noexcept, so this is fit to run while an exception is passing.
    if (!m_done)
        m_store.m_impl->m_backend->rollback();
}

void TemplateStore::Transaction::commit()
{
    m_store.m_impl->m_backend->commit();
    // Set only once the commit has succeeded; if it throws, the destructor rolls back.
    m_done = true;
}

} // namespace vormid::store
