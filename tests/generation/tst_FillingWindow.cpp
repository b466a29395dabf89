// The filling window: its fixed controls, the category blocks built when it is shown,
// scrolling, and freeing the blocks on every way of closing it.

#include "generation/GenerationFixture.h"
#include "util/ShownText.h"
#include "util/TestMain.h"

#include "app/TForm1.h"
#include "store/TemplateStore.h"

#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>

using namespace vormid;
using vormid::test::Category;
using vormid::test::GenerationFixture;

namespace {

// Categories with the given numbers of fields, named "Категория i" and "Поле i.j".
QList<Category> categoriesOf(const QList<int>& fieldCounts)
{
    // A count of 0 still yields a category, with an empty field list, which is how the tests get a
    // block holding nothing but its name. For {1, 2} the fields come out as "Поле 1.1", "Поле 2.1"
    // and "Поле 2.2": the first arg() fills %1 with the category's number and the second fills %2
    // with the field's, both counted from 1.
    QList<Category> categories;
    for (int i = 0; i < fieldCounts.size(); ++i) {
        Category category{QStringLiteral("Категория %1").arg(i + 1), {}};
        for (int j = 0; j < fieldCounts.at(i); ++j)
            category.fields.append(QStringLiteral("Поле %1.%2").arg(i + 1).arg(j + 1));
        categories.append(category);
    }
    return categories;
}

// A template of 17 fields whose names are long, as a clerk's are.
QList<Category> longNamedCategories()
{
    // Kept as a pattern: arg() returns a new string and leaves the %1 here in place, so the same
    // text serves all the fields. The counter k runs on across categories, so the numbers go from
    // 1 to 17 without repeating, and a test can tell which field a caption belongs to.
    const QString field = QStringLiteral("Представитель заказчика по доверенности, поле %1");
    QList<Category> categories;
    int k = 0;
    for (const int count : {3, 2, 1, 5, 4, 2}) {
        Category category{QStringLiteral("Сведения о представителе заказчика по доверенности, раздел %1")
                              .arg(categories.size() + 1),
                          {}};
        for (int j = 0; j < count; ++j)
            category.fields.append(field.arg(++k));
        categories.append(category);
    }
    return categories;
}

// Lists a block's children in creation order as short words, so one comparison checks both which
// controls exist and how they interleave. An edit gives "edit" and a label gives its text.
// Children of other kinds, such as the card buttons, are passed over, so adding or moving one of
// those does not disturb the expected lists.
QStringList childKinds(const QWidget* block)
{
    QStringList kinds;
    for (const QObject* child : block->children()) {
        if (qobject_cast<const QLineEdit*>(child))
            kinds.append(QStringLiteral("edit"));
        else if (auto* label = qobject_cast<const QLabel*>(child))
            kinds.append(label->text());
    }
    return kinds;
}

} // namespace

// Qt Test runs these private slots in the order declared, and a slot whose name ends in _data
// feeds rows to the slot without that ending, which then runs once per row. Each test makes its
// own GenerationFixture, so templates, typed text and scroll position do not carry over between
// tests or rows, and a test that needs a window with a past has to build that past itself.
class tst_FillingWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void staticControls_data();
    void staticControls();
    void windowFrame();
    void blockPlaces_data();
    void blockPlaces();
    void fieldLayouts();
    void manyFieldsFitTheBlock();
    void noCategoriesKeepsTheMaximum();
    void scrollingDownAndUp();
    void everyCloseFreesTheBlocks_data();
    void everyCloseFreesTheBlocks();
    void reopenBuildsAfreshAndKeepsTheDocumentName();
    void escapeKeepsTheWindowAndWhatWasTyped();
    void tabOrderFollowsTheScreen();
    void enterInAFieldMovesOn_data();
    void enterInAFieldMovesOn();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void focusIsFramed_data();
    void focusIsFramed();
    void longNamesFitAndNothingOverlaps();
    void textsAreWhole();
};

