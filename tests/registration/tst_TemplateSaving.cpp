// "Создать" of the registration window: the checks, the rows in the order that numbers the
// anchors, the document copy, and a failed save that leaves nothing behind.

#include "docx/WordApplication.h"
#include "registration/RegistrationFixture.h"
#include "util/TemplateWorkspace.h"
#include "store/TemplateStore.h"
#include "templates/Messages.h"
#include "util/TestMain.h"

#include <QFileInfo>
#include <QLabel>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <unistd.h>

using namespace vormid;
using vormid::test::RegistrationFixture;

namespace {

// Lists templates of every kind, so a row stored under the wrong kind is noticed as well.
QStringList templateNames(store::TemplateStore& store)
{
    QStringList names;
    for (const store::TemplateRow& row : store.list_templates(store::TemplateFilter::all()))
        names << row.name;
    return names;
}

// Everything the window holds, to see that a refused or failed save kept it all.
struct Entered
{
    // The members are filled by position in of(), so their order here and in that initialiser has
    // to stay the same.
    QString name, description, path;
    bool pathEnabled, way_c, cat_c, visible;
    QList<QStringList> blocks; // per block: its category name, then its field names

    // Reads the widgets themselves and not the store, so two snapshots differ as soon as anything
    // visible to the user has changed. Take one right before the click and compare it after.
    static Entered of(const RegistrationFixture& f)
    {
        Entered e{f.control<QLineEdit>("Ed_naz")->text(), f.control<QPlainTextEdit>("M_opis")->toPlainText(),
                  f.control<QLineEdit>("Ed_way")->text(),  f.control("Ed_way")->isEnabled(),
                  f.form2->way_c(),                         f.form2->cat_c(),
                  f.form2->isVisible(),                     {}};
        for (ui::Panel* block : f.blocks()) {
            QStringList texts;
            // The label exists only once a category has its name. A block without it contributes
            // just its fields, so an untouched block gives an empty list and still counts as a
            // block.
            if (auto* name = block->findChild<QLabel*>("name_category_l"))
                texts << name->text();
            for (QLineEdit* edit : RegistrationFixture::fieldEdits(block))
                texts << edit->text();
            e.blocks << texts;
        }
        return e;
    }
    // Compares member by member. A new member joins the comparison by itself, but has to be filled
    // in of() too.
    bool operator==(const Entered&) const = default;
};

} // namespace

// Each test fills the window through RegistrationFixture, presses "Создать" and looks at three
// places: the messages and questions in f.seams, the rows in the store and the files in the
// template folder. A refused or failed save must leave the last two as they were and keep the
// window's contents, which is checked by comparing an Entered snapshot from before the click with
// one from after it. A successful save must add one template with one document and close the
// window.
class tst_TemplateSaving : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void checks_data();
    void checks();
    void workedOrderFillsAnchors();
    void mismatchAsked_data();
    void mismatchAsked();
    void refusedName_data();
    void refusedName();
    void leftoverOfAnUnfinishedSaveIsReplaced();
    void failureLeavesNothing_data();
    void failureLeavesNothing();
};

void tst_TemplateSaving::checks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("finished");   // finished categories
    QTest::addColumn<bool>("openBlock"); // one more started but not finished
    QTest::addColumn<QString>("path");   // "load", "browse" (chosen only) or ""
    QTest::addColumn<QString>("message");

    const QString info = "Введите основную информацию о шаблоне";
    const QString category = "Вы не создали категорию или не дозаполнили существующую";
    // Everything is missing here, yet the message is about the name and description: these are
    // checked first, then the categories, then the document. Each later row satisfies the checks
    // before the one it is meant for.
    QTest::newRow("nothing entered") << "" << "" << 0 << false << "" << info;
    QTest::newRow("name without description") << "Шаблон" << "" << 1 << false << "load" << info;
    QTest::newRow("description without name") << "" << "О" << 1 << false << "load" << info;
    QTest::newRow("no category") << "Шаблон" << "О" << 0 << false << "load" << category;
    QTest::newRow("category started only") << "Шаблон" << "О" << 0 << true << "load" << category;
    // Two finished categories do not make up for a third that is still open.
    QTest::newRow("third category open") << "Шаблон" << "О" << 2 << true << "load" << category;
    QTest::newRow("path chosen, not loaded") << "Шаблон" << "О" << 1 << false << "browse"
                                             << "Подгрузите нужный шаблон документа";
    QTest::newRow("no path") << "Шаблон" << "О" << 1 << false << "" << "Подгрузите нужный шаблон документа";
}

