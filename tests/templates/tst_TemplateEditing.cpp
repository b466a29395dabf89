// Editing and deleting a template without a window: rows and document together or not at
// all, found by the template's key, documents produced earlier never touched, the trash, and
// two edits onto one name at once.

#include "util/DocxPackage.h"
#include "util/RefuseStatements.h"
#include "util/ReleasedTogether.h"
#include "util/TemplateWorkspace.h"

#include "docx/DocxBuilder.h"
#include "store/TemplateStore.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"
#include "templates/TemplateEditing.h"
#include "templates/TemplateRegistration.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace vormid;

namespace {

// "A:a1,a2;B:b1": categories with their fields, in order; "B*" marks a repeating category and
// "a2=Сумма" gives a field a type other than "Текст".
QList<templates::NewCategory> categoriesOf(const QString& text)
{
    // Empty parts are skipped, so an empty string gives no categories at all, which is what a
    // standard template has.
    QList<templates::NewCategory> categories;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList nameAndFields = part.split(QLatin1Char(':'));
        templates::NewCategory category{nameAndFields.at(0), {}};
        // The mark is cut off before the name is stored: "B*" becomes the name "B" with repeating
        // set.
        if (category.name.endsWith(QLatin1Char('*'))) {
            category.name.chop(1);
            category.repeating = true;
        }
        // value(1) yields an empty string when there is no colon, so a bare "A" is a category
        // without fields instead of an index out of range.
        for (const QString& field : nameAndFields.value(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // Fields and types are parallel lists and must grow together. "a2=Сумма" appends "a2"
            // and "Сумма", a plain "a1" appends "a1" and "Текст".
            category.fields << field.section(QLatin1Char('='), 0, 0);
            category.types << (field.contains(QLatin1Char('=')) ? field.section(QLatin1Char('='), 1) : QStringLiteral("Текст"));
        }
        categories.append(category);
    }
    return categories;
}

// The reverse of categoriesOf(), so expected values can be written in the same short form:
// "A:a1,a2=Сумма;B*:b1" read in and written out again gives the same text.
QString textOf(const QList<templates::NewCategory>& categories)
{
    QStringList parts;
    for (const templates::NewCategory& category : categories) {
        QStringList fields;
        for (qsizetype i = 0; i < category.fields.size(); ++i) {
            // A types list shorter than the fields counts as "Текст" for the rest. That type is
            // left out of the text, so both ways of saying it compare equal.
            const QString type = category.types.value(i, QStringLiteral("Текст"));
            fields << category.fields[i] + (type == QStringLiteral("Текст") ? QString() : QLatin1Char('=') + type);
        }
        parts << category.name + (category.repeating ? QStringLiteral("*") : QString()) + QLatin1Char(':')
                     + fields.join(QLatin1Char(','));
    }
    return parts.join(QLatin1Char(';'));
}

// A working directory with a template folder, a document folder holding a document produced
// earlier, the client template "Договор" (A: a1, a2; B: b1) and the standard template
// "Приказ", both registered with their documents, and a second source document.
class Fixture
{
public:
    Fixture()
        : m_folder(workspace.templateFolder())
    {
        // The two sources differ in one word, so the text of a template's document tells which of
        // them it was made from.
        engine::DocxBuilder().paragraph("старый <q1>").save(templates::toFsPath(oldSource()));
        engine::DocxBuilder().paragraph("новый <q1>").save(templates::toFsPath(newSource()));
        templates::registerTemplate(store, folder(),
                                    {QStringLiteral("Договор"), QStringLiteral("услуги"), store::clientKind(),
                                     categoriesOf(QStringLiteral("A:a1,a2;B:b1")), oldSource()},
                                    templates::SourceCopy::Saved);
        templates::registerTemplate(store, folder(),
                                    {QStringLiteral("Приказ"), QStringLiteral("кадры"), store::standardKind(), {},
                                     oldSource()},
                                    templates::SourceCopy::Verbatim);
        // Produced documents lie beside the template folder and not in it. files() therefore does
        // not see them, and producedUntouched() looks at this one separately.
        QDir().mkpath(workspace.filePath(QStringLiteral("документы/Договор")));
        workspace.writeFile(QStringLiteral("документы/Договор/Первый.docx"), "produced");
    }

