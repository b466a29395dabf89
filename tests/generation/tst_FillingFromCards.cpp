// The filling window's cards through the real widgets: "Заполнить…" and "Запомнить" in the
// free space of each block, the cards offered best first, the line that names what no row
// filled, the own card a category remembers on the next opening, and a card's values in the
// saved document.

#include "generation/GenerationFixture.h"
#include "util/CardTestUtil.h"
#include "util/DocxPackage.h"
#include "util/ShownText.h"
#include "util/TestMain.h"

#include "cards/CardPicker.h"
#include "docx/DocxBuilder.h"
#include "store/CardStore.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace vormid;
using store::Card;
using store::CardKind;
using store::CardRow;
using vormid::test::card;
using vormid::test::Category;
using vormid::test::GenerationFixture;

namespace {

// Shared by the first own card and the expected values, so that both sides of a comparison stay
// the same.
const QString kInn = QStringLiteral("7707083893");

// The character travels as the event's text and the key stays Key_unknown, so Cyrillic letters are
// typed just like digits. Text goes in at the cursor and what the edit already holds is not
// cleared first.
void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Reads the rows from the view's model, so after a search it gives the rows that are left, in the
// order they are offered.
QStringList shownRows(const QAbstractItemView& list)
{
    QStringList rows;
    for (int i = 0; i < list.model()->rowCount(); ++i)
        rows << list.model()->index(i, 0).data().toString();
    return rows;
}

// The tests compare this list with the template's fields by position, so an empty edit must stay
// in it as an empty string.
QStringList valuesOf(const QWidget* block)
{
    QStringList values;
    for (QLineEdit* edit : ui::childrenOfKind<QLineEdit>(block))
        values << edit->text();
    return values;
}

// The "Исполнитель" block (Название, ИНН, КПП, Дата договора) and "Заказчик" (ИНН, Адрес),
// and a block without fields.
const QList<Category> kCategories{{"Исполнитель", {"Название", "инн", "КПП", "Дата договора"}},
                                  {"Заказчик", {"ИНН", "Адрес"}},
                                  {"Примечание", {}}};

// The starting point of the tests below: one client template with three blocks, two own cards and
// one counterparty. The field "инн" is in small letters while the cards have "ИНН", so filling the
// first block also shows that letter case does not matter.
class Fixture : public GenerationFixture
{
public:
    Fixture()
    {
        engine::DocxBuilder document;
        // The placeholders are numbered on across the blocks: q1 to q4 are the fields of
        // "Исполнитель", q5 and q6 those of "Заказчик".
        document.paragraph("<q1>, ИНН <q2>, КПП <q3>, от <q4>; заказчик ИНН <q5>, <q6>.");
        addClientTemplate(QStringLiteral("Договор"), kCategories, document);
        store::CardStore& cards = form1().store().cards();
        // Of the two own cards this one is added first, and the picker lists it as the default
        // ("основная"). It has no row for "Название" or for the date, which the filling tests rely
        // on.
        own = cards.add_card(card(CardKind::Own, QStringLiteral("ООО «Своя»"), {{"ИНН", kInn}, {"КПП", "773601001"}}));
        other = cards.add_card(card(CardKind::Own, QStringLiteral("ИП Иванов"), {{"ИНН", "500100732259"}}));
        client = cards.add_card(card(CardKind::Counterparty, QStringLiteral("АО Клиент"), {{"ИНН", "7736050003"}, {"Адрес", "Тверь"}}));
    }

    // The blocks have buttons of the same name, so the search starts from the block and not from
    // the window. The block number must exist, as at() does not accept one out of range.
    QPushButton* button(int block, const char* name) { return blocks().at(block)->findChild<QPushButton*>(QLatin1String(name)); }
    QString line() { return control<QLabel>("L_fill")->text(); }

