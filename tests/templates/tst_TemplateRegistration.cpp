// Registering a template without a window: its rows and its document together or not at all,
// the refusals, and two registrations of one name at once.

#include "util/DocxPackage.h"
#include "util/PostgresTestServer.h"
#include "util/RefuseStatements.h"
#include "util/ReleasedTogether.h"
#include "util/TemplateWorkspace.h"

#include "docx/DocxBuilder.h"
#include "store/TemplateStore.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"
#include "templates/TemplateRegistration.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace vormid;

namespace {

// A working directory with a template folder, the template "Существующий", and a source
// document with three anchors.
class Fixture
{
public:
    // The member initialisers have already made the workspace, opened the store and fetched the
    // folder when this body runs. The rows go in here, before a test can plant a refusing trigger.
    Fixture()
        : m_folder(workspace.templateFolder())
    {
        workspace.addTemplates({{QStringLiteral("Существующий"), QStringLiteral("есть")}});
        engine::DocxBuilder().paragraph("<q1>|<q2>|<q3>").save(templates::toFsPath(source()));
    }

    // Hands out the path stored at construction instead of asking the workspace again, since tests
    // remove the standard folder and then go on using this path.
    QString folder() const { return m_folder; }

    // How register_template names the catalogue: the fixture's file, or a new schema on the
    // test server.
    QStringList catalogueArguments(bool server, std::unique_ptr<test::PostgresSchema>& schema) const
    {
        // A file catalogue takes one argument, its path; a server takes two, the option and the
        // connection. Callers append the rest behind either form.
        if (!server)
            return {workspace.databasePath()};
        // The caller owns the schema and must keep it until the last look at the server.
        schema = std::make_unique<test::PostgresSchema>();
        // QFAIL contains a plain return and does not fit a function with a result, so qFail only
        // records the failure. Callers must ask QTest::currentTestFailed() before they use the
        // arguments.
        if (!schema->error().isEmpty())
            QTest::qFail(qPrintable(schema->error()), __FILE__, __LINE__);
        return {QStringLiteral("--server"), schema->connection()};
    }
    QString source() const { return workspace.filePath(QStringLiteral("Исходный документ.docx")); }

    // Three fields in two categories, a1 and a2 under A and b1 under B, as many as the source
    // document has anchors. The line break in the second value is deliberate.
    templates::NewTemplate contract(const QString& name = QStringLiteral("Договор")) const
    {
        return {name,
                QStringLiteral("две\nстроки"),
                store::clientKind(),
                {{QStringLiteral("A"), {QStringLiteral("a1"), QStringLiteral("a2")}}, {QStringLiteral("B"), {QStringLiteral("b1")}}},
                source()};
    }

    // Every file under the template folder with its size, and every folder with a "/".
    QStringList files() const
    {
        // Hidden entries are listed too, so a leftover temporary file shows up in a comparison. A
        // link to a folder is written like a file, with "@" and a size, and is not descended into.
        QStringList found;
        QDirIterator it(folder(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info = it.fileInfo();
            found << (info.isDir() && !info.isSymLink() ? path + QLatin1Char('/')
                                                        : path + QLatin1Char('@') + QString::number(info.size()));
        }
        // The iterator promises no order; sorted, two listings can be compared as a whole.
        found.sort();
        return found;
    }

    QStringList names() const
    {
        QStringList found;
        for (const store::TemplateRow& row : store.list_templates(store::TemplateFilter::all()))
            found << row.name;
        return found;
    }

    // The order of declaration matters: the store and m_folder are both initialised from the
    // workspace, so it comes first. Destruction runs backwards, so the store is gone before the
    // workspace is.
    test::TemplateWorkspace workspace;
    // Mutable so that the const names() can query it.
    mutable store::TemplateStore store{workspace.databasePath()};

private:
    QString m_folder; // made once, with its standard folder
};

// A trigger that refuses the rows of one table from now on.
} // namespace

// Each test has a _data slot that fills its table, and runs once per row with a Fixture of its
// own, so no rows or files pass from one run to the next.
class tst_TemplateRegistration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void registers_data();
    void registers();
    void refusals_data();
    void refusals();
    void twoRegistrationsOfOneNameAtOnce_data();
    void twoRegistrationsOfOneNameAtOnce();
    void severalFirstRegistrationsAtOnce_data();
    void severalFirstRegistrationsAtOnce();
};

void tst_TemplateRegistration::registers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("verbatim");
    QTest::newRow("client, saved by the engine") << store::clientKind() << false;
    QTest::newRow("standard, copied byte for byte") << store::standardKind() << true;
}

