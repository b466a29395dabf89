// Filling a client template from the filling window and saving the document.

#include "generation/GenerationFixture.h"
#include "util/DocxPackage.h"
#include "util/PdfText.h"
#include "util/ScopedEnv.h"
#include "util/TestData.h"
#include "util/ShownText.h"
#include "util/TestMain.h"

#include "app/TForm1.h"
#include "docx/DocxBuilder.h"
#include "store/TemplateStore.h"
#include "templates/Messages.h"
#include "templates/PathRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTextDocumentFragment>

using namespace vormid;
using vormid::test::Category;
using vormid::test::GenerationFixture;

namespace {

// Takes typed values through the filling window to a document on disk, and from there to opening
// or printing it. Each test makes a fixture, registers the contract template, shows the window,
// fills it and presses Button3 to save, Button1 to save and open, or Button2 to save and print.
// The fixture's seams record messages, questions, opened documents and print titles, and hand out
// answers that must be queued before the click. Two outcomes run through the tests: a save that is
// refused or fails keeps everything typed, while a successful one clears the window, whatever
// happens to the printing afterwards.
const QString templateName = QStringLiteral("Договор");

// Three categories of 2, 1 and 3 fields: anchors 1 to 6, in the body, a table and the header.
QList<Category> contractCategories()
{
    return {{QStringLiteral("Стороны"), {QStringLiteral("Исполнитель"), QStringLiteral("Заказчик")}},
            {QStringLiteral("Предмет"), {QStringLiteral("Услуги")}},
            {QStringLiteral("Сроки"), {QStringLiteral("Начало"), QStringLiteral("Конец"), QStringLiteral("Цена")}}};
}

// Field 1 stands in the header and in two paragraphs, so the save has to replace a mark wherever
// it occurs, not just the first time. Fields 4 to 6 share one table cell with plain text between
// them.
engine::DocxBuilder contractDocument()
{
    engine::DocxBuilder builder;
    builder.header("Договор: <q1> и <q2>");
    builder.paragraph("Исполнитель <q1>, заказчик <q2>.");
    builder.paragraph("Услуги: <q3>. Исполнитель: <q1>.");
    builder.tableCell("С <q4> по <q5>, цена <q6>");
    return builder;
}

// One value per field, in the order of the anchors. The last holds <, & and quotes, characters
// with a meaning in the document's XML, and must come back from the saved file exactly as typed.
const QStringList contractValues{"ООО «Ромашка»", "ИП Петров", "уборка", "1 мая", "31 мая", "1000 < 2000 & \"3\""};

// The sizes are compared before anything is typed, so values.at(i) cannot run past the list. A
// mismatch is recorded as a failure and leaves this helper with the window untouched.
void fill(GenerationFixture& f, const QStringList& values, const QString& documentName)
{
    const QList<QLineEdit*> edits = f.fieldEdits();
    QCOMPARE(edits.size(), values.size());
    for (int i = 0; i < edits.size(); ++i)
        edits.at(i)->setText(values.at(i));
    f.control<QLineEdit>("Ed_naz")->setText(documentName);
}

// Reads the edits in the order fill writes them, so the result can be compared directly with the
// list given to fill.
QStringList typedValues(GenerationFixture& f)
{
    QStringList values;
    for (QLineEdit* edit : f.fieldEdits())
        values.append(edit->text());
    return values;
}

// Goes down through the subfolders and lists files only; an empty folder leaves no trace in the
// result. Hidden files are included, so a temporary file left behind by a save would show up. A
// folder that does not exist gives an empty list.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (info.isDir())
            files += filesUnder(info.filePath());
        else
            files.append(info.filePath());
    }
    return files;
}

// Where every control of the window stands but the footer's line, by its name and text.
QHash<QString, QRect> placesOf(const QWidget& window)
{
    QHash<QString, QRect> places;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        if (control->objectName() == QLatin1String("L_saved"))
            continue;
        // The address at the end keeps controls with the same name, or none, from overwriting each
        // other. It also means that two results match only while the window keeps the very same
        // controls, and a label's changed text counts as a difference.
        QString key = control->objectName();
        if (auto* label = qobject_cast<const QLabel*>(control))
            key += QLatin1Char(':') + label->text();
        places.insert(key + QLatin1Char('@') + QString::number(quintptr(control)), control->geometry());
    }
    return places;
}