    // Presses "Заполнить…" of the block; act runs on the card picker once it is open.
    void fill(int block, const std::function<void(cards::CardPicker&)>& act)
    {
        // The timer has to be set before the click, because the click does not return while the
        // modal picker is open. It fires in the picker's own event loop.
        QTimer::singleShot(0, &form3(), [act] {
            auto* picker = qobject_cast<cards::CardPicker*>(QApplication::activeModalWidget());
            // Without a picker the click simply returns; the warning shows in the log why act did
            // not run.
            if (!picker) {
                qWarning("no card picker");
                return;
            }
            act(*picker);
            // Closes a picker that act has left open, as otherwise the click below would not
            // return. An act that does nothing therefore stands for cancelling.
            if (picker->isVisible())
                picker->reject();
        });
        // Returns after the picker has closed, so a test can check the block's values on the next
        // line.
        QTest::mouseClick(button(block, "B_fill"), Qt::LeftButton);
    }

    // The cards' keys in the store, kept so that a test can read a card again after it has been
    // changed.
    qint64 own = 0;
    qint64 other = 0;
    qint64 client = 0;
};

QListView* pickList(cards::CardPicker& picker)
{
    return picker.findChild<QListView*>(QStringLiteral("List_pick"));
}

} // namespace

class tst_FillingFromCards : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test makes its own Fixture, so cards, templates and remembered choices do not pass from
    // one to the next.
    void buttonsInTheFreeSpace();
    void fillingFromAPickedCard();
    void offersBestFirstAndSearched();
    void ownCardFillsItsCategoryOnTheNextOpening();
    void nothingToOffer();
    void rememberingANewCounterparty();
    void rememberingIntoTheCardItCameFrom();
    void rememberingIsCheckedLikeTheCardWindow();
    void cardValuesReachTheDocument();
};

void tst_FillingFromCards::buttonsInTheFreeSpace()
{
    Fixture f;
    f.showFillingWindow(QStringLiteral("Договор"));
    const QList<ui::Panel*> blocks = f.blocks();
    QCOMPARE(blocks.size(), 3);
    for (ui::Panel* block : blocks) {
        const QList<QPushButton*> buttons = ui::childrenOfKind<QPushButton>(block);
        // "Примечание" has no fields, so it must have no buttons either; the other two blocks go
        // on to the checks below.
        if (ui::childrenOfKind<QLineEdit>(block).isEmpty()) {
            QVERIFY(buttons.isEmpty()); // nothing to fill
            continue;
        }
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons[0]->text(), QStringLiteral("Заполнить…"));
        QCOMPARE(buttons[0]->toolTip(), QStringLiteral("Заполнить…"));
        QCOMPARE(buttons[1]->text(), QStringLiteral("Запомнить"));
        // Left of the category's name (at X 40), clear of every other control of the block.
        for (QPushButton* button : buttons) {
            QVERIFY(button->geometry().right() < 40);
            QVERIFY(block->rect().contains(button->geometry()));
            // Direct children share the block's coordinates, so their geometries can be compared
            // as they are. The two buttons are compared with each other as well.
            for (QWidget* other : block->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (other != button)
                    QVERIFY2(!other->geometry().intersects(button->geometry()), qPrintable(other->objectName()));
            }
        }
    }
    // The line lies in the header's free space.
    auto* line = f.control<QLabel>("L_fill");
    QCOMPARE(line->parentWidget()->objectName(), QStringLiteral("P_glav"));
    QVERIFY(line->parentWidget()->rect().contains(line->geometry()));
    for (const char* name : {"Label1", "L_name", "Ed_naz"})
        QVERIFY2(!f.control<QWidget>(name)->geometry().intersects(line->geometry()), name);
    QCOMPARE(test::cutTexts(f.form3()), QStringList());
}

