// The category editor of the registration window: the blocks' states, their geometry and
// tags, the scroll range, scrolling, the messages, and buttons removed by their own click.

#include "registration/RegistrationFixture.h"
#include "util/ShownText.h"
#include "util/TestMain.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>

using namespace vormid;
using vormid::test::RegistrationFixture;

namespace {

// Drives the category editor through RegistrationFixture's clicks and checks the widgets after
// each step. A block begins with a create button, moves on to naming, then to rows of fields, and
// once finished is locked while a new empty block appears below. The fixture's press() acts on the
// last block, so tests keep a pointer to a block they still want to see after finishing it. The
// expected sizes follow one scheme: 100 high while naming, 30 more for each field, 30 less when
// finished, and 10 between blocks.
QStringList buttonNames(const QWidget* block)
{
    QStringList names;
    // Direct children only, in the order of the block's child list. Comparisons with this list
    // therefore check which buttons are left as well as their order.
    for (QPushButton* button : block->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        names << button->objectName();
    return names;
}

} // namespace

class tst_CategoryEditor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void blockStates();
    void firstBlockKeepsRange();
    void secondBlockGrowsRange();
    void sixthFieldGrowsRange();
    void scrolling();
    void emptyCategoryName();
    void emptyFieldName();
    void typeWithoutSelection();
    void removedButtonLeavesBlockAtOnce_data();
    void removedButtonLeavesBlockAtOnce();
    void typingAfterFinishingKeepsTheName_data();
    void typingAfterFinishingKeepsTheName();
};

void tst_CategoryEditor::blockStates()
{
    RegistrationFixture f;
    f.form2->show();
    ui::Panel* block = f.lastBlock();
    QPushButton* create = f.button(block, "create_category");
    QVERIFY(create);
    QCOMPARE(create->geometry(), QRect(200, 20, 200, 40));
    QCOMPARE(create->text(), QStringLiteral("Создать категорию"));

    // Naming.
    create->click();
    auto* caption = block->findChild<QLabel*>("name_category");
    QCOMPARE(caption->pos(), QPoint(30, 30));
    QCOMPARE(caption->text(), QStringLiteral("Название категории:"));
    // The name starts at x = 150, so a longer caption or a wider font would run under it.
    QVERIFY(caption->x() + caption->sizeHint().width() < 150); // never runs into the name
    auto* nameEdit = block->findChild<QLineEdit*>("ed_name_category");
    QCOMPARE(nameEdit->pos(), QPoint(150, 30));
    QCOMPARE(nameEdit->width(), 300);
    QCOMPARE(f.form2->focusWidget(), nameEdit);
    QCOMPARE(buttonNames(block), QStringList{"add_pole"});
    QCOMPARE(f.button(block, "add_pole")->geometry(), QRect(100, 60, 150, 30));
    // While a category is open cat_c() is false; it turns true when the category is finished, as
    // checked at the end.
    QVERIFY(!f.form2->cat_c());

    // Open with one field, then a second.
    nameEdit->setText("Сторона's <b>");
    // The first press does two things: it replaces the name edit with a label and adds the first
    // field row.
    f.press("add_pole");
    QVERIFY(!block->findChild<QLineEdit*>("ed_name_category"));
    auto* name = block->findChild<QLabel*>("name_category_l");
    QCOMPARE(name->text(), QStringLiteral("Сторона's <b>"));
    QCOMPARE(name->pos(), QPoint(150, 30));
    QCOMPARE(ui::tagOf(name), 400);
    // The first field is still empty here, and a second row is added all the same: fields are
    // checked when the category is finished.
    f.press("add_pole");
    const QList<QLineEdit*> fields = f.fieldEdits(block);
    QCOMPARE(fields.size(), 2);
    QCOMPARE(f.form2->focusWidget(), fields.last());
    // The three lists are matched by index, so row 0 of each must belong to the same field; this
    // relies on the widgets being found in the order they were made.
    const QList<QLabel*> rowLabels = block->findChildren<QLabel*>("lab_pole");
    const QList<QComboBox*> types = block->findChildren<QComboBox*>("type_pole");
    for (int row = 0; row < 2; ++row) {
        // Rows start at 60 and are 30 apart, so with two fields the buttons move to 60 + 2 * 30 =
        // 120.
        const int y = 60 + 30 * row;
        QCOMPARE(rowLabels[row]->pos(), QPoint(110, y));
        QCOMPARE(rowLabels[row]->text(), QStringLiteral("Поле:"));
        QCOMPARE(fields[row]->pos(), QPoint(150, y));
        QCOMPARE(fields[row]->width(), 150);
        QCOMPARE(fields[row]->text(), QString());
        QCOMPARE(types[row]->pos(), QPoint(310, y));
        QStringList kinds;
        for (int i = 0; i < types[row]->count(); ++i)
            kinds << types[row]->itemText(i);
        QCOMPARE(kinds, (QStringList{"Текст", "Многострочный текст", "Число", "Сумма", "Дата", "Номер", "ФИО", "ИНН", "КПП", "ОГРН", "БИК",
                                     "Расчётный счёт", "Корр. счёт"}));
        QCOMPARE(types[row]->currentText(), QStringLiteral("Текст"));
        QVERIFY(types[row]->geometry().right() < 460); // clear of the "×" of a stored field's row
    }
    QCOMPARE(buttonNames(block), (QStringList{"add_pole", "exit_category"}));
    QCOMPARE(f.button(block, "add_pole")->pos(), QPoint(100, 120));
    // The button was 150 wide while alone; it shrinks to 100 so that the finish button fits beside
    // it, at 100 + 100 + 10 = 210.
    QCOMPARE(f.button(block, "add_pole")->width(), 100);
    QCOMPARE(f.button(block, "exit_category")->pos(), QPoint(210, 120));
    QCOMPARE(f.button(block, "exit_category")->width(), 130);
    QCOMPARE(f.button(block, "exit_category")->text(), QStringLiteral("Завершить категорию"));
    for (QPushButton* button : block->findChildren<QPushButton*>())
        QVERIFY(button->sizeHint().width() <= button->width()); // the whole text shows
    // 100 for the naming state plus 30 for each of the two fields.
    QCOMPARE(block->height(), 160);

    // Every control but the block itself, the field edits and the name label has tag 0.
    for (QWidget* child : block->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The tags are more than decoration: the fixture's fieldEdits() picks the field edits by
        // tag 300, so another control with that tag would be counted as a field.
        const int expected = child == name ? 400 : fields.contains(child) ? 300 : 0;
        QCOMPARE(ui::tagOf(child), expected);
    }

    // Finished.
    fields[0]->setText("a");
    fields[1]->setText("b");
    f.press("exit_category");
    QVERIFY(buttonNames(block).isEmpty());
    QVERIFY(!fields[0]->isEnabled() && !fields[1]->isEnabled());
    // Locked, and still readable.
    const double contrast = test::textContrast(*fields[0]);
    // 4.5 to 1 is the contrast WCAG asks for normal text at level AA.
    QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
    QVERIFY(types[0]->isEnabled() && types[1]->isEnabled());
    // The row of buttons is gone, so the block loses 30: 160 becomes 130.
    QCOMPARE(block->height(), 130);
    QVERIFY(f.form2->cat_c());
    QCOMPARE(f.blocks().size(), 2);
    QCOMPARE(buttonNames(f.lastBlock()), QStringList{"create_category"});
}

