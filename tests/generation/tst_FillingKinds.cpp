// The filling window and the kinds of fields: each kind's edit where a line edit stands,
// values checked as they are typed, saving refused while a value does not fit its kind or a
// form cannot take it, and the document filled in the anchors' forms.

#include "generation/GenerationFixture.h"
#include "util/DocxPackage.h"
#include "util/TestMain.h"

#include "docx/DocxBuilder.h"
#include "generation/BlockLayout.h"
#include "generation/FieldEdits.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace vormid;
using vormid::test::Category;
using vormid::test::GenerationFixture;

namespace {

// Checks how a field's kind shapes the window and the document. The tests share one contract of
// seven fields in three blocks, show its window, put values into the edits by typing or by setting
// them, and look at the marks, tool tips, messages and saved text. Values are checked twice:
// against the kind while they are entered, and against the anchors' forms when the document is
// filled. Fields are addressed by anchor order throughout, so the categories, the document and the
// lists of values have to stay in step.
const QString kBik = QStringLiteral("044525225");          // Сбербанк
// Belongs to kBik by its check digit: 225, the end of the БИК, is put before the account, the
// digits are multiplied by 7, 1, 3 in turn, and the last digits of the products add up to 50, a
// multiple of ten.
const QString kAccount = QStringLiteral("40702810938000000001");
// Ends in 225, the last three digits of kBik, as a correspondent account does.
const QString kCorrespondent = QStringLiteral("30101810400000000225");

// A contract whose fields are of every kind that shows or checks something.
QList<Category> contractCategories()
{
    // Names and kinds pair up by position within a category. Numbered through, the fields are <q1>
    // to <q3> for the contract, <q4> to <q6> for the bank and <q7> for the director.
    return {{QStringLiteral("Договор"),
             {QStringLiteral("Предмет"), QStringLiteral("Дата"), QStringLiteral("Сумма")},
             {QStringLiteral("Многострочный текст"), QStringLiteral("Дата"), QStringLiteral("Сумма")}},
            {QStringLiteral("Банк"),
             {QStringLiteral("БИК"), QStringLiteral("Счёт"), QStringLiteral("Корр. счёт")},
             {QStringLiteral("БИК"), QStringLiteral("Расчётный счёт"), QStringLiteral("Корр. счёт")}},
            {QStringLiteral("Директор"), {QStringLiteral("ФИО")}, {QStringLiteral("ФИО")}}};
}

engine::DocxBuilder contractDocument()
{
    // The word after the colon in an anchor is the form the value is written in; an anchor without
    // one takes the value as typed. <q3> and <q7> appear twice, so one value has to come out in
    // two ways.
    engine::DocxBuilder builder;
    builder.paragraph("Предмет: <q1>.");
    builder.paragraph("<q2:дата полностью>, сумма <q3> (<q3:сумма прописью>).");
    builder.paragraph("БИК <q4>, счёт <q5>, к/с <q6>; в лице <q7:родительный>, <q7:инициалы спереди>.");
    return builder;
}

// Sends each character as a key event, so the edit goes through every half-typed state as it would
// under a user's hands. The text alone matters, hence the unknown key code.
void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Every field edit, in anchor order, whatever its kind.
QList<QWidget*> fieldEdits(GenerationFixture& f)
{
    // Plain widgets, not line edits, because the multi-line field is an edit of another class.
    QList<QWidget*> edits;
    for (ui::Panel* block : f.blocks())
        edits += generation::fieldEditsOf(block);
    return edits;
}

// A folder that does not exist gives an empty list, so "nothing written" holds whether or not it
// was made.
QStringList filesUnder(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

} // namespace

// Most slots build the same contract anew, so marks and values never carry over from one test to
// the next.
class tst_FillingKinds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void editsOfEachKind();
    void enterAndTab();
    void dateFromTheCalendar();
    void checkedAsTyped_data();
    void checkedAsTyped();
    void accountAgainstTheBlocksBik();
    void savedInTheAnchorsForms();
    void refusedWhileAValueDoesNotFit();
    void refusedWhenAFormCannotTakeItsValue();
};