// One row per fixed control. Geometry is relative to the parent named in the second column, so
// Button4 at y 16 inside Panel2, which stands at y 440, is at y 456 in the window. The text column
// is compared just for labels and push buttons; for panels, the scroll bar and Ed_naz it stays
// empty and is not looked at.
void tst_FillingWindow::staticControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");

    QTest::newRow("P_osn") << "P_osn" << "Form3" << QRect(0, 56, 649, 385) << "";
    QTest::newRow("ScrollBar1") << "ScrollBar1" << "P_osn" << QRect(622, 0, 18, 385) << "";
    QTest::newRow("P_glav") << "P_glav" << "Form3" << QRect(0, 0, 641, 57) << "";
    QTest::newRow("Panel10") << "Panel10" << "P_glav" << QRect(0, 0, 641, 57) << "";
    QTest::newRow("Label1") << "Label1" << "P_glav" << QRect(16, 16, 65, 17) << "Шаблон:";
    QTest::newRow("L_name") << "L_name" << "P_glav" << QRect(72, 16, 201, 17) << "";
    QTest::newRow("Label2") << "Label2" << "P_glav" << QRect(288, 16, 120, 25) << "Название документа";
    QTest::newRow("Ed_naz") << "Ed_naz" << "P_glav" << QRect(416, 16, 209, 22) << "";
    QTest::newRow("Panel2") << "Panel2" << "Form3" << QRect(0, 440, 641, 41) << "";
    QTest::newRow("Panel1") << "Panel1" << "Panel2" << QRect(0, 0, 641, 41) << "";
    QTest::newRow("Button4") << "Button4" << "Panel2" << QRect(16, 16, 80, 22) << "Отмена";
    QTest::newRow("Button1") << "Button1" << "Panel2" << QRect(264, 16, 137, 22) << "Сохранить и открыть";
    QTest::newRow("Button2") << "Button2" << "Panel2" << QRect(408, 16, 121, 22) << "Сохранить и печать";
    QTest::newRow("Button3") << "Button3" << "Panel2" << QRect(536, 16, 80, 22) << "Сохранить";
    QTest::newRow("B_table") << "B_table" << "Panel2" << QRect(120, 16, 121, 22) << "Из таблицы…";
}

// The window is examined before it has been shown for a template, so this is the state it is built
// in, with L_name still empty. findChild() searches the whole tree below the window and would find
// a control under the wrong panel too, which is why the parent is checked separately.
void tst_FillingWindow::staticControls()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    GenerationFixture f;
    auto* control = f.form3().findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), geometry);
    if (auto* label = qobject_cast<QLabel*>(control))
        QCOMPARE(label->text(), text);
    else if (auto* button = qobject_cast<QPushButton*>(control))
        QCOMPARE(button->text(), text);
}

void tst_FillingWindow::windowFrame()
{
    GenerationFixture f;
    TForm3& form3 = f.form3();
    QCOMPARE(form3.objectName(), QStringLiteral("Form3"));
    QCOMPARE(form3.windowTitle(), QStringLiteral("Формирование шаблона"));
    QCOMPARE(form3.size(), QSize(643, 481));
    // Equal minimum and maximum sizes mean the user cannot resize the window, so the fixed
    // coordinates used throughout these tests hold for as long as it is open.
    QCOMPARE(form3.minimumSize(), form3.maximumSize());

    // The header and the footer lie over the content area: they come after it.
    QStringList order;
    for (QObject* child : form3.children()) {
        if (child->isWidgetType())
            order.append(child->objectName());
    }
    // Among siblings a later child is drawn over an earlier one. That matters here because the
    // areas overlap by a pixel row: P_osn covers y 56 to 440, P_glav ends at row 56 and Panel2
    // begins at row 440. It also keeps a block that has been scrolled past the edge behind the
    // header or footer.
    QCOMPARE(order, (QStringList{"P_osn", "P_glav", "Panel2"}));
    // Panel10 is as large as P_glav itself, and Panel1 as large as Panel2. Each has to be the
    // first child, at the bottom of the stack; created later, it would cover the labels and
    // buttons beside it.
    QCOMPARE(f.control<QWidget>("P_glav")->findChildren<QWidget*>().constFirst()->objectName(),
             QStringLiteral("Panel10"));
    QCOMPARE(f.control<QWidget>("Panel2")->findChildren<QWidget*>().constFirst()->objectName(),
             QStringLiteral("Panel1"));
    QCOMPARE(f.control<QScrollBar>("ScrollBar1")->orientation(), Qt::Vertical);
    QCOMPARE(f.control<QScrollBar>("ScrollBar1")->singleStep(), 0);

    // The document name appears when the window is shown for a client template.
    QVERIFY(f.control<QWidget>("Label2")->isHidden());
    // isHidden() is asked here instead of !isVisible(). Before the window is shown isVisible() is
    // false for its children whatever their own state, while isHidden() is true for a control only
    // when that control itself has been hidden.
    QVERIFY(f.control<QWidget>("Ed_naz")->isHidden());
    f.addTemplate(QStringLiteral("Акт"), store::clientKind(), {});
    f.showFillingWindow(QStringLiteral("Акт"));
    QVERIFY(f.control<QWidget>("Label2")->isVisible());
    QVERIFY(f.control<QWidget>("Ed_naz")->isVisible());
    QCOMPARE(f.control<QLabel>("L_name")->text(), QStringLiteral("Акт"));
}

