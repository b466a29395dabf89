// The filling window and the register of documents, through the real window: every save
// recorded, the "Номер" field offered the next free number and taken afresh at the save, a
// number typed over it checked, and the window filled again with a recorded document's values.

#include "generation/GenerationFixture.h"
#include "util/DocxPackage.h"
#include "util/TestMain.h"

#include "app/TForm1.h"
#include "docx/DocxBuilder.h"
#include "store/JournalStore.h"
#include "store/TemplateStore.h"
#include "templates/DocumentJournal.h"
#include "templates/TemplateFields.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextDocumentFragment>

using namespace vormid;
using vormid::test::Category;
using vormid::test::GenerationFixture;

namespace {

// Follows one numbered field from the window to the saved document and the register. The tests
// show the window for a contract, look at the number it offers, fill in the rest, press a save
// button and compare three things: the messages, the register's rows and what the window offers
// next. The register is shared state: each save in it moves the next free number, whether it came
// from this window or from another store opened on the same place.
const QString kContract = QStringLiteral("Договор");

// "Номер договора" is a Номер field: <q1>; "Заказчик" <q2>, "Сумма" <q3>.
void addContract(GenerationFixture& f)
{
    engine::DocxBuilder document;
    // The number sits in the header, so the saved document shows that headers are filled as well
    // as the body.
    document.header("Договор № <q1>");
    document.paragraph("<q2> платит <q3> руб.");
    f.addClientTemplate(kContract,
                        {{QStringLiteral("Договор"), {QStringLiteral("Номер договора")}, {QStringLiteral("Номер")}},
                         {QStringLiteral("Стороны"), {QStringLiteral("Заказчик")}},
                         {QStringLiteral("Цена"), {QStringLiteral("Сумма")}}},
                        document);
}

// The texts in anchor order, so for the contract the number comes first, then the customer and the
// sum.
QStringList typed(GenerationFixture& f)
{
    QStringList values;
    for (QLineEdit* edit : f.fieldEdits())
        values << edit->text();
    return values;
}

// Leaves the number edit alone, so that each test decides whether it stays as offered, is emptied
// or is typed over. Needs a window with the contract's three fields.
void fill(GenerationFixture& f, const QString& document, const QString& customer)
{
    f.fieldEdits().at(1)->setText(customer);
    f.fieldEdits().at(2)->setText(QStringLiteral("150000"));
    f.control<QLineEdit>("Ed_naz")->setText(document);
}

// Gives lines such as "Ромашка №2", newest first, with "-" for a document without a number. A
// replaced entry would carry a mark, so an unexpected replacement breaks the comparison.
QStringList rows(GenerationFixture& f)
{
    QStringList shown;
    for (const store::JournalEntry& e : f.form1().store().journal().list({}, 100))
        shown << QStringLiteral("%1 №%2%3")
                     .arg(e.documentName, e.number ? QString::number(*e.number) : QStringLiteral("-"),
                          e.replaced ? QStringLiteral(" (заменён)") : QString());
    return shown;
}

} // namespace

class tst_FillingJournal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void saveIsRecordedWithTheNextNumber_data();
    void saveIsRecordedWithTheNextNumber();
    void offeredNumberIsTakenAfreshAtTheSave();
    void typedNumberIsChecked();
    void templateWithoutANumber();
    void filledAgainFromTheRegister();
};

// Both save buttons run through the same test, since either must number and record the document.
void tst_FillingJournal::saveIsRecordedWithTheNextNumber_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Сохранить") << "Button3";
    QTest::newRow("Сохранить и открыть") << "Button1";
}

