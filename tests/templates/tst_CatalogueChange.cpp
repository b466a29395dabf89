// The catalogue's file-change seam: editing, renaming, adding and deleting a template killed
// at each of its steps and at random moments, on a file and on a server, end whole once the
// next change (or the window's start) has looked; what another catalogue or an older
// version of the program left; many templates in one change.

#include "util/PostgresTestServer.h"
#include "util/ScopedEnv.h"
#include "util/TemplateWorkspace.h"

#include "docx/DocxBuilder.h"
#include "store/TemplateStore.h"
#include "templates/CatalogueChange.h"
#include "templates/FileSteps.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"
#include "templates/TemplateRegistration.h"

#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <memory>
#include <stdexcept>

#include <unistd.h>

using namespace vormid;

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<не прочитан>");
}

// A catalogue with the client template "Договор" (category A) and the standard "Приказ", each
// with its document, a source for new documents, and a data folder not made yet, whose trash
// the change must make.
class Fixture
{
public:
    explicit Fixture(bool server, const QString& database = {})
        : data(workspace.filePath(QStringLiteral("данные")))
        , m_env("XDG_DATA_HOME", QFile::encodeName(data))
    {
        if (server) {
            m_schema = std::make_unique<test::PostgresSchema>();
            QVERIFY2(m_schema->error().isEmpty(), qPrintable(m_schema->error()));
            catalogue = QStringLiteral("server:") + m_schema->connection();
            schema = m_schema.get();
            store = std::make_unique<store::TemplateStore>(store::StoreLocation::server(m_schema->connection()));
        } else {
            const QString file = database.isEmpty() ? workspace.databasePath() : database;
            catalogue = file;
            store = std::make_unique<store::TemplateStore>(file);
        }
        folder = workspace.templateFolder();
        // New documents come from Word documents, as registration takes only such; the state
        // shows their bytes by the source's name.
        for (const QString& name : {QStringLiteral("новый"), QStringLiteral("старый")}) {
            engine::DocxBuilder().paragraph(name.toStdString()).save(templates::toFsPath(source(name)));
            m_labels.insert(workspace.readFile(name + QStringLiteral(".docx")), name);
        }
        workspace.writeFile(QStringLiteral("приказ.docx"), "приказ");
        const qint64 contract = store->add_template(QStringLiteral("Договор"), QStringLiteral("услуги"));
        store->add_field(store->add_category(contract, QStringLiteral("A")), QStringLiteral("a1"));
        store->add_template_of_kind(QStringLiteral("Приказ"), QStringLiteral("кадры"), store::standardKind());
        workspace.writeFile(QStringLiteral("шаблоны/Договор.docx"), "старый");
        workspace.writeFile(QStringLiteral("шаблоны/Стандартный пакет/Приказ.docx"), "приказ");
    }

    QString source(const QString& name) const { return workspace.filePath(name + QStringLiteral(".docx")); }

    qint64 key(const QString& name) const
    {
        const QList<qint64> keys = store->template_keys(name);
        return keys.isEmpty() ? 0 : keys.constFirst();
    }

    // The arguments of change_template for an operation on this catalogue.
    QStringList operation(const QString& what) const
    {
        QStringList args{catalogue, folder, what};
        if (what == QLatin1String("edit"))
            args << QString::number(key(QStringLiteral("Договор"))) << QStringLiteral("Договор") << source(QStringLiteral("новый"));
        else if (what == QLatin1String("edit renamed"))
            args = QStringList{catalogue, folder, QStringLiteral("edit"), QString::number(key(QStringLiteral("Договор"))),
                               QStringLiteral("Акт"), source(QStringLiteral("новый"))};
        else if (what == QLatin1String("rename"))
            args << QStringLiteral("Договор") << QStringLiteral("Договор аренды");
        else if (what == QLatin1String("add"))
            args << QStringLiteral("Новый") << source(QStringLiteral("новый"));
        else if (what == QLatin1String("remove"))
            args << QString::number(key(QStringLiteral("Приказ")));
        return args;
    }

    // The rows, one template a line ("name|description|kind|categories"), then every file of
    // the template folder and of the trash, hidden ones included, with its content.
    QString state() const
    {
        QStringList lines;
        for (const store::TemplateRow& row : store->list_templates(store::TemplateFilter::all())) {
            QStringList categories;
            for (const store::CategoryRow& category : store->list_categories_of(row.key))
                categories << category.name;
            lines << QStringLiteral("%1|%2|%3|%4")
                         .arg(row.name, row.description, store->find_template(row.key)->kind, categories.join(','));
        }
        for (const QString& root : {folder, data}) {
            QStringList files;
            QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                // A trash record holds the time of the deletion.
                const QByteArray content = path.endsWith(QLatin1String(".trashinfo")) ? "запись" : contentOf(path);
                files << QDir(root).relativeFilePath(path) + QLatin1Char('=')
                             + m_labels.value(content, QString::fromUtf8(content));
            }
            files.sort();
            lines += files;
        }
        return lines.join(QLatin1Char('\n'));
    }

    test::TemplateWorkspace workspace;
    QString data;
    QString catalogue;
    QString folder;
    std::unique_ptr<store::TemplateStore> store;
    const test::PostgresSchema* schema = nullptr; // on a server