    QString folder() const { return m_folder; }
    QString oldSource() const { return workspace.filePath(QStringLiteral("старый.docx")); }
    QString newSource() const { return workspace.filePath(QStringLiteral("новый.docx")); }

    // Returns 0 when no template has the name. When several share it, the first key is taken, so a
    // test that needs the other one must keep the key it got on adding it.
    qint64 key(const QString& name) const
    {
        const QList<qint64> keys = store.template_keys(name);
        return keys.isEmpty() ? 0 : keys.constFirst();
    }

    // Every file under the template folder with its size, hidden ones included.
    QStringList files() const
    {
        // Paths are relative to the template folder, as in "Стандартный пакет/Приказ.docx@1234".
        // QDirIterator promises no order, so the list is sorted before it is compared.
        QStringList found;
        QDirIterator it(folder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            found << QDir(folder()).relativeFilePath(path) + QLatin1Char('@') + QString::number(it.fileInfo().size());
        }
        found.sort();
        return found;
    }

    // The whole catalogue as text: every template with its categories and fields.
    QString catalogue() const
    {
        QStringList lines;
        for (const store::TemplateRow& row : store.list_templates(store::TemplateFilter::all())) {
            // Each row is read through storedTemplate(), so the text also covers categories, field
            // types and repeating marks. The fixture's client template gives
            // "Договор|услуги|клиентский|A:a1,a2;B:b1". A standard one ends in a bare bar, since
            // it has no categories.
            const templates::NewTemplate t = templates::storedTemplate(store, folder(), row.key);
            lines << QStringLiteral("%1|%2|%3|%4").arg(t.name, t.description, t.kind, textOf(t.categories));
        }
        return lines.join(QLatin1Char('\n'));
    }

    bool producedUntouched() const
    {
        return workspace.readFile(QStringLiteral("документы/Договор/Первый.docx")) == "produced";
    }

    // Members are built in the order they are declared: the store needs the workspace for its
    // database path, and m_folder needs it for the template folder. Moving the workspace below
    // either of them would use it before it exists.
    test::TemplateWorkspace workspace;
    // Mutable so that the const helpers above can query it.
    mutable store::TemplateStore store{workspace.databasePath()};

private:
    QString m_folder;
};

} // namespace

class tst_TemplateEditing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void storedAsRegistered();
    void edits_data();
    void edits();
    void failedEditChangesNothing_data();
    void failedEditChangesNothing();
    void deleteMovesTheDocumentToTheTrash();
    void deleteWithoutDocument();
    void failedDeleteChangesNothing();
    void sharedNameTouchesOnlyTheOneChosen();
    void twoEditsOntoOneNameAtOnce();

private:
    QTemporaryDir m_dataHome; // the desktop's trash lies under it
};

void tst_TemplateEditing::initTestCase()
{
    QVERIFY(m_dataHome.isValid());
    // Must be set before anything is moved to the trash. It points the desktop's trash into a
    // temporary folder, so the tests neither fill the real one nor depend on what is in it.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
}

// Qt Test runs this before every test function and every data row. An emptied trash keeps names
// predictable: with an earlier "Договор.docx" still there, the next one would be filed under
// another name. A trash that does not exist yet counts as removed.
void tst_TemplateEditing::init()
{
    QVERIFY(QDir(m_dataHome.filePath(QStringLiteral("Trash"))).removeRecursively());
}

void tst_TemplateEditing::storedAsRegistered()
{
    Fixture f;
    const templates::NewTemplate contract = templates::storedTemplate(f.store, f.folder(), f.key(QStringLiteral("Договор")));
    QCOMPARE(contract.name, QStringLiteral("Договор"));
    QCOMPARE(contract.description, QStringLiteral("услуги"));
    QCOMPARE(contract.kind, store::clientKind());
    QCOMPARE(textOf(contract.categories), QStringLiteral("A:a1,a2;B:b1"));
    // A stored template names its own copy in the template folder, not the source it was
    // registered from. edits() relies on this: leaving sourceDocument alone means keeping the
    // present document.
    QCOMPARE(contract.sourceDocument, f.folder() + QStringLiteral("/Договор.docx"));
    // No template folder: no document to name.
    QCOMPARE(templates::storedTemplate(f.store, QString(), f.key(QStringLiteral("Договор"))).sourceDocument, QString());
    try {
        // The fixture has two templates, so the key 999 belongs to none. The call must throw
        // instead of returning an empty template.
        templates::storedTemplate(f.store, f.folder(), 999);
        QFAIL("found a template that is not there");
    } catch (const std::runtime_error& e) {
        QCOMPARE(QString::fromUtf8(e.what()), templates::templateGoneMessage());
    }
}