void tst_FillingJournal::saveIsRecordedWithTheNextNumber()
{
    QFETCH(QString, button);
    GenerationFixture f;
    addContract(f);
    f.showFillingWindow(kContract);
    // The pointer is used again after the save, so the window has to empty its edits and keep
    // them, not build new ones.
    QLineEdit* number = f.fieldEdits().at(0);
    QCOMPARE(number->text(), QStringLiteral("1"));
    QVERIFY(number->toolTip().contains(QStringLiteral("следующий свободный номер")));

    fill(f, QStringLiteral("Ромашка"), QStringLiteral("ООО «Ромашка»"));
    f.click(button.toLatin1().constData());
    QVERIFY2(f.seams().messages.isEmpty(), qPrintable(f.seams().messages.join(u'\n')));
    const QString saved = f.documents() + QStringLiteral("/Договор/Ромашка.docx");
    QCOMPARE(test::DocxPackage(saved).text("word/header1.xml").trimmed(), QStringLiteral("Договор № 1"));
    // The label holds rich text, so it is turned into plain text before the comparison.
    QCOMPARE(QTextDocumentFragment::fromHtml(f.control<QLabel>("L_saved")->text()).toPlainText(),
             QStringLiteral("Сохранено: Ромашка.docx, № 1 — %1/Договор").arg(f.documents()));
    // The next document's number is offered at once, the other fields emptied.
    QCOMPARE(typed(f), (QStringList{"2", "", ""}));

    const QList<store::JournalEntry> recorded = f.form1().store().journal().list({}, 10);
    QCOMPARE(recorded.size(), 1);
    // The register keeps paths in the form recordedPath gives, so the expected path goes through
    // the same function.
    QCOMPARE(recorded[0].documentPath, templates::recordedPath(saved));
    QCOMPARE(recorded[0].userName, templates::thisWorkstation().user);
    // Every field is kept with its category, name and value, the number among them, which is what
    // a later refill has to work from.
    QCOMPARE(recorded[0].fields, (QList<store::JournalField>{{"Договор", "Номер договора", "1"},
                                                            {"Стороны", "Заказчик", "ООО «Ромашка»"},
                                                            {"Цена", "Сумма", "150000"}}));

    // An emptied number is the next free one too.
    number->clear();
    fill(f, QStringLiteral("Лютик"), QStringLiteral("ООО «Лютик»"));
    f.click(button.toLatin1().constData());
    QCOMPARE(rows(f), (QStringList{"Лютик №2", "Ромашка №1"}));
}

void tst_FillingJournal::offeredNumberIsTakenAfreshAtTheSave()
{
    GenerationFixture f;
    addContract(f);
    f.showFillingWindow(kContract);
    QCOMPARE(f.fieldEdits().at(0)->text(), QStringLiteral("1"));
    // Meanwhile another workstation saves a document of the template, and takes number 1.
    {
        // A second store opened on the same location plays the other workstation. The inner scope
        // closes it before the window saves.
        store::TemplateStore other(f.form1().store().location());
        // The empty first value asks for the next free number, which is 1, the one this window is
        // still showing.
        templates::produceRecordedDocument(other, f.templates(), f.documents(), templates::templateFields(other, kContract),
                                           QStringLiteral("Другой"), {QString(), QStringLiteral("ИП Петров"), QStringLiteral("1")});
    }
    fill(f, QStringLiteral("Ромашка"), QStringLiteral("ООО «Ромашка»"));
    f.click("Button3");
    QVERIFY2(f.seams().messages.isEmpty(), qPrintable(f.seams().messages.join(u'\n')));
    // The untouched 1 counts as an offer, not as the user's choice, so the save moves on to 2
    // without a message.
    QCOMPARE(rows(f), (QStringList{"Ромашка №2", "Другой №1"}));
    QCOMPARE(f.fieldEdits().at(0)->text(), QStringLiteral("3"));
}