void tst_TemplateSaving::checks()
{
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(int, finished);
    QFETCH(bool, openBlock);
    QFETCH(QString, path);
    QFETCH(QString, message);

    RegistrationFixture f;
    f.form2->show();
    f.control<QLineEdit>("Ed_naz")->setText(name);
    f.control<QPlainTextEdit>("M_opis")->setPlainText(description);
    // Names the categories "0", "1" and so on, each with one field, so the column's number is the
    // number of finished blocks.
    for (int k = 0; k < finished; ++k)
        f.addCategory(QString::number(k), {"поле"});
    // The block gets a field but "exit_category" is not pressed, so it stays unfinished.
    if (openBlock) {
        f.startCategory("открытая");
        f.addField("поле");
    }
    if (path == "load") {
        f.load(f.source);
    } else if (path == "browse") {
        // Choosing the path without pressing "Подгрузить" leaves way_c() false, the case of the
        // "path chosen, not loaded" row.
        f.seams.nextFiles.enqueue(f.source);
        f.control<QPushButton>("Bt_obzor")->click();
    }
    const Entered before = Entered::of(f);

    f.control<QPushButton>("Bt_creates")->click();
    // One message and no more: the first failed check ends the save, and the later ones do not add
    // theirs.
    QCOMPARE(f.seams.messages, QStringList{message});
    QVERIFY(Entered::of(f) == before);
    QVERIFY(templateNames(f.form1->store()).isEmpty());
    QVERIFY(QDir(f.folder).isEmpty());
}

void tst_TemplateSaving::workedOrderFillsAnchors()
{
    RegistrationFixture f;
    f.form2->show();
    // The quotation marks and the apostrophe have to pass through the database and the file name
    // unchanged, and the line break in the description through the database.
    f.control<QLineEdit>("Ed_naz")->setText("Договор «Д'Артаньян»");
    f.control<QPlainTextEdit>("M_opis")->setPlainText("две\nстроки");
    f.addCategory("A", {"a1", "a2"});
    f.addCategory("B", {"b1"});
    // A range grown and scrolled must not change what is read from the blocks.
    f.control<QScrollBar>("ScrollBar1")->setMaximum(80);
    // Scrolling moves the blocks, so a save that depended on their positions on screen could mix
    // up the order.
    f.control<QScrollBar>("ScrollBar1")->setValue(80);
    f.load(f.source);
    f.control<QPushButton>("Bt_creates")->click();
    QVERIFY2(f.seams.messages.isEmpty(), qPrintable(f.seams.messages.join('\n')));
    // Three fields for three anchors: nothing to ask.
    QVERIFY2(f.seams.questions.isEmpty(), qPrintable(f.seams.questions.join('\n')));

    // Stored: one template, its categories and fields in the order they were entered.
    store::TemplateStore& store = f.form1->store();
    const QList<store::TemplateRow> rows = store.list_templates(store::TemplateFilter::ofKind(store::clientKind()));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].name, QStringLiteral("Договор «Д'Артаньян»"));
    QCOMPARE(rows[0].description, QStringLiteral("две\nстроки"));
    const QList<store::CategoryRow> categories = store.list_categories(rows[0].name);
    QCOMPARE(categories.size(), 2);
    QCOMPARE(categories[0].name, QStringLiteral("A"));
    QCOMPARE(categories[1].name, QStringLiteral("B"));
    // Collected category by category, as the anchors are numbered: a1 and a2 from A, then b1 from
    // B, so fields[0] to fields[2] belong to <q1> to <q3>.
    QStringList fields;
    for (const store::CategoryRow& category : categories)
        fields << store.list_fields(category.id);
    QCOMPARE(fields, (QStringList{"a1", "a2", "b1"}));

    // The window is reset and closed; the source stays where it was.
    QVERIFY(!f.form2->isVisible());
    QVERIFY(f.blocks().isEmpty());
    QVERIFY(!f.form2->way_c() && !f.form2->cat_c());
    QVERIFY(QFileInfo::exists(f.source));

    // The copy in the template folder, filled as the filling window does: the k-th stored
    // field fills anchor k.
    const QString copy = f.folder + "/" + rows[0].name + ".docx";
    QVERIFY(QFileInfo(copy).isFile());
    // Hidden files are listed too, so a temporary file left beside the document would be seen.
    QCOMPARE(QDir(f.folder).entryList(QDir::Files | QDir::Hidden), QStringList{rows[0].name + ".docx"});
    engine::WordApplication word;
    word.open(templates::toFsPath(copy));
    // The copy still holds its anchors, each of them once; saving does not fill them.
    QCOMPARE(word.anchors(), (std::map<unsigned, std::size_t>{{1, 1}, {2, 1}, {3, 1}}));
    // Anchors count from 1 and the list from 0, hence k - 1. For k = 3, <q3> is replaced with
    // fields[2], "b1".
    for (int k = 1; k <= fields.size(); ++k)
        QCOMPARE(word.replaceAll(QStringLiteral("<q%1>").arg(k).toStdString(), fields[k - 1].toStdString()), 1u);
    // The three replaced values must now stand side by side in this order. Swapped fields would
    // give a text such as "a2|a1|b1", and the count would be 0.
    QCOMPARE(word.replaceAll("a1|a2|b1", "ok"), 1u);
    word.quit();
}

