// The Windows program's Access catalogue in the working folder at start: the question, and on
// "Да" its templates in a new catalogue in its place, the Access file kept beside it unchanged;
// on "Нет", or for an Access file of another program, the refusal as before.

#include "app/TForm1.h"
#include "docx/DocxBuilder.h"
#include "store/TemplateStore.h"
#include "templates/PathRules.h"
#include "templates/Settings.h"
#include "util/FakeSeams.h"
#include "util/MainWindow.h"
#include "util/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace vormid;

namespace {

// Compared in full with what was asked, so a change of the wording in the program has to be made
// here too.
const QString kQuestion = QStringLiteral("В рабочей папке база Windows-версии (Access). Перенести её шаблоны в новую базу?");

// Reads a sample Access file. VORMID_MDB_FIXTURES must be a string literal, since it is joined to
// "/" at compile time. A file that cannot be opened gives an empty array and no failure at this
// point.
QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(VORMID_MDB_FIXTURES "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test sets up its own workspace and seams, queues the answers the window will ask for, and
// only then opens the main window, because the questions come at start. It then waits for the
// single message and compares the files left in the workspace.
class tst_AccessMove : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void movesTheCatalogueOnYes_data();
    void movesTheCatalogueOnYes();
    void noKeepsEverythingAsItWas();
    void anotherProgramsFileIsRefusedWithTheReason();
};

// Both rows must end in the same state; they differ only in whether the window has to ask for the
// template folder.
void tst_AccessMove::movesTheCatalogueOnYes_data()
{
    QTest::addColumn<bool>("folderChosen"); // in way.txt already, or chosen when asked
    QTest::newRow("template folder of way.txt") << true;
    QTest::newRow("template folder chosen") << false;
}

void tst_AccessMove::movesTheCatalogueOnYes()
{
    QFETCH(bool, folderChosen);
    test::FakeSeams seams;
    test::TemplateWorkspace workspace;
    const QByteArray access = fixture("catalogue.mdb");
    workspace.writeFile(store::defaultDatabaseName(), access);
    // The old template folder, as it came from Windows.
    const QString folder = workspace.templateFolder();
    // The name differs only in case from the «ДОГОВОР ЗАЙМА (2)» expected below. That second
    // document is not written by the test, so finding it later shows that the move made it.
    engine::DocxBuilder().paragraph("<q1>").save(templates::toFsPath(folder + QStringLiteral("/Договор займа.docx")));
    engine::DocxBuilder().paragraph("Устав").save(templates::toFsPath(templates::standardPackage(folder) + QStringLiteral("/Устав.docx")));
    if (folderChosen)
        workspace.chooseTemplateFolder();
    else
        seams.nextFolders.enqueue(folder);
    // Stands for "Да". It has to be queued before the window opens.
    seams.nextAnswers.enqueue(true);

    const auto form = test::openMainWindow(workspace);
    // The message arrives through the event loop, so the check is retried until it is there. The
    // report is the last step, and the checks after it can read the files at once.
    QTRY_COMPARE(seams.messages.size(), 1);
    QCOMPARE(seams.questions, QStringList{kQuestion});
    // With the folder in way.txt nothing is asked; otherwise it is asked for exactly once.
    QCOMPARE(seams.folderTitles.size(), folderChosen ? 0 : 1);
    const QString report = seams.lastMessage();
    QVERIFY2(report.contains(QStringLiteral("Перенесено шаблонов: 9, категорий: 17, полей: 42. Скопировано документов: 1.")),
             qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("«Vormid_DB (Access).mdb»")), qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("перенесён как «ДОГОВОР ЗАЙМА (2)»")), qPrintable(report));

    // The Access file beside the new catalogue, byte for byte as it was.
    QCOMPARE(workspace.readFile(QStringLiteral("Vormid_DB (Access).mdb")), access);
    // The new catalogue takes over the old file's name, .mdb included, so the content has to tell
    // them apart: an SQLite database begins with these bytes.
    QVERIFY(workspace.readFile(store::defaultDatabaseName()).startsWith("SQLite format 3"));
    // Holds for both rows: a folder chosen when asked must have been written to way.txt, and one
    // already there must be unchanged. The trimming allows for a line end.
    QCOMPARE(workspace.readFile(templates::templateFolderSettingFile()).trimmed(), folder.toUtf8());
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/ДОГОВОР ЗАЙМА (2).docx")));
    // The catalogue shown, in the old order.
    const QStringList names = test::catalogueEntryNames(*form);
    // The same 9 as in the report; the renamed template counts as one of them and stands last.
    QCOMPARE(names.size(), 9);
    QCOMPARE(names.first(), QStringLiteral("Устав"));
    QCOMPARE(names.last(), QStringLiteral("ДОГОВОР ЗАЙМА (2)"));
}

void tst_AccessMove::noKeepsEverythingAsItWas()
{
    test::FakeSeams seams;
    test::TemplateWorkspace workspace;
    const QByteArray access = fixture("catalogue.mdb");
    workspace.writeFile(store::defaultDatabaseName(), access);
    workspace.chooseTemplateFolder();
    // Stands for "Нет". The template folder is already set, so this question is the only one to
    // answer.
    seams.nextAnswers.enqueue(false);

    const auto form = test::openMainWindow(workspace);
    QTRY_COMPARE(seams.messages.size(), 1);
    QCOMPARE(seams.questions, QStringList{kQuestion});
    QVERIFY2(seams.lastMessage().contains(QStringLiteral("это база Microsoft Access")), qPrintable(seams.lastMessage()));
    QCOMPARE(workspace.readFile(store::defaultDatabaseName()), access);
    QVERIFY(!QFileInfo::exists(workspace.filePath(QStringLiteral("Vormid_DB (Access).mdb"))));
    // The whole list is compared, hidden files included, so a temporary or half-made database left
    // behind would fail the test too. Folders are not listed.
    QCOMPARE(QDir(workspace.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"Vormid_DB.mdb", "way.txt"}));
}

// No answer and no folder are queued, because the file must be turned down before anything is
// asked. The message has to name the missing table, and the file must stay byte for byte as it
// was.
void tst_AccessMove::anotherProgramsFileIsRefusedWithTheReason()
{
    test::FakeSeams seams;
    test::TemplateWorkspace workspace;
    const QByteArray access = fixture("partial.mdb");
    workspace.writeFile(store::defaultDatabaseName(), access);

    const auto form = test::openMainWindow(workspace);
    QTRY_COMPARE(seams.messages.size(), 1);
    QVERIFY(seams.questions.isEmpty());
    const QString message = seams.lastMessage();
    QVERIFY2(message.contains(QStringLiteral("это база Microsoft Access")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("Перенести из него шаблоны нельзя: в нём нет таблицы «poles».")), qPrintable(message));
    QCOMPARE(workspace.readFile(store::defaultDatabaseName()), access);
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code is included
// here, after the definition.
VORMID_TEST_MAIN(tst_AccessMove)
#include "tst_AccessMove.moc"
