#include "store/TemplateStore.h"

#include "store/Backend.h"
#include "store/JournalStore.h"
#include "store/PostgresBackend.h"
#include "store/SqliteBackend.h"

#include <QFileInfo>

namespace vormid::store {

class TemplateStore::Impl
{
public:
    explicit Impl(StoreLocation location) : m_location(std::move(location))
    {
        if (m_location.isServer()) {
            m_backend = std::make_unique<PostgresBackend>(m_location.text());
        } else {
            auto sqlite = std::make_unique<SqliteBackend>(m_location.text());
            m_sqlite = sqlite.get();
            m_backend = std::move(sqlite);
        }
    }

    StoreLocation m_location;
    std::unique_ptr<Backend> m_backend;
    SqliteBackend* m_sqlite = nullptr; // the backend, when it is a file
    std::unique_ptr<JournalStore> m_journal;
};

namespace {

qint64 key(const Rows& rows)
{
    Q_ASSERT(rows.size() == 1 && rows[0].size() == 1);
    return rows.value(0).value(0).toLongLong();
}

// The condition that a template's name is the one bound, letter case aside.
QString sameName(const Backend& db)
{
    return db.fold(QStringLiteral("name_examp")) + QStringLiteral(" = ") + db.fold(QStringLiteral("?"));
}

} // namespace

QString comparableText(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C).toCaseFolded();
}

TemplateStore::TemplateStore(QString databasePath) : TemplateStore(StoreLocation::file(databasePath)) {}

TemplateStore::TemplateStore(const StoreLocation& location) : m_impl(std::make_unique<Impl>(location)) {}

TemplateStore::~TemplateStore() = default;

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

QString TemplateStore::get_template_kind(const QString& name)
{
    Backend& db = *m_impl->m_backend;
    const Rows rows = db.run("get_template_kind",
                             QStringLiteral("SELECT type_examp FROM inform_examp WHERE %1 ORDER BY id LIMIT 1")
                                 .arg(sameName(db)),
                             {name});
    return rows.isEmpty() ? QString() : rows[0][0];
}

void TemplateStore::rename_template(const QString& oldName, const QString& newName)
{
    Backend& db = *m_impl->m_backend;
    db.run("rename_template",
           QStringLiteral("UPDATE inform_examp SET name_examp = ? WHERE %1")
               .arg(sameName(db)),
           {newName, oldName});
}

qint64 TemplateStore::add_template(const QString& name, const QString& description)
{
    return add_template_of_kind(name, description, clientKind());
}

qint64 TemplateStore::add_template_of_kind(const QString& name, const QString& description, const QString& kind)
{
    return key(m_impl->m_backend->run(
        "add_template",
        QStringLiteral("INSERT INTO inform_examp (name_examp, inf_name_examp, type_examp) VALUES (?, ?, ?) RETURNING id"),
        {name, description, kind}));
}

qint64 TemplateStore::add_category(qint64 templateKey, const QString& name)
{
    return key(m_impl->m_backend->run(
        "add_category", QStringLiteral("INSERT INTO categories (id_examp, name_category) VALUES (?, ?) RETURNING id"),
        {templateKey, name}));
}

void TemplateStore::add_field(qint64 categoryKey, const QString& name)
{
    add_field_of_type(categoryKey, name, QStringLiteral("Текст"));
}

void TemplateStore::add_field_of_type(qint64 categoryKey, const QString& name, const QString& type)
{
    m_impl->m_backend->run("add_field",
                           QStringLiteral("INSERT INTO poles (id_category, name_pole, type_pole) VALUES (?, ?, ?)"),
                           {categoryKey, name, type});
}

QList<CategoryRow> TemplateStore::list_categories(const QString& templateName)
{
    Backend& db = *m_impl->m_backend;
    const Rows rows = db.run("list_categories",
                             QStringLiteral("SELECT id, name_category FROM categories WHERE id_examp IN"
                                            " (SELECT id FROM inform_examp WHERE %1) ORDER BY id")
                                 .arg(sameName(db)),
                             {templateName});
    QList<CategoryRow> categories;
    for (const Row& row : rows)
        categories.append({row[0].toLongLong(), row[1]});
    return categories;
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

bool TemplateStore::template_exists(const QString& name)
{
    Backend& db = *m_impl->m_backend;
    return !db.run("template_exists",
                   QStringLiteral("SELECT 1 FROM inform_examp WHERE %1 LIMIT 1")
                       .arg(sameName(db)),
                   {name})
                .isEmpty();
}

namespace {

// A key column's value to bind: an empty text is a NULL there.
QVariant keyValue(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text.toLongLong());
}

} // namespace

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

    CopiedRows copied;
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
    for (const Row& row : from.run("copy", QStringLiteral("SELECT %1, id_category, name_pole, type_pole FROM poles ORDER BY %1")
                                               .arg(from.fieldOrder()))) {
        to.run("copy", QStringLiteral("INSERT INTO poles (%1, id_category, name_pole, type_pole) VALUES (?, ?, ?, ?)")
                           .arg(to.fieldOrder()),
               {keyValue(row[0]), keyValue(row[1]), row[2], row[3]});
        ++copied.fields;
    }
    copied.documents = journal().copyFrom(source.journal());
    to.keysGiven();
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
                                 QStringLiteral("SELECT id FROM inform_examp WHERE %1 ORDER BY id")
                                     .arg(sameName(db)),
                                 {name}))
        keys.append(row[0].toLongLong());
    return keys;
}

bool TemplateStore::template_exists_besides(const QString& name, qint64 key)
{
    Backend& db = *m_impl->m_backend;
    return !db.run("template_exists_besides",
                   QStringLiteral("SELECT 1 FROM inform_examp WHERE %1 AND id <> ? LIMIT 1")
                       .arg(sameName(db)),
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
    return categories;
}

void TemplateStore::update_template(qint64 key, const QString& name, const QString& description)
{
    m_impl->m_backend->run("update_template",
                           QStringLiteral("UPDATE inform_examp SET name_examp = ?, inf_name_examp = ? WHERE id = ?"),
                           {name, description, key});
}

void TemplateStore::remove_categories(qint64 templateKey)
{
    Backend& db = *m_impl->m_backend;
    db.run("remove_categories",
           QStringLiteral("DELETE FROM poles WHERE id_category IN (SELECT id FROM categories WHERE id_examp = ?)"),
           {templateKey});
    db.run("remove_categories", QStringLiteral("DELETE FROM categories WHERE id_examp = ?"), {templateKey});
}

void TemplateStore::remove_template(qint64 key)
{
    remove_categories(key);
    m_impl->m_backend->run("remove_template", QStringLiteral("DELETE FROM inform_examp WHERE id = ?"), {key});
}

TemplateStore::Transaction::Transaction(TemplateStore& store) : m_store(store)
{
    m_store.m_impl->m_backend->begin();
}

TemplateStore::Transaction::~Transaction()
{
    if (!m_done)
        m_store.m_impl->m_backend->rollback();
}

void TemplateStore::Transaction::commit()
{
    m_store.m_impl->m_backend->commit();
    m_done = true;
}

} // namespace vormid::store
