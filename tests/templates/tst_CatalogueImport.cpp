// Taking over the Windows program's catalogue (tests/data/mdb/catalogue.mdb) into a catalogue
// of ours, on both engines: the rows in the old order, names taken or repeated, the documents
// of the old template folder, and all or nothing.

#include "util/PostgresTestServer.h"

#include "docx/DocxBuilder.h"
#include "mdb/AccessCatalogue.h"
#include "store/TemplateStore.h"
#include "templates/CatalogueImport.h"
#include "templates/PathRules.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vormid;
using templates::ImportOptions;
using templates::ImportPlan;

namespace {

// Reads the fixture on the first call and hands the same const object to later calls, so the tests
// can share it but not change it. If reading throws, the static stays uninitialised and the next
// call tries again.
const mdb::AccessCatalogue& oldCatalogue()
{
    static const mdb::AccessCatalogue catalogue =
        mdb::readAccessCatalogue(QStringLiteral(VORMID_MDB_FIXTURES "/catalogue.mdb"));
    return catalogue;
}

// A file that cannot be opened gives the same empty array as an empty one. An equality check on
// two results therefore needs the copy's presence proved first, as copiesTheOldDocuments does by
// comparing the folder listing.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeDocument(const QString& path, const char* text)
{
    // DocxBuilder saves to a path whose folder has to exist, and the standard set lives in a
    // subfolder, so missing parents are made here. mkpath also succeeds when the folder is already
    // there.
    QDir().mkpath(QFileInfo(path).path());
    engine::DocxBuilder().paragraph(text).save(templates::toFsPath(path));
}

// Every file under folder, relative to it.
QStringList filesUnder(const QString& folder)
{
    QStringList found;
    // Hidden files are listed too, so a temporary file left behind under a dotted name would show
    // up in a comparison. Folders are not listed; a test that cares about an empty folder has to
    // ask for it separately.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    // QDirIterator promises no order. Expected lists are put through the same sort before they are
    // compared.
    found.sort();
    return found;
}

// A template with no categories, for tests in which only the id, name and kind matter.
mdb::AccessTemplate named(qint64 id, const QString& name, const QString& kind = store::clientKind())
{
    return {id, name, QStringLiteral("описание"), kind, {}};
}

QStringList plannedNames(const ImportPlan& plan)
{
    QStringList names;
    for (const templates::PlannedTemplate& t : plan.templates)
        names << t.rows.name;
    return names;
}

} // namespace

// Each test function runs once per engine, and its own data rows run again under each. The pair
// init and cleanup gives every run a new folder and, for the server, a new schema, so no test sees
// rows or files of another.
class tst_CatalogueImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt reads this as the global data table: the "server" column is fetched with QFETCH_GLOBAL
    // and multiplies the rows of the tests' own data functions.
    void initTestCase_data();
    void init();
    void cleanup();

    void importsTheRowsInTheOldOrder();
    void namesTakenAreLeftOutOrRenamed_data();
    void namesTakenAreLeftOutOrRenamed();
    void plansNames_data();
    void plansNames();
    void copiesTheOldDocuments_data();
    void copiesTheOldDocuments();
    void documentsAlreadyInTheTemplateFolderStay();
    void writesAllOrNothing_data();
    void writesAllOrNothing();

