// A repeating category in the filling window: its grid of rows, the keyboard as in a
// spreadsheet, the buttons, each cell checked by its kind, the total line, and the document
// saved with a row of its table per row entered.

#include "generation/GenerationFixture.h"
#include "util/DocxPackage.h"
#include "util/ShownText.h"
#include "util/TestMain.h"

#include "docx/DocxBuilder.h"
#include "generation/BlockLayout.h"
#include "generation/RowGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace vormid;
using vormid::generation::RowGrid;
using vormid::test::Category;
using vormid::test::GenerationFixture;

namespace {

// Drives the filling window with synthesized key presses and clicks, then reads back the grid, the
// layout, the total line and the saved document. Each test makes its own fixture, registers the
// same invoice with addInvoice, shows the window and only then asks gridOf for the grid, which is
// looked up among the form's children. No state passes from one test to another. Rows are compared
// as joined strings, and typed text goes in as key events, so the grid reacts as it would to a
// user. The saving tests also fill the two single fields and the document name before they press
// Button3.
const QString kInvoice = QStringLiteral("Счёт");

// A buyer (field 1), the goods (2-4: name, count, price) in a table, the director (5).
void addInvoice(GenerationFixture& f)
{
    // Wraps a text in one table cell with one paragraph, so that the heading row and the row of
    // field marks below can be put together as raw XML for bodyXml.
    const auto tc = [](const std::string& text) { return "<w:tc><w:p>" + engine::DocxBuilder::run(text) + "</w:p></w:tc>"; };
    // The marks number the fields straight through the categories: the buyer is 1, the goods are
    // 2, 3 and 4, the director is 5. A field added to an earlier category shifts every mark after
    // it. The true at the end of the goods makes that category the repeating one, the only one
    // shown as a grid.
    f.addClientTemplate(kInvoice,
                        {{QStringLiteral("Покупатель"), {QStringLiteral("Название")}},
                         {QStringLiteral("Товары"),
                          {QStringLiteral("Наименование"), QStringLiteral("Количество"), QStringLiteral("Цена")},
                          {QStringLiteral("Текст"), QStringLiteral("Число"), QStringLiteral("Сумма")},
                          true},
                         {QStringLiteral("Подпись"), {QStringLiteral("Директор")}}},
                        engine::DocxBuilder()
                            .paragraph("Покупатель: <q1>")
                            .bodyXml("<w:tbl><w:tr>" + tc("№") + tc("Товар") + tc("Кол-во") + tc("Цена") + "</w:tr><w:tr>"
                                     + tc("<q2:№>") + tc("<q2>") + tc("<q3> (<q3:прописью>)") + tc("<q4>") + "</w:tr></w:tbl>")
                            .paragraph("Итого <q4:итого сумма>, в том числе НДС <q4:НДС 20%>, наименований <q2:строк>")
                            .paragraph("Директор: <q5>"));
}

// The invoice has a single repeating category, so the first grid found is the right one. Before
// the window is shown with it the result may be null, which gridOfTheCategory checks.
RowGrid* gridOf(GenerationFixture& f)
{
    return f.form3().findChild<RowGrid*>();
}

// One string per row keeps the comparisons short: a row of three empty cells reads "||", and a row
// with only its first cell filled reads "Стол||".
QStringList rowTexts(const RowGrid& grid)
{
    QStringList rows;
    for (const QStringList& row : grid.rows())
        rows << row.join(QLatin1Char('|'));
    return rows;
}

// Typed a key at a time, Cyrillic too.
void type(QWidget* into, const QString& text)
{
    // The character travels as the event's text with Key_unknown as its code, so letters without a
    // Qt key code work too. The keys go to the widget given, focused or not, and add to what the
    // cell already holds: nothing is cleared first.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, into, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data is no test of its own: it fills
// the table for the slot of the same name, which then runs once per row.
class tst_FillingRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gridOfTheCategory();
    void keyboardAsInASpreadsheet();
    void buttonsAddRemoveAndMove();
    void cellsCheckedByTheirKind_data();
    void cellsCheckedByTheirKind();
    void totalLineAsTyped();
    void savedWithARowPerRowEntered();
    void unfinishedRowsRefused_data();
    void unfinishedRowsRefused();
    void manyRowsScroll();
};

void tst_FillingRows::gridOfTheCategory()
{
    GenerationFixture f;
    addInvoice(f);
    f.showFillingWindow(kInvoice);
    const QList<ui::Panel*> blocks = f.blocks();
    QCOMPARE(blocks.size(), 3);
    RowGrid* grid = gridOf(f);
    QVERIFY(grid);
    // Block 1 is the goods, the second of the three categories; the grid has to sit in that panel
    // and not beside it.
    QCOMPARE(grid->parentWidget(), blocks.at(1));
    // A column per field, the field names as headers; one empty row to start with.
    QStringList headers;
    for (const QLabel* header : grid->findChildren<QLabel*>(QStringLiteral("grid_header")))
        headers << header->text();
    // The list is compared in the order the labels are found, so columns in the wrong order fail
    // as well as wrong names.
    QCOMPARE(headers, (QStringList{"Наименование", "Количество", "Цена"}));
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->cells().size(), 3);
    for (const char* name : {"add_row", "remove_row", "row_up", "row_down"})
        QVERIFY2(blocks.at(1)->findChild<QPushButton*>(QLatin1String(name)), name);
    // The single fields stay single edits; the grid's cells are no block's own edits.
    QCOMPARE(f.fieldEdits().size(), 2);
    // The blocks follow each other, the grid's as high as its rows.
    QCOMPARE(blocks.at(1)->height(), generation::planGridBlock(1, true).height);
    // The tags serve as the blocks' top positions: the third starts where the second ends, plus
    // the gap.
    QCOMPARE(ui::tagOf(blocks.at(2)), ui::tagOf(blocks.at(1)) + blocks.at(1)->height() + generation::blockGap);
    QVERIFY2(test::overlappingTexts(f.form3()).isEmpty(), qPrintable(test::overlappingTexts(f.form3()).join('\n')));
}