// A block is 40 high with no field or one, 60 with two or three, and 110 with five. The next one
// starts a pixel below it: for 1, 2, 3 and 0 fields the places are 0, 0 + 40 + 1 = 41, 41 + 60 + 1
// = 102 and 102 + 60 + 1 = 163. The scroll bar's maximum is the part of the last block's bottom
// beyond the 385 pixels of P_osn: seven blocks of 60 end at 366 + 60 = 426, which leaves 41.
void tst_FillingWindow::blockPlaces_data()
{
    QTest::addColumn<QList<int>>("fieldCounts");
    QTest::addColumn<QList<int>>("ys");
    QTest::addColumn<QList<int>>("heights");
    QTest::addColumn<int>("maximum");

    QTest::newRow("1, 2, 3 and 0 fields") << QList<int>{1, 2, 3, 0} << QList<int>{0, 41, 102, 163}
                                          << QList<int>{40, 60, 60, 40} << 0;
    QTest::newRow("seven blocks of 60") << QList<int>{2, 3, 2, 3, 2, 3, 2}
                                        << QList<int>{0, 61, 122, 183, 244, 305, 366}
                                        << QList<int>{60, 60, 60, 60, 60, 60, 60} << 41;
    QTest::newRow("last bottom at 385") << QList<int>{5, 5, 1, 1, 1, 1} << QList<int>{0, 111, 222, 263, 304, 345}
                                        << QList<int>{110, 110, 40, 40, 40, 40} << 0;
    // The pair of rows around the edge: 345 + 40 = 385 just fits and gives a maximum of 0, while
    // 346 + 40 = 386 is one pixel too many and gives 1.
    QTest::newRow("last bottom at 386") << QList<int>{2, 2, 2, 2, 2, 1, 1}
                                        << QList<int>{0, 61, 122, 183, 244, 305, 346}
                                        << QList<int>{60, 60, 60, 60, 60, 40, 40} << 1;
    QTest::newRow("five fields") << QList<int>{5, 1} << QList<int>{0, 111} << QList<int>{110, 40} << 0;
}

void tst_FillingWindow::blockPlaces()
{
    QFETCH(QList<int>, fieldCounts);
    QFETCH(QList<int>, ys);
    QFETCH(QList<int>, heights);
    QFETCH(int, maximum);

    GenerationFixture f;
    f.addTemplate(QStringLiteral("Шаблон"), store::clientKind(), categoriesOf(fieldCounts));
    f.showFillingWindow(QStringLiteral("Шаблон"));

    const QList<ui::Panel*> blocks = f.blocks();
    // A failed QCOMPARE returns from the test, so past this line the loop can index ys and heights
    // by block without running off their ends.
    QCOMPARE(blocks.size(), fieldCounts.size());
    for (int i = 0; i < blocks.size(); ++i) {
        QCOMPARE(blocks.at(i)->geometry(), QRect(0, ys.at(i), 620, heights.at(i)));
        // The tag holds the block's unscrolled y. The scrolling test measures positions against
        // it, so it has to equal the place the block was first given.
        QCOMPARE(ui::tagOf(blocks.at(i)), ys.at(i));
        QVERIFY(blocks.at(i)->isVisible());
    }
    QCOMPARE(f.control<QScrollBar>("ScrollBar1")->maximum(), maximum);
    QCOMPARE(f.control<QScrollBar>("ScrollBar1")->value(), 0);
}