private:
    // Whether m_schema is set decides the engine, so init has to run first. The database file or
    // schema belongs to the fixture; the tests keep the store in a local variable, which is gone
    // before cleanup removes what lies under it.
    std::unique_ptr<store::TemplateStore> newStore() const
    {
        return std::make_unique<store::TemplateStore>(
            m_schema ? store::StoreLocation::server(m_schema->connection())
                     : store::StoreLocation::file(m_dir->filePath(QStringLiteral("Vormid_DB.mdb"))));
    }
    // The type_pole of every field, in store order.
    QStringList fieldTypes() const
    {
        // Ordering by category alone leaves the order inside a category open. That is enough for
        // the caller, which compares forty equal values.
        const QString select = QStringLiteral("SELECT type_pole FROM poles ORDER BY id_category");
        QStringList types;
        if (m_schema) {
            for (const QStringList& row : m_schema->sql(select))
                types << row.value(0);
            return types;
        }
        {
            // The second connection lives in a block of its own because
            // QSqlDatabase::removeDatabase needs every QSqlDatabase and QSqlQuery on that
            // connection destroyed beforehand; otherwise Qt warns that it is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
            db.setDatabaseName(m_dir->filePath(QStringLiteral("Vormid_DB.mdb")));
            db.open();
            QSqlQuery query(select, db);
            while (query.next())
                types << query.value(0).toString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));
        return types;
    }
    QString oldFolder() const { return m_dir->filePath(QStringLiteral("старые шаблоны")); }
    QString templateFolder() const { return m_dir->filePath(QStringLiteral("шаблоны")); }
    // The old template folder as a user brings it from Windows: one name in another letter
    // case, one document missing, one broken.
    void writeOldFolder() const
    {
        // Standard templates are kept in a subfolder of the template folder and client templates
        // directly in it, so the two kinds are written to different places.
        const QString standard = templates::standardPackage(oldFolder());
        writeDocument(standard + QStringLiteral("/Устав.docx"), "Устав");
        writeDocument(standard + QStringLiteral("/правила внутреннего распорядка.DOCX"), "Правила");
        // "Политика обработки персональных данных" has none.
        for (const char* name : {"Договор оказания услуг", "Доверенность", "Счёт на оплату", "Договор займа"})
            writeDocument(oldFolder() + QLatin1Char('/') + QString::fromUtf8(name) + QStringLiteral(".docx"), "<q1>");
        // The file exists under the right name but holds plain text, so the plan can notice it
        // only by opening it, not by looking whether it is there.
        QFile broken(oldFolder() + QStringLiteral("/Акт выполненных работ.docx"));
        // QVERIFY returns from this helper alone: a failure is recorded, but the calling test goes
        // on.
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("это не документ");
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    // Null in the SQLite runs. newStore and fieldTypes take its presence as the sign that the
    // server is in use.
    std::unique_ptr<test::PostgresSchema> m_schema;
};

void tst_CatalogueImport::initTestCase_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("sqlite") << false;
    QTest::newRow("postgres") << true;
}

void tst_CatalogueImport::init()
{
    QFETCH_GLOBAL(bool, server);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(templateFolder()));
    if (server) {
        m_schema = std::make_unique<test::PostgresSchema>();
        // A server that cannot give a schema fails here with its own message, before a test body
        // tries to connect.
        QVERIFY2(m_schema->error().isEmpty(), qPrintable(m_schema->error()));
    }
}

void tst_CatalogueImport::cleanup()
{
    // Resetting to null matters as much as freeing: after a function's server run comes the next
    // function's SQLite run, and a schema still set would send that run to PostgreSQL.
    m_schema.reset();
    m_dir.reset();
}

void tst_CatalogueImport::importsTheRowsInTheOldOrder()
{
    const auto store = newStore();
    // With no template folder and default options no document is looked for and repeated names are
    // left out, which is why nothing is copied and one of the nine old templates does not arrive.
    const ImportPlan plan = templates::planImport(store->list_templates(store::TemplateFilter::all()), oldCatalogue(),
                                                  {}, {});
    const templates::ImportResult result = templates::importPlan(*store, plan);
    QCOMPARE(result.templates, 8); // "ДОГОВОР ЗАЙМА" repeats "Договор займа"
    QCOMPARE(result.categories, 15);
    QCOMPARE(result.fields, 40);
    QCOMPARE(result.copied, 0);

    const QList<store::TemplateRow> rows = store->list_templates(store::TemplateFilter::all());
    QStringList fieldNames;
    qsizetype next = 0;
    for (const mdb::AccessTemplate& old : oldCatalogue().templates) {
        // Id 10 is "ДОГОВОР ЗАЙМА", the repeat that was left out. Skipping it without advancing
        // next keeps the old list and the stored rows in step.
        if (old.id == 10)
            continue;
        QVERIFY(next < rows.size());
        const store::TemplateRow& row = rows[next++];
        QCOMPARE(row.name, old.name);
        QCOMPARE(row.description, old.description);
        QCOMPARE(store->find_template(row.key)->kind, old.kind);
        const QList<store::CategoryRow> categories = store->list_categories_of(row.key);
        // The sizes are compared before the loop because a failed QCOMPARE leaves the test, which
        // keeps old.categories[c] within range.
        QCOMPARE(categories.size(), old.categories.size());
        for (qsizetype c = 0; c < categories.size(); ++c) {
            QCOMPARE(categories[c].name, old.categories[c].name);
            QStringList fields;
            for (const mdb::AccessField& field : old.categories[c].fields)
                fields << field.name;
            QCOMPARE(store->list_fields(categories[c].id), fields);
        }
    }
    // The loop only proves that each old template has its row; this proves that the store holds no
    // further ones.
    QCOMPARE(next, rows.size());
    // The line break inside the description has to survive the transfer.
    QCOMPARE(store->find_template(rows[0].key)->description,
             QStringLiteral("Устав общества с ограниченной ответственностью.\nРедакция, утверждённая общим собранием участников."));
    QCOMPARE(fieldTypes(), QStringList(40, QStringLiteral("Текст")));
}

