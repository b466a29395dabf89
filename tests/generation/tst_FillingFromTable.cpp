// The filling window's "Из таблицы…": a table chosen through the file seam, its problems in
// one message and nothing written, else the documents made under a progress dialog that
// stops after the documents under way, then the count and the offer to open the folder.

#include "generation/GenerationFixture.h"
#include "util/DocxPackage.h"
#include "util/TestMain.h"

#include "docx/DocxBuilder.h"
#include "store/JournalStore.h"
#include "store/TemplateStore.h"
#include "tables/CsvTable.h"
#include "templates/PathRules.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace vormid;
using vormid::test::Category;
using vormid::test::GenerationFixture;

namespace {

// Drives the filling window's table button from a press to the files on disk and the register.
// Each test builds a fixture, adds a client template, shows its window, queues the file to choose
// and the answers to give, and presses B_table. The queues must be filled before the press,
// because the batch with its questions runs inside it and the checks follow directly. What the
// window asked or reported is then read from the seams, and the documents from the folder the path
// rules name.
const QString kTemplate = QStringLiteral("Договор");
// Anchors are numbered through the categories in order, so <q1> is the buyer and <q2> the sum. The
// column titles in writeTable are built from the same names as "category: field" and must change
// together with these.
const QList<Category> kCategories{{QStringLiteral("Стороны"), {QStringLiteral("Покупатель")}},
                                  {QStringLiteral("Цена"), {QStringLiteral("Сумма")}}};

// The template, with paragraphs enough that a document takes a moment to make.
void addContract(GenerationFixture& f, int extraParagraphs = 0)
{
    engine::DocxBuilder document;
    document.paragraph("<q1> платит <q2>");
    // Each extra paragraph holds both anchors, so the work of filling a document grows with the
    // count. Only the cancelling test asks for any.
    for (int i = 0; i < extraParagraphs; ++i)
        document.paragraph("Пункт " + std::to_string(i) + ": <q1> обязуется оплатить <q2> в срок.");
    f.addClientTemplate(kTemplate, kCategories, document);
}

// A CSV table of rows "Документ;Стороны: Покупатель;Цена: Сумма" + the given ones.
QString writeTable(GenerationFixture& f, const QList<QStringList>& rows)
{
    // One fixed name in the fixture's root: a second call in the same test would replace the first
    // table.
    const QString path = QDir(f.root()).filePath(QStringLiteral("таблица.csv"));
    // The local QFile closes as the function returns, so the whole table is on disk before the
    // path is queued.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(tables::csvText(QList<QStringList>{{QStringLiteral("Документ"), QStringLiteral("Стороны: Покупатель"),
                                                        QStringLiteral("Цена: Сумма")}}
                                   + rows));
    }
    return path;
}

// Row 2 reads "Договор 2", "Покупатель 2", "2": the first cell becomes the file name, the others
// fill the anchors.
QList<QStringList> contracts(int n)
{
    QList<QStringList> rows;
    for (int i = 1; i <= n; ++i)
        rows.append({QStringLiteral("Договор %1").arg(i), QStringLiteral("Покупатель %1").arg(i), QString::number(i)});
    return rows;
}

// Asks the application's own rule for the folder, so the tests don't repeat how it is put
// together.
QString folderOf(GenerationFixture& f)
{
    return templates::producedDocumentFolder(f.documents(), kTemplate);
}