void tst_TemplateSaving::mismatchAsked_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("Нет") << false;
    QTest::newRow("Да") << true;
}

// Two fields for a document of three anchors: one question; "Нет" keeps the window as it was.
void tst_TemplateSaving::mismatchAsked()
{
    QFETCH(bool, answer);
    RegistrationFixture f;
    f.form2->show();
    f.control<QLineEdit>("Ed_naz")->setText("Договор");
    f.control<QPlainTextEdit>("M_opis")->setPlainText("Описание");
    f.addCategory("Стороны", {"Заказчик", "Исполнитель"});
    f.load(f.source);
    const Entered before = Entered::of(f);
    // The answer has to be queued before the click, as the question is asked during it.
    f.seams.nextAnswers.enqueue(answer);
    f.control<QPushButton>("Bt_creates")->click();

    // The middle line reads like the second line of the window's anchor report, so the user meets
    // the same wording in both places.
    QCOMPARE(f.seams.questions, QStringList{"Поля шаблона и якоря документа не совпадают:\n"
                                            "Полей: 2, якорей: 3 — для <q3> нет поля\n"
                                            "Сохранить всё равно?"});
    QVERIFY2(f.seams.messages.isEmpty(), qPrintable(f.seams.messages.join('\n')));
    if (answer) {
        QCOMPARE(templateNames(f.form1->store()), QStringList{"Договор"});
        QVERIFY(QFileInfo::exists(f.folder + "/Договор.docx"));
        QVERIFY(!f.form2->isVisible());
    } else {
        // After "Нет" the window is still open with its contents, so the user can add the missing
        // field and save again.
        QVERIFY(Entered::of(f) == before);
        QVERIFY(templateNames(f.form1->store()).isEmpty());
        QVERIFY(QDir(f.folder).isEmpty());
    }
}