// Most keys are sent to whatever widget has the focus, not to a cell named in advance, so a wrong
// focus move also puts the following text into the wrong cell.
void tst_FillingRows::keyboardAsInASpreadsheet()
{
    GenerationFixture f;
    addInvoice(f);
    f.showFillingWindow(kInvoice);
    RowGrid* grid = gridOf(f);
    ui::Panel* below = f.blocks().at(2);
    // Taken while the grid has one row; both the growth after Enter and the shrinking after
    // Ctrl+Delete are measured from it.
    const int belowAt = ui::tagOf(below);

    grid->cell(0, 0)->setFocus();
    type(grid->cell(0, 0), QStringLiteral("Стул"));
    QTest::keyClick(f.form3().focusWidget(), Qt::Key_Tab);
    QCOMPARE(f.form3().focusWidget(), grid->cell(0, 1));
    type(f.form3().focusWidget(), QStringLiteral("2"));
    QTest::keyClick(f.form3().focusWidget(), Qt::Key_Return); // on to the next cell
    QCOMPARE(f.form3().focusWidget(), grid->cell(0, 2));
    type(f.form3().focusWidget(), QStringLiteral("1500"));
    // Key_Enter is the keypad's key and Key_Return the main one; the test uses both, as the grid
    // has to treat them alike.
    QTest::keyClick(f.form3().focusWidget(), Qt::Key_Enter); // the last cell: a new row
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(f.form3().focusWidget(), grid->cell(1, 0));
    // The block grew by a row, and the block below moved down with it.
    QCOMPARE(ui::tagOf(below), belowAt + generation::gridRowHeight);
    type(f.form3().focusWidget(), QStringLiteral("Стол"));
    QTest::keyClick(f.form3().focusWidget(), Qt::Key_Return);
    // Return went from cell (1, 0) to (1, 1), and Shift+Tab has to come back without adding or
    // changing a row.
    QTest::keyClick(f.form3().focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(f.form3().focusWidget(), grid->cell(1, 0));
    QCOMPARE(rowTexts(*grid), (QStringList{"Стул|2|1500", "Стол||"}));

    // Ctrl+Delete removes the row; the focus stays in its column, in the row left.
    QTest::keyClick(f.form3().focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(rowTexts(*grid), QStringList{"Стул|2|1500"});
    QCOMPARE(f.form3().focusWidget(), grid->cell(0, 0));
    QCOMPARE(ui::tagOf(below), belowAt);

    // Tab from the last cell goes on to the next block: its card buttons, then its field.
    grid->cell(0, 2)->setFocus();
    // Tab and Enter differ here: Enter in the last cell adds a row, while Tab leaves the grid, so
    // the keyboard user is not caught in it.
    QTest::keyClick(grid->cell(0, 2), Qt::Key_Tab);
    QCOMPARE(f.form3().focusWidget(), f.blocks().at(2)->findChild<QPushButton*>(QStringLiteral("B_fill")));
}

void tst_FillingRows::buttonsAddRemoveAndMove()
{
    GenerationFixture f;
    addInvoice(f);
    f.showFillingWindow(kInvoice);
    RowGrid* grid = gridOf(f);
    grid->setRows({{"А", "1", "1"}, {"Б", "2", "2"}, {"В", "3", "3"}});
    ui::Panel* block = f.blocks().at(1);
    // A mouse click on the button itself, so the presses below also show that the current row
    // outlasts the click: the same row is moved again without a cell being focused anew.
    const auto press = [block](const char* name) { QTest::mouseClick(block->findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton); };

    grid->cell(2, 1)->setFocus(); // "В" is the current row
    press("row_up");
    QCOMPARE(rowTexts(*grid), (QStringList{"А|1|1", "В|3|3", "Б|2|2"}));
    press("row_up");
    // "В" went from row 2 to 1 and then to 0; this third press has nowhere to go and must leave
    // the order as it is, without wrapping round to the end.
    press("row_up"); // at the top already
    QCOMPARE(rowTexts(*grid), (QStringList{"В|3|3", "А|1|1", "Б|2|2"}));
    press("row_down");
    QCOMPARE(rowTexts(*grid), (QStringList{"А|1|1", "В|3|3", "Б|2|2"}));
    QCOMPARE(grid->currentRow(), 1);
    QCOMPARE(f.form3().focusWidget(), grid->cell(1, 1)); // the focus moved with its row
    // The current row is still "В" at index 1, so that is the one removed, between "А" and "Б".
    press("remove_row");
    QCOMPARE(rowTexts(*grid), (QStringList{"А|1|1", "Б|2|2"}));
    press("add_row");
    QCOMPARE(rowTexts(*grid), (QStringList{"А|1|1", "Б|2|2", "||"}));
    // The new row comes last and takes the focus in its first column, ready for typing.
    QCOMPARE(f.form3().focusWidget(), grid->cell(2, 0));
    // The last row left is emptied, not removed.
    for (int i = 0; i < 3; ++i)
        press("remove_row");
    QCOMPARE(rowTexts(*grid), QStringList{"||"});
}

void tst_FillingRows::cellsCheckedByTheirKind_data()
{
    // The column chooses the kind to check: 0 is text, 1 a number, 2 an amount, as addInvoice
    // declares them.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("marked");
    // Blanks between thousands and a decimal comma are part of a valid number.
    QTest::newRow("a count") << 1 << "1 000,5" << false;
    QTest::newRow("no count") << 1 << "много" << true;
    QTest::newRow("an amount") << 2 << "150 000,00" << false;
    // An amount passes with two decimals, as in the row above, but not with three.
    QTest::newRow("three decimals") << 2 << "1,234" << true;
    QTest::newRow("text takes anything") << 0 << "12,3,4" << false;
    // An empty cell is not marked while filling; a gap in a row is refused only on saving, as
    // unfinishedRowsRefused shows.
    QTest::newRow("empty") << 2 << "" << false;
}

void tst_FillingRows::cellsCheckedByTheirKind()
{
    QFETCH(int, column);
    QFETCH(QString, value);
    QFETCH(bool, marked);
    GenerationFixture f;
    addInvoice(f);
    f.showFillingWindow(kInvoice);
    QLineEdit* cell = gridOf(f)->cell(0, column);
    // For the "empty" row no key is sent at all, so that case looks at a cell as it was first
    // shown.
    type(cell, value);
    // The mark and its explanation go together: a marked cell has a tooltip, an unmarked one has
    // none.
    QCOMPARE(cell->property("problem").toBool(), marked);
    QCOMPARE(cell->toolTip().isEmpty(), !marked);
}

void tst_FillingRows::totalLineAsTyped()
{
    GenerationFixture f;
    addInvoice(f);
    f.showFillingWindow(kInvoice);
    RowGrid* grid = gridOf(f);
    // The line separates thousands with no-break spaces; they become plain blanks here so that the
    // expected text can be written normally.
    const auto total = [grid] { return grid->totalLine()->text().replace(QChar(0x00A0), QLatin1Char(' ')); };
    // The text column has no total. With nothing entered the count shows a bare 0, the amount two
    // decimals.
    QCOMPARE(total(), QStringLiteral("Итого — Количество: 0; Цена: 0,00"));
    type(grid->cell(0, 1), QStringLiteral("2"));
    type(grid->cell(0, 2), QStringLiteral("1500"));
    grid->addRow();
    type(grid->cell(1, 1), QStringLiteral("1,5"));
    type(grid->cell(1, 2), QStringLiteral("7 000,5"));
    // 2 + 1,5 = 3,5 and 1500 + 7000,5 = 8500,5, written with two decimals because the column holds
    // amounts.
    QCOMPARE(total(), QStringLiteral("Итого — Количество: 3,5; Цена: 8 500,50"));
    // Typed after the text already there, so the cell reads "7 000,5x". The column then shows a
    // dash, not the sum of its other rows, and the count's total is untouched.
    type(grid->cell(1, 2), QStringLiteral("x"));
    QCOMPARE(total(), QStringLiteral("Итого — Количество: 3,5; Цена: —"));
}

void tst_FillingRows::savedWithARowPerRowEntered()
{
    GenerationFixture f;
    addInvoice(f);
    f.showFillingWindow(kInvoice);
    RowGrid* grid = gridOf(f);
    f.fieldEdits().at(0)->setText(QStringLiteral("ООО «Ромашка»"));
    f.fieldEdits().at(1)->setText(QStringLiteral("Иванов"));
    // A row left wholly empty between them is dropped.
    grid->setRows({{"Стул", "2", "1500"}, {"", " ", ""}, {"Стол", "1", "7000,50"}});
    f.control<QLineEdit>("Ed_naz")->setText(QStringLiteral("Счёт 1"));
    f.click("Button3");
    QVERIFY2(f.seams().messages.isEmpty(), qPrintable(f.seams().messages.join('\n')));

    const QString saved = f.documents() + QStringLiteral("/Счёт/Счёт 1.docx");
    // The total adds the prices as entered, without multiplying by the count: 1500 + 7000,50 =
    // 8500,50. The tax is the part contained in that sum, 8500,50 × 20 / 120 = 1416,75. Cells keep
    // the text as typed, while the total gets a no-break space between thousands.
    QCOMPARE(test::docxBodyText(saved), QStringLiteral("Покупатель: ООО «Ромашка»\n№\nТовар\nКол-во\nЦена\n"
                                                       "1\nСтул\n2 (два)\n1500\n2\nСтол\n1 (один)\n7000,50\n"
                                                       "Итого 8\u00A0500,50, в том числе НДС 1416,75, наименований 2\n"
                                                       "Директор: Иванов\n"));
    // The grid starts again with one empty row, its block back to its height.
    QCOMPARE(rowTexts(*grid), QStringList{"||"});
    QCOMPARE(f.blocks().at(1)->height(), generation::planGridBlock(1, true).height);
}

void tst_FillingRows::unfinishedRowsRefused_data()
{
    // The rows go in through setRows, and the message is only the beginning of what is shown, so a
    // row may stop before wording it does not want to pin down.
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("message");
    QTest::newRow("a half-filled row") << QList<QStringList>{{"Стул", "2", "1500"}, {"Стол", "1", ""}}
                                       << "Таблицы заполнены не до конца:\n«Товары», строка 2, «Цена»: не заполнено";
    QTest::newRow("a value not of its kind") << QList<QStringList>{{"Стул", "два", "1500"}}
                                             << "Таблицы заполнены не до конца:\n«Товары», строка 1, «Количество»: «два» — ";
    // "1,5" is a valid number, so the check by kind lets it through. It fails later, because the
    // document writes the count out in words, which needs a whole number; hence the different
    // message.
    QTest::newRow("a form of the row that cannot take a value")
        << QList<QStringList>{{"Стул", "2", "1500"}, {"Стол", "1,5", "10"}}
        << "Строка 2 таблицы: Поле 3 «Количество»: «1,5» — не целое число (форма «прописью»)";
    // Wholly empty rows are dropped, which here leaves none, and a table without rows is refused
    // too.
    QTest::newRow("no row") << QList<QStringList>{{"", "", ""}}
                            << "Таблицы заполнены не до конца:\n«Товары»: нет ни одной заполненной строки";
}

void tst_FillingRows::unfinishedRowsRefused()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, message);
    GenerationFixture f;
    addInvoice(f);
    f.showFillingWindow(kInvoice);
    RowGrid* grid = gridOf(f);
    f.fieldEdits().at(0)->setText(QStringLiteral("ООО"));
    f.fieldEdits().at(1)->setText(QStringLiteral("Иванов"));
    grid->setRows(rows);
    f.control<QLineEdit>("Ed_naz")->setText(QStringLiteral("Счёт 1"));
    f.click("Button3");
    // Exactly one message: the first refusal ends the save, with no second box after it.
    QCOMPARE(f.seams().messages.size(), 1);
    QVERIFY2(f.seams().messages.first().startsWith(message), qPrintable(f.seams().messages.first()));
    // Nothing written, nothing lost.
    QVERIFY(!QFile::exists(f.documents() + QStringLiteral("/Счёт/Счёт 1.docx")));
    QCOMPARE(grid->rows(), rows);
}