private:
    test::ScopedEnv m_env;
    std::unique_ptr<test::PostgresSchema> m_schema;
    QHash<QByteArray, QString> m_labels; // the contents of the Word documents, by what the state shows
};

// The state once the operation is done, from the state of a new fixture.
QString doneState(const QString& what)
{
    const QString contract = QStringLiteral("Договор|услуги|клиентский|A");
    const QString order = QStringLiteral("Приказ|кадры|стандарт|");
    const QString contractFile = QStringLiteral("Договор.docx=старый");
    const QString orderFile = QStringLiteral("Стандартный пакет/Приказ.docx=приказ");
    QStringList lines;
    if (what == QLatin1String("edit"))
        lines = {"Договор|правка|клиентский|B", order, "Договор.docx=новый", orderFile};
    else if (what == QLatin1String("edit renamed"))
        lines = {"Акт|правка|клиентский|B", order, "Акт.docx=новый", orderFile};
    else if (what == QLatin1String("rename"))
        lines = {"Договор аренды|услуги|клиентский|A", order, "Договор аренды.docx=старый", orderFile};
    else if (what == QLatin1String("add"))
        lines = {contract, order, "Новый|описание|клиентский|C", contractFile, "Новый.docx=новый", orderFile};
    else if (what == QLatin1String("remove"))
        lines = {contract, contractFile, "Trash/files/Приказ.docx=приказ", "Trash/info/Приказ.docx.trashinfo=запись"};
    else
        lines = {contract, order, contractFile, orderFile};
    return lines.join(QLatin1Char('\n'));
}

struct Ended
{
    bool crashed = false;
    int exitCode = -1;
    QString err;
};

// change_template with args; killed at crashAt when given, or after killAfterUs microseconds
// when that is not negative.
Ended change(const QStringList& args, const QString& crashAt = {}, int killAfterUs = -1)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!crashAt.isEmpty())
        env.insert(QStringLiteral("VORMID_TEST_CRASH_AT"), crashAt);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VORMID_CHANGE_TEMPLATE), args);
    if (!process.waitForStarted())
        return {};
    if (killAfterUs >= 0) {
        QThread::usleep(unsigned(killAfterUs));
        process.kill();
    }
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::CrashExit, process.exitCode(),
            QString::fromUtf8(process.readAllStandardError()).trimmed()};
}

} // namespace

class tst_CatalogueChange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedAtEachStep_data();
    void killedAtEachStep();
    void killedAtRandomMoments();
    void trashRecordCutShort_data();
    void trashRecordCutShort();
    void aLiveChangeIsLeftToItsWriter();
    void anotherCataloguesLeftoversStay();
    void olderVersionsLeftovers();
    void manyTemplatesInOneChange_data();
    void manyTemplatesInOneChange();
};

void tst_CatalogueChange::killedAtEachStep_data()
{
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("step");

    const QStringList writing{"rows", "writing", "written", "recorded", "placed", "committed", "published"};
    const QList<std::pair<QString, QStringList>> operations{
        {"edit", writing},
        {"edit renamed", writing},
        {"add", writing},
        {"rename", {"recorded", "placed", "committed", "published"}},
        {"remove", {"recorded", "reserved", "placed", "committed", "published"}},
    };
    for (const bool server : {false, true}) {
        for (const auto& [operation, steps] : operations) {
            for (const QString& step : steps) {
                const QString row = QStringLiteral("%1, %2, %3").arg(server ? "server" : "file", operation, step);
                QTest::newRow(qPrintable(row)) << server << operation << step;
            }
        }
    }
}

// Killed at a step, then the window opens: the change is done as a run without a kill does it,
// or undone to the last file, by whether its rows were committed.
void tst_CatalogueChange::killedAtEachStep()
{
    QFETCH(bool, server);
    QFETCH(QString, operation);
    QFETCH(QString, step);
    Fixture f(server);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(f.state(), doneState({}));

    const Ended killed = change(f.operation(operation), step);
    QVERIFY2(killed.crashed, qPrintable(killed.err));
    const Ended opened = change({f.catalogue, f.folder, QStringLiteral("finish")});
    QVERIFY2(!opened.crashed && opened.exitCode == 0, qPrintable(opened.err));

    const bool committed = step == QLatin1String("committed") || step == QLatin1String("published");
    QCOMPARE(f.state(), doneState(committed ? operation : QString()));
}