// Hidden files are listed too, so a hidden leftover beside the documents would break the
// comparisons. A folder that does not exist gives an empty list. The order is by text, where
// "Договор 10" comes before "Договор 2".
QStringList producedFiles(GenerationFixture& f)
{
    return QDir(folderOf(f)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

// Each slot makes its own fixture, so no test relies on files, numbers or answers left by another.
class tst_FillingFromTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void producesAndOffersTheFolder();
    void numbersTheRows();
    void problemsInOneMessage();
    void existingDocumentsOnlyWhenAllowed();
    void cancelKeepsWhatIsWritten();
    void onlyForClientTemplates();
};

void tst_FillingFromTable::producesAndOffersTheFolder()
{
    GenerationFixture f;
    addContract(f);
    f.showFillingWindow(kTemplate);
    f.seams().nextFiles.enqueue(writeTable(f, contracts(3)));
    // The answer to the offer to open the folder. Nothing has been produced yet, so no question
    // about replacing documents comes before it.
    f.seams().nextAnswers.enqueue(true);
    f.click("B_table");

    QCOMPARE(f.seams().fileFilters, QStringList{QStringLiteral("Таблицы (*.csv *.xlsx);;CSV (*.csv);;Книги Excel (*.xlsx)")});
    QCOMPARE(f.seams().messages, QStringList{});
    QCOMPARE(f.seams().questions,
             QStringList{QStringLiteral("Создано документов: 3. Папка: %1\n\nОткрыть папку с документами?").arg(folderOf(f))});
    QCOMPARE(f.seams().openedFolders, QStringList{folderOf(f)});
    QCOMPARE(producedFiles(f), (QStringList{"Договор 1.docx", "Договор 2.docx", "Договор 3.docx"}));
    // The second row shows that each document gets its own row's values, not those of the first or
    // last one.
    QCOMPARE(test::docxBodyText(folderOf(f) + QStringLiteral("/Договор 2.docx")).trimmed(),
             QStringLiteral("Покупатель 2 платит 2"));
    QVERIFY(f.form3().isVisible());
    // The progress dialog must be gone from the window's children once the press returns, not
    // merely hidden.
    QVERIFY(!f.form3().findChild<QProgressDialog*>());
    // Each recorded in the register, in row order.
    QStringList recorded;
    for (const store::JournalEntry& entry : f.form1().store().journal().list({}, 10))
        recorded << entry.documentName + QLatin1Char('=') + entry.fields.value(0).value;
    // The register lists the newest entry first, so documents made in row order read backwards
    // here. The first field of each entry is the buyer.
    QCOMPARE(recorded, (QStringList{"Договор 3=Покупатель 3", "Договор 2=Покупатель 2", "Договор 1=Покупатель 1"}));
}

// A table whose number column is empty: consecutive numbers from the next free one.
void tst_FillingFromTable::numbersTheRows()
{
    GenerationFixture f;
    engine::DocxBuilder document;
    document.paragraph("№ <q1>: <q2>");
    // The third list of a category gives the kinds of its fields. The kind "Номер" is what lets
    // the empty column be numbered.
    f.addClientTemplate(kTemplate,
                        {{QStringLiteral("Договор"), {QStringLiteral("Номер")}, {QStringLiteral("Номер")}},
                         {QStringLiteral("Стороны"), {QStringLiteral("Покупатель")}}},
                        document);
    f.showFillingWindow(kTemplate);
    const QString path = QDir(f.root()).filePath(QStringLiteral("номера.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(tables::csvText({{"Документ", "Договор: Номер", "Стороны: Покупатель"},
                                {"Первый", "", "А"},
                                {"Второй", "", "Б"}}));
    // Closed by hand because the file object lives on to the end of the test, and buffered text
    // might not be on disk when the window reads the table.
    file.close();
    f.seams().nextFiles.enqueue(path);
    f.click("B_table");
    QCOMPARE(f.seams().messages, QStringList{});
    // With an empty register the first row takes 1 and the second 2.
    QCOMPARE(test::docxBodyText(folderOf(f) + QStringLiteral("/Второй.docx")).trimmed(), QStringLiteral("№ 2: Б"));
    // The window offers the next one.
    QCOMPARE(f.fieldEdits().at(0)->text(), QStringLiteral("3"));
    f.click("Button4");
    // Shown afresh, the window still offers 3, so the number does not depend on the edit having
    // kept its text.
    f.showFillingWindow(kTemplate);
    QCOMPARE(f.fieldEdits().at(0)->text(), QStringLiteral("3"));
}

void tst_FillingFromTable::problemsInOneMessage()
{
    GenerationFixture f;
    addContract(f);
    f.showFillingWindow(kTemplate);
    QList<QStringList> rows = contracts(20);
    rows[2][1].clear();
    for (int i = 4; i < 20; ++i)
        rows[i][0] = QStringLiteral("a/b");
    f.seams().nextFiles.enqueue(writeTable(f, rows));
    f.click("B_table");

    QCOMPARE(f.seams().messages.size(), 1);
    const QString message = f.seams().lastMessage();
    QVERIFY2(message.startsWith(QStringLiteral("Документы не созданы: исправьте таблицу.\n\n"
                                               "Строка 4: не заполнено поле «Стороны: Покупатель»\nСтрока 6: «a/b»")),
             qPrintable(message));
    // One empty buyer and sixteen bad names make seventeen problems. The message lists fifteen and
    // counts the other two.
    QVERIFY2(message.endsWith(QStringLiteral("\n… и ещё 2")), qPrintable(message));
    QCOMPARE(f.seams().questions, QStringList{});
    // Even the folder is not created, so the whole table is checked before anything touches the
    // disk.
    QVERIFY(!QDir(folderOf(f)).exists());
}