void tst_TemplateEditing::edits_data()
{
    QTest::addColumn<QString>("original");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("categories");
    QTest::addColumn<bool>("newSource");
    QTest::addColumn<QString>("catalogue");
    // Written in the sorted order that files() returns, without sizes. A leftover under the old
    // name would make the list longer and fail the row.
    QTest::addColumn<QStringList>("documents"); // the template folder's documents afterwards
    QTest::addColumn<QString>("text");          // the edited template's document

    // The line of the template that is not edited. It is expected unchanged in the rows that edit
    // "Договор".
    const QString other = QStringLiteral("Приказ|кадры|стандарт|");
    const QString standardDocument = QStringLiteral("Стандартный пакет/Приказ.docx");
    QTest::newRow("rename") << "Договор" << "Договор поставки" << "A:a1,a2;B:b1" << false
                            << "Договор поставки|правка|клиентский|A:a1,a2;B:b1\n" + other
                            << QStringList{"Договор поставки.docx", standardDocument} << "старый <q1>\n";
    // The new name equals the old one when letter case is ignored, so the template must not be
    // taken for a duplicate of itself. One file remains, under the new spelling.
    QTest::newRow("rename in letter case") << "Договор" << "ДОГОВОР" << "A:a1,a2;B:b1" << false
                                           << "ДОГОВОР|правка|клиентский|A:a1,a2;B:b1\n" + other
                                           << QStringList{"ДОГОВОР.docx", standardDocument} << "старый <q1>\n";
    QTest::newRow("field renamed") << "Договор" << "Договор" << "A:a1,Сумма;B:b1" << false
                                   << "Договор|правка|клиентский|A:a1,Сумма;B:b1\n" + other
                                   << QStringList{"Договор.docx", standardDocument} << "старый <q1>\n";
    // A field more does not touch the document: its text still has the single anchor it was saved
    // with.
    QTest::newRow("field added") << "Договор" << "Договор" << "A:a1,a2,a3;B:b1" << false
                                 << "Договор|правка|клиентский|A:a1,a2,a3;B:b1\n" + other
                                 << QStringList{"Договор.docx", standardDocument} << "старый <q1>\n";
    QTest::newRow("a repeating category, kinds kept")
        << "Договор" << "Договор" << "A:a1,a2=Сумма;B*:b1,b2=Число" << false
        << "Договор|правка|клиентский|A:a1,a2=Сумма;B*:b1,b2=Число\n" + other << QStringList{"Договор.docx", standardDocument}
        << "старый <q1>\n";
    // Dropping a category must take its fields along and leave the other one, with its field, as
    // it was.
    QTest::newRow("category removed") << "Договор" << "Договор" << "B:b1" << false
                                      << "Договор|правка|клиентский|B:b1\n" + other
                                      << QStringList{"Договор.docx", standardDocument} << "старый <q1>\n";
    QTest::newRow("new source") << "Договор" << "Договор" << "A:a1,a2;B:b1" << true
                                << "Договор|правка|клиентский|A:a1,a2;B:b1\n" + other
                                << QStringList{"Договор.docx", standardDocument} << "новый <q1>\n";
    QTest::newRow("new source and name") << "Договор" << "Акт" << "C:c1" << true
                                         << "Акт|правка|клиентский|C:c1\n" + other
                                         << QStringList{"Акт.docx", standardDocument} << "новый <q1>\n";
    // The category "X:x1" is handed in, yet the expected line ends in a bare bar: a standard
    // template is stored without categories. Its document also stays in the subfolder.
    QTest::newRow("standard: name and document") << "Приказ" << "Приказ о приёме" << "X:x1" << true
                                                 << "Договор|услуги|клиентский|A:a1,a2;B:b1\n"
                                                        "Приказ о приёме|правка|стандарт|"
                                                 << QStringList{"Договор.docx", "Стандартный пакет/Приказ о приёме.docx"}
                                                 << "новый <q1>\n";
}