void tst_FillingWindow::fieldLayouts()
{
    GenerationFixture f;
    f.addTemplate(QStringLiteral("Шаблон"), store::clientKind(), categoriesOf({1, 2, 3, 0}));
    f.showFillingWindow(QStringLiteral("Шаблон"));
    const QList<ui::Panel*> blocks = f.blocks();
    QCOMPARE(blocks.size(), 4);

    // The category's name first, then each field's edit and, from two fields on, its caption.
    QCOMPARE(childKinds(blocks[0]), (QStringList{"Категория 1", "edit"}));
    QCOMPARE(childKinds(blocks[1]), (QStringList{"Категория 2", "edit", "Поле 2.1", "edit", "Поле 2.2"}));
    QCOMPARE(childKinds(blocks[2]),
             (QStringList{"Категория 3", "edit", "Поле 3.1", "edit", "Поле 3.2", "edit", "Поле 3.3"}));
    QCOMPARE(childKinds(blocks[3]), (QStringList{"Категория 4"}));

    QCOMPARE(blocks[0]->findChild<QLabel*>()->pos(), QPoint(40, 10));
    // Collects the rectangles of the children that the given predicate accepts, in creation order,
    // with the height forced to 0 so that a style's or font's own edit height cannot make the
    // comparison fail.
    const auto geometries = [](const QWidget* block, auto kind) {
        QList<QRect> result;
        for (const QObject* child : block->children()) {
            auto* widget = qobject_cast<const QWidget*>(child);
            if (widget && kind(widget))
                result.append(QRect(widget->pos(), QSize(widget->width(), 0)));
        }
        return result;
    };
    const auto isEdit = [](const QWidget* w) { return qobject_cast<const QLineEdit*>(w) != nullptr; };
    // A caption and the category's name are both labels, and the place tells them apart: the name
    // stands at (40, 10), while captions begin at x 200 or further right.
    const auto isCaption = [](const QWidget* w) {
        return qobject_cast<const QLabel*>(w) && w->pos() != QPoint(40, 10);
    };
    // Compared as place and width: the heights are the toolkit's.
    QCOMPARE(geometries(blocks[0], isEdit), (QList<QRect>{QRect(200, 10, 400, 0)}));
    QCOMPARE(geometries(blocks[0], isCaption), QList<QRect>{});
    // Columns are an edit's width plus a gap of 10: two edits of 200 stand at 200 and 410, three
    // of 120 at 200, 330 and 460. Captions sit 25 pixels above their edits and share their x. A
    // lone field has no caption and takes a single edit of 400.
    QCOMPARE(geometries(blocks[1], isEdit), (QList<QRect>{QRect(200, 30, 200, 0), QRect(410, 30, 200, 0)}));
    QCOMPARE(geometries(blocks[1], isCaption), (QList<QRect>{QRect(200, 5, 100, 0), QRect(410, 5, 100, 0)}));
    QCOMPARE(geometries(blocks[2], isEdit),
             (QList<QRect>{QRect(200, 30, 120, 0), QRect(330, 30, 120, 0), QRect(460, 30, 120, 0)}));
    QCOMPARE(geometries(blocks[2], isCaption),
             (QList<QRect>{QRect(200, 5, 100, 0), QRect(330, 5, 100, 0), QRect(460, 5, 100, 0)}));
    for (QLineEdit* edit : f.fieldEdits())
        QVERIFY(edit->text().isEmpty());

    // Tab goes from the document name through the fields in order (past each block's card
    // buttons).
    QWidget* current = f.control<QWidget>("Ed_naz");
    for (QLineEdit* edit : f.fieldEdits()) {
        // nextInFocusChain() walks the raw chain, which also holds widgets that do not take focus.
        // Only push buttons are stepped over, so a label left between two edits would fail the
        // comparison as surely as a wrong order.
        do
            current = current->nextInFocusChain();
        while (qobject_cast<QPushButton*>(current));
        QCOMPARE(current, edit);
    }
}

void tst_FillingWindow::manyFieldsFitTheBlock()
{
    GenerationFixture f;
    f.addTemplate(QStringLiteral("Шаблон"), store::clientKind(), categoriesOf({5, 7}));
    f.showFillingWindow(QStringLiteral("Шаблон"));
    const QList<ui::Panel*> blocks = f.blocks();
    QCOMPARE(blocks.size(), 2);

    QCOMPARE(childKinds(blocks[0]), (QStringList{"Категория 1", "edit", "Поле 1.1", "edit", "Поле 1.2", "edit",
                                                 "Поле 1.3", "edit", "Поле 1.4", "edit", "Поле 1.5"}));
    for (const ui::Panel* block : blocks) {
        // Places accepted so far in this block. Each new one is checked against those before it,
        // so by the end of the block each pair of edits and captions has been compared once.
        QList<QRect> taken;
        for (const QObject* child : block->children()) {
            auto* widget = qobject_cast<const QWidget*>(child);
            if (widget->pos() == QPoint(40, 10) || qobject_cast<const QPushButton*>(widget))
                continue; // the category's name, and the card buttons left of it
            const QRect place = widget->geometry();
            // The field area runs from x 200 up to 600. QRect::right() is left + width - 1, so a
            // control that ends exactly at 600 reports 599 and passes; bottom() works the same way
            // against the block's height.
            QVERIFY2(place.left() >= 200 && place.right() < 600, qPrintable(widget->objectName()));
            QVERIFY(place.top() >= 0 && place.bottom() < block->height());
            for (const QRect& other : taken)
                QVERIFY(!place.intersects(other));
            taken.append(place);
        }
    }
    // Three fields to a row: two rows for five fields, three for seven.
    QCOMPARE(blocks[0]->height(), 110);
    // A row of fields beyond the first adds 50 to the height of 60: five fields take two rows and
    // 110, seven take three rows and 160. The second block therefore starts at 110 + 1 = 111.
    QCOMPARE(blocks[1]->geometry(), QRect(0, 111, 620, 160));
}

