// Where the filling window puts a category block and its field controls, and its scroll range:
// the plain geometry of generation/BlockLayout.h, one table each.

#include "generation/BlockLayout.h"

#include <QTest>

using namespace vormid::generation;

// Makes QList<QRect> known to the meta-type system, so that it can be a column type in the tables
// below.
Q_DECLARE_METATYPE(QList<QRect>)

class tst_BlockLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls the _data slot first and then runs the slot of the same name once for each row
    // of the table.
    void planBlock_data();
    void planBlock();
    void scrollMaximumFor_data();
    void scrollMaximumFor();
    void categoryLabelPlace_data();
    void categoryLabelPlace();
    void gridPlaces_data();
    void gridPlaces();
};

// The height is 40 up to one field and 60 for two or three. From four fields on it grows by 50
// with each further row of three: 110 for four to six, 160 for seven.
void tst_BlockLayout::planBlock_data()
{
    QTest::addColumn<int>("fields");
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<QRect>>("edits");
    QTest::addColumn<QList<QRect>>("captions"); // an empty rectangle: no caption

    // Both helpers take y before x, the other way round from QRect: row(30, 200, 120) is a
    // rectangle at x 200, y 30.
    const auto row = [](int y, int x, int width) { return QRect(x, y, width, editHeight); };
    const auto caption = [](int y, int x, int width) { return QRect(x, y, width, captionHeight); };
    QTest::newRow("none") << 0 << 40 << QList<QRect>{} << QList<QRect>{};
    QTest::newRow("negative, as none") << -3 << 40 << QList<QRect>{} << QList<QRect>{};
    // A single field gets one wide edit at y 10, and the empty QRect() stands for its missing
    // caption.
    QTest::newRow("one, without a caption") << 1 << 40 << QList<QRect>{row(10, 200, 400)} << QList<QRect>{QRect()};
    // Two edits of 200 with a gap of 10: the second starts at 200 + 200 + 10 = 410.
    QTest::newRow("two") << 2 << 60 << QList<QRect>{row(30, 200, 200), row(30, 410, 200)}
                         << QList<QRect>{caption(5, 200, 100), caption(5, 410, 100)};
    // Three edits of 120 with the same gap start at 200, 330 and 460. The captions are still 100
    // wide here and become 120 from four fields on.
    QTest::newRow("three") << 3 << 60 << QList<QRect>{row(30, 200, 120), row(30, 330, 120), row(30, 460, 120)}
                           << QList<QRect>{caption(5, 200, 100), caption(5, 330, 100), caption(5, 460, 100)};
    // The fourth field wraps to the first column: its edit moves from y 30 to 80 and its caption
    // from 5 to 55.
    QTest::newRow("four: a second row 50 lower")
        << 4 << 110 << QList<QRect>{row(30, 200, 120), row(30, 330, 120), row(30, 460, 120), row(80, 200, 120)}
        << QList<QRect>{caption(5, 200, 120), caption(5, 330, 120), caption(5, 460, 120), caption(55, 200, 120)};
    QTest::newRow("six: two full rows")
        << 6 << 110
        << QList<QRect>{row(30, 200, 120), row(30, 330, 120), row(30, 460, 120), row(80, 200, 120), row(80, 330, 120),
                        row(80, 460, 120)}
        << QList<QRect>{caption(5, 200, 120), caption(5, 330, 120), caption(5, 460, 120), caption(55, 200, 120),
                        caption(55, 330, 120), caption(55, 460, 120)};
    QTest::newRow("seven: a third row") << 7 << 160
                                        << QList<QRect>{row(30, 200, 120), row(30, 330, 120), row(30, 460, 120),
                                                        row(80, 200, 120), row(80, 330, 120), row(80, 460, 120),
                                                        row(130, 200, 120)}
                                        << QList<QRect>{caption(5, 200, 120), caption(5, 330, 120),
                                                        caption(5, 460, 120), caption(55, 200, 120),
                                                        caption(55, 330, 120), caption(55, 460, 120),
                                                        caption(105, 200, 120)};
}

void tst_BlockLayout::planBlock()
{
    QFETCH(int, fields);
    QFETCH(int, height);
    QFETCH(QList<QRect>, edits);
    QFETCH(QList<QRect>, captions);
    // The full name is needed because the slot planBlock() hides the function of the same name
    // inside the class.
    const BlockPlan plan = vormid::generation::planBlock(fields);
    QCOMPARE(plan.height, height);
    QList<QRect> planned;
    QList<QRect> captioned;
    for (const FieldPlace& place : plan.fields) {
        planned << place.edit;
        // A field without a caption becomes an empty rectangle, so that the list lines up with the
        // table's column.
        captioned << place.caption.value_or(QRect());
        // Every control within the block and right of the category's column.
        QVERIFY(place.edit.bottom() < plan.height && place.edit.right() < blockWidth);
        // Keeps the edits clear of the category's name: in the label table below it starts at 40
        // and is 155 wide, so it ends before the first edit at 200.
        QVERIFY(place.edit.left() > categoryLabelX + categoryLabelWidth);
    }
    // Comparing whole lists checks the number and the order of the fields as well as their places.
    QCOMPARE(planned, edits);
    QCOMPARE(captioned, captions);
}