// Killed at any moment, on a file and on a server by turns: whole before or whole after,
// whichever it was, once the next change has looked. VORMID_KILL_ROUNDS sets how many kills
// (bench/kill-loop.sh runs many).
void tst_CatalogueChange::killedAtRandomMoments()
{
    const int rounds = qEnvironmentVariableIsSet("VORMID_KILL_ROUNDS") ? qEnvironmentVariableIntValue("VORMID_KILL_ROUNDS") : 10;
    const QStringList operations{"edit", "edit renamed", "add", "rename", "remove"};
    QRandomGenerator* random = QRandomGenerator::global();
    int cutShort = 0; // kills that left files of the change behind
    int undone = 0;
    for (int round = 0; round < rounds; ++round) {
        const QString operation = operations.at(random->bounded(int(operations.size())));
        Fixture f(round % 2 == 1);
        if (QTest::currentTestFailed())
            return;
        const Ended killed = change(f.operation(operation), {}, random->bounded(60000));
        cutShort += killed.crashed && !QDir(f.folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty();
        undone += f.state() == doneState({});
        // The next change: a template added under a name of its own.
        const Ended next = change({f.catalogue, f.folder, QStringLiteral("add"), QStringLiteral("Следующий"),
                                   f.source(QStringLiteral("старый"))});
        QVERIFY2(next.exitCode == 0, qPrintable(next.err));
        QString state = f.state();
        state.remove(QStringLiteral("\nСледующий|описание|клиентский|C")).remove(QStringLiteral("\nСледующий.docx=старый"));
        QVERIFY2(state == doneState(operation) || state == doneState({}),
                 qPrintable(QStringLiteral("round %1, %2 killed (crashed: %3):\n%4")
                                .arg(round).arg(operation).arg(killed.crashed).arg(state)));
    }
    qInfo("%d kills: %d left files of the change behind, %d found the catalogue as before", rounds, cutShort, undone);
}

void tst_CatalogueChange::trashRecordCutShort_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut short") << QByteArray("[Trash Info]\nPa");
}

// Killed between taking the trash record's name and writing its text (a moment too short to
// hit but by chance): the record, empty or cut short, goes with the undone change.
void tst_CatalogueChange::trashRecordCutShort()
{
    QFETCH(QByteArray, written);
    Fixture f(false);
    const Ended killed = change(f.operation(QStringLiteral("remove")), QStringLiteral("recorded"));
    QVERIFY2(killed.crashed, qPrintable(killed.err));
    QFile record(f.data + QStringLiteral("/Trash/info/Приказ.docx.trashinfo"));
    QVERIFY(record.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    QCOMPARE(record.write(written), qint64(written.size()));
    record.close();

    const Ended opened = change({f.catalogue, f.folder, QStringLiteral("finish")});
    QVERIFY2(!opened.crashed && opened.exitCode == 0, qPrintable(opened.err));
    QCOMPARE(f.state(), doneState({}));
}

// Two workstations of a server catalogue: one holds its change before the commit while the
// other begins one, which waits for the first's commit instead of taking its files for a dead
// change's leftovers.
void tst_CatalogueChange::aLiveChangeIsLeftToItsWriter()
{
    Fixture f(true);
    if (QTest::currentTestFailed())
        return;
    const auto workstation = [&f](const QString& name, QStringList args) {
        args[0] = QStringLiteral("server:") + f.schema->connection(name);
        return args;
    };
    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VORMID_TEST_PAUSE_AT"), QStringLiteral("placed"));
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(VORMID_CHANGE_TEMPLATE), workstation(QStringLiteral("first"), f.operation(QStringLiteral("add"))));
    QVERIFY(first.waitForReadyRead(30000));
    QCOMPARE(first.readLine(), QByteArray("paused\n"));

    QProcess second;
    second.start(QStringLiteral(VORMID_CHANGE_TEMPLATE), workstation(QStringLiteral("second"), f.operation(QStringLiteral("rename"))));
    const QString waiting = QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE application_name = $1"
                                           " AND wait_event_type = 'Lock'");
    QTRY_COMPARE_WITH_TIMEOUT(f.schema->sql(waiting, {f.schema->name() + QStringLiteral("_second")}).value(0).value(0),
                              QStringLiteral("1"), 20000);
    first.write("go\n");
    QVERIFY(first.waitForFinished(30000) && second.waitForFinished(30000));
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(f.state(), QStringLiteral("Договор аренды|услуги|клиентский|A\nПриказ|кадры|стандарт|\nНовый|описание|клиентский|C\n"
                                       "Договор аренды.docx=старый\nНовый.docx=новый\nСтандартный пакет/Приказ.docx=приказ"));
}