// Showing a template without categories leaves the scroll bar's maximum as the previous template
// set it. The order of the two showings is the point: the long template sets 41 (seven blocks
// ending at 426, less 385), and the same window, closed and shown again for the empty one, still
// has 41 although there are no blocks to scroll.
void tst_FillingWindow::noCategoriesKeepsTheMaximum()
{
    GenerationFixture f;
    f.addTemplate(QStringLiteral("Длинный"), store::clientKind(), categoriesOf({2, 2, 2, 2, 2, 2, 2}));
    f.addTemplate(QStringLiteral("Пустой"), store::clientKind(), {});
    f.showFillingWindow(QStringLiteral("Длинный"));
    QCOMPARE(f.control<QScrollBar>("ScrollBar1")->maximum(), 41);
    f.click("Button4");
    QVERIFY(!f.form3().isVisible());

    f.showFillingWindow(QStringLiteral("Пустой"));
    QVERIFY(f.blocks().isEmpty());
    QCOMPARE(f.control<QScrollBar>("ScrollBar1")->maximum(), 41);
}

void tst_FillingWindow::scrollingDownAndUp()
{
    GenerationFixture f;
    f.addTemplate(QStringLiteral("Шаблон"), store::clientKind(), categoriesOf({2, 2, 2, 2, 2, 2, 2}));
    f.showFillingWindow(QStringLiteral("Шаблон"));
    QScrollBar* bar = f.control<QScrollBar>("ScrollBar1");
    const QList<ui::Panel*> blocks = f.blocks();

    // Both helpers read the blocks afresh at each call. ys gives where the blocks stand now, and
    // tagsPlus gives their unscrolled places moved by one common amount, so a comparison of the
    // two also proves that the blocks moved together.
    const auto ys = [&] {
        QList<int> result;
        for (const ui::Panel* block : blocks)
            result.append(block->y());
        return result;
    };
    const auto tagsPlus = [&](int delta) {
        QList<int> result;
        for (const ui::Panel* block : blocks)
            result.append(ui::tagOf(block) + delta);
        return result;
    };

    // Scrolling down puts a block at its tag less the bar's value: the second block, with tag 61,
    // goes to 41.
    bar->setValue(20);
    QCOMPARE(ys(), tagsPlus(-20));
    // Scrolling up lands one pixel lower than scrolling down to the same value: from 20 to 5 the
    // second block goes to 61 - 5 + 1 = 57. The pixel does not add up over steps, since places are
    // taken from the tag: going on to 0 gives tag + 1, not tag + 2, and the next move down is
    // exact again.
    bar->setValue(5);
    QCOMPARE(ys(), tagsPlus(-5 + 1));
    bar->setValue(0);
    QCOMPARE(ys(), tagsPlus(1));
    bar->setValue(41);
    QCOMPARE(ys(), tagsPlus(-41));
    // At the maximum the last block ends exactly at the lower edge of P_osn: 366 - 41 + 60 = 385.
    // The + 1 is there because QRect::bottom() is the last row inside the rectangle.
    QCOMPARE(blocks.last()->geometry().bottom() + 1, 385);
}

void tst_FillingWindow::everyCloseFreesTheBlocks_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Отмена") << "cancel";
    QTest::newRow("title bar") << "close";
}

void tst_FillingWindow::everyCloseFreesTheBlocks()
{
    QFETCH(QString, how);
    GenerationFixture f;
    f.addTemplate(QStringLiteral("Шаблон"), store::clientKind(), categoriesOf({1, 2, 3}));
    f.showFillingWindow(QStringLiteral("Шаблон"));
    QCOMPARE(f.blocks().size(), 3);

    // The button and close() are two ways into closing, and both have to end with the blocks gone.
    // close() delivers the same close event as the window's title bar does.
    if (how == QLatin1String("cancel"))
        f.click("Button4");
    else
        f.form3().close();

    QVERIFY(!f.form3().isVisible());
    QVERIFY(f.blocks().isEmpty());
    // The blocks are freed but the scroll bar has to survive, since it belongs to the window and
    // is used again at the next showing.
    QVERIFY(f.control<QScrollBar>("ScrollBar1"));
}