void tst_TemplateEditing::edits()
{
    QFETCH(QString, original);
    QFETCH(QString, name);
    QFETCH(QString, categories);
    QFETCH(bool, newSource);
    QFETCH(QString, catalogue);
    QFETCH(QStringList, documents);
    QFETCH(QString, text);
    Fixture f;
    // Taken before the edit, because the name may change. The key is what still finds the template
    // afterwards.
    const qint64 key = f.key(original);
    // Starting from the stored template and changing parts of it keeps the kind, and keeps the
    // document unless a new source is set.
    templates::NewTemplate edited = templates::storedTemplate(f.store, f.folder(), key);
    edited.name = name;
    edited.description = QStringLiteral("правка");
    edited.categories = categoriesOf(categories);
    if (newSource)
        edited.sourceDocument = f.newSource();

    templates::updateTemplate(f.store, f.folder(), key, edited, templates::SourceCopy::Saved);

    // The same template (its key), and a standard template keeps its place in the set.
    QCOMPARE(f.key(name), key);
    QCOMPARE(f.catalogue(), catalogue);
    QStringList files = f.files();
    // Sizes are cut off here because a renamed or replaced document is judged by its name and
    // text, not by a byte count.
    for (QString& file : files)
        file = file.section(QLatin1Char('@'), 0, 0);
    QCOMPARE(files, documents);
    QCOMPARE(test::docxText(templates::storedTemplate(f.store, f.folder(), key).sourceDocument), text);
    QVERIFY(f.producedUntouched());
}

void tst_TemplateEditing::failedEditChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message"); // a part of the message

    // The stored name is "Приказ", and that template is a standard one. The refusal thus shows
    // that names are compared without letter case and across both kinds.
    QTest::newRow("name of another template") << "приказ" << "" << templates::duplicateNameMessage();
    // The slash would make the name a path with a folder in it, so it cannot serve as a file name.
    QTest::newRow("no file name") << "a/b" << "" << templates::invalidNameMessage();
    QTest::newRow("a file of the user's in the way") << "Чужой" << "occupied" << "В папке шаблонов уже есть файл";
    QTest::newRow("source gone") << "Договор" << "no source" << "новый.docx";
    // A setup with " ON " in it is passed to refuseStatements() as it stands: the statement, then
    // the table. These rows let the edit get as far as that statement and then fail it, with the
    // expected text in the message.
    QTest::newRow("store fails at a field, renamed with new source") << "Акт" << "INSERT ON poles" << "диск переполнен";
    QTest::newRow("store fails at a field, same name") << "Договор" << "INSERT ON poles" << "диск переполнен";
    QTest::newRow("store fails removing the categories") << "Акт" << "DELETE ON categories" << "диск переполнен";
    // Reached because the edited category is "C*": without a repeating category there would be no
    // mark to insert.
    QTest::newRow("store fails at the mark") << "Акт" << "INSERT ON vormid_repeating" << "диск переполнен";
}

void tst_TemplateEditing::failedEditChangesNothing()
{
    QFETCH(QString, name);
    QFETCH(QString, setup);
    QFETCH(QString, message);
    Fixture f;
    if (setup == QLatin1String("occupied"))
        f.workspace.writeFile(QStringLiteral("шаблоны/Чужой.docx"), "the user's own");
    const qint64 key = f.key(QStringLiteral("Договор"));
    // This turns "B" into "B*" in the catalogue, so it has to come before the snapshot, or the
    // comparison at the end would report it as a change made by the edit.
    if (setup.contains(QLatin1String("vormid_repeating")))
        f.store.mark_repeating(f.store.list_categories_of(key).constLast().id); // the table is there
    if (setup.contains(QLatin1String(" ON ")))
        test::refuseStatements(f.workspace.databasePath(), setup);
    const QString before = f.catalogue();
    const QStringList filesBefore = f.files();
    templates::NewTemplate edited = templates::storedTemplate(f.store, f.folder(), key);
    // Name, categories and document change at once, so a failure at any point has rows as well as
    // files to put back.
    edited.name = name;
    edited.categories = categoriesOf(QStringLiteral("C*:c1"));
    edited.sourceDocument = f.newSource();
    // The source lies outside the template folder, so removing it after the file list was taken
    // does not disturb that list.
    if (setup == QLatin1String("no source"))
        QVERIFY(QFile::remove(f.newSource()));

    try {
        templates::updateTemplate(f.store, f.folder(), key, edited, templates::SourceCopy::Saved);
        QFAIL("edited");
    } catch (const std::runtime_error& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
    }
    QCOMPARE(f.catalogue(), before);
    QCOMPARE(f.files(), filesBefore);
    // Needed beside the file list, which compares names and sizes: a document replaced by one of
    // equal size would pass there and be caught here.
    QCOMPARE(test::docxText(f.folder() + QStringLiteral("/Договор.docx")), QStringLiteral("старый <q1>\n"));
}