// The range is what lies beyond 385, and zero up to there: 386 gives 1 and 426 gives 426 - 385 =
// 41.
void tst_BlockLayout::scrollMaximumFor_data()
{
    QTest::addColumn<int>("bottom");
    QTest::addColumn<int>("maximum");
    QTest::newRow("nothing") << 0 << 0;
    QTest::newRow("well within") << 200 << 0;
    QTest::newRow("at the edge") << 385 << 0;
    QTest::newRow("one beyond") << 386 << 1;
    QTest::newRow("seven blocks of 60") << 426 << 41;
}

void tst_BlockLayout::scrollMaximumFor()
{
    QFETCH(int, bottom);
    QFETCH(int, maximum);
    QCOMPARE(vormid::generation::scrollMaximumFor(bottom), maximum);
}

// The label starts at y 10 and is 12 lower than its block in height: 40 gives 28, 60 gives 48, 110
// gives 98.
void tst_BlockLayout::categoryLabelPlace_data()
{
    QTest::addColumn<int>("blockHeight");
    QTest::addColumn<QRect>("place");
    QTest::newRow("one field: two lines") << 40 << QRect(40, 10, 155, 28);
    QTest::newRow("two or three fields: three lines") << 60 << QRect(40, 10, 155, 48);
    QTest::newRow("two rows of fields") << 110 << QRect(40, 10, 155, 98);
}

void tst_BlockLayout::categoryLabelPlace()
{
    QFETCH(int, blockHeight);
    QFETCH(QRect, place);
    QCOMPARE(vormid::generation::categoryLabelPlace(blockHeight), place);
}

// The first row is the smallest grid, where the checks against a left or upper neighbour do not
// run; the last one has both many columns and many rows.
void tst_BlockLayout::gridPlaces_data()
{
    QTest::addColumn<int>("fields");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("totals");
    QTest::newRow("one column, one row") << 1 << 1 << false;
    QTest::newRow("three columns, totals") << 3 << 4 << true;
    QTest::newRow("eight columns, many rows") << 8 << 40 << true;
}

// A grid's cells lie side by side within it, under their headers, row under row, the total
// line below the last; its block holds it and the buttons beside the name.
void tst_BlockLayout::gridPlaces()
{
    using namespace vormid::generation;
    QFETCH(int, fields);
    QFETCH(int, rows);
    QFETCH(bool, totals);
    // The plan depends on the rows and the total line but not on the number of columns, so the
    // columns have to share a fixed width.
    const GridBlockPlan plan = planGridBlock(rows, totals);
    // Cell, header and number places are relative to the grid's own corner, so the grid is moved
    // to the origin before contains() is asked.
    const QRect grid(QPoint(0, 0), plan.grid.size());
    QCOMPARE(plan.grid.height(), gridHeight(rows, totals));
    QVERIFY(plan.grid.right() < blockWidth && plan.grid.bottom() < plan.height);
    for (const QRect& button : {plan.addRow, plan.removeRow, plan.rowUp, plan.rowDown}) {
        // QRect::bottom() is the last row of pixels inside the rectangle, so a strict comparison
        // is enough to keep the buttons above the grid.
        QVERIFY(button.bottom() < plan.grid.top() && button.right() < blockWidth);
        QVERIFY(!button.intersects(plan.label));
    }
    QVERIFY(!plan.addRow.intersects(plan.removeRow) && !plan.removeRow.intersects(plan.rowUp) && !plan.rowUp.intersects(plan.rowDown));
    for (int r = 0; r < rows; ++r) {
        QVERIFY(grid.contains(gridNumberPlace(r)));
        for (int c = 0; c < fields; ++c) {
            const QRect cell = gridCellPlace(fields, r, c);
            QVERIFY2(grid.contains(cell), qPrintable(QStringLiteral("row %1 column %2").arg(r).arg(c)));
            QVERIFY(!cell.intersects(gridNumberPlace(r)));
            // Checked for each row, not just the first, so no cell can slide under the header of
            // its column.
            QVERIFY(cell.top() > gridHeaderPlace(fields, c).bottom());
            QCOMPARE(gridHeaderPlace(fields, c).left(), cell.left());
            if (c > 0)
                QVERIFY(cell.left() > gridCellPlace(fields, r, c - 1).right());
            if (r > 0)
                QVERIFY(cell.top() > gridCellPlace(fields, r - 1, c).bottom());
        }
    }
    if (totals) {
        QVERIFY(grid.contains(gridTotalPlace(rows)));
        // Rows count from zero, so rows - 1 is the last one, and the total line must start below
        // it.
        QVERIFY(gridTotalPlace(rows).top() > gridCellPlace(fields, rows - 1, 0).bottom());
    }
}

// The tests compute rectangles and create no widgets, so no application object is needed.
QTEST_APPLESS_MAIN(tst_BlockLayout)
#include "tst_BlockLayout.moc"