void tst_CategoryEditor::firstBlockKeepsRange()
{
    RegistrationFixture f;
    f.form2->show();
    auto* scroll = f.control<QScrollBar>("ScrollBar1");
    // Taken now, because after finishing the last block is the new empty one.
    ui::Panel* block = f.lastBlock();

    f.startCategory("A");
    QCOMPARE(block->height(), 100);
    f.addField("a1");
    QCOMPARE(block->height(), 130);
    f.press("exit_category");
    QCOMPARE(block->height(), 100);
    QCOMPARE(scroll->maximum(), 0);

    ui::Panel* next = f.lastBlock();
    QVERIFY(next != block);
    // A block's tag is its Y in the unscrolled content: 10 for the first block's top, 100 for its
    // height and 10 for the gap.
    QCOMPARE(ui::tagOf(next), 120);
    QCOMPARE(next->geometry(), QRect(10, 120, 601, 80));
    // Holds only because the window was shown; a child added to a visible window has to be shown
    // explicitly.
    QVERIFY(next->isVisible());
}

void tst_CategoryEditor::secondBlockGrowsRange()
{
    RegistrationFixture f;
    f.form2->show();
    auto* scroll = f.control<QScrollBar>("ScrollBar1");
    f.addCategory("A", {"a1"});
    ui::Panel* block = f.lastBlock();
    QCOMPARE(ui::tagOf(block), 120);

    f.startCategory("B");
    QCOMPARE(block->y() + block->height(), 220);
    f.addField("b1");
    QCOMPARE(block->y() + block->height(), 250);
    QCOMPARE(scroll->maximum(), 0);
    f.addField("b2");
    QCOMPARE(block->y() + block->height(), 280);
    // The bottom edge at 250 still needed no scrolling; at 280 the range opens with a step of 40,
    // not with the 30 the block grew by.
    QCOMPARE(scroll->maximum(), 40);
    f.press("exit_category");
    QCOMPARE(block->y() + block->height(), 250);
    // Finishing makes the block shorter, yet the range grows from 40 to 120, since a new empty
    // block 80 high is added below.
    QCOMPARE(scroll->maximum(), 120);
    // 120 + 130 + 10: top of the second block, its finished height, the gap.
    QCOMPARE(ui::tagOf(f.lastBlock()), 260);
    QCOMPARE(f.lastBlock()->y(), 260);
}

