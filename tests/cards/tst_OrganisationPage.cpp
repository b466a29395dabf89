// The organisation page of the main window and the window of a card, through the real widgets:
// the lists and the search, a new card with the standard rows, editing, the checks of requisite
// rows, deleting (asked first), the default own card, and a save refused because another
// workstation saved the card first.

#include "app/TForm1.h"
#include "cards/CardWindow.h"
#include "store/CardStore.h"
#include "templates/CardRules.h"
#include "util/CardTestUtil.h"
#include "util/FakeSeams.h"
#include "util/MainWindow.h"
#include "util/ShownText.h"
#include "util/TestMain.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace vormid;
using cards::CardWindow;
using store::Card;
using store::CardKind;
using store::CardRow;
using vormid::test::card;

namespace {

// Reads the display text through the model, so the same helper serves both the QListWidget of own
// cards and the QListView of counterparties. The rows come in the order shown.
QStringList shownRows(const QAbstractItemView& list)
{
    QStringList rows;
    for (int i = 0; i < list.model()->rowCount(); ++i)
        rows << list.model()->index(i, 0).data().toString();
    return rows;
}

// The rows of a card window as "name=value".
QStringList windowRows(const CardWindow& window)
{
    QStringList rows;
    // All row widgets share one object name, so a row is known by its place among the results.
    // That place follows the order of the child widgets, and the tests compare it with the order
    // of the card's rows.
    for (QWidget* row : window.findChildren<QWidget*>(QStringLiteral("P_row"))) {
        rows << row->findChild<QLineEdit*>(QStringLiteral("Ed_row_name"))->text() + QLatin1Char('=')
                    + row->findChild<QLineEdit*>(QStringLiteral("Ed_row_value"))->text();
    }
    return rows;
}

// Gives the value edit of the first row with this name, or null when no row has it. retype checks
// for null, but typeText does not, so a name passed straight on to typeText must be present in the
// window.
QLineEdit* valueEdit(const CardWindow& window, const QString& rowName)
{
    for (QWidget* row : window.findChildren<QWidget*>(QStringLiteral("P_row"))) {
        if (row->findChild<QLineEdit*>(QStringLiteral("Ed_row_name"))->text() == rowName)
            return row->findChild<QLineEdit*>(QStringLiteral("Ed_row_value"));
    }
    return nullptr;
}

// A synthetic click on a hidden or disabled button would do nothing and say nothing, so the state
// is checked first and the button's name becomes the failure text. The check returns from this
// helper only: the failure is recorded and the calling test runs on.
void click(const QWidget& parent, const char* name)
{
    auto* button = parent.findChild<QPushButton*>(QLatin1String(name));
    QVERIFY2(button && button->isVisible() && button->isEnabled(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Types text of any script, as a keyboard would (QTest::keyClicks knows ASCII only).
void typeText(QWidget* widget, const QString& text)
{
    // The edit inserts the text carried by the event, whatever the key code. Each character is an
    // event of its own, so anything that reacts to typing runs after every one.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Empties the edit by key events and not by setText, so it also emits textEdited as it does for a
// user. The edit passes through the empty text and every partial text on the way to the new one.
void retype(QLineEdit* edit, const QString& text)
{
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    typeText(edit, text);
}

// Runs act on the card window once it is open modally, then makes sure it is closed.
void whenCardWindowOpens(QObject* context, const std::function<void(CardWindow&)>& act)
{
    // This must be called before the action that opens the window, because that action blocks in
    // the modal loop where the timer fires. The function is copied into the timer, as the caller's
    // temporary is gone by then. What the caller captured by reference is still alive, since its
    // blocking call has not returned.
    QTimer::singleShot(0, context, [act] {
        auto* window = qobject_cast<CardWindow*>(QApplication::activeModalWidget());
        if (!window) {
            qWarning("no card window");
            return;
        }
        act(*window);
        // A window left open here would hold the modal loop, and the whole test with it, waiting
        // for input that never comes.
        if (window->isVisible())
            window->done(QDialog::Rejected);
    });
}

} // namespace

// Every test gets its own workspace, seams and database from init. m_store is the test's own way
// into the database that the main window shows, so cards can be prepared and read back without
// going through the widgets. A card window is reached in two ways: modally from a list or button,
// driven by whenCardWindowOpens, or directly through cardWindow, where the test clicks step by
// step. Questions take their answers from a queue in the seams, so an answer has to be queued
// before the click that asks.
class tst_OrganisationPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void pageUnderItsHeader();
    void listsShowTheCards();
    void searchFiltersAsTyped_data();
    void searchFiltersAsTyped();
    void newOwnCardStartsWithTheStandardRows();
    void editingACounterparty();
    void requisiteRowsAreChecked();
    void deletingAsksFirst();
    void makingAnOwnCardTheDefault();
    void secondSaveIsRefusedAndKeepsWhatWasTyped();
    void savingACardDeletedElsewhere();
    void closingAsksWhenSomethingChanged();
    void enterGoesOnToTheNextEdit();
    void helpPageNamesTheCards();

private:
    store::CardStore& cards() { return m_store->cards(); }
    // The main window on its organisation page.
    void openPage()
    {
        // Cards stored before this call are in the lists at once. Cards that a test stores
        // directly afterwards are picked up when the page's header is clicked again.
        m_form = test::openMainWindow(*m_workspace);
        QTest::mouseClick(m_form->findChild<QWidget*>(QStringLiteral("L_org")), Qt::LeftButton);
        QVERIFY(m_form->findChild<QWidget*>(QStringLiteral("P_org_act"))->isVisible());
    }
    QListWidget* ownList() const { return m_form->findChild<QListWidget*>(QStringLiteral("List_own")); }
    QListView* counterpartyList() const { return m_form->findChild<QListView*>(QStringLiteral("List_contr")); }
    // Opens an entry by keyboard: it is made current, focused and given Enter. The card window
    // opens modally inside the key click, so this returns only once that window has closed, and
    // whenCardWindowOpens has to come first.
    void activate(QAbstractItemView* list, int row)
    {
        list->setCurrentIndex(list->model()->index(row, 0));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
    }
    // A window of the stored card of this title, shown (not modal: the test drives it).
    std::unique_ptr<CardWindow> cardWindow(const QString& title)
    {
        // The title must belong to a stored card, as the result is dereferenced unchecked. The
        // window works from the card as it is at this moment, so a change stored later makes its
        // first save a stale one.
        auto window = std::make_unique<CardWindow>(cards(), *cards().find_card_titled(title));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("card window not exposed");
        return window;
    }

    std::unique_ptr<test::TemplateWorkspace> m_workspace;
    std::unique_ptr<test::FakeSeams> m_seams;
    std::unique_ptr<store::TemplateStore> m_store;
    std::unique_ptr<TForm1> m_form;
};

void tst_OrganisationPage::init()
{
    // The workspace comes first because the store needs the path of its database.
    m_workspace = std::make_unique<test::TemplateWorkspace>();
    m_seams = std::make_unique<test::FakeSeams>();
    m_store = std::make_unique<store::TemplateStore>(m_workspace->databasePath());
}

void tst_OrganisationPage::cleanup()
{
    // The reverse of the order in init: the window goes before the seams and the workspace it was
    // opened with, and the store lets go of the database before the workspace that holds it.
    m_form.reset();
    m_store.reset();
    m_seams.reset();
    m_workspace.reset();
}

void tst_OrganisationPage::pageUnderItsHeader()
{
    openPage();
    auto* page = m_form->findChild<QWidget*>(QStringLiteral("P_org_act"));
    QCOMPARE(page->findChild<QWidget*>(QStringLiteral("Panel11"))->geometry(), QRect(0, 0, 449, 41));
    auto* header = page->findChild<QLabel*>(QStringLiteral("Label3"));
    QCOMPARE(header->geometry(), QRect(8, 16, 137, 17));
    QCOMPARE(header->text(), QStringLiteral("Данные об организации"));
    // Everything of ours below the header, inside the page.
    auto* cardsArea = page->findChild<QWidget*>(QStringLiteral("P_cards"));
    // The header bar is 41 pixels high from y 0, so it covers 0 to 40, and 41 is the first free
    // row.
    QVERIFY(cardsArea->geometry().top() >= 41);
    QVERIFY(page->rect().contains(cardsArea->geometry()));
    // A widget's geometry is relative to its parent, so only direct children can be held against
    // the area's own rectangle.
    for (QWidget* child : cardsArea->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        QVERIFY2(cardsArea->rect().contains(child->geometry()), qPrintable(child->objectName()));
    QCOMPARE(cardsArea->findChild<QLabel*>(QStringLiteral("Label_contr"))->text(), QStringLiteral("Контрагенты"));
    QCOMPARE(test::cutTexts(*m_form), QStringList());
    // Tab as the page reads, after the menu.
    QCOMPARE(test::objectNames(test::tabOrder(*m_form->findChild<QWidget*>(QStringLiteral("P_examp")))),
             (QStringList{"P_examp", "P_org", "P_nastr", "P_help", "P_journal", "B_own_add", "List_own", "B_contr_add",
                          "Ed_contr_search", "List_contr"}));
}

void tst_OrganisationPage::listsShowTheCards()
{
    cards().add_card(card(CardKind::Own, QStringLiteral("ООО «Ромашка»")));
    cards().add_card(card(CardKind::Own, QStringLiteral("ИП Петров")));
    cards().add_card(card(CardKind::Counterparty, QStringLiteral("АО Лютик")));
    cards().add_card(card(CardKind::Counterparty, QStringLiteral("ЗАО Астра")));
    openPage();
    // The order is by title and not by adding, as «ИП Петров» was stored second. The mark of the
    // default card belongs to «Ромашка», the first own card stored.
    QCOMPARE(shownRows(*ownList()), (QStringList{"ИП Петров", "ООО «Ромашка» — основная"}));
    QCOMPARE(shownRows(*counterpartyList()), (QStringList{"АО Лютик", "ЗАО Астра"}));
    // Another workstation adds one: the page shows it when it is opened again.
    store::TemplateStore(m_workspace->databasePath()).cards().add_card(card(CardKind::Counterparty, QStringLiteral("Б")));
    QTest::mouseClick(m_form->findChild<QWidget*>(QStringLiteral("L_org")), Qt::LeftButton);
    // The new card takes its place by title, between А and З, and not at the end.
    QCOMPARE(shownRows(*counterpartyList()), (QStringList{"АО Лютик", "Б", "ЗАО Астра"}));
}

void tst_OrganisationPage::searchFiltersAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("nothing typed") << QString() << QStringList{"ООО Ёлка", "ООО Енот", "ООО Лес"};
    QTest::newRow("title in another case") << QStringLiteral("енот") << QStringList{"ООО Енот"};
    QTest::newRow("е for ё") << QStringLiteral("елка") << QStringList{"ООО Ёлка"};
    QTest::newRow("an ИНН") << QStringLiteral("77070") << QStringList{"ООО Лес"};
    // Part of a value is enough and letter case does not count, so this finds both "Тверь" and "г.
    // Тверь".
    QTest::newRow("an address") << QStringLiteral("тверь") << QStringList{"ООО Енот", "ООО Лес"};
    QTest::newRow("nothing holds it") << QStringLiteral("zzz") << QStringList();
}

void tst_OrganisationPage::searchFiltersAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    cards().add_card(card(CardKind::Counterparty, QStringLiteral("ООО Лес"), {{"ИНН", "7707083893"}, {"Адрес", "Тверь"}}));
    cards().add_card(card(CardKind::Counterparty, QStringLiteral("ООО Енот"), {{"Адрес", "г. Тверь"}}));
    cards().add_card(card(CardKind::Counterparty, QStringLiteral("ООО Ёлка")));
    // An own card with the same address, which must never turn up among the counterparties
    // whatever is typed.
    cards().add_card(card(CardKind::Own, QStringLiteral("ООО Своя"), {{"Адрес", "Тверь"}}));
    openPage();
    auto* search = m_form->findChild<QLineEdit*>(QStringLiteral("Ed_contr_search"));
    // No Enter follows: the list has to be filtered by the typing alone.
    typeText(search, typed);
    QCOMPARE(shownRows(*counterpartyList()), shown);
    // Opened again, the page keeps the search.
    QTest::mouseClick(m_form->findChild<QWidget*>(QStringLiteral("L_org")), Qt::LeftButton);
    QCOMPARE(shownRows(*counterpartyList()), shown);
}

void tst_OrganisationPage::newOwnCardStartsWithTheStandardRows()
{
    openPage();
    QStringList rows;
    // Starts with a text that cannot pass, so the comparison with an empty list below fails if the
    // card window never opened and nothing was measured.
    QStringList cutTexts{"not looked at"};
    whenCardWindowOpens(m_form.get(), [&](CardWindow& window) {
        rows = windowRows(window);
        cutTexts = test::cutTexts(window);
        typeText(window.findChild<QLineEdit*>(QStringLiteral("Ed_title")), QStringLiteral("ООО «Ромашка»"));
        typeText(valueEdit(window, QStringLiteral("ИНН")), QStringLiteral("7707083893"));
        QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("B_card_delete"))->isVisible()); // nothing to delete yet
        click(window, "B_card_save");
    });
    // Blocks until the card window has closed, so the rows and cut texts collected in the lambda
    // are complete on the next line.
    click(*m_form, "B_own_add");
    QStringList standard;
    // A new card shows every standard name with an empty value, for example "ИНН=".
    for (const QString& row : templates::standardCardRows())
        standard << row + QLatin1Char('=');
    QCOMPARE(rows, standard);
    QCOMPARE(cutTexts, QStringList());
    QVERIFY(m_seams->messages.isEmpty());
    QCOMPARE(shownRows(*ownList()), QStringList{"ООО «Ромашка» — основная"}); // the first own card
    const Card saved = *cards().find_card_titled(QStringLiteral("ООО «Ромашка»"));
    QCOMPARE(saved.kind, CardKind::Own);
    // One value was typed, yet all 14 rows are stored: a row without a value is kept and not
    // dropped on saving.
    QCOMPARE(saved.rows.size(), 14);
    QCOMPARE(saved.rows[1], (CardRow{"ИНН", "7707083893"}));
}