void tst_TemplateEditing::deleteMovesTheDocumentToTheTrash()
{
    Fixture f;
    const qint64 key = f.key(QStringLiteral("Договор"));
    // Kept from before the deletion because the category ids cannot be looked up afterwards. With
    // them the test can ask for the fields directly and find any left without a category.
    const QList<store::CategoryRow> categories = f.store.list_categories_of(key);
    QCOMPARE(categories.size(), 2);

    templates::deleteTemplate(f.store, f.folder(), key);

    QCOMPARE(f.catalogue(), QStringLiteral("Приказ|кадры|стандарт|"));
    QVERIFY(f.store.list_categories_of(key).isEmpty());
    QVERIFY(f.store.list_fields(categories.at(0).id).isEmpty());
    QVERIFY(!QFileInfo::exists(f.folder() + QStringLiteral("/Договор.docx")));
    // The desktop's trash keeps the files under "files" and a record for each under "info". The
    // plain name is expected because init() emptied the trash.
    const QString trashed = m_dataHome.filePath(QStringLiteral("Trash/files/Договор.docx"));
    QCOMPARE(test::docxText(trashed), QStringLiteral("старый <q1>\n"));
    QVERIFY(f.producedUntouched());
}

void tst_TemplateEditing::deleteWithoutDocument()
{
    Fixture f;
    QVERIFY(QFile::remove(f.folder() + QStringLiteral("/Договор.docx")));
    // Its document gone, the template can still be edited, given a new one, and deleted.
    const qint64 key = f.key(QStringLiteral("Договор"));
    templates::NewTemplate edited = templates::storedTemplate(f.store, f.folder(), key);
    edited.description = QStringLiteral("без документа");
    // The source named here is the template's own document, which is gone, and the edit still
    // succeeds without making one. A missing new source is different: the "source gone" row
    // expects a refusal.
    templates::updateTemplate(f.store, f.folder(), key, edited, templates::SourceCopy::Saved);
    QVERIFY(!QFileInfo::exists(f.folder() + QStringLiteral("/Договор.docx")));
    edited.sourceDocument = f.newSource();
    templates::updateTemplate(f.store, f.folder(), key, edited, templates::SourceCopy::Saved);
    QCOMPARE(test::docxText(f.folder() + QStringLiteral("/Договор.docx")), QStringLiteral("новый <q1>\n"));
    // Removed a second time so that the deletion, too, meets a template whose document is missing.
    QVERIFY(QFile::remove(f.folder() + QStringLiteral("/Договор.docx")));

    templates::deleteTemplate(f.store, f.folder(), key);
    QCOMPARE(f.catalogue(), QStringLiteral("Приказ|кадры|стандарт|"));
}

void tst_TemplateEditing::failedDeleteChangesNothing()
{
    Fixture f;
    // Refuses the removal of the template's row, so the deletion fails in the catalogue and its
    // document has to be back in the template folder afterwards.
    test::refuseStatements(f.workspace.databasePath(), QStringLiteral("DELETE ON inform_examp"));
    const QString before = f.catalogue();
    const QStringList filesBefore = f.files();
    try {
        templates::deleteTemplate(f.store, f.folder(), f.key(QStringLiteral("Договор")));
        QFAIL("deleted");
    } catch (const std::runtime_error& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("диск переполнен")), e.what());
    }
    QCOMPARE(f.catalogue(), before);
    QCOMPARE(f.files(), filesBefore);
    // Back from the trash, trash record and all.
    QVERIFY(QDir(m_dataHome.filePath(QStringLiteral("Trash/files"))).isEmpty());
    // The record has to go as well as the file. A record left behind would list a trashed document
    // that is no longer there.
    QVERIFY(QDir(m_dataHome.filePath(QStringLiteral("Trash/info"))).isEmpty());
}