// Follows one block through two cards and shows which values a card replaces: a field with a
// matching row is overwritten, even if it was typed by hand, and a field without one keeps its
// text.
void tst_FillingFromCards::fillingFromAPickedCard()
{
    Fixture f;
    f.showFillingWindow(QStringLiteral("Договор"));
    // Position 3 is "Дата договора", for which no card has a row, so this date must survive both
    // fillings. Position 2 is "КПП", whose old text the first card replaces.
    QLineEdit* date = ui::childrenOfKind<QLineEdit>(f.blocks()[0]).at(3);
    typeText(date, QStringLiteral("01.02.2026"));
    QLineEdit* kpp = ui::childrenOfKind<QLineEdit>(f.blocks()[0]).at(2);
    typeText(kpp, QStringLiteral("старый"));
    f.fill(0, [](cards::CardPicker& picker) {
        // Return in the search line, with nothing typed, takes the first card offered.
        QTest::keyClick(picker.findChild<QLineEdit*>(QStringLiteral("Ed_pick_search")), Qt::Key_Return); // the first
    });
    // The card has no row "Название", so that field gets the card's title instead.
    QCOMPARE(valuesOf(f.blocks()[0]), (QStringList{"ООО «Своя»", kInn, "773601001", "01.02.2026"}));
    QCOMPARE(f.line(), QStringLiteral("«Исполнитель» — из карточки «ООО «Своя»», нет в ней: «Дата договора»"));
    QVERIFY(f.seams().messages.isEmpty());
    // Still editable; the other block untouched.
    QTest::keyClick(kpp, Qt::Key_End);
    // Typed at the end of 773601001, the digit makes 7736010011, a value that differs from the
    // card's and can be recognised after the next filling.
    typeText(kpp, QStringLiteral("1"));
    QCOMPARE(kpp->text(), QStringLiteral("7736010011"));
    QCOMPARE(valuesOf(f.blocks()[1]), (QStringList{"", ""}));

    // Another card for the same block: its line replaces the first.
    f.fill(0, [](cards::CardPicker& picker) {
        QListView* list = pickList(picker);
        // Rows count from zero, so this is the second card offered, "ИП Иванов".
        list->setCurrentIndex(list->model()->index(1, 0));
        QTest::mouseClick(picker.findChild<QPushButton*>(QStringLiteral("B_pick_fill")), Qt::LeftButton);
    });
    // This card has no "КПП" row, so the edited 7736010011 stays, as does the date. The line names
    // both fields as not found in the card.
    QCOMPARE(valuesOf(f.blocks()[0]), (QStringList{"ИП Иванов", "500100732259", "7736010011", "01.02.2026"}));
    QCOMPARE(f.line(), QStringLiteral("«Исполнитель» — из карточки «ИП Иванов», нет в ней: «КПП», «Дата договора»"));
    // Cancelled, the picker changes nothing.
    f.fill(1, [](cards::CardPicker&) {});
    QCOMPARE(valuesOf(f.blocks()[1]), (QStringList{"", ""}));
}

// The block asks for "ИНН" and "Адрес". The counterparty has both (2 of 2) and the own cards just
// "ИНН" (1 of 2), so it comes first although it was added last.
void tst_FillingFromCards::offersBestFirstAndSearched()
{
    Fixture f;
    f.showFillingWindow(QStringLiteral("Договор"));
    QStringList offered;
    QStringList searched;
    // Capturing by reference works because fill() returns after the lambda has run, while both
    // lists still exist.
    f.fill(1, [&](cards::CardPicker& picker) {
        offered = shownRows(*pickList(picker));
        // Typed in small letters, the search must still find "Иванов".
        typeText(picker.findChild<QLineEdit*>(QStringLiteral("Ed_pick_search")), QStringLiteral("иванов"));
        searched = shownRows(*pickList(picker));
    });
    // Most fields first, then own cards (the default first).
    QCOMPARE(offered, (QStringList{"АО Клиент (полей: 2 из 2)", "ООО «Своя» — своя организация, основная (полей: 1 из 2)",
                                   "ИП Иванов — своя организация (полей: 1 из 2)"}));
    QCOMPARE(searched, QStringList{"ИП Иванов — своя организация (полей: 1 из 2)"});
}