void tst_FillingJournal::typedNumberIsChecked()
{
    GenerationFixture f;
    addContract(f);
    f.showFillingWindow(kContract);
    fill(f, QStringLiteral("Ромашка"), QStringLiteral("ООО «Ромашка»"));
    // Typed over the offered 1. It is free, so it is accepted although it leaves a gap.
    f.fieldEdits().at(0)->setText(QStringLiteral("15"));
    f.click("Button3");
    QVERIFY2(f.seams().messages.isEmpty(), qPrintable(f.seams().messages.join(u'\n')));
    // The next number follows the highest one, 15 + 1, and does not go back to the unused 1.
    QCOMPARE(f.fieldEdits().at(0)->text(), QStringLiteral("16"));

    // A number held by another document of the template this year: refused, nothing lost.
    for (const QString& number : {QStringLiteral("15"), QStringLiteral("пятнадцать")}) {
        // Messages pile up in the seam, so they are cleared for the comparison to see this pass
        // alone.
        f.seams().messages.clear();
        fill(f, QStringLiteral("Лютик"), QStringLiteral("ООО «Лютик»"));
        f.fieldEdits().at(0)->setText(number);
        f.click("Button3");
        // "15" is a valid number that is already taken, while the word fails as a number at all.
        // The date in the first message is that of the earlier document, saved today in this test.
        QCOMPARE(f.seams().messages,
                 QStringList{number == QLatin1String("15")
                                 ? QStringLiteral("Номер 15 уже у документа «Ромашка» от %1")
                                       .arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")))
                                 : QStringLiteral("Поле «Номер договора»: Номер — целое число от 1, например 15")});
        // The refused number itself also stays in its edit, for the user to correct.
        QCOMPARE(typed(f), (QStringList{number, "ООО «Лютик»", "150000"}));
        QCOMPARE(f.control<QLineEdit>("Ed_naz")->text(), QStringLiteral("Лютик"));
        QVERIFY(!QFile::exists(f.documents() + QStringLiteral("/Договор/Лютик.docx")));
    }
    QCOMPARE(rows(f), QStringList{"Ромашка №15"});
}

void tst_FillingJournal::templateWithoutANumber()
{
    GenerationFixture f;
    engine::DocxBuilder document;
    document.paragraph("<q1>");
    // No kinds are given, so this is a plain text field and the document gets no number.
    f.addClientTemplate(QStringLiteral("Записка"), {{QStringLiteral("Текст"), {QStringLiteral("Текст")}}}, document);
    f.showFillingWindow(QStringLiteral("Записка"));
    QCOMPARE(typed(f), QStringList{""});
    // Every field must be filled, as ever.
    f.control<QLineEdit>("Ed_naz")->setText(QStringLiteral("Первая"));
    f.click("Button3");
    // An empty text field stops the save, unlike an empty number, which the save fills in itself.
    QCOMPARE(f.seams().messages, QStringList{"Вы не заполнили все поля"});
    f.fieldEdits().at(0)->setText(QStringLiteral("текст"));
    f.click("Button3");
    QCOMPARE(rows(f), QStringList{"Первая №-"});
}

void tst_FillingJournal::filledAgainFromTheRegister()
{
    GenerationFixture f;
    addContract(f);
    const QString longValue = QStringLiteral("Общество с ограниченной ответственностью «Ромашка и партнёры»");
    // Must come before the window is shown, as the showing is what uses the values. They go in
    // anchor order: the recorded 7 gives way to 1, the next free number in an empty register.
    f.form3().prepareRefill({QStringLiteral("7"), longValue, QString()},
                            QStringLiteral("В шаблоне нет полей для значений: Сроки: Срок: «30 дней»"));
    f.showFillingWindow(kContract);
    // The number is the next free one, the recorded values are typed in, a new field stays
    // empty, and the line names what found no field.
    QCOMPARE(typed(f), (QStringList{"1", longValue, ""}));
    // With the cursor at the start, a value longer than the edit shows its beginning and not its
    // end.
    QCOMPARE(f.fieldEdits().at(1)->cursorPosition(), 0);
    auto* line = f.control<QLabel>("L_saved");
    QVERIFY(line->isVisible());
    QCOMPARE(QTextDocumentFragment::fromHtml(line->text()).toPlainText(),
             QStringLiteral("В шаблоне нет полей для значений: Сроки: Срок: «30 дней»"));
    // Once only: the next showing starts empty.
    f.click("Button4");
    f.showFillingWindow(kContract);
    // Neither the values nor the line about missing fields outlives the first showing.
    QCOMPARE(typed(f), (QStringList{"1", "", ""}));
    QVERIFY(!f.control<QLabel>("L_saved")->isVisible());
}

// As each slot has its own fixture, the numbering starts from 1 in every test.
VORMID_TEST_MAIN(tst_FillingJournal)
#include "tst_FillingJournal.moc"