void tst_OrganisationPage::editingACounterparty()
{
    cards().add_card(card(CardKind::Counterparty, QStringLiteral("Клиент"), {{"Телефон", "1"}, {"Факс", "2"}, {"Адрес", "Тверь"}}));
    cards().add_card(card(CardKind::Counterparty, QStringLiteral("Другой")));
    openPage();
    // A check that fails in here leaves the lambda only. The helper then closes the window
    // unsaved, and the test goes on to the comparisons after activate.
    whenCardWindowOpens(m_form.get(), [&](CardWindow& window) {
        QCOMPARE(windowRows(window), (QStringList{"Телефон=1", "Факс=2", "Адрес=Тверь"}));
        retype(window.findChild<QLineEdit*>(QStringLiteral("Ed_title")), QStringLiteral("Клиент и Ко"));
        retype(valueEdit(window, QStringLiteral("Телефон")), QStringLiteral("+7 999 000-00-00"));
        // The second row goes; a new one comes at the end.
        click(*window.findChildren<QWidget*>(QStringLiteral("P_row")).at(1), "B_row_remove");
        click(window, "B_row_add");
        // Looked up again after the click, because the added row is not in any earlier result; it
        // is the last of the children.
        QWidget* added = window.findChildren<QWidget*>(QStringLiteral("P_row")).last();
        // Adding a row puts the focus in its name, so the user can type on without the mouse.
        QCOMPARE(window.focusWidget(), added->findChild<QLineEdit*>(QStringLiteral("Ed_row_name")));
        typeText(added->findChild<QLineEdit*>(QStringLiteral("Ed_row_name")), QStringLiteral("Эл. почта"));
        typeText(added->findChild<QLineEdit*>(QStringLiteral("Ed_row_value")), QStringLiteral("a@b.ru"));
        click(window, "B_card_save");
    });
    activate(counterpartyList(), 1); // "Клиент", after "Другой"
    QVERIFY2(m_seams->messages.isEmpty(), qPrintable(m_seams->messages.join('\n')));
    const Card saved = *cards().find_card_titled(QStringLiteral("Клиент и Ко"));
    // The whole list is compared, so the order counts too: the removed "Факс" leaves no gap and
    // the new row stands last.
    QCOMPARE(saved.rows, (QList<CardRow>{{"Телефон", "+7 999 000-00-00"}, {"Адрес", "Тверь"}, {"Эл. почта", "a@b.ru"}}));
    QCOMPARE(shownRows(*counterpartyList()), (QStringList{"Другой", "Клиент и Ко"}));
}