void tst_FillingKinds::editsOfEachKind()
{
    GenerationFixture f;
    f.addClientTemplate(QStringLiteral("Договор"), contractCategories(), contractDocument());
    f.showFillingWindow(QStringLiteral("Договор"));
    const QList<ui::Panel*> blocks = f.blocks();
    QCOMPARE(blocks.size(), 3);
    const QList<QWidget*> first = generation::fieldEditsOf(blocks.at(0));
    QVERIFY(qobject_cast<generation::MultilineFieldEdit*>(first.at(0)));
    QVERIFY(qobject_cast<generation::DateFieldEdit*>(first.at(1)));
    // The second cast tells a plain line edit from the one made for dates.
    QVERIFY(qobject_cast<QLineEdit*>(first.at(2)) && !qobject_cast<generation::DateFieldEdit*>(first.at(2)));
    // Each where and as wide as the line edit of its place.
    const generation::BlockPlan three = generation::planBlock(3);
    // The places come from the same plan the layout code offers, so the test holds if the measures
    // change but not if one kind of edit is placed differently.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(first.at(i)->geometry(), three.fields.at(i).edit);
    // The plan depends on how many fields a block has, and the director's block has one.
    QCOMPARE(generation::fieldEditsOf(blocks.at(2)).at(0)->geometry(), generation::planBlock(1).fields.at(0).edit);
    // The date edit's calendar is an action inside it.
    QVERIFY(first.at(1)->findChild<QAction*>(QStringLiteral("pick_date")));
}

void tst_FillingKinds::enterAndTab()
{
    GenerationFixture f;
    f.addClientTemplate(QStringLiteral("Договор"), contractCategories(), contractDocument());
    f.showFillingWindow(QStringLiteral("Договор"));
    // Keyboard focus is reported only inside the active window, so without this focusWidget()
    // would not follow the keys.
    QApplication::setActiveWindow(&f.form3());
    const QList<QWidget*> edits = fieldEdits(f);
    auto* subject = qobject_cast<QPlainTextEdit*>(edits.at(0));
    // Enter in the document's name goes on to the first field; in the multi-line field it
    // starts a new line; in any other field it goes on to the next.
    auto* name = f.control<QLineEdit>("Ed_naz");
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), subject);
    typeText(subject, QStringLiteral("уборка"));
    QTest::keyClick(subject, Qt::Key_Return);
    typeText(subject, QStringLiteral("вывоз мусора"));
    // Enter added a line and kept the focus, where a line edit would have passed it on.
    QCOMPARE(subject->toPlainText(), QStringLiteral("уборка\nвывоз мусора"));
    QCOMPARE(QApplication::focusWidget(), subject);
    edits.at(1)->setFocus();
    QTest::keyClick(edits.at(1), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), edits.at(2));
    // Tab leaves the multi-line field for the next one, as the screen reads.
    subject->setFocus();
    QTest::keyClick(subject, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), edits.at(1));
    // The text is unchanged, so Tab moved the focus and put no tab character into the value.
    QCOMPARE(subject->toPlainText(), QStringLiteral("уборка\nвывоз мусора"));
}

void tst_FillingKinds::dateFromTheCalendar()
{
    GenerationFixture f;
    f.addClientTemplate(QStringLiteral("Договор"), contractCategories(), contractDocument());
    f.showFillingWindow(QStringLiteral("Договор"));
    auto* date = qobject_cast<generation::DateFieldEdit*>(fieldEdits(f).at(1));
    // Typed without leading zeros, to show that the calendar reads the date and not a fixed
    // pattern of characters.
    date->setText(QStringLiteral("5.3.2026"));
    date->findChild<QAction*>(QStringLiteral("pick_date"))->trigger();
    QCalendarWidget* calendar = date->calendar();
    QVERIFY(calendar && calendar->isVisible());
    QCOMPARE(calendar->selectedDate(), QDate(2026, 3, 5)); // the day typed
    calendar->setSelectedDate(QDate(2026, 4, 1));
    // The calendar may hand its focus to an inner view, which is then the widget that handles
    // Enter. Without such a proxy the key goes to the calendar itself.
    QTest::keyClick(calendar->focusProxy() ? calendar->focusProxy() : calendar, Qt::Key_Return);
    // The chosen day is written with leading zeros, replacing the shorter form typed before.
    QCOMPARE(date->text(), QStringLiteral("01.04.2026"));
    // The calendar may be destroyed only once events have run, so the check is repeated until it
    // is gone.
    QTRY_VERIFY(!date->calendar());
    // F4 opens it too.
    QTest::keyClick(date, Qt::Key_F4);
    QVERIFY(date->calendar());
    date->calendar()->close();
}

