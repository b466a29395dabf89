// The catalogue list: entries, their places and the scroll rule, the builders, the hover
// marks, Enter in the search edit and the disabled edit function.

#include "app/TForm1.h"
#include "util/FakeSeams.h"
#include "util/MainWindow.h"

#include <QApplication>
#include <QLabel>
#include <QWheelEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace vormid;

namespace {

// The page that the entries and the scroll bar lie on; entry positions in these tests are in its
// coordinates.
QWidget* page(const QWidget& form)
{
    return form.findChild<QWidget*>(QStringLiteral("P_examp_act"));
}

QScrollBar* scrollBar(const QWidget& form)
{
    return form.findChild<QScrollBar*>(QStringLiteral("ScrollBar1"));
}


// Looks only at the entry's direct children and returns the first label with the tag, or null. The
// tag is needed because an entry holds three labels: the picture (0), the description (1000) and
// the name (1001).
QLabel* labelWithTag(QWidget* entry, int tag)
{
    for (QObject* child : entry->children()) {
        if (auto* label = qobject_cast<QLabel*>(child); label && ui::tagOf(label) == tag)
            return label;
    }
    return nullptr;
}

// The names in the order of the entries, so a comparison checks both which templates are listed
// and how they are sorted.
QStringList names(const QWidget& form)
{
    QStringList shown;
    for (QWidget* entry : test::catalogueEntries(form))
        shown << labelWithTag(entry, 1001)->text();
    return shown;
}

// "B" when an entry shows its buttons (and hides its description), "-" otherwise.
QString hoverMarks(const QWidget& form)
{
    // One character per entry. A mixed state, such as two buttons shown or buttons together with
    // the description, gives "?", which matches no expected string and so fails the test.
    // isVisible() also needs the window itself to be shown.
    QString marks;
    for (QWidget* entry : test::catalogueEntries(form)) {
        int buttons = 0;
        for (QObject* child : entry->children()) {
            if (auto* button = qobject_cast<QPushButton*>(child))
                buttons += button->isVisible();
        }
        const bool description = labelWithTag(entry, 1000)->isVisible();
        if (buttons == 3 && !description)
            marks += QLatin1Char('B');
        else if (buttons == 0 && description)
            marks += QLatin1Char('-');
        else
            marks += QLatin1Char('?');
    }
    return marks;
}

} // namespace

// Each test builds its own workspace and window, so none depends on what another left behind. The
// seams and the workspace are declared before the window and therefore outlive it.
class tst_Catalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placesAndScrollRule_data();
    void placesAndScrollRule();
    void entryControls();
    void rebuildStartsAtTheTop();
    void builders_data();
    void builders();
    void hover();
    void enterInSearchEdit_data();
    void enterInSearchEdit();
};

void tst_Catalogue::placesAndScrollRule_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("barVisible");
    QTest::addColumn<int>("maximum");

    // Entry k starts at 110 + 80k and is 70 high, so n entries end at 100 + 80n. The list may
    // reach down to 470 when scrolled, which makes the maximum 80n - 370: 30 for five, 110 for
    // six, 430 for ten. Four end at 420 and need no bar.
    QTest::newRow("no template") << 0 << false << 0;
    QTest::newRow("four") << 4 << false << 0;
    QTest::newRow("five") << 5 << true << 30;
    QTest::newRow("six") << 6 << true << 110;
    QTest::newRow("ten") << 10 << true << 430;
}