void tst_OrganisationPage::requisiteRowsAreChecked()
{
    cards().add_card(card(CardKind::Own, QStringLiteral("ООО"), {{"ИНН", ""}, {"БИК", "044525225"}, {"Расчётный счёт", ""}}));
    auto window = cardWindow(QStringLiteral("ООО"));
    QLineEdit* inn = valueEdit(*window, QStringLiteral("ИНН"));
    // One off in the last digit: the weights 2, 4, 10, 3, 5, 9, 4, 6, 8 over 770708389 sum to 267,
    // which leaves 3 on division by 11, so the number should end in 3.
    typeText(inn, QStringLiteral("7707083894"));
    QVERIFY(inn->property("problem").toBool());
    QCOMPARE(inn->toolTip(), QStringLiteral("«ИНН»: «7707083894». Контрольные цифры ИНН не сходятся: проверьте номер"));
    // The account is checked with the card's БИК, and again when the БИК changes.
    QLineEdit* account = valueEdit(*window, QStringLiteral("Расчётный счёт"));
    typeText(account, QStringLiteral("40702810200000012345"));
    QVERIFY(!account->property("problem").toBool());
    // The last three digits of the БИК enter the account's control sum with the weights 7, 1, 3.
    // With 225 the sum for this account ends in 0, which is right; with 974 it ends in 1. The
    // account edit itself is not touched, so its mark must come from the change of the other row.
    retype(valueEdit(*window, QStringLiteral("БИК")), QStringLiteral("044525974"));
    QVERIFY(account->property("problem").toBool());

    click(*window, "B_card_save");
    QVERIFY(window->isVisible()); // refused: everything typed stays
    QCOMPARE(m_seams->messages.size(), 1);
    // Only the beginning is compared. Two rows are wrong at this point, and the ИНН is the first
    // of them on the card.
    QVERIFY2(m_seams->messages.first().startsWith(QStringLiteral("Карточку нельзя сохранить:\n«ИНН»: «7707083894».")),
             qPrintable(m_seams->messages.first()));
    QCOMPARE(inn->text(), QStringLiteral("7707083894"));
    // A new card has version 1, so an unchanged version shows that the refused save wrote nothing.
    QCOMPARE(cards().find_card_titled(QStringLiteral("ООО"))->version, 1);

    retype(inn, QStringLiteral("7707083893"));
    QVERIFY(!inn->property("problem").toBool());
    QVERIFY(inn->toolTip().isEmpty());
    // The account needs no retyping: with the first БИК back it is valid again, and the save below
    // goes through.
    retype(valueEdit(*window, QStringLiteral("БИК")), QStringLiteral("044525225"));
    click(*window, "B_card_save");
    QVERIFY(!window->isVisible());
    QCOMPARE(cards().find_card_titled(QStringLiteral("ООО"))->rows.at(0).value, QStringLiteral("7707083893"));
}