// Registers one template and checks the three results against each other: the returned path, the
// rows in the store and the files on disk.
void tst_TemplateRegistration::registers()
{
    QFETCH(QString, kind);
    QFETCH(bool, verbatim);
    Fixture f;
    // Without the standard folder at the start, its presence in the last comparison proves that
    // the registration made it, and its absence that a client template did not.
    QVERIFY(QDir(templates::standardPackage(f.folder())).removeRecursively());
    // The guillemets and the apostrophe have to come through both the store and the file name
    // unchanged.
    templates::NewTemplate added = f.contract(QStringLiteral("Договор «Д'Артаньян»"));
    added.kind = kind;

    const QString document = templates::registerTemplate(
        f.store, f.folder(), added, verbatim ? templates::SourceCopy::Verbatim : templates::SourceCopy::Saved);

    // The rows in the order given: it numbers the anchors.
    QCOMPARE(document, templates::templateDocumentPath(f.folder(), kind, added.name));
    QCOMPARE(f.names(), (QStringList{QStringLiteral("Существующий"), added.name}));
    QCOMPARE(f.store.get_template_kind(added.name), kind);
    const QList<store::CategoryRow> categories = f.store.list_categories(added.name);
    QCOMPARE(categories.size(), 2);
    QCOMPARE(categories[0].name, QStringLiteral("A"));
    QCOMPARE(f.store.list_fields(categories[0].id), (QStringList{"a1", "a2"}));
    QCOMPARE(f.store.list_fields(categories[1].id), QStringList{"b1"});
    // The document and nothing else; the standard folder made for a standard template.
    QCOMPARE(test::docxText(document), QStringLiteral("<q1>|<q2>|<q3>\n"));
    // The size is read from the document itself, so this line checks which entries exist; the text
    // was compared above.
    QStringList expected{document + QLatin1Char('@') + QString::number(QFileInfo(document).size())};
    // The folder goes in front because files() is sorted and the folder's path is the beginning of
    // its document's path.
    if (kind != store::clientKind())
        expected.prepend(templates::standardPackage(f.folder()) + QLatin1Char('/'));
    QCOMPARE(f.files(), expected);
}

// The setup column is a small code that refusals() matches as a whole, by its beginning or by its
// end, so one text can ask for two preparations.
void tst_TemplateRegistration::refusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message"); // a part of the message

    const QString client = store::clientKind();
    const QString standard = store::standardKind();
    const QString invalid = templates::invalidNameMessage();
    QTest::newRow("slash") << "a/b" << client << "" << invalid;
    // 130 Cyrillic letters take two bytes each in UTF-8, 260 in all: more than the 255 bytes that
    // common Linux file systems allow in a file name, though the count of characters is well below
    // that.
    QTest::newRow("too long") << QString(130, QChar(0x0416)) << client << "" << invalid;
    QTest::newRow("no template folder") << "Договор" << client << "no folder" << templates::noTemplateFolderMessage();
    QTest::newRow("existing, other case") << "СУЩЕСТВУЮЩИЙ" << client << "" << templates::duplicateNameMessage();
    QTest::newRow("a file of the user's") << "Занятый" << client << "occupied" << "В папке шаблонов уже есть файл";
    QTest::newRow("source gone") << "Договор" << client << "no source" << "Исходный документ.docx";
    QTest::newRow("store refuses a field") << "Договор" << client << "poles" << "диск переполнен";
    // The beginning "no package" removes the standard folder and the ending "inform_examp" plants
    // the trigger, so the folder has to be made first and taken away again after the refusal.
    QTest::newRow("standard folder made, store refuses") << "Бланк" << standard << "no package, inform_examp"
                                                         << "диск переполнен";
    QTest::newRow("standard folder links outside") << "Бланк" << standard << "package outside" << "ведёт за пределы папки";
    QTest::newRow("standard folder cannot be made") << "Бланк" << standard << "package is a file" << "Не удалось создать папку";
}

// Prepares the obstacle named by the row, expects registerTemplate to throw, and then compares
// rows and files with the state before the call.
void tst_TemplateRegistration::refusals()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, setup);
    QFETCH(QString, message);
    Fixture f;
    const QString package = templates::standardPackage(f.folder());
    // Both beginnings clear the standard folder away: "no package" leaves the place empty, while
    // for "package ..." a link or a plain file takes it below.
    if (setup.startsWith(QLatin1String("no package")) || setup.startsWith(QLatin1String("package")))
        QVERIFY(QDir(package).removeRecursively());
    // The file lies where the new template's document would go, but no row in the catalogue
    // belongs to it.
    if (setup == QLatin1String("occupied"))
        f.workspace.writeFile(QStringLiteral("шаблоны/Занятый.docx"), "the user's own");
    if (setup == QLatin1String("no source"))
        QVERIFY(QFile::remove(f.source()));
    // Planted after the fixture has added its own template, so only the registration meets the
    // trigger.
    if (setup.endsWith(QLatin1String("poles")))
        test::refuseStatements(f.workspace.databasePath(), QStringLiteral("INSERT ON poles"));
    if (setup.endsWith(QLatin1String("inform_examp")))
        test::refuseStatements(f.workspace.databasePath(), QStringLiteral("INSERT ON inform_examp"));
    QTemporaryDir outside;
    if (setup == QLatin1String("package outside"))
        QVERIFY(QFile::link(outside.path(), package));
    if (setup == QLatin1String("package is a file"))
        f.workspace.writeFile(QStringLiteral("шаблоны/") + templates::standardPackageFolder(), "a file");
    // Taken after the setup, so that the removed folder, the link or the user's file counts as the
    // state to be kept.
    const QStringList before = f.files();
    templates::NewTemplate added = f.contract(name);
    added.kind = kind;

    try {
        templates::registerTemplate(f.store, setup == QLatin1String("no folder") ? QString() : f.folder(), added,
                                    templates::SourceCopy::Saved);
        QFAIL("registered");
    } catch (const std::runtime_error& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
    }
    // Neither rows nor files: what was there stays, and a folder made for it goes again.
    QCOMPARE(f.names(), QStringList{QStringLiteral("Существующий")});
    // A refused insert must take back the categories as well as the template's own row.
    QVERIFY(f.store.list_categories(name).isEmpty());
    QCOMPARE(f.files(), before);
    // Matters for the row that links the standard folder here: nothing may be written through the
    // link. In the other rows the folder is simply unused.
    QVERIFY(QDir(outside.path()).isEmpty());
}