void tst_TemplateSaving::refusedName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    const QString invalid = templates::invalidNameMessage();
    QTest::newRow("slash") << "a/b" << invalid;
    QTest::newRow("dot dot") << ".." << invalid;
    QTest::newRow("backslash") << "a\\b" << invalid;
    // 130 letters of two UTF-8 bytes each make 260 bytes, more than the 255 that common Linux file
    // systems allow for a name. A check that counted characters would see just 130.
    QTest::newRow("too long") << QString(130, QChar(0x0416)) << invalid;
    // The stored name is "Существующий". Matching it needs case folding for Cyrillic, which
    // SQLite's built-in NOCASE does not do, as it folds ASCII letters only.
    QTest::newRow("existing, other case") << "СУЩЕСТВУЮЩИЙ" << templates::duplicateNameMessage();
    // The blanks around a typed name are no part of it.
    QTest::newRow("existing, blanks around it") << "  Существующий " << templates::duplicateNameMessage();
    // %1 stands for the template folder, whose path is known only once the fixture exists; the
    // test fills it in.
    QTest::newRow("leftover file") << "Оставленный"
                                   << "В папке шаблонов уже есть файл «%1/Оставленный.docx». Выберите другое "
                                      "название шаблона или уберите этот файл из папки.";
}

void tst_TemplateSaving::refusedName()
{
    QFETCH(QString, name);
    QFETCH(QString, message);

    RegistrationFixture f;
    // The row for the two "existing" cases. It is present in the other rows too, where it must
    // simply survive.
    f.form1->store().add_template_of_kind("Существующий", "есть", store::clientKind());
    QFile leftover(f.folder + "/Оставленный.docx");
    // A file with no row in the store and no pending name beside it counts as the user's own, so
    // the save has to refuse and not overwrite it.
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.write("the user's own file");
    leftover.close();

    f.form2->show();
    f.fillIn(name);
    const Entered before = Entered::of(f);
    f.control<QPushButton>("Bt_creates")->click();

    QCOMPARE(f.seams.messages, QStringList{message.contains("%1") ? message.arg(f.folder) : message});
    QVERIFY(Entered::of(f) == before);
    QCOMPARE(templateNames(f.form1->store()), QStringList{"Существующий"});
    // The refused save added no document of its own, not even a hidden one.
    QCOMPARE(QDir(f.folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Оставленный.docx"});
    QVERIFY(leftover.open(QIODevice::ReadOnly));
    QCOMPARE(leftover.readAll(), QByteArray("the user's own file"));
}

void tst_TemplateSaving::leftoverOfAnUnfinishedSaveIsReplaced()
{
    RegistrationFixture f;
    // What a save of an older version that died before its commit leaves: the copy under its
    // own name and its pending name, one file, and no row. Unlike a file the user put there,
    // it is ours.
    const QString document = f.folder + "/Оставленный.docx";
    QFile leftover(document);
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.write("half a save");
    leftover.close();
    // A hard link and not a copy: both names must lead to the same file, since that is how the
    // leftover is told from a file the user put there.
    QVERIFY(::link(QFile::encodeName(document).constData(),
                   QFile::encodeName(test::olderPendingPath(document)).constData()) == 0);

    f.form2->show();
    f.fillIn("Оставленный");
    f.control<QPushButton>("Bt_creates")->click();

    QVERIFY2(f.seams.messages.isEmpty(), qPrintable(f.seams.messages.join('\n')));
    QCOMPARE(templateNames(f.form1->store()), QStringList{"Оставленный"});
    // The pending name has to be gone as well, or the next save would again find an unfinished
    // one.
    QCOMPARE(QDir(f.folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Оставленный.docx"});
    engine::WordApplication word;
    word.open(templates::toFsPath(document));
    // Three anchors show that the document now comes from the source; the few bytes written above
    // are not a document at all.
    QCOMPARE(word.anchors().size(), 3u);
}

void tst_TemplateSaving::failureLeavesNothing_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("template folder is a file") << "folder";
    QTest::newRow("template folder gone") << "gone";
    QTest::newRow("source document gone") << "source";
    QTest::newRow("store refuses a field") << "store";
}

void tst_TemplateSaving::failureLeavesNothing()
{
    QFETCH(QString, failure);

    // A regular file where the template folder should be fails for root too.
    const bool folderIsFile = failure == "folder";
    // Declared before the fixture, so it is destroyed after it and the path stays valid for as
    // long as the window may use it.
    QTemporaryDir elsewhere;
    const QString fileAsFolder = elsewhere.filePath("не папка");
    if (folderIsFile) {
        // Opening for writing creates the file, and leaving the block closes it.
        QFile file(fileAsFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    RegistrationFixture f(folderIsFile ? fileAsFolder : QStringLiteral("-"));
    f.form2->show();
    f.control<QLineEdit>("Ed_naz")->setText("Шаблон");
    f.control<QPlainTextEdit>("M_opis")->setPlainText("Описание");
    f.addCategory("A", {"a1", "a2"});
    f.addCategory("B", {"b1"});
    f.load(f.source);
    // All that "Создать" checks is in order before the damage is done, so the failure comes from
    // the save itself and not from a refusal.
    QVERIFY(f.form2->way_c() && f.form2->cat_c());

    // The damage is done after the load; earlier, a missing source would already be reported by
    // "Подгрузить".
    if (failure == "gone") {
        QVERIFY(QDir(f.folder).removeRecursively());
    } else if (failure == "source") {
        QVERIFY(QFile::remove(f.source));
    } else if (failure == "store") {
        // The second field's row fails, after the template, a category and a field went in.
        f.form1->store().open();
        {
            // A second connection under its own name, apart from the one the store uses. The inner
            // braces destroy db and query before removeDatabase(), which would otherwise warn that
            // the connection is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "saboteur");
            db.setDatabaseName(f.form1->store().databasePath());
            QVERIFY(db.open());
            QSqlQuery query(db);
            // The template, category A and a1 go in, then a2 is refused. ABORT undoes only the
            // failing statement and leaves a transaction open, so removing the earlier rows is up
            // to the store.
            QVERIFY2(query.exec("CREATE TRIGGER refuse BEFORE INSERT ON poles WHEN NEW.name_pole = 'a2' "
                                "BEGIN SELECT RAISE(ABORT, 'диск переполнен'); END"),
                     qPrintable(query.lastError().text()));
        }
        QSqlDatabase::removeDatabase("saboteur");
    }
    const Entered before = Entered::of(f);

    f.control<QPushButton>("Bt_creates")->click();
    // One message for each cause, even where undoing the save has several steps.
    QCOMPARE(f.seams.messages.size(), 1);
    if (failure == "store")
        QVERIFY2(f.seams.lastMessage().contains("диск переполнен"), qPrintable(f.seams.lastMessage()));
    else
        QVERIFY(!f.seams.lastMessage().isEmpty());

    // No row, no file; the window keeps everything the user entered.
    QVERIFY(templateNames(f.form1->store()).isEmpty());
    QVERIFY(f.form1->store().list_categories("Шаблон").isEmpty());
    // For "gone" there is no folder left to list. In the "folder" case the file standing in its
    // place must still be a file, neither removed nor replaced.
    if (failure == "folder")
        QVERIFY(QFileInfo(fileAsFolder).isFile());
    else if (failure != "gone")
        QCOMPARE(QDir(f.folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList());
    // way_c() is part of the snapshot, so the document still counts as loaded even in the row
    // where its source has been removed.
    QVERIFY(Entered::of(f) == before);
    QVERIFY(f.form2->isVisible());

    // Once the cause is gone, the same "Создать" succeeds: the store was left usable.
    if (failure == "store") {
        // Drops the message of the first attempt, so that an empty list below speaks for the
        // second one.
        f.seams.messages.clear();
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "mender");
        db.setDatabaseName(f.form1->store().databasePath());
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec("DROP TRIGGER refuse"));
        db.close();
        // There is no inner block here, so the last reference is given up by assignment before the
        // connection is removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("mender");
        // Nothing is entered again: what the window kept has to be enough for the second attempt.
        f.control<QPushButton>("Bt_creates")->click();
        QVERIFY2(f.seams.messages.isEmpty(), qPrintable(f.seams.messages.join('\n')));
        QCOMPARE(templateNames(f.form1->store()), QStringList{"Шаблон"});
        QVERIFY(QFileInfo(f.folder + "/Шаблон.docx").isFile());
    }
}

// As the class is defined in a source file, its moc output is included below, where the definition
// is already known.
VORMID_TEST_MAIN(tst_TemplateSaving)
#include "tst_TemplateSaving.moc"