void tst_FillingKinds::checkedAsTyped_data()
{
    QTest::addColumn<int>("field"); // in anchor order
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("problem"); // the start of the tool tip; empty: fits
    QTest::newRow("a sum") << 2 << "150 000,50" << "";
    QTest::newRow("not a sum") << 2 << "12,3,4" << "Сумма: Не сумма";
    QTest::newRow("a date") << 1 << "05.03.2026" << "";
    // 2025 is not a leap year, so the value has the shape of a date but no such day exists.
    QTest::newRow("no such date") << 1 << "29.02.2025" << "Дата: Такой даты нет";
    QTest::newRow("a БИК with its leading zero") << 3 << kBik << "";
    // Without its leading zero the number has eight digits, one short of nine.
    QTest::newRow("not a БИК") << 3 << "44525225" << "БИК: ";
    QTest::newRow("a name") << 6 << "Иванов Иван Иванович" << "";
    QTest::newRow("not a name") << 6 << "Иванов 2" << "ФИО: ФИО — два или три слова";
    QTest::newRow("any text with lines") << 0 << "a\nb" << "";
}

void tst_FillingKinds::checkedAsTyped()
{
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(QString, problem);
    GenerationFixture f;
    f.addClientTemplate(QStringLiteral("Договор"), contractCategories(), contractDocument());
    f.showFillingWindow(QStringLiteral("Договор"));
    QWidget* edit = fieldEdits(f).at(field);
    // The multi-line field gets its value whole, since that value holds a line break. The others
    // are typed, so the check runs after each character and only the last state counts.
    if (auto* lines = qobject_cast<QPlainTextEdit*>(edit))
        lines->setPlainText(value);
    else
        typeText(edit, value);
    // The mark and the "problem" property must agree, as both tell the same state of the edit.
    QCOMPARE(generation::isMarked(edit), !problem.isEmpty());
    QCOMPARE(edit->property("problem").toBool(), !problem.isEmpty());
    // A value that fits leaves just the field's name as the tool tip. Otherwise the name is
    // followed by what is wrong.
    if (problem.isEmpty())
        QCOMPARE(edit->toolTip(), generation::fieldName(edit));
    else
        QVERIFY2(edit->toolTip().startsWith(problem), qPrintable(edit->toolTip()));
    // Emptied, it fits again.
    generation::setFieldText(edit, QString());
    QVERIFY(!generation::isMarked(edit));
}

void tst_FillingKinds::accountAgainstTheBlocksBik()
{
    GenerationFixture f;
    f.addClientTemplate(QStringLiteral("Договор"), contractCategories(), contractDocument());
    f.showFillingWindow(QStringLiteral("Договор"));
    const QList<QWidget*> edits = fieldEdits(f);
    QWidget* bik = edits.at(3);
    QWidget* account = edits.at(4);
    QWidget* correspondent = edits.at(5);
    // The accounts go in before the БИК, so the later check has to reach fields the user has
    // already left.
    typeText(account, kAccount);
    typeText(correspondent, kCorrespondent);
    QVERIFY(!generation::isMarked(account)); // no БИК yet: its digits alone
    // With 653 in place of 225 the account's weighted digits add up to 55, no longer a multiple of
    // ten, and the correspondent account's ending no longer matches.
    typeText(bik, QStringLiteral("044030653")); // a bank in Saint Petersburg: neither account is of it
    QVERIFY(generation::isMarked(account));
    QVERIFY(generation::isMarked(correspondent));
    // Only the БИК changes here, yet both marks must go, so a change to it checks the block's
    // accounts again.
    generation::setFieldText(bik, kBik);
    QVERIFY(!generation::isMarked(account));
    QVERIFY(!generation::isMarked(correspondent));
}

void tst_FillingKinds::savedInTheAnchorsForms()
{
    GenerationFixture f;
    f.addClientTemplate(QStringLiteral("Договор"), contractCategories(), contractDocument());
    f.showFillingWindow(QStringLiteral("Договор"));
    // One value for each of the seven fields, in anchor order, because the loop below takes them
    // by the edit's index.
    const QStringList values{"уборка\nвывоз мусора", "5.3.2026", "150000", kBik, kAccount, kCorrespondent,
                             "Петрова Мария Сергеевна"};
    const QList<QWidget*> edits = fieldEdits(f);
    for (int i = 0; i < edits.size(); ++i)
        generation::setFieldText(edits.at(i), values.at(i));
    f.control<QLineEdit>("Ed_naz")->setText(QStringLiteral("№ 1"));
    f.click("Button3");
    QVERIFY2(f.seams().messages.isEmpty(), qPrintable(f.seams().messages.join(u'\n')));
    const test::DocxPackage saved(f.documents() + QStringLiteral("/Договор/№ 1.docx"));
    // "5.3.2026" becomes «05» марта 2026 г., the bare <q3> stays 150000 while its other anchor
    // spells the sum out, and the one name appears in the genitive and with initials in front.
    QCOMPARE(saved.text("word/document.xml"),
             QStringLiteral("Предмет: уборка\nвывоз мусора.\n"
                            "«05» марта 2026 г., сумма 150000 (сто пятьдесят тысяч рублей 00 копеек).\n"
                            "БИК 044525225, счёт 40702810938000000001, к/с 30101810400000000225; в лице Петровой Марии "
                            "Сергеевны, М. С. Петрова.\n"));
    // The line break in the value is a real break inside the paragraph, not a second paragraph.
    QCOMPARE(saved.count("word/document.xml", "//w:br"), 1);
    // A successful save empties every edit, whatever its kind.
    for (QWidget* edit : edits)
        QCOMPARE(generation::fieldText(edit), QString());
}