void tst_CatalogueImport::namesTakenAreLeftOutOrRenamed_data()
{
    QTest::addColumn<bool>("rename");
    QTest::addColumn<QStringList>("names");
    // These are only the first names of the stored list, as many as each row gives. They show that
    // the template already in the store stays in front and that a renamed one takes its old place
    // after it.
    QTest::newRow("left out") << false << QStringList{"устав", "Правила внутреннего распорядка"};
    QTest::newRow("renamed") << true << QStringList{"устав", "Устав (2)", "Правила внутреннего распорядка"};
}

void tst_CatalogueImport::namesTakenAreLeftOutOrRenamed()
{
    QFETCH(bool, rename);
    QFETCH(QStringList, names);
    const auto store = newStore();
    // "устав" in lower case, of the standard kind, collides with the old "Устав": names are
    // compared without regard to letter case.
    store->add_template_of_kind(QStringLiteral("устав"), QStringLiteral("свой"), store::standardKind());
    ImportOptions options;
    options.rename = rename;
    const ImportPlan plan =
        templates::planImport(store->list_templates(store::TemplateFilter::all()), oldCatalogue(), {}, options);
    // Both problems, each with what becomes of the template.
    QCOMPARE(plan.problems.size(), 2);
    QVERIFY2(plan.problems[0].startsWith(QStringLiteral("Шаблон «Устав» (id 1): шаблон с таким названием уже есть в каталоге")),
             qPrintable(plan.problems[0]));
    QVERIFY2(plan.problems[1].contains(QStringLiteral("«ДОГОВОР ЗАЙМА» (id 10): название повторяет шаблон «Договор займа» (id 9)")),
             qPrintable(plan.problems[1]));
    const QString outcome = rename ? QStringLiteral("перенесён как") : QStringLiteral("не перенесён");
    QVERIFY(plan.problems[0].contains(outcome) && plan.problems[1].contains(outcome));
    // The problems are reported in both modes; only leftOut tells whether a template was really
    // dropped.
    QCOMPARE(plan.leftOut, rename ? 0 : 2);

    templates::importPlan(*store, plan);
    QStringList stored;
    for (const store::TemplateRow& row : store->list_templates(store::TemplateFilter::all()))
        stored << row.name;
    QCOMPARE(stored.mid(0, names.size()), names);
    QCOMPARE(stored.contains(QStringLiteral("ДОГОВОР ЗАЙМА (2)")), rename);
    // One template was there and nine come from the old catalogue: 1 + 9 = 10 when both clashes
    // are renamed, 10 - 2 = 8 when they are left out.
    QCOMPARE(stored.size(), rename ? 10 : 8);
}