void tst_Catalogue::placesAndScrollRule()
{
    QFETCH(int, n);
    QFETCH(bool, barVisible);
    QFETCH(int, maximum);
    test::FakeSeams seams;
    test::TemplateWorkspace workspace;
    workspace.addNumbered(n);
    // The templates are stored before the window opens, so this is the list shown at start,
    // without a click on any builder.
    const auto form = test::openMainWindow(workspace);

    const QList<QWidget*> list = test::catalogueEntries(*form);
    QCOMPARE(list.size(), n);
    QCOMPARE(page(*form)->children().first(), scrollBar(*form));
    // The step of 80 is the height of 70 and a gap of 10.
    for (int k = 0; k < n; ++k) {
        QCOMPARE(list[k]->geometry(), QRect(10, 110 + 80 * k, 410, 70));
        QVERIFY(list[k]->isVisible());
    }
    // The numbering starts at 0, so the last of n is n - 1. With no template the index is -1, for
    // which value() returns an empty string instead of failing.
    QCOMPARE(names(*form).value(n - 1), n ? QStringLiteral("Шаблон %1").arg(n - 1) : QString());
    QCOMPARE(scrollBar(*form)->isVisible(), barVisible);
    QCOMPARE(scrollBar(*form)->minimum(), 0);
    QCOMPARE(scrollBar(*form)->maximum(), maximum);
    // QRect::bottom() is the last row inside the rectangle, one less than y + height, hence the +
    // 1: 110 + 3 * 80 + 70 = 420.
    if (n == 4)
        QCOMPARE(list.last()->geometry().bottom() + 1, 420);
    if (!barVisible)
        return;

    // At the largest position the last entry ends at 470; back at 0 the first is at 110.
    scrollBar(*form)->setValue(maximum);
    // With five entries the last starts at 110 + 320 - 30 = 400 and ends at 470.
    QCOMPARE(list.last()->y() + list.last()->height(), 470);
    QCOMPARE(list.first()->y(), 110 - maximum);
    // A value that is no multiple of the entry step: the list moves by pixels and does not snap to
    // entries.
    scrollBar(*form)->setValue(7);
    for (int k = 0; k < n; ++k)
        QCOMPARE(list[k]->pos(), QPoint(10, 110 + 80 * k - 7));
    scrollBar(*form)->setValue(0);
    QCOMPARE(list.first()->y(), 110);

    // The wheel over the list moves it by one entry per notch, within the range. (Over an
    // entry the window system passes the wheel on to the page; a synthetic event is not.)
    QWheelEvent down(QPointF(200, 450), page(*form)->mapToGlobal(QPointF(200, 450)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // An angle delta of 120 is one notch, and a negative one scrolls down. With five entries the
    // range stops the step of 80 at 30; with six or more it is taken in full.
    QApplication::sendEvent(page(*form), &down);
    QCOMPARE(scrollBar(*form)->value(), std::min(80, maximum));
    QCOMPARE(list.first()->y(), 110 - std::min(80, maximum));
}

void tst_Catalogue::entryControls()
{
    test::FakeSeams seams;
    test::TemplateWorkspace workspace;
    // The first template has markup in its name and a line break in its description, the second an
    // empty description; both must reach the labels unchanged.
    workspace.addTemplates({{"<b>Договор</b>", "Аренда\nпомещения"}, {"Акт", ""}});
    const auto form = test::openMainWindow(workspace);

    const QList<QWidget*> list = test::catalogueEntries(*form);
    QCOMPARE(list.size(), 2);
    const QObjectList children = list.first()->children();
    // The order of creation is part of what is tested: the casts below go by index, so a control
    // added or moved in an entry changes this test too.
    QCOMPARE(children.size(), 7);

    auto* picture = qobject_cast<QLabel*>(children[0]);
    auto* name = qobject_cast<QLabel*>(children[1]);
    auto* red = qobject_cast<QPushButton*>(children[2]);
    auto* form_ = qobject_cast<QPushButton*>(children[3]);
    auto* izm = qobject_cast<QPushButton*>(children[4]);
    auto* description = qobject_cast<QLabel*>(children[5]);
    auto* edit = qobject_cast<QLineEdit*>(children[6]);
    // qobject_cast gives null for another type, so this confirms the kind of control at every
    // index before the pointers are used.
    QVERIFY(picture && name && red && form_ && izm && description && edit);

    QCOMPARE(picture->geometry(), QRect(10, 10, 50, 50));
    QVERIFY(picture->isVisible());
    QCOMPARE(ui::tagOf(picture), 0);

    QCOMPARE(name->pos(), QPoint(70, 10));
    QCOMPARE(ui::tagOf(name), 1001);
    QCOMPARE(name->text(), QStringLiteral("<b>Договор</b>"));
    QCOMPARE(name->textFormat(), Qt::PlainText); // names are shown as typed, never as markup
    QVERIFY(name->isVisible());

    // A width of -1 means that the width is not checked, as for the button in the corner of the
    // entry.
    const struct
    {
        QPushButton* button;
        QString text;
        QPoint pos;
        int width;
    } buttons[] = {
        {red, QStringLiteral("Редактировать"), {180, 30}, 100},
        {form_, QStringLiteral("Формировать"), {70, 30}, 100},
        {izm, QStringLiteral("Изменить"), {327, 3}, -1},
    };
    for (const auto& b : buttons) {
        QCOMPARE(b.button->text(), b.text);
        QCOMPARE(b.button->pos(), b.pos);
        if (b.width > 0)
            QCOMPARE(b.button->width(), b.width);
        // isHidden() looks at the button's own state, whereas isVisible() would also be false
        // merely because a parent is not shown.
        QVERIFY(b.button->isHidden());
        QCOMPARE(ui::tagOf(b.button), 0);
    }
    QVERIFY(izm->font().italic());
    QVERIFY(izm->font().underline());

    QCOMPARE(description->pos(), QPoint(70, 30));
    QCOMPARE(ui::tagOf(description), 1000);
    QCOMPARE(description->text(), QStringLiteral("Аренда\nпомещения"));
    QVERIFY(description->isVisible());

    // The edit lies exactly where the name label does and stays hidden, with no text, until it is
    // needed.
    QCOMPARE(edit->pos(), QPoint(70, 10));
    QVERIFY(edit->isHidden());
    QVERIFY(edit->text().isEmpty());

    // An empty description gives an empty label; the name is always shown.
    QWidget* second = list.last();
    QCOMPARE(labelWithTag(second, 1000)->text(), QString());
    QVERIFY(labelWithTag(second, 1001)->isVisible());
}

void tst_Catalogue::rebuildStartsAtTheTop()
{
    test::FakeSeams seams;
    test::TemplateWorkspace workspace;
    workspace.addNumbered(10);
    const auto form = test::openMainWindow(workspace);
    scrollBar(*form)->setValue(200);
    // 110 - 200 = -90: the first entry is now wholly above the page.
    QCOMPARE(test::catalogueEntries(*form).first()->y(), -90);

    // The rebuilt list has the same ten entries, so only the scroll position can differ. Bar and
    // entries must go back together: a bar left at 200 over entries laid out from 110 would no
    // longer match them.
    form->B_clientClick();
    QCOMPARE(scrollBar(*form)->value(), 0);
    const QList<QWidget*> list = test::catalogueEntries(*form);
    QCOMPARE(list.size(), 10);
    for (int k = 0; k < 10; ++k)
        QCOMPARE(list[k]->y(), 110 + 80 * k);
}

void tst_Catalogue::builders_data()
{
    QTest::addColumn<QString>("builder");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");

    // "Акт" is of neither the standard nor the client kind, so it appears here but in neither of
    // the two sets.
    const QStringList all{"Договор аренды", "Приказ", "ДОГОВОР поставки", "Акт", "Счёт"};
    QTest::newRow("all") << "B_oll" << "" << all;
    QTest::newRow("standard set") << "B_standart" << "" << QStringList{"Приказ", "Счёт"};
    QTest::newRow("client set") << "B_client" << "" << QStringList{"Договор аренды", "ДОГОВОР поставки"};
    // "дог" must find both "Договор" and "ДОГОВОР", so letter case is ignored for Cyrillic as well
    // as for ASCII.
    QTest::newRow("search, any letter case") << "B_search" << "дог"
                                             << QStringList{"Договор аренды", "ДОГОВОР поставки"};
    QTest::newRow("search, empty text") << "B_search" << "" << all;
    // A blank is searched for like any other text and not trimmed away: it finds the two names of
    // two words, whereas an empty text finds all five.
    QTest::newRow("search, a blank") << "B_search" << " " << QStringList{"Договор аренды", "ДОГОВОР поставки"};
    QTest::newRow("search, nothing found") << "B_search" << "Накладная" << QStringList{};
}

void tst_Catalogue::builders()
{
    QFETCH(QString, builder);
    QFETCH(QString, search);
    QFETCH(QStringList, expected);
    test::FakeSeams seams;
    test::TemplateWorkspace workspace;
    // The third field is the kind that the two set buttons filter by.
    workspace.addTemplates({{"Договор аренды", "", store::clientKind()},
                            {"Приказ", "", store::standardKind()},
                            {"ДОГОВОР поставки", "", store::clientKind()},
                            {"Акт", "", QStringLiteral("иной")},
                            {"Счёт", "", store::standardKind()}});
    const auto form = test::openMainWindow(workspace);
    auto* searchEdit = form->findChild<QLineEdit*>(QStringLiteral("Ed_search"));
    searchEdit->setText(search);

    // A real click on the button found by its object name, so the wiring from button to builder is
    // tested along with the list.
    QTest::mouseClick(form->findChild<QWidget*>(builder), Qt::LeftButton);
    QCOMPARE(names(*form), expected);
    QCOMPARE(searchEdit->text(), search); // no builder changes the search text
    QVERIFY(page(*form)->isVisible());
    // The bar follows the number of entries shown, not the number stored: all five need it, a
    // filtered two do not.
    QCOMPARE(scrollBar(*form)->isVisible(), expected.size() >= 5);
    // An empty result is no error: the search that finds nothing leaves an empty page and shows no
    // message.
    QVERIFY(seams.messages.isEmpty());
}

void tst_Catalogue::hover()
{
    test::FakeSeams seams;
    test::TemplateWorkspace workspace;
    workspace.addNumbered(3);
    const auto form = test::openMainWindow(workspace);
    const QList<QWidget*> list = test::catalogueEntries(*form);
    QCOMPARE(hoverMarks(*form), QStringLiteral("---"));

    // Over an entry (on its description, which passes the move to the entry).
    QTest::mouseMove(labelWithTag(list[0], 1000), QPoint(5, 5));
    QCOMPARE(hoverMarks(*form), QStringLiteral("B--"));
    // To the next entry: the buttons move with the pointer.
    QTest::mouseMove(list[1], QPoint(300, 60));
    QCOMPARE(hoverMarks(*form), QStringLiteral("-B-"));
    // A second move within the same entry must change nothing; a toggle on every move would hide
    // the buttons again here.
    QTest::mouseMove(list[1], QPoint(301, 61));
    QCOMPARE(hoverMarks(*form), QStringLiteral("-B-"));
    QTest::mouseMove(list[2], QPoint(20, 20));
    QCOMPARE(hoverMarks(*form), QStringLiteral("--B"));
    // Onto the page outside every entry: every description again.
    QTest::mouseMove(page(*form), QPoint(200, 450));
    QCOMPARE(hoverMarks(*form), QStringLiteral("---"));

    // Name, picture and rename edit are never touched.
    for (QWidget* entry : list) {
        QVERIFY(labelWithTag(entry, 1001)->isVisible());
        QVERIFY(qobject_cast<QWidget*>(entry->children().first())->isVisible());
        // The rename edit shares its place with the name, so showing it on hover would cover the
        // name.
        QVERIFY(entry->findChild<QLineEdit*>()->isHidden());
    }
}

void tst_Catalogue::enterInSearchEdit_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("searches");

    // Qt reports the main Enter key and the one on the keypad as different codes, so each needs
    // its own row.
    QTest::newRow("Return") << int(Qt::Key_Return) << true;
    QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter) << true;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
    QTest::newRow("a letter") << int(Qt::Key_A) << false;
}