// An own card used for a category is remembered and fills the same category when the template is
// opened again. What is remembered is the card and not its values, so later changes to it show up.
void tst_FillingFromCards::ownCardFillsItsCategoryOnTheNextOpening()
{
    Fixture f;
    f.showFillingWindow(QStringLiteral("Договор"));
    // Return in the untouched list takes the current row, the best card for the block.
    f.fill(0, [](cards::CardPicker& picker) { QTest::keyClick(pickList(picker), Qt::Key_Return); });
    f.fill(1, [](cards::CardPicker& picker) { QTest::keyClick(pickList(picker), Qt::Key_Return); }); // the counterparty
    QCOMPARE(valuesOf(f.blocks()[1]), (QStringList{"7736050003", "Тверь"}));
    f.click("Button4");

    f.showFillingWindow(QStringLiteral("Договор"));
    // No picker is used this time: the values come from the remembered card. The date stays empty,
    // as the card has no row for it.
    QCOMPARE(valuesOf(f.blocks()[0]), (QStringList{"ООО «Своя»", kInn, "773601001", ""}));
    QCOMPARE(valuesOf(f.blocks()[1]), (QStringList{"", ""})); // a counterparty is not remembered
    QCOMPARE(f.line(), QStringLiteral("«Исполнитель» — из карточки «ООО «Своя»», нет в ней: «Дата договора»"));
    f.click("Button4");

    // Filled from the other own card, it is that one next time; the card changed meanwhile
    // fills as it is now.
    f.showFillingWindow(QStringLiteral("Договор"));
    // Down moves to the second card, "ИП Иванов", which now takes the first one's place as the
    // remembered card.
    f.fill(0, [](cards::CardPicker& picker) { QTest::keyClick(pickList(picker), Qt::Key_Down); QTest::keyClick(pickList(picker), Qt::Key_Return); });
    f.click("Button4");
    store::CardStore& cards = f.form1().store().cards();
    Card ip = *cards.find_card(f.other);
    // Until now the card had no "КПП" row; with the new one the next opening must show 111111111
    // in that field.
    ip.rows.append(CardRow{"КПП", "111111111"});
    cards.update_card(ip);
    f.showFillingWindow(QStringLiteral("Договор"));
    QCOMPARE(valuesOf(f.blocks()[0]), (QStringList{"ИП Иванов", "500100732259", "111111111", ""}));
    f.click("Button4");
    // A removed card fills nothing.
    cards.remove_card(f.other, ip.version);
    f.showFillingWindow(QStringLiteral("Договор"));
    // The title goes with the rows: "Название" is empty too, and the line has no card to name.
    QCOMPARE(valuesOf(f.blocks()[0]), (QStringList{"", "", "", ""}));
    QCOMPARE(f.line(), QString());
}

// No card in the fixture has a row "Сумма" or "Срок", so the button answers with a message instead
// of an empty picker.
void tst_FillingFromCards::nothingToOffer()
{
    Fixture f;
    f.addTemplate(QStringLiteral("Акт"), store::clientKind(), {{"Работы", {"Сумма", "Срок"}}});
    f.showFillingWindow(QStringLiteral("Акт"));
    // Clicked directly and not through fill(), as there is no picker to act on; one that did open
    // would hold the test here.
    QTest::mouseClick(f.button(0, "B_fill"), Qt::LeftButton); // no picker opens
    QCOMPARE(f.seams().messages,
             QStringList{"Ни в одной карточке нет строк с названиями полей блока «Работы» («Сумма», «Срок»). Карточки "
                         "заводятся в разделе «Данные об организации» или кнопкой «Запомнить»."});
}