// A file that cannot be opened reads as empty, so a check of its contents fails instead of
// stopping the program.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The jobs of the test server's printer that are not done yet, as lpstat lists them.
QString pendingJobs(const QString& printer)
{
    // An empty answer means either that nothing is waiting or that lpstat gave no output at all.
    // The callers therefore pair it with a second sign: the server's socket or the printed file.
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-o"), printer});
    lpstat.waitForFinished(10000);
    return QString::fromUtf8(lpstat.readAllStandardOutput()).trimmed();
}

} // namespace

// The tests look at both sides of a save, the files on disk and the state of the window, because a
// document written with the fields kept, or fields cleared with nothing written, would each be
// wrong.
class tst_FillingSave : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void savesTheFilledDocument_data();
    void savesTheFilledDocument();
    void checksComeFirst_data();
    void checksComeFirst();
    void failingSaveKeepsEveryValue_data();
    void failingSaveKeepsEveryValue();
    void existingDocumentReplacedOnlyWhenConfirmed();
    void printsTheSavedDocument_data();
    void printsTheSavedDocument();
    void printCancelledKeepsTheDocument();
    void printWithoutLibreOfficeKeepsTheDocument();
};

void tst_FillingSave::savesTheFilledDocument_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("documentName"); // as typed
    QTest::newRow("Сохранить") << "Button3" << false << "Договор № 7";
    QTest::newRow("Сохранить и открыть") << "Button1" << true << "Договор № 7";
    // The expected path is the same for all three rows, so the blanks around the name must be gone
    // from the file name.
    QTest::newRow("a name with blanks around it") << "Button3" << false << " Договор № 7 ";
}

void tst_FillingSave::savesTheFilledDocument()
{
    QFETCH(QString, button);
    QFETCH(bool, opened);
    QFETCH(QString, documentName);

    GenerationFixture f;
    f.addClientTemplate(templateName, contractCategories(), contractDocument());
    const QString templatePath = f.templates() + QStringLiteral("/Договор.docx");
    // Read before the save and compared after it: filling works on a copy, and the template must
    // keep its marks.
    const QString templateText = test::docxText(templatePath);
    f.showFillingWindow(templateName);
    fill(f, contractValues, documentName);
    // Taken after filling and just before the click, so that whatever differs later was caused by
    // the save.
    const QHash<QString, QRect> placed = placesOf(f.form3());

    f.click(button.toLatin1().constData());

    const QString saved = f.documents() + QStringLiteral("/Договор/Договор № 7.docx");
    QVERIFY2(f.seams().messages.isEmpty(), qPrintable(f.seams().messages.join(u'\n')));
    QVERIFY(QFileInfo::exists(saved));
    // The text of the header comes last, after the body and the table.
    QCOMPARE(test::docxText(saved),
             QStringLiteral("Исполнитель ООО «Ромашка», заказчик ИП Петров.\n"
                            "Услуги: уборка. Исполнитель: ООО «Ромашка».\n"
                            "С 1 мая по 31 мая, цена 1000 < 2000 & \"3\"\n"
                            "\n"
                            "Договор: ООО «Ромашка» и ИП Петров\n"));
    QCOMPARE(test::docxText(templatePath), templateText);
    QCOMPARE(f.seams().openedDocuments, opened ? QStringList{saved} : QStringList{});

    // Ready for the next document from the same template.
    QVERIFY(f.form3().isVisible());
    QCOMPARE(f.blocks().size(), 3);
    QCOMPARE(typedValues(f), (QStringList{"", "", "", "", "", ""}));
    QCOMPARE(f.control<QLineEdit>("Ed_naz")->text(), QString());
    // The document is the only file there: no temporary one stays beside it, hidden or not.
    QCOMPARE(filesUnder(f.documents()), QStringList{saved});

    // The footer says where it went, in a line of its own above the buttons, with no box to
    // dismiss and nothing moved; the line is a link that opens the folder.
    auto* line = f.control<QLabel>("L_saved");
    QVERIFY(line->isVisible());
    // The label holds HTML because it is a link, so it is turned into plain text before it is
    // compared.
    QCOMPARE(QTextDocumentFragment::fromHtml(line->text()).toPlainText(),
             QStringLiteral("Сохранено: Договор № 7.docx — %1/Договор").arg(f.documents()));
    // placesOf leaves L_saved out, so the line itself may appear but no other control may move, be
    // replaced or change its label.
    QCOMPARE(placesOf(f.form3()), placed);
    const QStringList overlapping = test::overlappingTexts(f.form3());
    QVERIFY2(overlapping.isEmpty(), qPrintable(overlapping.join(u'\n')));
    // Clicked 20 pixels from the left edge and not in the middle, which in a wide label could lie
    // beyond the end of the link's text.
    QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, QPoint(20, line->height() / 2));
    QCOMPARE(f.seams().openedFolders, QStringList{f.documents() + QStringLiteral("/Договор")});
    QVERIFY2(f.seams().messages.isEmpty(), qPrintable(f.seams().messages.join(u'\n')));
    // A new showing starts without it.
    f.click("Button4");
    f.showFillingWindow(templateName);
    QVERIFY(!f.control<QLabel>("L_saved")->isVisible());
}

