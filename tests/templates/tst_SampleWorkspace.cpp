// The sample workspace: a new working folder with templates to try the program on.

#include "util/DocxPackage.h"
#include "util/TemplateWorkspace.h"

#include "docx/WordApplication.h"
#include "store/TemplateStore.h"
#include "templates/DocumentProduction.h"
#include "templates/PathRules.h"
#include "templates/SampleWorkspace.h"
#include "templates/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <exception>

#include <unistd.h>

using namespace vormid;

namespace {

// The sample made in working, its folders in folder (by default working too); what went
// wrong, when it refused.
struct Run
{
    // Stays false when the call threw. The sample is then still default-constructed, so tests
    // check made before they read any of its paths.
    bool made = false;
    templates::SampleWorkspace sample;
    QString error;
};

// Turns a refusal into data: an exception ends up as text in error, so a test can check a failed
// run as easily as a good one. An empty folder stands for the working folder itself, the ordinary
// case where the catalogue, the settings and the documents lie together.
Run runSample(const QString& working, const QString& folder = {})
{
    Run run;
    try {
        run.sample = templates::createSampleWorkspace(working, folder.isEmpty() ? working : folder);
        run.made = true;
    } catch (const std::exception& e) {
        run.error = QString::fromUtf8(e.what());
    }
    return run;
}

// A snapshot of a folder tree for comparing before and after. An entry is its path, an @ and its
// size, and subfolders are listed too, so a file added, removed or resized shows up. A change that
// keeps the size does not, which is why tests that care about content read the file as well.
QStringList allFiles(const QString& folder)
{
    QStringList files;
    // Hidden entries matter because the names used while building begin with a dot. Without
    // NoDotAndDotDot the recursion below would enter "." and never end.
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        files.append(info.filePath() + QLatin1Char('@') + QString::number(info.size()));
        if (info.isDir())
            files += allFiles(info.filePath());
    }
    return files;
}

} // namespace

class tst_SampleWorkspace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void preparesAWorkspace();
    void leavesAPreparedWorkspaceAlone();
    void fillsACatalogueWithoutTemplates();
    void firstStart_data();
    void firstStart();
    void inAFolderOfItsOwnKeepingDocumentsThere();
    void aSampleTemplateFillsCompletely();
    void filesInTheWayOfANewWorkspace_data();
    void filesInTheWayOfANewWorkspace();
};