void tst_FillingWindow::reopenBuildsAfreshAndKeepsTheDocumentName()
{
    GenerationFixture f;
    f.addTemplate(QStringLiteral("Шаблон"), store::clientKind(), categoriesOf({1, 2}));
    QPushButton* form = f.makeEntry(QStringLiteral("Шаблон"));

    // What the window held at the moment it was open. The starting values, not visible and -1
    // blocks, cannot come from a proper opening, so a callback that did not run is noticed.
    struct Seen
    {
        bool visible = false;
        int blocks = -1;
        QString documentName;
        QStringList values;
    };
    const auto openAndCancel = [&](const QString& typedName, const QString& typedValue) {
        Seen seen;
        // Queued before Form_click() because the window is dealt with while that call is still
        // running: the timer fires in the event loop, records the state, types, and cancels so
        // that the call can return. The lambda holds seen and the typed strings by reference, so
        // it must run before openAndCancel returns.
        QTimer::singleShot(0, &f.form3(), [&] {
            seen.visible = f.form3().isVisible();
            seen.blocks = int(f.blocks().size());
            seen.documentName = f.control<QLineEdit>("Ed_naz")->text();
            for (QLineEdit* edit : f.fieldEdits())
                seen.values.append(edit->text());
            f.control<QLineEdit>("Ed_naz")->setText(typedName);
            f.fieldEdits().first()->setText(typedValue);
            f.click("Button4");
        });
        f.form1().Form_click(form);
        return seen;
    };

    const Seen first = openAndCancel(QStringLiteral("Акт сверки"), QStringLiteral("значение"));
    QVERIFY(first.visible);
    QCOMPARE(first.blocks, 2);
    QCOMPARE(first.documentName, QString());

    const Seen second = openAndCancel(QStringLiteral("Акт сверки"), QString());
    QCOMPARE(second.blocks, 2);
    QCOMPARE(second.documentName, QStringLiteral("Акт сверки"));
    // The first opening typed "значение" into the first field, yet all three edits (1 + 2 fields)
    // are empty now, because the blocks were freed and built anew. Ed_naz is a fixed control and
    // keeps its text across the two openings.
    QCOMPARE(second.values, (QStringList{"", "", ""}));
    QVERIFY(f.seams().messages.isEmpty());
}

void tst_FillingWindow::escapeKeepsTheWindowAndWhatWasTyped()
{
    GenerationFixture f;
    f.addTemplate(QStringLiteral("Шаблон"), store::clientKind(), categoriesOf({1, 2}));
    f.showFillingWindow(QStringLiteral("Шаблон"));
    auto* documentName = f.control<QLineEdit>("Ed_naz");
    documentName->setText(QStringLiteral("Договор"));
    f.fieldEdits().first()->setText(QStringLiteral("Иванов"));

    // In a field, in the document name, and on the window itself.
    for (QWidget* target : {static_cast<QWidget*>(f.fieldEdits().first()), static_cast<QWidget*>(documentName),
                            static_cast<QWidget*>(&f.form3())})
        QTest::keyClick(target, Qt::Key_Escape);

    // Escape would by default reject a QDialog and close it, losing the typed text. The checks
    // cover the window, its blocks and both kinds of typed text.
    QVERIFY(f.form3().isVisible());
    QCOMPARE(f.blocks().size(), 2);
    QCOMPARE(f.fieldEdits().first()->text(), QStringLiteral("Иванов"));
    QCOMPARE(documentName->text(), QStringLiteral("Договор"));
}

// Tab: the document name, the fields in the order they stand (which is anchor order), then
// the footer left to right; a block that Tab reaches is scrolled into view.
void tst_FillingWindow::tabOrderFollowsTheScreen()
{
    GenerationFixture f;
    f.addTemplate(QStringLiteral("Шаблон"), store::clientKind(), categoriesOf({3, 2, 2, 2, 2, 2, 2, 5}));
    f.showFillingWindow(QStringLiteral("Шаблон"));
    // Each block as it reads: its card buttons, left of its name, then its fields.
    QList<QWidget*> expected{f.control<QWidget>("Ed_naz")};
    for (ui::Panel* block : f.blocks()) {
        for (const char* button : {"B_fill", "B_remember"})
            expected << block->findChild<QWidget*>(QLatin1String(button));
        for (QLineEdit* edit : ui::childrenOfKind<QLineEdit>(block))
            expected << edit;
    }
    // The count taken here, before the footer buttons are added, includes the document name.
    // mid(1, inBlocks - 1) below therefore covers exactly the controls inside blocks.
    const qsizetype inBlocks = expected.size();
    for (const char* button : {"Button4", "B_table", "Button1", "Button2", "Button3"})
        expected << f.control<QWidget>(button);
    QCOMPARE(test::tabOrder(*expected.first()), expected);

    // The keys walk it; the last block, below the footer, comes into view.
    f.control<QWidget>("Ed_naz")->setFocus(Qt::OtherFocusReason);
    // The key goes to whichever control has the focus at that moment, so this follows the route a
    // user takes and not just the stored chain. After each step the whole block of the focused
    // control has to lie within the 385 visible pixels, not merely the control.
    for (QWidget* control : expected.mid(1, inBlocks - 1)) {
        QTest::keyClick(f.form3().focusWidget(), Qt::Key_Tab);
        QCOMPARE(f.form3().focusWidget(), control);
        const QWidget* block = control->parentWidget();
        QVERIFY2(block->y() >= 0 && block->y() + block->height() <= 385,
                 qPrintable(QStringLiteral("block at %1").arg(block->y())));
    }
    // Seven blocks of 60 and one of 110, with seven gaps of 1, end at 537, so the maximum is 537 -
    // 385 = 152. The last block starts at 427 and fits only at y 275 or less, which takes that
    // full 152.
    QCOMPARE(f.control<QScrollBar>("ScrollBar1")->value(), f.control<QScrollBar>("ScrollBar1")->maximum());
}