void tst_CategoryEditor::sixthFieldGrowsRange()
{
    RegistrationFixture f;
    f.form2->show();
    auto* scroll = f.control<QScrollBar>("ScrollBar1");
    f.startCategory("A");
    QList<int> maxima;
    for (int field = 1; field <= 7; ++field) {
        f.addField(QString::number(field));
        maxima << scroll->maximum();
    }
    // Five fields end at 10 + 100 + 5 * 30 = 260 and leave the range at 0. The sixth ends at 290
    // and gives 40, and the seventh adds another 40.
    QCOMPARE(maxima, (QList<int>{0, 0, 0, 0, 0, 40, 80}));
}

void tst_CategoryEditor::scrolling()
{
    RegistrationFixture f;
    f.form2->show();
    auto* scroll = f.control<QScrollBar>("ScrollBar1");
    f.addCategory("A", {"a1"});
    f.addCategory("B", {"b1", "b2"});
    QCOMPARE(scroll->maximum(), 120);
    // The list is taken once, so the positions below are those of the same three blocks: two
    // finished and the empty one at the end.
    const QList<ui::Panel*> blocks = f.blocks();
    QCOMPARE(blocks.size(), 3);

    const auto positions = [&blocks] {
        QList<int> ys;
        for (ui::Panel* block : blocks)
            ys << block->y();
        return ys;
    };
    scroll->setValue(40);
    QCOMPARE(positions(), (QList<int>{10 - 40, 120 - 40, 260 - 40}));
    scroll->setValue(0);
    // Back at 0 each block is one pixel below its content Y, and not where it was first placed.
    // Positions come from the content Y each time, so the offset does not add up.
    QCOMPARE(positions(), (QList<int>{11, 121, 261}));

    // A block opened while scrolled sits at its content Y less the value, without the 1.
    scroll->setValue(40);
    f.addCategory("C", {"c1"});
    // C took the empty block at 260 and is 100 high when finished, so the next one is at 260 + 100
    // + 10 = 370, and on screen at 370 - 40.
    QCOMPARE(ui::tagOf(f.lastBlock()), 370);
    QCOMPARE(f.lastBlock()->y(), 330);
}

void tst_CategoryEditor::emptyCategoryName()
{
    RegistrationFixture f;
    f.form2->show();
    ui::Panel* block = f.lastBlock();
    f.startCategory("");
    f.press("add_pole");
    // A refused press leaves the block in the naming state: the edit, the single button and the
    // height are checked to be as before.
    QCOMPARE(f.seams.messages, QStringList{"Вы не ввели название категории"});
    QVERIFY(block->findChild<QLineEdit*>("ed_name_category"));
    QCOMPARE(buttonNames(block), QStringList{"add_pole"});
    QVERIFY(!block->findChild<QLabel*>("name_category_l"));
    QCOMPARE(block->height(), 100);

    // Blanks are a name like any other.
    block->findChild<QLineEdit*>("ed_name_category")->setText(" ");
    f.press("add_pole");
    // Still the one message from the first attempt, so the blank name was accepted without
    // another.
    QCOMPARE(f.seams.messages.size(), 1);
    QCOMPARE(f.fieldEdits(block).size(), 1);
}

void tst_CategoryEditor::emptyFieldName()
{
    RegistrationFixture f;
    f.form2->show();
    ui::Panel* block = f.lastBlock();
    f.startCategory("A");
    f.addField("a1");
    f.addField("");
    f.press("exit_category");
    QCOMPARE(f.seams.messages, QStringList{"Вы заполнили не все поля области"});
    // Refusal changes nothing in the block: both buttons stay, the edits stay enabled and no new
    // block is added.
    QCOMPARE(buttonNames(block), (QStringList{"add_pole", "exit_category"}));
    for (QLineEdit* edit : f.fieldEdits(block))
        QVERIFY(edit->isEnabled());
    QCOMPARE(block->height(), 160);
    QCOMPARE(f.blocks().size(), 1);
    QVERIFY(!f.form2->cat_c());

    // Fields stay editable until the category is finished.
    f.fieldEdits(block).last()->setText("a2");
    f.press("exit_category");
    QCOMPARE(f.seams.messages.size(), 1);
    QVERIFY(f.form2->cat_c());
}