// A template folder that two catalogues share by mistake: what a change of one left is the
// other's to leave alone, until the first looks again.
void tst_CatalogueChange::anotherCataloguesLeftoversStay()
{
    Fixture f(false);
    const QString other = f.workspace.filePath(QStringLiteral("другая.mdb"));
    {
        store::TemplateStore otherStore(other);
        otherStore.open();
    }
    QStringList args{other, f.folder, QStringLiteral("add"), QStringLiteral("Чужой"), f.source(QStringLiteral("новый"))};
    QVERIFY(change(args, QStringLiteral("placed")).crashed);
    const QStringList left = QDir(f.folder).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left.filter(QStringLiteral("Чужой")).size(), 2); // the document and its pending name
    QCOMPARE(left.filter(QStringLiteral(".change")).size(), 1);

    QCOMPARE(change(f.operation(QStringLiteral("rename"))).exitCode, 0);
    QCOMPARE(QDir(f.folder).entryList(QDir::Files | QDir::Hidden).size(), left.size());

    QCOMPARE(change({other, f.folder, QStringLiteral("finish")}).exitCode, 0);
    QCOMPARE(f.state(), doneState(QStringLiteral("rename")));
}

// What a change of an older version that died left: a new document's second name, new content
// not yet in place, the former document kept aside.
void tst_CatalogueChange::olderVersionsLeftovers()
{
    Fixture f(false);
    const QString contract = f.folder + QStringLiteral("/Договор.docx");
    const QString order = templates::standardPackage(f.folder) + QStringLiteral("/Приказ.docx");
    // Committed, its second name left.
    QVERIFY(::link(QFile::encodeName(contract).constData(), QFile::encodeName(test::olderPendingPath(contract)).constData()) == 0);
    f.workspace.writeFile(QStringLiteral("шаблоны/.Договор.docx.editing"), "не дописан");
    // The document replaced and the former one kept: whether the rows followed is not known.
    QVERIFY(QFile::rename(order, templates::standardPackage(f.folder) + QStringLiteral("/.Приказ.docx.previous")));
    f.workspace.writeFile(QStringLiteral("шаблоны/Стандартный пакет/Приказ.docx"), "заменён");

    QCOMPARE(change({f.catalogue, f.folder, QStringLiteral("finish")}).exitCode, 0);
    QCOMPARE(f.state(), QStringLiteral("Договор|услуги|клиентский|A\nПриказ|кадры|стандарт|\nДоговор.docx=старый\n"
                                       "Стандартный пакет/Приказ.docx=заменён\n"
                                       "Trash/files/Приказ.docx=приказ\nTrash/info/Приказ.docx.trashinfo=запись"));
}

void tst_CatalogueChange::manyTemplatesInOneChange_data()
{
    QTest::addColumn<bool>("lastInTheWay");
    QTest::newRow("all in place") << false;
    QTest::newRow("the last refused: none") << true;
}

// An import adds many templates with their documents as one change: all of them, or none.
void tst_CatalogueChange::manyTemplatesInOneChange()
{
    QFETCH(bool, lastInTheWay);
    constexpr int kCount = 120;
    Fixture f(false);
    if (lastInTheWay)
        f.workspace.writeFile(QStringLiteral("шаблоны/Стандартный пакет/Бланк %1.docx").arg(kCount - 1), "чужой");
    const QString before = f.state();
    try {
        templates::CatalogueChange change(*f.store, f.folder);
        for (int i = 0; i < kCount; ++i) {
            const templates::NewTemplate added{QStringLiteral("Бланк %1").arg(i), QStringLiteral("из базы Access"),
                                               store::standardKind(), {}, f.source(QStringLiteral("приказ"))};
            templates::addTemplate(change, added, [&added](const QString& path) {
                templates::copyFileVerbatim(added.sourceDocument, path);
            });
        }
        change.commit();
        QVERIFY(!lastInTheWay);
    } catch (const std::runtime_error& e) {
        QVERIFY2(lastInTheWay, e.what());
        QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("уже есть файл")), e.what());
    }
    if (lastInTheWay) {
        QCOMPARE(f.state(), before);
        return;
    }
    QCOMPARE(f.store->list_templates(store::TemplateFilter::ofKind(store::standardKind())).size(), kCount + 1);
    const QStringList files = QDir(templates::standardPackage(f.folder)).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(files.size(), kCount + 1);
    QVERIFY(QDir(f.folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".change")).isEmpty());
}

QTEST_GUILESS_MAIN(tst_CatalogueChange)
#include "tst_CatalogueChange.moc"