void tst_FillingWindow::enterInAFieldMovesOn_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter);
}

// Enter in the document name or a field goes on to the next field, round to the name; it
// never saves, not even with everything filled in.
void tst_FillingWindow::enterInAFieldMovesOn()
{
    QFETCH(int, key);
    // The Enter key of the keypad arrives from a real keyboard with KeypadModifier set, so the
    // simulated key carries it too; a handler that compares modifiers strictly would otherwise go
    // untested.
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    GenerationFixture f;
    f.addTemplate(QStringLiteral("Шаблон"), store::clientKind(), categoriesOf({2, 1}));
    f.showFillingWindow(QStringLiteral("Шаблон"));
    QList<QWidget*> fields{f.control<QWidget>("Ed_naz")};
    for (QLineEdit* edit : f.fieldEdits()) {
        fields << edit;
        edit->setText(QStringLiteral("значение"));
    }
    f.control<QLineEdit>("Ed_naz")->setText(QStringLiteral("Документ"));
    fields.first()->setFocus(Qt::OtherFocusReason);
    // With the name and three fields the list has four entries, and i runs from 1 to 4: the
    // expected places are 1, 2, 3 and then 4 % 4 = 0, back at the document name.
    for (int i = 1; i <= fields.size(); ++i) {
        QTest::keyClick(f.form3().focusWidget(), Qt::Key(key), modifiers);
        QCOMPARE(f.form3().focusWidget(), fields.at(i % fields.size()));
    }
    QVERIFY(f.seams().messages.isEmpty());
    // An empty directory still lists "." and "..", so those are filtered out; whatever remains
    // would be a document saved by an Enter.
    QCOMPARE(QDir(f.documents()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(f.fieldEdits().first()->text(), QStringLiteral("значение"));
    QVERIFY(f.form3().isVisible());
}

// The outcome names what shows that the button was pressed. The document name is left empty, so
// the three saving buttons answer with a request for it, and the press can be seen without a
// document being written.
void tst_FillingWindow::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("outcome");

    QTest::newRow("Сохранить") << "Button3" << int(Qt::Key_Return) << "message";
    QTest::newRow("Сохранить и открыть, keypad") << "Button1" << int(Qt::Key_Enter) << "message";
    QTest::newRow("Сохранить и печать") << "Button2" << int(Qt::Key_Return) << "message";
    QTest::newRow("Из таблицы…") << "B_table" << int(Qt::Key_Return) << "file dialog";
    QTest::newRow("Отмена") << "Button4" << int(Qt::Key_Enter) << "closed";
}

void tst_FillingWindow::enterPressesTheFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(QString, outcome);
    GenerationFixture f;
    f.addTemplate(QStringLiteral("Шаблон"), store::clientKind(), categoriesOf({1}));
    f.showFillingWindow(QStringLiteral("Шаблон"));
    // control() takes a C string. The temporary from toLatin1() lives until the end of this full
    // expression, long enough for the lookup, but a pointer kept from it would dangle on the next
    // line.
    auto* pressed = f.control<QWidget>(button.toLatin1().constData());
    pressed->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pressed, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    // The recorded messages are compared as a whole list, so one key press has to give exactly one
    // message; a key handled both by the button and by the window would show up as two. The file
    // dialog is counted in the same way, by the filters it was asked for with.
    if (outcome == QLatin1String("message"))
        QCOMPARE(f.seams().messages, QStringList{QStringLiteral("Введите название шаблона")});
    else if (outcome == QLatin1String("file dialog"))
        QCOMPARE(f.seams().fileFilters.size(), 1);
    else
        QVERIFY(!f.form3().isVisible());
}