void tst_FillingSave::checksComeFirst_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("documentName");
    // The index of the field to leave empty, or -1 when all six are filled.
    QTest::addColumn<int>("emptyField");
    QTest::addColumn<QString>("message");

    QTest::newRow("no document name") << templateName << "" << -1 << "Введите название шаблона";
    // Two things are wrong here and the expected message is the one about the name: it is checked
    // before the fields.
    QTest::newRow("no document name and a field empty") << templateName << "" << 2 << "Введите название шаблона";
    QTest::newRow("first field empty") << templateName << "Акт" << 0 << "Вы не заполнили все поля";
    QTest::newRow("last field empty") << templateName << "Акт" << 5 << "Вы не заполнили все поля";
    // The name becomes part of a path, where "../" would lead out of the template's own folder; it
    // is refused, not cleaned up.
    QTest::newRow("name with a slash") << templateName << "../Акт" << -1 << templates::invalidNameMessage();
    QTest::newRow("name with a colon") << templateName << "Акт: май" << -1 << templates::invalidNameMessage();
    // A name from an older catalogue that could never have been registered here.
    QTest::newRow("template name with a slash") << "Договор/2" << "Акт" << -1 << templates::invalidNameMessage();
    // No slash in it, yet as a path it means the parent folder, so a check for separators alone
    // would let it through.
    QTest::newRow("name ..") << templateName << ".." << -1 << templates::invalidNameMessage();
}

void tst_FillingSave::checksComeFirst()
{
    QFETCH(QString, templateName);
    QFETCH(QString, documentName);
    QFETCH(int, emptyField);
    QFETCH(QString, message);

    GenerationFixture f;
    // No template document: had the save gone on to open it, a second message would tell.
    f.addTemplate(templateName, store::clientKind(), contractCategories());
    f.showFillingWindow(templateName);
    QStringList values = contractValues;
    if (emptyField >= 0)
        values[emptyField].clear();
    fill(f, values, documentName);

    // The three buttons share the same checks. The messages are cleared in each round because the
    // seam collects them, and each button starts from the values the one before it had to leave
    // alone.
    for (const char* button : {"Button3", "Button1", "Button2"}) {
        f.seams().messages.clear();
        f.click(button);
        QCOMPARE(f.seams().messages, QStringList{message});
        QCOMPARE(typedValues(f), values);
        QCOMPARE(f.control<QLineEdit>("Ed_naz")->text(), documentName);
    }
    QVERIFY(filesUnder(f.documents()).isEmpty());
    // Looks through the fixture's whole root by name, not only the document folder, in case a name
    // with a path in it put the file somewhere else.
    QVERIFY(filesUnder(f.root()).filter(QStringLiteral("Акт")).isEmpty());
    QVERIFY(f.seams().openedDocuments.isEmpty());
    QVERIFY(f.seams().printTitles.isEmpty());
}