void tst_SampleWorkspace::preparesAWorkspace()
{
    QTemporaryDir dir;
    const Run run = runSample(dir.path());
    QVERIFY2(run.made, qPrintable(run.error));

    const QString templates = dir.filePath(QStringLiteral("templates"));
    const QString documents = dir.filePath(QStringLiteral("documents"));
    QCOMPARE(templates::readSettingLine(dir.filePath(QStringLiteral("way.txt"))), templates);
    QCOMPARE(templates::readSettingLine(dir.filePath(QStringLiteral("way_doc.txt"))), documents);
    QVERIFY(QFileInfo(documents).isDir());
    QVERIFY(QDir(documents).isEmpty());

    // The catalogue is read back through a store of its own, so these checks see what was written
    // to the file and not what the run reported about itself.
    store::TemplateStore store(dir.filePath(QStringLiteral("Vormid_DB.mdb")));
    const QList<store::TemplateRow> standard = store.list_templates(store::TemplateFilter::ofKind(store::standardKind()));
    const QList<store::TemplateRow> client = store.list_templates(store::TemplateFilter::ofKind(store::clientKind()));
    QCOMPARE(standard.size(), 2);
    QCOMPARE(client.size(), 2);
    // Two and two make four: the unfiltered list proves that no template of some other kind
    // slipped in beside the two kinds counted above.
    QCOMPARE(store.list_templates(store::TemplateFilter::all()).size(), 4);

    for (const store::TemplateRow& row : standard) {
        QVERIFY(!row.description.isEmpty());
        // Standard documents lie in a subfolder of the template folder, while client documents lie
        // directly in it, as the path built in the next loop shows.
        const QString path = templates + QStringLiteral("/Стандартный пакет/") + row.name + QStringLiteral(".docx");
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QVERIFY(store.list_categories(row.name).isEmpty());
    }
    for (const store::TemplateRow& row : client) {
        QVERIFY(!row.description.isEmpty());
        const QList<store::CategoryRow> categories = store.list_categories(row.name);
        QVERIFY(categories.size() >= 3);
        // Counted across all categories of the template, because anchors are numbered through the
        // whole document and do not start again in a new category. Categories with 3, 2 and 4
        // fields would need anchors 1 to 9.
        unsigned fields = 0;
        for (const store::CategoryRow& category : categories) {
            const auto count = store.list_fields(category.id).size();
            QVERIFY(count >= 1 && count <= 5);
            fields += unsigned(count);
        }
        // Every field has its anchor, and no anchor lacks a field.
        const QString path = templates + QLatin1Char('/') + row.name + QStringLiteral(".docx");
        engine::WordApplication word;
        word.open(templates::toFsPath(path));
        const std::map<unsigned, std::size_t> anchors = word.anchors();
        // The three comparisons together prove the numbering has no gap. Map keys are distinct and
        // sorted, so 9 keys with 1 the lowest and 9 the highest can only be 1 to 9. The size goes
        // first: a failed QCOMPARE leaves the function, so begin() and rbegin() are not
        // dereferenced on an empty map.
        QCOMPARE(anchors.size(), std::size_t(fields));
        QCOMPARE(anchors.begin()->first, 1u);
        QCOMPARE(anchors.rbegin()->first, fields);
        // Anchors in the body, in a table and in the header.
        QVERIFY(test::docxHeaderText(path).contains(QStringLiteral("<q")));
        QVERIFY(test::docxTableAnchors(path) > 0);
    }
}

void tst_SampleWorkspace::leavesAPreparedWorkspaceAlone()
{
    QTemporaryDir dir;
    QVERIFY(runSample(dir.path()).made);
    // Taken after the first run and before the second, so it covers the database, both setting
    // files and the documents.
    const QStringList before = allFiles(dir.path());

    const Run again = runSample(dir.path());
    QVERIFY(!again.made);
    // The refusal must name the file that stands in the way, so that the user can tell what is
    // already there.
    QVERIFY2(again.error.contains(QStringLiteral("Vormid_DB.mdb")), qPrintable(again.error));
    QCOMPARE(allFiles(dir.path()), before);
}

// An empty catalogue, made by vormid-cli init or an earlier start, gets the templates: the same
// file, under its write lock.
void tst_SampleWorkspace::fillsACatalogueWithoutTemplates()
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("Vormid_DB.mdb"));
    // Opening the store is enough to create a catalogue without templates. The temporary store is
    // destroyed at the end of this statement, before the sample is made in the same file.
    store::TemplateStore(database).open();
    const Run run = runSample(dir.path());
    QVERIFY2(run.made, qPrintable(run.error));
    QCOMPARE(run.sample.database, database);
    QCOMPARE(store::TemplateStore(database).list_templates(store::TemplateFilter::all()).size(), 4);
    QCOMPARE(templates::readSettingLine(dir.filePath(QStringLiteral("way.txt"))), dir.filePath(QStringLiteral("templates")));
    // With QDir::Files the Hidden flag adds hidden files to the ordinary ones instead of selecting
    // them, so the pattern then keeps just the names that begin with a dot.
    QStringList hidden = QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).filter(QRegularExpression(QStringLiteral("^\\.")));
    QCOMPARE(hidden, QStringList{}); // nothing built aside
}