// A block that was not filled from a card is stored as a new counterparty, under a title the user
// is asked for.
void tst_FillingFromCards::rememberingANewCounterparty()
{
    Fixture f;
    f.addTemplate(QStringLiteral("Акт"), store::clientKind(), {{"Заказчик", {"Наименование", "ИНН", "Телефон"}}});
    f.showFillingWindow(QStringLiteral("Акт"));
    const QList<QLineEdit*> edits = ui::childrenOfKind<QLineEdit>(f.blocks()[0]);
    typeText(edits[0], QStringLiteral("ООО Новый"));
    typeText(edits[1], QStringLiteral("7707083893"));
    // Cancelled, nothing is stored.
    QTest::mouseClick(f.button(0, "B_remember"), Qt::LeftButton);
    // No text is queued, so the question for a title counts as cancelled. The title offered is the
    // value typed in "Наименование".
    QCOMPARE(f.seams().textStarts, QStringList{"ООО Новый"});
    store::CardStore& cards = f.form1().store().cards();
    // Still the three cards the fixture added.
    QCOMPARE(cards.list_cards().size(), 3);

    f.seams().nextTexts.enqueue(QStringLiteral("ООО «Новый»"));
    QTest::mouseClick(f.button(0, "B_remember"), Qt::LeftButton);
    const std::optional<Card> made = cards.find_card_titled(QStringLiteral("ООО «Новый»"));
    QVERIFY(made);
    QCOMPARE(made->kind, CardKind::Counterparty);
    // The field names become the row names in the block's order, and "Телефон" is kept although
    // its value is empty.
    QCOMPARE(made->rows, (QList<CardRow>{{"Наименование", "ООО Новый"}, {"ИНН", kInn}, {"Телефон", ""}}));
    QCOMPARE(f.line(), QStringLiteral("«Заказчик» сохранён как карточка «ООО «Новый»»"));
    // A taken title is refused, with the store's message.
    f.click("Button4");
    f.showFillingWindow(QStringLiteral("Акт"));
    // Differs from the stored title just in letter case, which must still count as the same title.
    // The message repeats it as typed.
    f.seams().nextTexts.enqueue(QStringLiteral("ооо «новый»"));
    QTest::mouseClick(f.button(0, "B_remember"), Qt::LeftButton);
    QCOMPARE(f.seams().lastMessage(), QStringLiteral("Карточка «ооо «новый»» уже есть"));
}

// A block filled from a counterparty is written back to that card after a question, not stored as
// a new one. The test refuses once, then meets a change made elsewhere, then succeeds.
void tst_FillingFromCards::rememberingIntoTheCardItCameFrom()
{
    Fixture f;
    f.showFillingWindow(QStringLiteral("Договор"));
    f.fill(1, [](cards::CardPicker& picker) { QTest::keyClick(pickList(picker), Qt::Key_Return); });
    QLineEdit* address = ui::childrenOfKind<QLineEdit>(f.blocks()[1]).at(1);
    // Selecting the text first makes the typing replace "Тверь" instead of adding to it.
    address->selectAll();
    typeText(address, QStringLiteral("Москва"));
    // Asked first: "Нет" keeps the card as it was.
    f.seams().nextAnswers.enqueue(false);
    QTest::mouseClick(f.button(1, "B_remember"), Qt::LeftButton);
    QCOMPARE(f.seams().questions.last(), QStringLiteral("Записать значения блока «Заказчик» в карточку «АО Клиент»?"));
    store::CardStore& cards = f.form1().store().cards();
    // Row 1 is "Адрес", the value the block would have changed.
    QCOMPARE(cards.find_card(f.client)->rows.at(1).value, QStringLiteral("Тверь"));

    // Another workstation saves the card first: refused once, the block keeps its values.
    store::TemplateStore other(f.form1().store().location());
    Card theirs = *other.cards().find_card(f.client);
    theirs.rows.append(CardRow{"Телефон", "5"});
    other.cards().update_card(theirs);
    // The answer is yes, yet nothing may be written: the card has changed since the block was
    // filled from it.
    f.seams().nextAnswers.enqueue(true);
    QTest::mouseClick(f.button(1, "B_remember"), Qt::LeftButton);
    QVERIFY2(f.seams().lastMessage().startsWith(QStringLiteral("Карточку изменили на другом рабочем месте.\n")),
             qPrintable(f.seams().lastMessage()));
    QCOMPARE(valuesOf(f.blocks()[1]), (QStringList{"7736050003", "Москва"}));
    // The stored rows must be exactly those of the other workstation, with its new "Телефон" and
    // the old address.
    QCOMPARE(cards.find_card(f.client)->rows, theirs.rows);
    // Again, it writes the block's rows and keeps the others.
    f.seams().nextAnswers.enqueue(true);
    // After the one refusal a second press goes through, without filling the block again.
    QTest::mouseClick(f.button(1, "B_remember"), Qt::LeftButton);
    // "Адрес" takes the block's value, while "Телефон", which the block has no field for, stays as
    // the other workstation wrote it.
    QCOMPARE(cards.find_card(f.client)->rows, (QList<CardRow>{{"ИНН", "7736050003"}, {"Адрес", "Москва"}, {"Телефон", "5"}}));
    QCOMPARE(f.line(), QStringLiteral("«Заказчик» записан в карточку «АО Клиент»"));
}