// Names alone, without a store: what the old program let through.
void tst_CatalogueImport::plansNames_data()
{
    QTest::addColumn<QList<mdb::AccessTemplate>>("old");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<bool>("rename");
    QTest::addColumn<QStringList>("planned");
    QTest::addColumn<int>("problems");
    // И followed by the combining breve U+0306 is canonically equal to the single letter Й, so
    // this spells "Йога" in other code points.
    const QString decomposed = QStringLiteral("И\u0306ога");
    // A slash, an empty name and ".." cannot name a document file. Renaming is on, yet a number is
    // no remedy for them, so three are refused and only "Акт" is planned.
    QTest::newRow("not a file name") << QList{named(1, QStringLiteral("Акт/сверки")), named(2, QString()),
                                              named(3, QStringLiteral("..")), named(4, QStringLiteral("Акт"))}
                                     << QStringList() << true << QStringList{"Акт"} << 3;
    QTest::newRow("same name as the store compares") << QList{named(1, QStringLiteral("Йога")), named(2, decomposed)}
                                                     << QStringList() << false << QStringList{"Йога"} << 1;
    // "АКТ" repeats "Акт". Number 2 is held by the planned "акт (2)" and number 3 by the existing
    // "Акт (3)", so it becomes "АКТ (4)". Only this one is a problem; "акт (2)" goes in under its
    // own name.
    QTest::newRow("numbers taken") << QList{named(1, QStringLiteral("Акт")), named(2, QStringLiteral("акт (2)")),
                                            named(3, QStringLiteral("АКТ"))}
                                   << QStringList{"Акт (3)"} << true << QStringList{"Акт", "акт (2)", "АКТ (4)"} << 1;
    // The existing name is the same 242 letters in capitals. Adding " (2)" would make 246
    // characters, which is too long, so the template is left out even though renaming is on.
    QTest::newRow("no room for a number") << QList{named(1, QString(242, QLatin1Char('a')))}
                                          << QStringList{QString(242, QLatin1Char('A'))} << true << QStringList() << 1;
}

void tst_CatalogueImport::plansNames()
{
    QFETCH_GLOBAL(bool, server);
    // Planning names gives the same result on either engine, so the server run passes without
    // doing the work again.
    if (server)
        return; // no store involved
    QFETCH(QList<mdb::AccessTemplate>, old);
    QFETCH(QStringList, existing);
    QFETCH(bool, rename);
    QFETCH(QStringList, planned);
    QFETCH(int, problems);
    QList<store::TemplateRow> rows;
    for (const QString& name : existing)
        rows.append({name, {}, 0});
    mdb::AccessCatalogue catalogue;
    catalogue.templates = old;
    ImportOptions options;
    options.rename = rename;
    const ImportPlan plan = templates::planImport(rows, catalogue, {}, options);
    QCOMPARE(plannedNames(plan), planned);
    QCOMPARE(plan.problems.size(), problems);
}

void tst_CatalogueImport::copiesTheOldDocuments_data()
{
    QTest::addColumn<bool>("skipMissing");
    QTest::newRow("rows without their document") << false;
    QTest::newRow("--skip-missing") << true;
}

void tst_CatalogueImport::copiesTheOldDocuments()
{
    QFETCH(bool, skipMissing);
    writeOldFolder();
    const auto store = newStore();
    ImportOptions options;
    options.documentFolder = oldFolder();
    // Renaming lets "ДОГОВОР ЗАЙМА" in as a ninth template, which then needs a document of its
    // own.
    options.rename = true;
    options.skipMissing = skipMissing;
    const ImportPlan plan =
        templates::planImport(store->list_templates(store::TemplateFilter::all()), oldCatalogue(), templateFolder(), options);
    const QString problems = plan.problems.join(QLatin1Char('\n'));
    QVERIFY2(problems.contains(QStringLiteral("«Политика обработки персональных данных» (id 3): документ «%1» не найден")
                                   .arg(templates::standardPackage(oldFolder())
                                        + QStringLiteral("/Политика обработки персональных данных.docx"))),
             qPrintable(problems));
    QVERIFY2(problems.contains(QStringLiteral("«Акт выполненных работ» (id 6): документ «%1» не открывается")
                                   .arg(oldFolder() + QStringLiteral("/Акт выполненных работ.docx"))),
             qPrintable(problems));
    const QString outcome = skipMissing ? QStringLiteral("не перенесён") : QStringLiteral("перенесён без документа");
    // Exactly the missing and the broken document. The renamed template's problem says "перенесён
    // как", which neither outcome text matches.
    QCOMPARE(problems.count(outcome), 2);

    const templates::ImportResult result = templates::importPlan(*store, plan);
    // Nine templates are planned, and skipMissing drops the two without a usable document. The
    // copies number seven either way, since those two have nothing to copy.
    QCOMPARE(result.templates, skipMissing ? 7 : 9);
    QCOMPARE(result.copied, 7);
    // Under the names they are stored with; "ДОГОВОР ЗАЙМА" shares the old document of "Договор
    // займа", as it did on Windows, where file names ignore letter case.
    QStringList copies{"Доверенность.docx", "ДОГОВОР ЗАЙМА (2).docx", "Договор займа.docx", "Договор оказания услуг.docx",
                       "Стандартный пакет/Правила внутреннего распорядка.docx", "Стандартный пакет/Устав.docx",
                       "Счёт на оплату.docx"};
    copies.sort();
    QCOMPARE(filesUnder(templateFolder()), copies);
    QCOMPARE(bytesOf(templateFolder() + QStringLiteral("/ДОГОВОР ЗАЙМА (2).docx")),
             bytesOf(oldFolder() + QStringLiteral("/Договор займа.docx")));
    // The old file was found although its name and extension differ in letter case, and the copy
    // took the stored spelling with ".docx".
    QCOMPARE(bytesOf(templates::standardPackage(templateFolder()) + QStringLiteral("/Правила внутреннего распорядка.docx")),
             bytesOf(templates::standardPackage(oldFolder()) + QStringLiteral("/правила внутреннего распорядка.DOCX")));
    QVERIFY(templates::importSummary(result).contains(QStringLiteral("Скопировано документов: 7")));
}