void tst_SampleWorkspace::firstStart_data()
{
    // Either a word that firstStart() knows (empty, template, foreign) or the name of a setting
    // file to create. An empty string leaves the folder as it is.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("first");
    QTest::newRow("nothing there") << "" << true;
    QTest::newRow("an empty catalogue") << "empty" << true;
    QTest::newRow("only way_doc.txt") << "way_doc.txt" << true;
    QTest::newRow("a template in the catalogue") << "template" << false;
    // The file's presence decides, not its content: a blank way.txt still ends the first start,
    // whereas way_doc.txt in the row above does not.
    QTest::newRow("way.txt, even blank") << "way.txt" << false;
    QTest::newRow("db.txt") << "db.txt" << false;
    QTest::newRow("a file that is no catalogue") << "foreign" << false;
}

void tst_SampleWorkspace::firstStart()
{
    QFETCH(QString, setup);
    QFETCH(bool, first);
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("Vormid_DB.mdb"));
    // The order of the branches matters. The three known words are tried first, and whatever else
    // is not empty is taken as a file name and written with a blank line, so a new word needs its
    // own branch before the last one.
    if (setup == QLatin1String("empty"))
        store::TemplateStore(database).open();
    else if (setup == QLatin1String("template"))
        store::TemplateStore(database).add_template(QStringLiteral("Акт"), QString());
    else if (setup == QLatin1String("foreign"))
        templates::writeSettingLine(database, QStringLiteral("это не база"));
    else if (!setup.isEmpty())
        templates::writeSettingLine(dir.filePath(setup), QString());
    QCOMPARE(templates::isFirstStart(dir.path()), first);
}

void tst_SampleWorkspace::inAFolderOfItsOwnKeepingDocumentsThere()
{
    // A sample made before, its contract edited by the user, and a new working folder.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Документы/Vormid"));
    const QString contract = folder + QStringLiteral("/templates/Договор оказания услуг.docx");
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/templates")));
    {
        // The inner block closes the file at its end. The text is then on disk before the sample
        // is made, and the later comparison does not depend on buffered bytes.
        QFile file(contract);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("правленый договор");
    }
    const QString working = dir.filePath(QStringLiteral("работа"));
    QVERIFY(QDir().mkpath(working));

    const Run run = runSample(working, folder);
    QVERIFY2(run.made, qPrintable(run.error));
    // One document kept and three created account for the four templates. The kept one still gets
    // its catalogue row, as the count of 4 below shows.
    QCOMPARE(run.sample.keptTemplates, QStringList{contract});
    QCOMPARE(run.sample.createdTemplates.size(), 3);
    QFile kept(contract);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("правленый договор"));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/templates/Служебная записка.docx")));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/templates/Стандартный пакет/Доверенность.docx")));
    // The settings stay in the working folder but point to the other one. This link is how the two
    // folders belong together, so both lines must hold the full path.
    QCOMPARE(templates::readSettingLine(working + QStringLiteral("/way.txt")), folder + QStringLiteral("/templates"));
    QCOMPARE(templates::readSettingLine(working + QStringLiteral("/way_doc.txt")), folder + QStringLiteral("/documents"));
    QCOMPARE(store::TemplateStore(working + QStringLiteral("/Vormid_DB.mdb")).list_templates(store::TemplateFilter::all()).size(), 4);
    QVERIFY(!QFileInfo::exists(working + QStringLiteral("/templates")));
}