void tst_FillingWindow::focusIsFramed_data()
{
    QTest::addColumn<QString>("control"); // "field": the first field's edit
    for (const char* name : {"Button4", "B_table", "Button1", "Button2", "Button3", "Ed_naz", "field"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// A frame that shows clearly marks the focused button or edit (on the pixels).
void tst_FillingWindow::focusIsFramed()
{
    QFETCH(QString, control);
    GenerationFixture f;
    f.addTemplate(QStringLiteral("Шаблон"), store::clientKind(), categoriesOf({2}));
    f.showFillingWindow(QStringLiteral("Шаблон"));
    // Styles draw the focus differently, or not at all, in an inactive window. The pixels are
    // therefore judged only once the window is really active, and the test stops here if that does
    // not happen.
    QApplication::setActiveWindow(&f.form3());
    QVERIFY(QTest::qWaitForWindowActive(&f.form3()));
    QWidget* focused = control == QLatin1String("field") ? f.fieldEdits().first()
                                                          : f.control<QWidget>(control.toLatin1().constData());
    const QString problem = test::focusAppearanceProblem(*focused);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// Long names: captions cut with "…" and whole in their tool tip, category names wrapped in
// their column, and no two texts on top of or against each other, wherever the blocks stand.
void tst_FillingWindow::longNamesFitAndNothingOverlaps()
{
    GenerationFixture f;
    const QString name = QStringLiteral("Договор оказания консультационных услуг в области бухгалтерского учёта");
    f.addTemplate(name, store::clientKind(), longNamedCategories());
    f.showFillingWindow(name);
    QCOMPARE(f.fieldEdits().size(), 17);
    auto* bar = f.control<QScrollBar>("ScrollBar1");
    QVERIFY(bar->maximum() > 0);
    // Top, middle and bottom: scrolling changes which blocks meet the header and the footer, so
    // texts that are clear of each other at one position could still collide at another.
    for (const int value : {0, bar->maximum() / 2, bar->maximum()}) {
        bar->setValue(value);
        const QStringList overlapping = test::overlappingTexts(f.form3());
        QVERIFY2(overlapping.isEmpty(), qPrintable(overlapping.join(QLatin1Char('\n'))));
        const QStringList cut = test::cutTexts(f.form3());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    auto* templateName = f.control<ui::ElidedLabel>("L_name");
    QCOMPARE(templateName->text(), name);
    // text() stays the full name while shownText() is what is drawn, so the two are checked apart:
    // a cut made in text() itself would lose the name for the tool tip.
    QVERIFY(templateName->isElided());
    QVERIFY(templateName->shownText().endsWith(QChar(0x2026)));
    // A caption: cut with "…", its text the field's whole name, shown whole as a tool tip.
    auto* caption = qobject_cast<ui::ElidedLabel*>(f.blocks().first()->children().at(2));
    QVERIFY(caption);
    QCOMPARE(caption->text(), QStringLiteral("Представитель заказчика по доверенности, поле 1"));
    QVERIFY(caption->shownText().startsWith(QStringLiteral("Предст")));
    QVERIFY(caption->shownText().endsWith(QChar(0x2026)));
    // Sent straight to the caption, so the test does not depend on the mouse resting there for the
    // tool tip delay. Position (5, 5) is given both in the caption's own coordinates and on the
    // screen, as the event requires.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), caption->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(caption, &help);
    // Polled, because the tip may take a moment to appear and text() is empty until then. It is
    // hidden afterwards so that it does not linger over the window.
    QTRY_COMPARE(QToolTip::text(), caption->text());
    QToolTip::hideText();
    // A category's name: on the lines its block holds, within its column, before the fields.
    for (ui::Panel* block : f.blocks()) {
        auto* category = qobject_cast<ui::ElidedLabel*>(block->children().first());
        QVERIFY(category);
        QVERIFY(category->shownText().contains(QLatin1Char('\n')));
        // Edits and captions begin at x 200, so a name that reached that column would run into
        // them. The line break checked above shows that the name was wrapped to stay clear.
        QVERIFY(category->geometry().right() < 200);
        QVERIFY(category->geometry().bottom() < block->height());
    }
}

// Every control shows its text in the program's font, and whole.
void tst_FillingWindow::textsAreWhole()
{
    // The four counts bring up the different layouts: one wide edit without captions, two columns,
    // three columns, and more than one row.
    GenerationFixture f;
    f.addTemplate(QStringLiteral("Шаблон"), store::clientKind(), categoriesOf({1, 2, 3, 5}));
    f.showFillingWindow(QStringLiteral("Шаблон"));
    const QStringList foreign = test::foreignFonts(f.form3());
    QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(QLatin1Char('\n'))));
    const QStringList cut = test::cutTexts(f.form3());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

// The class with Q_OBJECT is defined in this .cpp and not in a header, so the moc file has to be
// included here, after the class; without it the meta-object would be undefined at link time and
// the slots could not be found as tests.
VORMID_TEST_MAIN(tst_FillingWindow)
#include "tst_FillingWindow.moc"