void tst_CatalogueImport::documentsAlreadyInTheTemplateFolderStay()
{
    writeOldFolder();
    const QStringList before = filesUnder(oldFolder());
    const auto store = newStore();
    ImportOptions options;
    options.documentFolder = oldFolder();
    options.rename = true;
    // The old folder is given as both source and target, so a document may already lie exactly
    // where its copy would go.
    const ImportPlan plan =
        templates::planImport(store->list_templates(store::TemplateFilter::all()), oldCatalogue(), oldFolder(), options);
    const templates::ImportResult result = templates::importPlan(*store, plan);
    // Those whose name is stored as the file is called stay where they are; the renamed one,
    // and the one whose file differs in letter case, are copied under their stored name.
    QCOMPARE(result.inPlace, 5);
    // Together with the five in place this makes seven, the usable documents; the missing and the
    // broken one count in neither figure.
    QCOMPARE(result.copied, 2);
    // The file with the old spelling remains beside its copy, so this listing needs a file system
    // that tells letter case apart.
    QStringList after = before + QStringList{"ДОГОВОР ЗАЙМА (2).docx", "Стандартный пакет/Правила внутреннего распорядка.docx"};
    after.sort();
    QCOMPARE(filesUnder(oldFolder()), after);
}

void tst_CatalogueImport::writesAllOrNothing_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("a file in a copy's place") << QStringLiteral("file");
    QTest::newRow("a name in the catalogue") << QStringLiteral("name");
}

void tst_CatalogueImport::writesAllOrNothing()
{
    QFETCH(QString, meanwhile);
    writeOldFolder();
    const auto store = newStore();
    ImportOptions options;
    options.documentFolder = oldFolder();
    const ImportPlan plan =
        templates::planImport(store->list_templates(store::TemplateFilter::all()), oldCatalogue(), templateFolder(), options);
    // Several copies have to be due, so that a failure at a late template leaves something to
    // undo.
    QVERIFY(plan.copies > 3);
    // Between the plan and the write, for a template late in the file.
    if (meanwhile == QLatin1String("file")) {
        // The file appears at a copy's target after the plan found the place free. The import has
        // to fail rather than write over it.
        QFile somebodys(templateFolder() + QStringLiteral("/Договор займа.docx"));
        QVERIFY(somebodys.open(QIODevice::WriteOnly));
        somebodys.write("чужой");
    } else {
        // It differs from "Договор займа" only in letter case, which the catalogue takes as the
        // same name, so the plan made earlier no longer fits.
        store->add_template_of_kind(QStringLiteral("ДОГОВОР займа"), QString(), store::clientKind());
    }
    // The state is noted after the interference, so the other file or template counts as part of
    // what must remain.
    const QStringList filesBefore = filesUnder(templateFolder());
    const int templatesBefore = int(store->list_templates(store::TemplateFilter::all()).size());
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, templates::importPlan(*store, plan));
    QCOMPARE(int(store->list_templates(store::TemplateFilter::all()).size()), templatesBefore);
    QCOMPARE(filesUnder(templateFolder()), filesBefore);
    // Not even the standard set's folder made for the copies.
    QVERIFY(!QFileInfo::exists(templates::standardPackage(templateFolder())));
}

// A QCoreApplication is enough, as nothing here opens a window. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_CatalogueImport)
#include "tst_CatalogueImport.moc"