void tst_OrganisationPage::deletingAsksFirst()
{
    cards().add_card(card(CardKind::Counterparty, QStringLiteral("Клиент")));
    openPage();
    // The refusal goes first, because the card has to survive that pass to be opened in the next
    // one.
    for (const bool answer : {false, true}) {
        m_seams->nextAnswers.enqueue(answer);
        // After a "no" the card window stays open, and the helper closes it so that activate can
        // return.
        whenCardWindowOpens(m_form.get(), [&](CardWindow& window) { click(window, "B_card_delete"); });
        activate(counterpartyList(), 0);
        QCOMPARE(m_seams->questions.last(), QStringLiteral("Удалить карточку «Клиент»?"));
        QCOMPARE(cards().list_cards().size(), answer ? 0 : 1);
    }
    QCOMPARE(shownRows(*counterpartyList()), QStringList());
}

void tst_OrganisationPage::makingAnOwnCardTheDefault()
{
    // The first own card stored becomes the default, so «ООО» has the mark now and «ИП» can be
    // given it.
    cards().add_card(card(CardKind::Own, QStringLiteral("ООО")));
    cards().add_card(card(CardKind::Own, QStringLiteral("ИП")));
    openPage();
    whenCardWindowOpens(m_form.get(), [&](CardWindow& window) {
        auto* button = window.findChild<QPushButton*>(QStringLiteral("B_card_default"));
        QCOMPARE(button->text(), QStringLiteral("Сделать основной"));
        click(window, "B_card_default");
        // The same button, relabelled and disabled while the window stays open: the change takes
        // effect at the click, with no save needed.
        QCOMPARE(button->text(), QStringLiteral("Основная карточка"));
        QVERIFY(!button->isEnabled());
    });
    activate(ownList(), 0); // "ИП"
    // The mark has moved and not been copied, and the order by title is unchanged.
    QCOMPARE(shownRows(*ownList()), (QStringList{"ИП — основная", "ООО"}));
    // A counterparty has no such button.
    cards().add_card(card(CardKind::Counterparty, QStringLiteral("Клиент")));
    // The button exists in this window too but is hidden, so the lookup result can be
    // dereferenced. The window is a temporary that lives to the end of the statement.
    QVERIFY(!cardWindow(QStringLiteral("Клиент"))->findChild<QPushButton*>(QStringLiteral("B_card_default"))->isVisible());
}