void tst_CategoryEditor::typeWithoutSelection()
{
    RegistrationFixture f;
    f.form2->show();
    f.startCategory("A");
    f.addField("a1");
    // A new row has "Текст" selected, so the empty selection has to be forced. The names are
    // filled in, which leaves the type as the only ground for refusal.
    f.lastBlock()->findChild<QComboBox*>("type_pole")->setCurrentIndex(-1);
    f.press("exit_category");
    QCOMPARE(f.seams.messages, QStringList{"Вы не задали все типы"});
    QVERIFY(!f.form2->cat_c());
}

void tst_CategoryEditor::removedButtonLeavesBlockAtOnce_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("fieldsBefore"); // -1: the block is still empty; 0: naming
    QTest::newRow("Создать категорию") << "create_category" << -1;
    QTest::newRow("first Добавить поле") << "add_pole" << 0;
    QTest::newRow("further Добавить поле") << "add_pole" << 1;
    QTest::newRow("Завершить категорию") << "exit_category" << 1;
}

void tst_CategoryEditor::removedButtonLeavesBlockAtOnce()
{
    QFETCH(QString, button);
    QFETCH(int, fieldsBefore);

    RegistrationFixture f;
    f.form2->show();
    // Brings the block to the state the row asks for: -1 leaves it untouched, 0 stops at naming,
    // and 1 adds a filled field, so that finishing is not refused.
    if (fieldsBefore >= 0)
        f.startCategory("A");
    for (int field = 0; field < fieldsBefore; ++field)
        f.addField("a");

    ui::Panel* block = f.lastBlock();
    // QPointer turns null when the button is destroyed, which lets the test ask about it
    // afterwards.
    QPointer<QPushButton> pressed = f.button(block, button.toLatin1().constData());
    QVERIFY(pressed);
    // Runs after the window's handler, still inside the same click.
    bool aliveDuringClick = false;
    // Both flags start at the values that fail the test, so it also fails if the slot below is not
    // called.
    bool inBlockDuringClick = true;
    // Slots run in the order they were connected, so this one sees the block as the window's own
    // handler left it. The button must still exist, being in the middle of its signal, but must
    // already be out of the block.
    connect(pressed.data(), &QPushButton::clicked, this, [&] {
        aliveDuringClick = !pressed.isNull();
        inBlockDuringClick = pressed && (pressed->parent() == block || block->children().contains(pressed.data()));
    });
    pressed->click();
    QVERIFY(aliveDuringClick);
    QVERIFY(!inBlockDuringClick);
    QVERIFY(f.seams.messages.isEmpty());
    // No event loop runs here, so the deferred deletion has to be delivered by hand before the
    // pointer can be checked.
    RegistrationFixture::deleteLater();
    QVERIFY(pressed.isNull());
}

void tst_CategoryEditor::typingAfterFinishingKeepsTheName_data()
{
    QTest::addColumn<bool>("byKeyboard");
    QTest::newRow("mouse") << false;
    QTest::newRow("keyboard") << true;
}

void tst_CategoryEditor::typingAfterFinishingKeepsTheName()
{
    QFETCH(bool, byKeyboard);
    RegistrationFixture f;
    f.form2->show();
    // QApplication::focusWidget() is null unless one of the application's windows is active, so
    // the test waits for that first.
    QVERIFY(QTest::qWaitForWindowActive(f.form2.get()));
    f.control<QLineEdit>("Ed_naz")->setText(QStringLiteral("Договор"));
    f.startCategory(QStringLiteral("Стороны"));
    f.addField(QStringLiteral("Заказчик"));

    QPushButton* finish = f.button(f.lastBlock(), "exit_category");
    if (byKeyboard) {
        // Space clicks the button that has the focus, so this path removes the focused widget, and
        // Qt has to move the focus elsewhere.
        finish->setFocus();
        QTest::keyClick(finish, Qt::Key_Space);
    } else {
        QTest::mouseClick(finish, Qt::LeftButton);
    }
    QVERIFY(f.form2->cat_c());
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    // Typed into whatever has the focus now, as a user who goes on typing would do. If that were
    // the document's name or description, the letter would change it.
    QTest::keyClicks(focus, "x");

    QCOMPARE(f.control<QLineEdit>("Ed_naz")->text(), QStringLiteral("Договор"));
    QCOMPARE(f.control<QPlainTextEdit>("M_opis")->toPlainText(), QString());
    QVERIFY(f.seams.messages.isEmpty());
}

VORMID_TEST_MAIN(tst_CategoryEditor)
#include "tst_CategoryEditor.moc"