void tst_SampleWorkspace::aSampleTemplateFillsCompletely()
{
    QTemporaryDir dir;
    const Run run = runSample(dir.path());
    QVERIFY2(run.made, qPrintable(run.error));

    store::TemplateStore store(run.sample.database);
    for (const store::TemplateRow& row : store.list_templates(store::TemplateFilter::ofKind(store::clientKind()))) {
        // A value for every field, in the order the filling window shows them.
        QStringList values;
        // One flat list: the fields of the first category, then those of the second, and so on.
        // The text is numbered from the list's size before the append, so the first field gets
        // "значение 1" and the last one carries the total.
        for (const store::CategoryRow& category : store.list_categories(row.name)) {
            for (qsizetype i = 0; i < store.list_fields(category.id).size(); ++i)
                values << QStringLiteral("значение %1").arg(values.size() + 1);
        }
        const QString saved = templates::produceDocument(run.sample.templateFolder, run.sample.documentFolder, row.name,
                                                         QStringLiteral("Пример"), values);

        QCOMPARE(saved, dir.filePath(QStringLiteral("documents/") + row.name + QStringLiteral("/Пример.docx")));
        engine::WordApplication word;
        word.open(templates::toFsPath(saved));
        // No anchor left means no field went without a value. Finding the last value in the text
        // also shows that the list was used to its end.
        QVERIFY(word.anchors().empty());
        QVERIFY(test::docxText(saved).contains(values.last()));
    }
}

void tst_SampleWorkspace::filesInTheWayOfANewWorkspace_data()
{
    QTest::addColumn<bool>("leftovers");
    QTest::newRow("what a run that died left") << true;
    QTest::newRow("a file of the user's") << false;
}

void tst_SampleWorkspace::filesInTheWayOfANewWorkspace()
{
    QFETCH(bool, leftovers);
    QTemporaryDir dir;
    QVERIFY(runSample(dir.path()).made);
    // The documents stay without a database: files of the user's, unless a run (of an older version) that died
    // before its end left each under its pending name too, and the database it was building.
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("Vormid_DB.mdb"))));
    const QString userFile = dir.filePath(QStringLiteral("templates/Договор оказания услуг.docx"));
    QStringList documents;
    // Snapshot entries end in "@size", so ".docx@" picks the documents and skips folders. Cutting
    // at the last @ gives the path back even if the temporary folder has an @ in its own name.
    for (const QString& file : allFiles(dir.filePath(QStringLiteral("templates")))) {
        if (file.contains(QStringLiteral(".docx@")))
            documents << file.left(file.lastIndexOf(QLatin1Char('@')));
    }
    QCOMPARE(documents.size(), 4);
    if (leftovers) {
        for (const QString& document : documents) {
            // A hard link gives one file two names, so the pending name and the final name share
            // the same content. link() takes raw bytes, hence encodeName, and returns 0 on
            // success.
            QVERIFY(::link(QFile::encodeName(document).constData(),
                           QFile::encodeName(test::olderPendingPath(document)).constData()) == 0);
        }
        // A few bytes of text with no tables behind them. The new run cannot continue from this
        // file and has to build the catalogue afresh, which the count of four templates confirms.
        QFile building(dir.filePath(QStringLiteral(".Vormid_DB.mdb.sample")));
        QVERIFY(building.open(QIODevice::WriteOnly));
        building.write("SQLite format 3");
    } else {
        QFile file(userFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("the user's own");
    }

    const Run run = runSample(dir.path());
    QVERIFY2(run.made, qPrintable(run.error));
    if (leftovers) {
        QCOMPARE(store::TemplateStore(dir.filePath(QStringLiteral("Vormid_DB.mdb"))).list_templates(store::TemplateFilter::all()).size(), 4);
        // Both kinds of leftover must be gone after a good run. The names start with a dot in the
        // case of the database, so this relies on allFiles() listing hidden entries.
        for (const QString& file : allFiles(dir.path()))
            QVERIFY2(!file.contains(QStringLiteral(".adding")) && !file.contains(QStringLiteral(".sample")), qPrintable(file));
        return;
    }
    // Never overwritten: the user's document stays as it is, and the sample takes it.
    QVERIFY(run.sample.keptTemplates.contains(userFile));
    QFile kept(userFile);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("the user's own"));
    QCOMPARE(store::TemplateStore(dir.filePath(QStringLiteral("Vormid_DB.mdb"))).list_templates(store::TemplateFilter::all()).size(), 4);
}

QTEST_GUILESS_MAIN(tst_SampleWorkspace)
#include "tst_SampleWorkspace.moc"