void tst_OrganisationPage::secondSaveIsRefusedAndKeepsWhatWasTyped()
{
    cards().add_card(card(CardKind::Counterparty, QStringLiteral("Клиент"), {{"Телефон", "1"}}));
    auto window = cardWindow(QStringLiteral("Клиент"));
    retype(valueEdit(*window, QStringLiteral("Телефон")), QStringLiteral("мой"));
    // Another workstation saves the card meanwhile.
    store::TemplateStore other(m_workspace->databasePath());
    // Read after the window was opened and written back with its current version, so this update
    // succeeds and leaves the window's version behind.
    Card theirs = *other.cards().find_card_titled(QStringLiteral("Клиент"));
    theirs.rows = {{"Телефон", "их"}};
    other.cards().update_card(theirs);

    click(*window, "B_card_save");
    QVERIFY(window->isVisible());
    QCOMPARE(m_seams->messages.size(), 1);
    QVERIFY2(m_seams->messages.first().startsWith(QStringLiteral("Карточку изменили на другом рабочем месте.\n")),
             qPrintable(m_seams->messages.first()));
    QCOMPARE(windowRows(*window), QStringList{"Телефон=мой"});
    // The refused save has left the other workstation's rows in the database.
    QCOMPARE(cards().find_card(theirs.key)->rows, theirs.rows);
    // Saved again, what was typed is stored.
    click(*window, "B_card_save");
    QVERIFY(!window->isVisible());
    // The second save replaces the rows as a whole: nothing of the other workstation's "их" is
    // merged in.
    QCOMPARE(cards().find_card(theirs.key)->rows, (QList<CardRow>{{"Телефон", "мой"}}));
}