void tst_TemplateRegistration::twoRegistrationsOfOneNameAtOnce_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("file") << false;
    QTest::newRow("server") << true;
}

void tst_TemplateRegistration::twoRegistrationsOfOneNameAtOnce()
{
    // Two processes register one name, spelt in two letter cases, and are released together:
    // the name is checked inside the write transaction, so exactly one of them registers it.
    QFETCH(bool, server);
    Fixture f;
    std::unique_ptr<test::PostgresSchema> schema;
    const QStringList catalogue = f.catalogueArguments(server, schema);
    // A failure recorded in a helper does not leave this function by itself; the same check
    // follows runReleasedTogether.
    if (QTest::currentTestFailed())
        return;
    const QStringList names{QStringLiteral("Акт сверки"), QStringLiteral("АКТ СВЕРКИ")};
    QList<QStringList> runs;
    // The order of the arguments is the catalogue, the template folder, the name and the source
    // document.
    for (const QString& name : names)
        runs << catalogue + QStringList{f.folder(), name, f.source()};
    QList<test::Finished> finished;
    test::runReleasedTogether(QStringLiteral(VORMID_REGISTER_TEMPLATE), runs, finished);
    if (QTest::currentTestFailed())
        return;
    QStringList refusals;
    const int registered = test::succeeded(finished, refusals);
    QCOMPARE(registered, 1);
    // The whole list is compared, so the loser must report the duplicate name and not, say, a
    // locked database.
    QCOMPARE(refusals, QStringList{templates::duplicateNameMessage()});
    // The one registered, next to what the catalogue held.
    if (server) {
        // The new schema lacks the fixture's template, so the count is 1 here, against 2 in the
        // file: "Существующий" and the new one.
        store::TemplateStore onServer(store::StoreLocation::server(schema->connection()));
        QCOMPARE(onServer.list_templates(store::TemplateFilter::all()).size(), 1);
    } else {
        QCOMPARE(f.names().size(), 2);
    }
    // The fixture itself puts no document here, so the one file is the winner's. Hidden files
    // count, which would reveal a temporary one left by the loser.
    QCOMPARE(QDir(f.folder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void tst_TemplateRegistration::severalFirstRegistrationsAtOnce_data()
{
    twoRegistrationsOfOneNameAtOnce_data();
}

// Several processes register standard templates into a template folder without its standard
// folder yet, released together: each makes the folder or finds it made a moment before.
void tst_TemplateRegistration::severalFirstRegistrationsAtOnce()
{
    QFETCH(bool, server);
    // The folder can be made for the first time only once per template folder, so the race is
    // repeated in four fresh ones, with eight processes each: 32 registrations per row.
    constexpr int kRounds = 4;
    constexpr int kProcesses = 8;
    Fixture f;
    std::unique_ptr<test::PostgresSchema> schema;
    const QStringList catalogue = f.catalogueArguments(server, schema);
    if (QTest::currentTestFailed())
        return;
    for (int round = 0; round < kRounds; ++round) {
        const QString folder = f.workspace.filePath(QStringLiteral("шаблоны %1").arg(round));
        QVERIFY(QDir().mkpath(folder));
        QList<QStringList> runs;
        // All rounds share one catalogue, so the name carries both the round and the process, as
        // in "Бланк 2-5"; otherwise a duplicate name would be refused.
        for (int i = 0; i < kProcesses; ++i)
            runs << catalogue + QStringList{QStringLiteral("--standard"), folder, QStringLiteral("Бланк %1-%2").arg(round).arg(i), f.source()};
        QList<test::Finished> finished;
        test::runReleasedTogether(QStringLiteral(VORMID_REGISTER_TEMPLATE), runs, finished);
        if (QTest::currentTestFailed())
            return;
        QStringList errors;
        QCOMPARE(test::succeeded(finished, errors), kProcesses);
        // One document per process, and no hidden leftovers beside them.
        QCOMPARE(QDir(templates::standardPackage(folder)).entryList(QDir::Files | QDir::Hidden).size(), kProcesses);
    }
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_TemplateRegistration)
#include "tst_TemplateRegistration.moc"