void tst_FillingFromTable::existingDocumentsOnlyWhenAllowed()
{
    GenerationFixture f;
    addContract(f);
    f.showFillingWindow(kTemplate);
    QVERIFY(QDir().mkpath(folderOf(f)));
    const QString earlier = folderOf(f) + QStringLiteral("/Договор 1.docx");
    // Written straight to disk and not through the window, so the question must come from the file
    // being there.
    engine::DocxBuilder().paragraph("прежний").save(templates::toFsPath(earlier));
    const QString table = writeTable(f, contracts(2));

    f.seams().nextFiles.enqueue(table);
    f.seams().nextAnswers.enqueue(false);
    f.click("B_table");
    QCOMPARE(f.seams().questions.size(), 1);
    QVERIFY2(f.seams().questions.first().contains(QStringLiteral("уже есть документов: 1 из 2. Заменить их?")),
             qPrintable(f.seams().questions.first()));
    // Refusing stops the whole batch: "Договор 2" is not made either, though nothing stood in its
    // way.
    QCOMPARE(producedFiles(f), QStringList{"Договор 1.docx"});
    QCOMPARE(test::docxBodyText(earlier).trimmed(), QStringLiteral("прежний"));

    f.seams().nextFiles.enqueue(table);
    f.seams().nextAnswers.enqueue(true);
    f.click("B_table");
    QCOMPARE(producedFiles(f), (QStringList{"Договор 1.docx", "Договор 2.docx"}));
    QCOMPARE(test::docxBodyText(earlier).trimmed(), QStringLiteral("Покупатель 1 платит 1"));
}

void tst_FillingFromTable::cancelKeepsWhatIsWritten()
{
    GenerationFixture f;
    // Three thousand paragraphs make each document slow enough for the timer to press the button
    // well before all 200 are done.
    addContract(f, 3000);
    f.showFillingWindow(kTemplate);
    const int total = 200;
    f.seams().nextFiles.enqueue(writeTable(f, contracts(total)));

    // While the documents are made: the window refuses to close, and "Отмена" is pressed
    // once the first document is counted.
    bool stayedOpen = false;
    bool cancelled = false;
    QTimer watcher;
    watcher.setInterval(1);
    // Runs inside the press below, while the batch lets events through. The locals it captures are
    // declared before the timer and so outlive it.
    connect(&watcher, &QTimer::timeout, &watcher, [&] {
        auto* progress = f.form3().findChild<QProgressDialog*>(QStringLiteral("BatchProgress"));
        // Waits until the dialog exists and has counted a document, and acts once only. Pressing
        // earlier could leave no file to check.
        if (!progress || cancelled || progress->value() < 1)
            return;
        f.form3().close();
        stayedOpen = f.form3().isVisible();
        QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        cancelled = true;
    });
    watcher.start();
    f.click("B_table");
    watcher.stop();

    // Checked first: if the button was never pressed, the checks below would say nothing about
    // stopping.
    QVERIFY(cancelled);
    QVERIFY(stayedOpen);
    QVERIFY(f.form3().isVisible());
    const QStringList written = producedFiles(f);
    QVERIFY2(written.size() >= 1 && written.size() < total, qPrintable(QString::number(written.size())));
    QCOMPARE(f.seams().questions.size(), 1);
    // The count in the question must equal the files on disk, so documents finished after the
    // press are counted as well.
    QVERIFY2(f.seams().questions.first().startsWith(
                 QStringLiteral("Остановлено: создано документов %1 из %2.").arg(written.size()).arg(total)),
             qPrintable(f.seams().questions.first()));
    // Whole documents only: each reads, filled.
    for (const QString& name : written) {
        // From "Договор 12.docx" the part after the space is "12.docx", and dropping the five
        // characters of ".docx" leaves "12".
        const QString number = name.section(QLatin1Char(' '), 1).chopped(5);
        QVERIFY2(test::docxBodyText(folderOf(f) + QLatin1Char('/') + name)
                     .startsWith(QStringLiteral("Покупатель %1 платит %1\n").arg(number)),
                 qPrintable(name));
    }
}

void tst_FillingFromTable::onlyForClientTemplates()
{
    GenerationFixture f;
    f.addTemplate(QStringLiteral("Бланк"), store::standardKind());
    f.showFillingWindow(QStringLiteral("Бланк"));
    // isHidden() tells that the button itself was hidden, whereas isVisible() would also be false
    // if only a parent were not shown.
    QVERIFY(f.control<QPushButton>("B_table")->isHidden());
    f.form3().close();
    addContract(f);
    f.showFillingWindow(kTemplate);
    // The same window is shown again for another template, so the button hidden a moment ago has
    // to come back.
    QVERIFY(f.control<QPushButton>("B_table")->isVisible());
}

// The test class is declared in a .cpp file with Q_OBJECT, so its moc output has to be included
// after it.
VORMID_TEST_MAIN(tst_FillingFromTable)
#include "tst_FillingFromTable.moc"