void tst_FillingRows::manyRowsScroll()
{
    GenerationFixture f;
    addInvoice(f);
    f.showFillingWindow(kInvoice);
    RowGrid* grid = gridOf(f);
    grid->cell(0, 0)->setFocus();
    // Each round fills one row, and the Return in its last cell makes the next. Starting from one
    // row, 25 rounds end with 26, the last one empty.
    for (int r = 0; r < 25; ++r) {
        type(f.form3().focusWidget(), QStringLiteral("Товар %1").arg(r + 1));
        QTest::keyClick(f.form3().focusWidget(), Qt::Key_Return);
        type(f.form3().focusWidget(), QStringLiteral("1"));
        QTest::keyClick(f.form3().focusWidget(), Qt::Key_Return);
        type(f.form3().focusWidget(), QStringLiteral("10"));
        QTest::keyClick(f.form3().focusWidget(), Qt::Key_Return);
        // The cell the keys went to is seen in the content area.
        QWidget* focused = f.form3().focusWidget();
        // Measured against the content area, not the block, since the block itself moves when
        // scrolled. Both edges of the cell must lie inside, from 0 to contentHeight.
        const QPoint top = focused->mapTo(f.control<QWidget>("P_osn"), QPoint(0, 0));
        QVERIFY2(top.y() >= 0 && top.y() + focused->height() <= generation::contentHeight, qPrintable(QString::number(top.y())));
    }
    QCOMPARE(grid->rowCount(), 26);
    // The scroll range reaches the block below the grid.
    auto* bar = f.control<QScrollBar>("ScrollBar1");
    ui::Panel* last = f.blocks().at(2);
    // The range is worked out from the bottom edge of the last block, its top plus its height, so
    // it has to follow the grid as it grows.
    QCOMPARE(bar->maximum(), generation::scrollMaximumFor(ui::tagOf(last) + last->height()));
    // 25 × 1 and 25 × 10; the empty 26th row adds nothing and does not turn the totals into
    // dashes.
    QCOMPARE(grid->totalLine()->text().replace(QChar(0x00A0), QLatin1Char(' ')),
             QStringLiteral("Итого — Количество: 25; Цена: 250,00"));
}

VORMID_TEST_MAIN(tst_FillingRows)
#include "tst_FillingRows.moc"