void tst_Catalogue::enterInSearchEdit()
{
    QFETCH(int, key);
    QFETCH(bool, searches);
    test::FakeSeams seams;
    test::TemplateWorkspace workspace;
    workspace.addTemplates({{"Договор", ""}, {"Акт", ""}, {"Договор поставки", ""}});
    const auto form = test::openMainWindow(workspace);
    auto* search = form->findChild<QLineEdit*>(QStringLiteral("Ed_search"));
    search->setText(QStringLiteral("Догов"));
    // A QPointer turns null when its widget is destroyed. That tells a rebuilt list from an
    // untouched one even where the names alone would look the same.
    QPointer<QWidget> firstEntry = test::catalogueEntries(*form).first();
    QSignalSpy returnPressed(search, &QLineEdit::returnPressed);

    // A real keypad Enter arrives with the keypad modifier, so a handler that accepts the key only
    // without modifiers would fail here.
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    QTest::keyClick(search, Qt::Key(key), modifiers);
    if (searches) {
        QCOMPARE(names(*form), QStringList({"Договор", "Договор поставки"}));
        QVERIFY(!firstEntry); // rebuilt
        // The key is not consumed: the edit still gets it.
        QCOMPARE(returnPressed.size(), 1);
        // The same list as the search button gives.
        form->B_searchClick();
        QCOMPARE(names(*form), QStringList({"Договор", "Договор поставки"}));
    } else {
        // The text in the edit would leave out "Акт", so all three names show that no search ran:
        // typing a letter does not filter the list as it goes.
        QCOMPARE(names(*form), QStringList({"Договор", "Акт", "Договор поставки"}));
        QVERIFY(firstEntry); // the list was left alone
    }
}

QTEST_MAIN(tst_Catalogue)
#include "tst_Catalogue.moc"