void tst_FillingKinds::refusedWhileAValueDoesNotFit()
{
    GenerationFixture f;
    f.addClientTemplate(QStringLiteral("Договор"), contractCategories(), contractDocument());
    f.showFillingWindow(QStringLiteral("Договор"));
    // Two values do not fit: April has thirty days, and "сто" is a word where digits are needed.
    // The others are valid, so the message must name exactly these two.
    const QStringList values{"уборка", "31.04.2026", "сто", kBik, kAccount, kCorrespondent, "Петрова Мария Сергеевна"};
    const QList<QWidget*> edits = fieldEdits(f);
    for (int i = 0; i < edits.size(); ++i)
        generation::setFieldText(edits.at(i), values.at(i));
    f.control<QLineEdit>("Ed_naz")->setText(QStringLiteral("№ 1"));
    f.click("Button3");
    // One message for every field that does not fit, and nothing written or lost.
    QCOMPARE(f.seams().messages.size(), 1);
    // The problems come in anchor order under one heading, each with its field's name, so the user
    // can correct them all before saving again.
    QCOMPARE(f.seams().lastMessage(), QStringLiteral("Значения полей не подходят к их виду:\n"
                                                     "«Дата»: Такой даты нет в календаре\n"
                                                     "«Сумма»: Не сумма: нужны рубли и копейки цифрами, например 150 000,00"));
    QVERIFY(filesUnder(f.documents() + QStringLiteral("/Договор")).isEmpty());
    for (int i = 0; i < edits.size(); ++i)
        QCOMPARE(generation::fieldText(edits.at(i)), values.at(i));
    QCOMPARE(f.control<QLineEdit>("Ed_naz")->text(), QStringLiteral("№ 1"));
}

void tst_FillingKinds::refusedWhenAFormCannotTakeItsValue()
{
    // A text field takes every form: the form says, as the document is filled, what it cannot
    // take.
    GenerationFixture f;
    // No kinds are given, so both fields are plain text and nothing is marked while the values are
    // entered.
    f.addClientTemplate(QStringLiteral("Акт"), {{QStringLiteral("Акт"), {QStringLiteral("Сумма договора"), QStringLiteral("Дата")}}},
                        engine::DocxBuilder().paragraph("<q1:сумма прописью> от <q2:дата>, <q2:Дата полностью>"));
    f.showFillingWindow(QStringLiteral("Акт"));
    const QList<QWidget*> edits = fieldEdits(f);
    generation::setFieldText(edits.at(0), QStringLiteral("12,3,4"));
    generation::setFieldText(edits.at(1), QStringLiteral("вчера"));
    f.control<QLineEdit>("Ed_naz")->setText(QStringLiteral("Акт 1"));
    f.click("Button3");
    // Lines go by anchor, not by field: "вчера" is reported twice because <q2> is used in two
    // forms. Each form is quoted as the anchor spells it, capital letter included.
    QCOMPARE(f.seams().messages,
             QStringList{QStringLiteral("Поле 1 «Сумма договора»: «12,3,4» — не сумма (форма «сумма прописью»)\n"
                                        "Поле 2 «Дата»: «вчера» — не дата (форма «дата»)\n"
                                        "Поле 2 «Дата»: «вчера» — не дата (форма «Дата полностью»)")});
    // The refusal comes while the document is being filled, so the folder may already have been
    // made. Either way it must hold no document.
    QVERIFY(!QDir(f.documents() + QStringLiteral("/Акт")).exists() || filesUnder(f.documents() + QStringLiteral("/Акт")).isEmpty());
    // The refused value stays in its edit, as it does when the kind check stops the save.
    QCOMPARE(generation::fieldText(edits.at(0)), QStringLiteral("12,3,4"));
}

VORMID_TEST_MAIN(tst_FillingKinds)
#include "tst_FillingKinds.moc"