void tst_TemplateEditing::sharedNameTouchesOnlyTheOneChosen()
{
    // An older catalogue: two templates share one name and one document.
    Fixture f;
    // Read while the name is still unique. After the next line key() could not tell the two apart.
    const qint64 first = f.key(QStringLiteral("Договор"));
    // Added straight through the store, which takes a second row of the same name, whereas
    // updateTemplate() refuses one. No document is made, so both rows lead to "Договор.docx".
    const qint64 second = f.store.add_template(QStringLiteral("Договор"), QStringLiteral("второй"));

    templates::NewTemplate edited = templates::storedTemplate(f.store, f.folder(), second);
    edited.name = QStringLiteral("Договор 2");
    templates::updateTemplate(f.store, f.folder(), second, edited, templates::SourceCopy::Saved);
    QCOMPARE(f.store.find_template(first)->name, QStringLiteral("Договор"));
    // The first keeps its document; the second has one of its own.
    QCOMPARE(test::docxText(f.folder() + QStringLiteral("/Договор.docx")), QStringLiteral("старый <q1>\n"));
    // The second had no file of its own, so the rename must copy the shared one. Moving it would
    // leave the first template without a document.
    QCOMPARE(test::docxText(f.folder() + QStringLiteral("/Договор 2.docx")), QStringLiteral("старый <q1>\n"));

    // Gives the row its shared name back in the catalogue alone, so deleting the second meets a
    // document that the first still uses. That document must stay out of the trash.
    f.store.update_template(second, QStringLiteral("Договор"), QStringLiteral("второй"));
    templates::deleteTemplate(f.store, f.folder(), second);
    QVERIFY(f.store.find_template(first));
    QVERIFY(!f.store.find_template(second));
    QCOMPARE(test::docxText(f.folder() + QStringLiteral("/Договор.docx")), QStringLiteral("старый <q1>\n"));
}

void tst_TemplateEditing::twoEditsOntoOneNameAtOnce()
{
    // Two processes give two templates one name, spelt in two letter cases, released together:
    // the name is checked inside the write transaction, so exactly one of them takes it.
    Fixture f;
    f.store.add_template(QStringLiteral("Акт"), QStringLiteral("второй"));
    const QList<qint64> keys{f.key(QStringLiteral("Договор")), f.key(QStringLiteral("Акт"))};
    const QStringList names{QStringLiteral("Акт сверки"), QStringLiteral("АКТ СВЕРКИ")};
    QList<QStringList> runs;
    // One argument list per process: database, template folder, key and new name. Both use the
    // same database and folder and differ in the last two.
    for (int i = 0; i < 2; ++i)
        runs << QStringList{f.workspace.databasePath(), f.folder(), QString::number(keys.at(i)), names.at(i)};
    QList<test::Finished> finished;
    test::runReleasedTogether(QStringLiteral(VORMID_EDIT_TEMPLATE), runs, finished);
    // A failed check inside a called function leaves just that function. Without this test the
    // code would go on with results that may be incomplete.
    if (QTest::currentTestFailed())
        return;
    QStringList refusals;
    // One success alone would not show why the other run failed, so the refusals are compared too:
    // the loser must report the duplicate name and not, say, a locked database.
    const int edited = test::succeeded(finished, refusals);
    QCOMPARE(edited, 1);
    QCOMPARE(refusals, QStringList{templates::duplicateNameMessage()});
    // Looked up in a third spelling, which matches whichever of the two won. One key means the
    // losing edit left no second row under that name.
    QCOMPARE(f.store.template_keys(QStringLiteral("акт сверки")).size(), 1);
}

QTEST_GUILESS_MAIN(tst_TemplateEditing)
#include "tst_TemplateEditing.moc"