void tst_OrganisationPage::savingACardDeletedElsewhere()
{
    const qint64 key = cards().add_card(card(CardKind::Counterparty, QStringLiteral("Клиент"), {{"Телефон", "1"}}));
    // The "no" comes first and has to leave the window open with its text. The card is then stored
    // again, so that the pass with "yes" has one to open and delete.
    for (const bool answer : {false, true}) {
        auto window = cardWindow(QStringLiteral("Клиент"));
        retype(valueEdit(*window, QStringLiteral("Телефон")), QStringLiteral("2"));
        // Removing takes the version the caller knows. It is 1 in both passes, since the card has
        // just been added each time.
        cards().remove_card(cards().find_card_titled(QStringLiteral("Клиент"))->key, 1);
        m_seams->nextAnswers.enqueue(answer);
        click(*window, "B_card_save");
        QCOMPARE(m_seams->questions.last(), QStringLiteral("Карточку удалили на другом рабочем месте. Сохранить её заново?"));
        QCOMPARE(window->isVisible(), !answer);
        // Holds after both answers: a closed window is only hidden, and its edits can still be
        // read.
        QCOMPARE(windowRows(*window), QStringList{"Телефон=2"});
        if (!answer) {
            QVERIFY(cards().list_cards().isEmpty());
            cards().add_card(card(CardKind::Counterparty, QStringLiteral("Клиент"), {{"Телефон", "1"}}));
        }
    }
    const Card again = *cards().find_card_titled(QStringLiteral("Клиент"));
    // Saving anew makes another card with a key of its own and does not revive the deleted one.
    QVERIFY(again.key != key);
    QCOMPARE(again.rows, (QList<CardRow>{{"Телефон", "2"}}));
}