void tst_FillingSave::failingSaveKeepsEveryValue_data()
{
    // The first column picks the obstacle the test sets up, the second is a piece of text the
    // message must contain.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");
    QTest::newRow("template document missing") << "missing" << "Договор.docx";
    QTest::newRow("document folder unwritable") << "blocked" << "blocked";
    QTest::newRow("no document folder") << "unset" << "Пожалуйста выберите папку для сохранения документов";
    QTest::newRow("template's folder links outside") << "linked" << "ведёт за пределы папки";
}

void tst_FillingSave::failingSaveKeepsEveryValue()
{
    QFETCH(QString, failure);
    QFETCH(QString, reason);

    GenerationFixture f;
    if (failure == QLatin1String("blocked")) {
        // A file where the document folder should be: no folder can be made inside it.
        QFile blocker(f.root() + QStringLiteral("/blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        // The settings change before the window is shown, so the save meets a folder path that
        // leads through a plain file.
        f.setSettings(f.templates(), blocker.fileName() + QStringLiteral("/документы"));
    } else if (failure == QLatin1String("unset")) {
        f.setSettings(f.templates(), QString());
    }
    f.addClientTemplate(templateName, contractCategories(), contractDocument());
    // Only possible after the template is registered, which creates the file. The catalogue entry
    // stays, so the window still opens and the loss is noticed only on saving.
    if (failure == QLatin1String("missing"))
        QVERIFY(QFile::remove(f.templates() + QStringLiteral("/Договор.docx")));
    const QString outside = f.root() + QStringLiteral("/чужая папка");
    // The link stands exactly where the template's own folder would be made and points outside the
    // document folder. Following it would write there, so the save has to notice and refuse.
    if (failure == QLatin1String("linked")) {
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(QFile::link(outside, f.documents() + QLatin1Char('/') + templateName));
    }
    f.showFillingWindow(templateName);
    fill(f, contractValues, QStringLiteral("Договор № 7"));

    // Button1 and not Button3, so that the last check can also show that a failed save opens
    // nothing.
    f.click("Button1");
    if (failure == QLatin1String("linked"))
        QVERIFY(QDir(outside).isEmpty());

    QCOMPARE(f.seams().messages.size(), 1);
    QVERIFY2(f.seams().lastMessage().contains(reason), qPrintable(f.seams().lastMessage()));
    // The window must be left as it was, so that the user can remove the obstacle and press the
    // button again without typing anything anew.
    QCOMPARE(typedValues(f), contractValues);
    QCOMPARE(f.control<QLineEdit>("Ed_naz")->text(), QStringLiteral("Договор № 7"));
    QVERIFY(filesUnder(f.documents()).isEmpty());
    QVERIFY(f.seams().openedDocuments.isEmpty());
}

// A document of that name may have been edited since it was made: it is replaced only when
// the user says so, and "Нет" keeps it and everything typed.
void tst_FillingSave::existingDocumentReplacedOnlyWhenConfirmed()
{
    GenerationFixture f;
    f.addClientTemplate(templateName, contractCategories(), contractDocument());
    const QString folder = f.documents() + QStringLiteral("/Договор");
    const QString existing = folder + QStringLiteral("/Договор № 7.docx");
    QVERIFY(QDir().mkpath(folder));
    // A text the template could not produce, which makes it plain afterwards whether the old
    // document is still there.
    engine::DocxBuilder().paragraph("правленый вручную").save(templates::toFsPath(existing));
    f.showFillingWindow(templateName);
    fill(f, contractValues, QStringLiteral("Договор № 7"));

    // With no answer queued the fixture says no. Each button has to ask again, and after a refusal
    // neither opening nor printing may follow.
    for (const char* button : {"Button3", "Button1", "Button2"}) {
        f.seams().questions.clear();
        f.click(button); // the question answered "Нет"
        QCOMPARE(f.seams().questions,
                 QStringList{QStringLiteral("Документ «Договор № 7» уже есть в папке «%1». Заменить его?").arg(folder)});
        QVERIFY2(f.seams().messages.isEmpty(), qPrintable(f.seams().messages.join(u'\n')));
        QCOMPARE(test::docxText(existing), QStringLiteral("правленый вручную\n"));
        QCOMPARE(typedValues(f), contractValues);
        QCOMPARE(f.control<QLineEdit>("Ed_naz")->text(), QStringLiteral("Договор № 7"));
        QVERIFY(f.seams().openedDocuments.isEmpty());
        QVERIFY(f.seams().printTitles.isEmpty());
    }

    // Queued before the click, since the question is answered during it. This time the document is
    // replaced and the fields are cleared as after any other save.
    f.seams().nextAnswers.enqueue(true);
    f.click("Button3");
    QVERIFY2(test::docxText(existing).startsWith(QStringLiteral("Исполнитель ООО «Ромашка»")), qPrintable(test::docxText(existing)));
    QCOMPARE(typedValues(f), (QStringList{"", "", "", "", "", ""}));
}

void tst_FillingSave::printsTheSavedDocument_data()
{
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QString>("message");
    QTest::newRow("the test server's PDF printer") << "VormidTestPDF"
                                                  << "Документ «Договор № 7» отправлен на принтер «VormidTestPDF»";
    // The expected text stops before the path, which differs from run to run; the test adds the
    // path itself.
    QTest::newRow("a printer CUPS does not know") << "Нет_такого"
                                                  << "Принтер «Нет_такого» не принял документ\n\nДокумент сохранён: ";
}

// Through the real CUPS server of the tests (tests/util/cups-server): only the print dialog is
// replaced, and what the printer received is read back.
void tst_FillingSave::printsTheSavedDocument()
{
    QFETCH(QString, printer);
    QFETCH(QString, message);
    const QString cups = qEnvironmentVariable("VORMID_TEST_CUPS");
    // Without the server's environment the test fails instead of being skipped, so a setup that
    // never prints cannot pass for a good one.
    if (cups.isEmpty() || qEnvironmentVariable("CUPS_SERVER").isEmpty())
        QFAIL("no CUPS server for the tests: run this test through ctest, which starts tests/util/cups-server");
    // Either sign will do: a waiting job or the socket file. Only when both are absent is the
    // server taken as not running.
    if (pendingJobs(QStringLiteral("VormidTestPDF")).isEmpty() && !QFileInfo::exists(cups + QStringLiteral("/cups.sock")))
        QFAIL("the tests' CUPS server is not running: see the output of the test cups_server_start");
    // The exception is caught to turn its text into a normal test failure.
    try {
        test::requireLibreOffice();
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    const QString printed = cups + QStringLiteral("/out/printed.pdf");
    // A PDF from an earlier run would satisfy the wait below at once, so it goes before anything
    // is printed.
    QFile::remove(printed);

    GenerationFixture f;
    f.addClientTemplate(templateName, contractCategories(), contractDocument());
    f.showFillingWindow(templateName);
    fill(f, contractValues, QStringLiteral("Договор № 7"));
    // Stands in for the user's choice in the dialog: this printer, two copies, page 1 only. It
    // must be queued before the click, because an empty queue means the dialog was cancelled.
    f.seams().nextPrints.enqueue(ui::PrintChoice{printer, 2, QStringLiteral("1")});

    f.click("Button2");

    const QString saved = f.documents() + QStringLiteral("/Договор/Договор № 7.docx");
    QCOMPARE(f.seams().printTitles, QStringList{"Договор № 7"});
    QCOMPARE(f.seams().messages.size(), 1);
    QVERIFY2(f.seams().lastMessage().startsWith(message), qPrintable(f.seams().lastMessage()));
    // Saved and cleared as "Сохранить" does; the printed PDF is not kept beside the document.
    QCOMPARE(filesUnder(f.documents()), QStringList{saved});
    QCOMPARE(typedValues(f), (QStringList{"", "", "", "", "", ""}));
    QCOMPARE(f.control<QLineEdit>("Ed_naz")->text(), QString());
    QVERIFY(f.form3().isVisible());
    // The footer says where it went, whatever became of the printing.
    QVERIFY(f.control<QLabel>("L_saved")->isVisible());
    QVERIFY(f.control<QLabel>("L_saved")->text().contains(QStringLiteral("Сохранено: Договор № 7.docx")));
    // An unknown printer prints nothing, so this case ends after its message is checked; waiting
    // for the PDF would only run into the timeout.
    if (printer != QLatin1String("VormidTestPDF")) {
        // What lp said only on the line for support, below where the document is.
        QVERIFY2(test::userWords(f.seams().lastMessage()).endsWith(QStringLiteral("Документ сохранён: ") + saved),
                 qPrintable(f.seams().lastMessage()));
        QVERIFY2(test::detailLine(f.seams().lastMessage()).startsWith(QStringLiteral("lp: ")),
                 qPrintable(f.seams().lastMessage()));
        return;
    }

    // Both conditions are needed: the file may exist while it is still being written, and the
    // queue may be empty before the job has arrived.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(printed) && pendingJobs(printer).isEmpty(), 60000);
    try {
        const QString text = test::pdfText(printed);
        // Every typed value must be readable in the print, the one with < and & among them.
        for (const QString& value : contractValues)
            QVERIFY2(text.contains(value), qPrintable(text));
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    // Page 1, twice: CUPS counts two pages for the job.
    QVERIFY2(readText(cups + QStringLiteral("/log/page_log")).contains(QStringLiteral("total 2")),
             qPrintable(readText(cups + QStringLiteral("/log/page_log"))));
}

// Cancelling the dialog is no failure: the title shows that the dialog was reached, no message
// follows, and the document saved before it stays, with the fields cleared.
void tst_FillingSave::printCancelledKeepsTheDocument()
{
    GenerationFixture f;
    f.addClientTemplate(templateName, contractCategories(), contractDocument());
    f.showFillingWindow(templateName);
    fill(f, contractValues, QStringLiteral("Договор № 7"));

    f.click("Button2"); // the fake print dialog is cancelled

    const QString saved = f.documents() + QStringLiteral("/Договор/Договор № 7.docx");
    QCOMPARE(f.seams().printTitles, QStringList{"Договор № 7"});
    QCOMPARE(f.seams().messages, QStringList());
    QCOMPARE(filesUnder(f.documents()), QStringList{saved});
    QCOMPARE(typedValues(f), (QStringList{"", "", "", "", "", ""}));
}

void tst_FillingSave::printWithoutLibreOfficeKeepsTheDocument()
{
    GenerationFixture f;
    f.addClientTemplate(templateName, contractCategories(), contractDocument());
    f.showFillingWindow(templateName);
    fill(f, contractValues, QStringLiteral("Договор № 7"));
    // The dialog is answered here, so the test gets past it to the conversion, which is the step
    // meant to fail.
    f.seams().nextPrints.enqueue(ui::PrintChoice{QStringLiteral("VormidTestPDF"), 1, QString()});
    // The search path now holds only the fixture's own folder, which has no LibreOffice in it. It
    // is set after the window is filled, so only the click runs under it.
    const test::ScopedEnv path("PATH", QFile::encodeName(f.root()));

    f.click("Button2");

    const QString saved = f.documents() + QStringLiteral("/Договор/Договор № 7.docx");
    // One message carries both facts, why nothing was printed and where the document is, so the
    // user does not take the document for lost.
    QCOMPARE(f.seams().messages,
             QStringList{templates::noLibreOfficeMessage() + QStringLiteral("\n\nДокумент сохранён: ") + saved});
    QCOMPARE(filesUnder(f.documents()), QStringList{saved});
    // Cleared although printing failed: the save itself succeeded, and that alone decides whether
    // the values are kept.
    QCOMPARE(typedValues(f), (QStringList{"", "", "", "", "", ""}));
    QCOMPARE(f.control<QLineEdit>("Ed_naz")->text(), QString());
}

VORMID_TEST_MAIN(tst_FillingSave)
#include "tst_FillingSave.moc"