// Five digits are neither 10 nor 12, so the card is refused with the name of the row, its value
// and the rule.
void tst_FillingFromCards::rememberingIsCheckedLikeTheCardWindow()
{
    Fixture f;
    f.showFillingWindow(QStringLiteral("Договор"));
    typeText(ui::childrenOfKind<QLineEdit>(f.blocks()[1]).at(0), QStringLiteral("12345"));
    // A title is queued so that the attempt is not taken for a cancelled one and the refusal comes
    // from the check of the values.
    f.seams().nextTexts.enqueue(QStringLiteral("Плохой"));
    QTest::mouseClick(f.button(1, "B_remember"), Qt::LeftButton);
    QCOMPARE(f.seams().lastMessage(),
             QStringLiteral("Карточку нельзя сохранить:\n«ИНН»: «12345». ИНН — 10 цифр у организации или 12 у физического лица"));
    // The refusal must leave no card behind, not even one without the bad row.
    QVERIFY(!f.form1().store().cards().find_card_titled(QStringLiteral("Плохой")));
}

// Goes the whole way from the cards to the saved file: two blocks are filled from cards, the date
// is typed by hand, and the text of the document is read back.
void tst_FillingFromCards::cardValuesReachTheDocument()
{
    Fixture f;
    f.showFillingWindow(QStringLiteral("Договор"));
    f.fill(0, [](cards::CardPicker& picker) { QTest::keyClick(pickList(picker), Qt::Key_Return); });
    f.fill(1, [](cards::CardPicker& picker) { QTest::keyClick(pickList(picker), Qt::Key_Return); });
    typeText(ui::childrenOfKind<QLineEdit>(f.blocks()[0]).at(3), QStringLiteral("01.02.2026"));
    // This name becomes the file name, within a folder named after the template:
    // Договор/Первый.docx.
    typeText(f.control<QLineEdit>("Ed_naz"), QStringLiteral("Первый"));
    f.click("Button3");
    // A message here would mean that saving met a problem; its text is shown as the reason for the
    // failure.
    QVERIFY2(f.seams().messages.isEmpty(), qPrintable(f.seams().messages.join('\n')));
    const test::DocxPackage document(f.documents() + QStringLiteral("/Договор/Первый.docx"));
    QVERIFY(document.valid());
    // The six placeholders are replaced in their places and the text around them is unchanged. The
    // date comes from typing, the other five values from the two cards.
    QCOMPARE(document.text("word/document.xml").trimmed(),
             QStringLiteral("ООО «Своя», ИНН 7707083893, КПП 773601001, от 01.02.2026; заказчик ИНН 7736050003, Тверь."));
    // Saved, the window is emptied as always: no block holds a card's values any more.
    QCOMPARE(valuesOf(f.blocks()[0]), (QStringList{"", "", "", ""}));
    QCOMPARE(f.line(), QString());
}

VORMID_TEST_MAIN(tst_FillingFromCards)
#include "tst_FillingFromCards.moc"