void tst_OrganisationPage::closingAsksWhenSomethingChanged()
{
    cards().add_card(card(CardKind::Counterparty, QStringLiteral("Клиент"), {{"Телефон", "1"}}));
    auto window = cardWindow(QStringLiteral("Клиент"));
    click(*window, "B_card_cancel"); // nothing changed: no question
    QVERIFY(!window->isVisible());
    QVERIFY(m_seams->questions.isEmpty());

    window = cardWindow(QStringLiteral("Клиент"));
    retype(valueEdit(*window, QStringLiteral("Телефон")), QStringLiteral("2"));
    m_seams->nextAnswers.enqueue(false);
    window->close(); // the close button
    QVERIFY(window->isVisible());
    QCOMPARE(m_seams->questions, QStringList{"Закрыть карточку без сохранения? Изменения в ней пропадут."});
    m_seams->nextAnswers.enqueue(true);
    // The cancel button takes the same path as closing the window: it asks, and "yes" drops the
    // changes.
    click(*window, "B_card_cancel");
    QVERIFY(!window->isVisible());
    QCOMPARE(cards().find_card_titled(QStringLiteral("Клиент"))->rows.at(0).value, QStringLiteral("1"));
}

void tst_OrganisationPage::enterGoesOnToTheNextEdit()
{
    QList<CardRow> rows;
    // All the standard rows, to make the card long enough for scrolling to matter.
    for (const QString& row : templates::standardCardRows())
        rows.append({row, QString()});
    cards().add_card(card(CardKind::Own, QStringLiteral("ООО"), rows));
    auto window = cardWindow(QStringLiteral("ООО"));
    QWidget* title = window->findChild<QWidget*>(QStringLiteral("Ed_title"));
    title->setFocus();
    QTest::keyClick(title, Qt::Key_Return);
    const QList<QWidget*> rowWidgets = window->findChildren<QWidget*>(QStringLiteral("P_row"));
    QCOMPARE(window->focusWidget(), rowWidgets.first()->findChild<QWidget*>(QStringLiteral("Ed_row_name")));
    // Through every row to the last value, which is scrolled into view, and round to the title.
    for (int i = 0; i < 2 * rowWidgets.size() - 1; ++i)
        QTest::keyClick(window->focusWidget(), Qt::Key_Return);
    // A row has two edits, so 14 rows have 28. The focus starts on the first of them, and 2 * 14 -
    // 1 = 27 presses lead to the last.
    QWidget* last = rowWidgets.last()->findChild<QWidget*>(QStringLiteral("Ed_row_value"));
    QCOMPARE(window->focusWidget(), last);
    auto* area = window->findChild<QScrollArea*>(QStringLiteral("P_rows"));
    // The edit's corner is mapped into the viewport's coordinates, so the check holds only when
    // the whole edit can be seen, not just a part of it.
    QVERIFY(area->viewport()->rect().contains(QRect(last->mapTo(area->viewport(), QPoint()), last->size())));
    QTest::keyClick(last, Qt::Key_Return);
    QCOMPARE(window->focusWidget(), title);
    QVERIFY(window->isVisible()); // Enter saves nothing
}

void tst_OrganisationPage::helpPageNamesTheCards()
{
    m_form = test::openMainWindow(*m_workspace);
    QTest::mouseClick(m_form->findChild<QWidget*>(QStringLiteral("L_help")), Qt::LeftButton);
    auto* help = m_form->findChild<QLabel*>(QStringLiteral("Label_cards"));
    QVERIFY(help->isVisible());
    QVERIFY(help->text().startsWith(QStringLiteral("Поля, названные как строки карточек")));
    // Below the instructions, within the page.
    QVERIFY(help->geometry().top() > m_form->findChild<QLabel*>(QStringLiteral("Label12"))->geometry().bottom());
    QVERIFY(help->parentWidget()->rect().contains(help->geometry())); // whole: tst_MainWindow::textsAreWhole
    // Below it, the forms of a value and of a table's column, whole.
    auto* forms = m_form->findChild<QLabel*>(QStringLiteral("Label_forms"));
    QVERIFY(forms->isVisible());
    QVERIFY(forms->text().contains(QStringLiteral("<qN:итого сумма>")));
    QVERIFY(forms->geometry().top() > help->geometry().bottom());
    QVERIFY(forms->parentWidget()->rect().contains(forms->geometry()));
    // The height the wrapped text needs at the label's present width; if it were more than the
    // label has, the last lines would be cut off. On failure the message gives the needed height.
    QVERIFY2(forms->heightForWidth(forms->width()) <= forms->height(), qPrintable(QString::number(forms->heightForWidth(forms->width()))));
}

VORMID_TEST_MAIN(tst_OrganisationPage)
#include "tst_OrganisationPage.moc"
