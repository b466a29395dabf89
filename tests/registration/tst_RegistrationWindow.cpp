// The registration window: its layout, opening it from the catalogue, the source document,
// the description's height and the reset by every way of closing.

#include "registration/RegistrationFixture.h"
#include "util/MainWindow.h"
#include "store/TemplateStore.h"
#include "templates/AnchorReport.h"
#include "templates/Messages.h"
#include "util/ScopedEnv.h"
#include "util/ShownText.h"
#include "util/TestData.h"
#include "util/TestMain.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>

using namespace vormid;
using vormid::test::RegistrationFixture;

// Each test builds its own RegistrationFixture, drives the window through its real controls and
// then compares widget state with what f.seams recorded. File choices are queued in the seams
// before the click that uses them, and messages, questions and file filters are read back from
// there. Most tests show form2 directly. Those that go through the catalogue call B_addClick,
// which returns once the window has closed, so they post their steps with a zero timer beforehand
// and check the results after it returns.
class tst_RegistrationWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void staticLayout_data();
    void staticLayout();
    void windowAndStacking();
    void keyboardOrder();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void focusIsFramed_data();
    void focusIsFramed();
    void addRefusedWithoutTemplateFolder();
    void addShowsFreshWindowThenClientSet();
    void browse();
    void load_data();
    void load();
    void browseAfterLoad();
    void descriptionHeight();
    void reset_data();
    void reset();
    void escapeKeepsWindow();
    void textsAreWhole_data();
    void textsAreWhole();
    void anchorLine();
    void longAnchorReportFits();
    void loadConvertsOtherFormats_data();
    void loadConvertsOtherFormats();
};

void tst_RegistrationWindow::staticLayout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry"); // width or height -1: the toolkit's default
    QTest::addColumn<QString>("text");

    // A null string means that the text is not compared, while "" demands an empty text. The two
    // must not be swapped: staticLayout tells them apart with isNull().
    const QString none;
    // The category area overlaps its neighbours by one pixel row at each end. It covers y 104 to
    // 400, while Panel1 covers 0 to 104 and Panel2 starts at 400, so the stacking checked in
    // windowAndStacking decides who paints those rows.
    QTest::newRow("P_cat") << "P_cat" << "Form2" << QRect(0, 104, 641, 297) << none;
    QTest::newRow("ScrollBar1") << "ScrollBar1" << "P_cat" << QRect(620, 0, 18, 297) << none;
    QTest::newRow("Panel1") << "Panel1" << "Form2" << QRect(0, 0, 641, 105) << none;
    // Wider than its 641 pixel parent, so Qt clips the last 8 columns.
    QTest::newRow("Panel10") << "Panel10" << "Panel1" << QRect(0, 0, 649, 105) << none;
    QTest::newRow("L_naz") << "L_naz" << "Panel1" << QRect(64, 32, 73, 17) << "Название";
    QTest::newRow("Ed_naz") << "Ed_naz" << "Panel1" << QRect(64, 56, 193, 25) << "";
    // Only the position is fixed for a row with -1; the size depends on the font and style, so
    // comparing it would tie the test to one machine.
    QTest::newRow("L_opis") << "L_opis" << "Panel1" << QRect(336, 32, -1, -1) << "Краткое описание";
    QTest::newRow("M_opis") << "M_opis" << "Panel1" << QRect(336, 55, 265, 25) << none;
    QTest::newRow("Panel2") << "Panel2" << "Form2" << QRect(0, 400, 641, 80) << none;
    QTest::newRow("Panel3") << "Panel3" << "Panel2" << QRect(0, 0, 641, 81) << none;
    QTest::newRow("Ed_way") << "Ed_way" << "Panel2" << QRect(24, 8, 425, 22) << "";
    QTest::newRow("Bt_obzor") << "Bt_obzor" << "Panel2" << QRect(456, 8, -1, -1) << "Обзор";
    QTest::newRow("Bt_podg") << "Bt_podg" << "Panel2" << QRect(544, 8, -1, -1) << "Подгрузить";
    QTest::newRow("Bt_creates") << "Bt_creates" << "Panel2" << QRect(88, 40, 145, 30) << "Создать";
    QTest::newRow("Bt_exit") << "Bt_exit" << "Panel2" << QRect(400, 40, 145, 30) << "Отмена";
    // The line ends at y 27 and L_naz starts at y 32, so two lines of text have to fit into these
    // 28 pixels. longAnchorReportFits checks that they do.
    QTest::newRow("L_yakor") << "L_yakor" << "Panel1" << QRect(64, 0, 537, 28) << "";
}

void tst_RegistrationWindow::staticLayout()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    RegistrationFixture f;
    // findChild searches the whole tree and returns a control at any depth, so the parent is
    // compared separately. A control moved to another panel would otherwise pass if its
    // coordinates happened to match.
    auto* control = f.form2->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    // pos() is relative to the parent, as are the coordinates in the table.
    QCOMPARE(control->pos(), geometry.topLeft());
    if (geometry.width() > 0)
        QCOMPARE(control->size(), geometry.size());
    // Reading the text as a property lets labels, edits and buttons share one check without a cast
    // for each class.
    if (!text.isNull())
        QCOMPARE(control->property("text").toString(), text);
}

void tst_RegistrationWindow::windowAndStacking()
{
    RegistrationFixture f;
    QCOMPARE(f.form2->windowTitle(), QStringLiteral("Внесение шаблона"));
    QCOMPARE(f.form2->size(), QSize(640, 480));
    // Equal minimum and maximum sizes are what stop the user from resizing the window; the fixed
    // coordinates of the controls depend on that.
    QCOMPARE(f.form2->minimumSize(), f.form2->maximumSize());

    // The header and the footer are drawn over the category area.
    const QList<QWidget*> layers = f.form2->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Qt keeps sibling widgets in stacking order in the child list, the lowest first, and raise()
    // moves a widget to the end. The index in this list therefore tells which panel is painted
    // over which.
    QCOMPARE(layers.indexOf(f.control("P_cat")), 0);
    QCOMPARE(layers.indexOf(f.control("Panel1")), 1);
    QCOMPARE(layers.indexOf(f.control("Panel2")), 2);
    // The filler panels must be the lowest children of their parents. Higher up, they would cover
    // the labels, edits and buttons that share the same area.
    QCOMPARE(f.control("Panel1")->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).first(), f.control("Panel10"));
    QCOMPARE(f.control("Panel2")->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).first(), f.control("Panel3"));

    auto* scroll = f.control<QScrollBar>("ScrollBar1");
    QCOMPARE(scroll->orientation(), Qt::Vertical);
    QCOMPARE(scroll->minimum(), 0);
    // A range of 0 to 0 leaves nothing to scroll while the window has just been built.
    QCOMPARE(scroll->maximum(), 0);
}

// Tab runs through the header, the footer (its buttons, then the document's row), then the
// blocks from the top (each row from the left).
void tst_RegistrationWindow::keyboardOrder()
{
    RegistrationFixture f;
    f.form2->show();
    // A lambda and not a stored list, because adding blocks and fields changes the chain and it
    // has to be walked again after each change.
    const auto order = [&f] { return test::objectNames(test::tabOrder(*f.control("Ed_naz"))); };
    const QStringList header{"Ed_naz", "M_opis", "Bt_creates", "Bt_exit", "Ed_way", "Bt_podg", "Bt_obzor"};
    QCOMPARE(order(), header + QStringList({"create_category"}));

    // A finished category (its type box and "Таблица" stay enabled) and one with two fields.
    f.addCategory("A", {"a1"});
    // B stays open with two fields, so its edits, type boxes and both of its buttons take part in
    // the order.
    f.startCategory("B");
    f.addField("b1");
    f.addField("b2");
    // The first table_category and type_pole belong to the finished A, whose field has no edit in
    // the chain any more. The rest is B: table_category, then an edit and a type box for b1 and
    // for b2, then the two buttons. create_category is gone, since no block is waiting to be
    // started.
    QCOMPARE(order(), header
                          + QStringList({"table_category", "type_pole", "table_category", "ed_pole", "type_pole", "ed_pole",
                                         "type_pole", "add_pole", "exit_category"}));
    // The keys themselves follow it, and a block that Tab reaches is scrolled into view.
    f.control<QScrollBar>("ScrollBar1")->setValue(f.control<QScrollBar>("ScrollBar1")->maximum());
    // Bt_obzor is the last stop of the header list, so one Tab from it must enter the first block.
    // The scroll bar stands at its maximum at this point, which is what makes bringing that block
    // back into view necessary.
    f.control("Bt_obzor")->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(f.control("Bt_obzor"), Qt::Key_Tab);
    QVERIFY(f.form2->focusWidget());
    QCOMPARE(f.form2->focusWidget()->objectName(), QStringLiteral("table_category"));
    const QWidget* first = f.blocks().first();
    // Both edges are tested because a block that is only partly visible is not enough. The
    // category area is 297 pixels high, so a bottom edge of at most 296 lies inside it.
    QVERIFY2(first->y() >= 0 && first->y() + first->height() <= 296, qPrintable(QString::number(first->y())));
}

void tst_RegistrationWindow::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    // Either one of the keywords "file dialog", "naming", "closed" and "nothing", or the exact
    // message expected. A misspelt keyword would be taken for a message and fail the row.
    QTest::addColumn<QString>("outcome");

    QTest::newRow("Подгрузить") << "Bt_podg" << int(Qt::Key_Return) << "Пожалуйста введите путь к документу";
    // Return and the keypad's Enter are two different key codes in Qt, so a handler that knows one
    // of them can miss the other. The rows mix both.
    QTest::newRow("Создать, keypad") << "Bt_creates" << int(Qt::Key_Enter) << "Введите основную информацию о шаблоне";
    QTest::newRow("Обзор") << "Bt_obzor" << int(Qt::Key_Return) << "file dialog";
    QTest::newRow("Создать категорию") << "create_category" << int(Qt::Key_Return) << "naming";
    QTest::newRow("Отмена") << "Bt_exit" << int(Qt::Key_Enter) << "closed";
    // Not a button: nothing at all.
    QTest::newRow("in the name") << "Ed_naz" << int(Qt::Key_Return) << "nothing";
    QTest::newRow("in the path") << "Ed_way" << int(Qt::Key_Enter) << "nothing";
}

void tst_RegistrationWindow::enterPressesTheFocusedButton()
{
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(QString, outcome);
    RegistrationFixture f;
    f.form2->show();
    // With a name but no description "Создать" is still refused, which gives that row its message.
    // The same text lets the "nothing" rows see that the key did not alter or clear the name.
    f.control<QLineEdit>("Ed_naz")->setText(QStringLiteral("Договор"));
    QWidget* target = f.control(control.toLatin1().constData());
    target->setFocus(Qt::TabFocusReason);
    // A real keypad sends Enter together with the keypad modifier, so the simulated key carries it
    // too.
    QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    if (outcome == QLatin1String("file dialog")) {
        // One recorded filter stands for one file dialog asked for; a second would mean that the
        // key pressed the button twice.
        QCOMPARE(f.seams.fileFilters.size(), 1);
    } else if (outcome == QLatin1String("naming")) {
        // The naming edit appearing in the last block shows that the press started a category.
        QVERIFY(f.lastBlock()->findChild<QLineEdit*>(QStringLiteral("ed_name_category")));
    } else if (outcome == QLatin1String("closed")) {
        QVERIFY(!f.form2->isVisible());
    } else if (outcome == QLatin1String("nothing")) {
        QVERIFY(f.seams.messages.isEmpty());
        QVERIFY(f.form2->isVisible());
        QCOMPARE(f.control<QLineEdit>("Ed_naz")->text(), QStringLiteral("Договор"));
        // The block still offers its start button, so the key did not reach a button that had no
        // focus.
        QVERIFY(f.lastBlock()->findChild<QPushButton*>(QStringLiteral("create_category")));
    } else {
        // The whole list is compared, so a message that came twice would fail as well.
        QCOMPARE(f.seams.messages, QStringList{outcome});
    }
}

void tst_RegistrationWindow::focusIsFramed_data()
{
    QTest::addColumn<QString>("control");
    // The last four names exist only inside a block with an open category, which is why the test
    // starts one and adds a field before it looks the control up.
    for (const char* name : {"Ed_naz", "M_opis", "Ed_way", "Bt_obzor", "Bt_podg", "Bt_creates", "Bt_exit", "ed_pole",
                             "type_pole", "add_pole", "table_category"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// A frame that shows clearly marks the focused button, edit or type box (on the pixels).
void tst_RegistrationWindow::focusIsFramed()
{
    QFETCH(QString, control);
    RegistrationFixture f;
    f.form2->show();
    // Qt gives a widget the keyboard focus only in the active window, so without activation the
    // frame would not be drawn and the pixel check would fail for the wrong reason.
    QApplication::setActiveWindow(f.form2.get());
    QVERIFY(QTest::qWaitForWindowActive(f.form2.get()));
    f.startCategory(QStringLiteral("Стороны"));
    f.addField(QStringLiteral("Заказчик"));
    auto* focused = f.form2->findChild<QWidget*>(control);
    QVERIFY(focused);
    // The helper returns an empty string when the frame is clear enough and a description
    // otherwise, which then becomes the failure text.
    const QString problem = test::focusAppearanceProblem(*focused);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void tst_RegistrationWindow::addRefusedWithoutTemplateFolder()
{
    // The braces matter: with QString() in their place the line would declare a function named f
    // instead of building a fixture.
    RegistrationFixture f(QString{});
    // No timer is posted here because the refusal must come before the window opens. If it did
    // open, this call would wait for a close that nobody triggers.
    f.form1->B_addClick();
    QCOMPARE(f.seams.messages, QStringList{"Пожалуйста выберите папку для хранения шаблонов"});
    QVERIFY(!f.form2->isVisible());
}

namespace {

// The names the catalogue shows, in alphabetical order.
QStringList catalogueNames(TForm1& form1)
{
    // Entries released with deleteLater() stay in the widget tree until their deferred delete
    // event runs. Flushing these events first keeps entries of the previous listing out of the
    // names.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList names = test::catalogueEntryNames(form1);
    names.sort();
    return names;
}

} // namespace

void tst_RegistrationWindow::addShowsFreshWindowThenClientSet()
{
    RegistrationFixture f;
    // One template of each kind, so that the client listing (one name) can be told from the full
    // one (two names).
    f.form1->store().add_template_of_kind("Стандартный", "с", store::standardKind());
    f.form1->store().add_template_of_kind("Клиентский", "к", store::clientKind());
    f.form1->B_ollClick();
    QCOMPARE(catalogueNames(*f.form1), (QStringList{"Клиентский", "Стандартный"}));

    // Two showings: the first leaves a finished category, a load and a scrolled range; the
    // second must start empty all the same.
    for (int showing = 0; showing < 2; ++showing) {
        // The window's state is sampled inside the timer and compared after B_addClick returns. A
        // failing QCOMPARE inside the lambda would leave only the lambda, the click on Bt_exit
        // would not happen and the test would hang in the open window.
        bool shown = false;
        QString focus;
        QList<QRect> blocks;
        QList<int> tags;
        // These start at -1, a value the window cannot produce, so a timer that never ran cannot
        // pass for a fresh window.
        int buttons = -1;
        int scrollValue = -1;
        // The zero timer fires as soon as the event loop started by B_addClick runs, that is, with
        // the window already on screen.
        QTimer::singleShot(0, f.form2.get(), [&] {
            shown = f.form2->isVisible();
            focus = f.form2->focusWidget() ? f.form2->focusWidget()->objectName() : QString();
            for (ui::Panel* block : f.blocks()) {
                blocks << block->geometry();
                tags << ui::tagOf(block);
            }
            // A fresh window has one block with one button, the one that starts a category.
            buttons = f.lastBlock()->findChildren<QPushButton*>().size();
            scrollValue = f.control<QScrollBar>("ScrollBar1")->value();
            f.fillIn("Шаблон");
            // The maximum has to be raised first: a scroll bar clamps its value to its range, so
            // with a maximum of 0 the value 40 would become 0.
            f.control<QScrollBar>("ScrollBar1")->setMaximum(40);
            f.control<QScrollBar>("ScrollBar1")->setValue(40);
            // This ends the wait in B_addClick below, and the window resets itself on the way out.
            f.control<QPushButton>("Bt_exit")->click();
        });
        f.form1->B_addClick();
        QVERIFY(shown);
        QCOMPARE(focus, QStringLiteral("Ed_naz"));
        QCOMPARE(blocks, QList<QRect>{QRect(10, 10, 601, 80)});
        QCOMPARE(tags, QList<int>{10});
        QCOMPARE(buttons, 1);
        QCOMPARE(scrollValue, 0);
        QVERIFY(!f.form2->isVisible());
        // After the window closes the catalogue lists client templates only, whatever it listed
        // before.
        QCOMPARE(catalogueNames(*f.form1), QStringList{"Клиентский"});
        // Back to the full listing, so that the second showing has to switch to the client listing
        // again instead of finding it already there.
        f.form1->B_ollClick();
    }
    // The range grown by an earlier showing is kept.
    QCOMPARE(f.control<QScrollBar>("ScrollBar1")->maximum(), 40);
}

void tst_RegistrationWindow::browse()
{
    RegistrationFixture f;
    f.form2->show();
    auto* path = f.control<QLineEdit>("Ed_way");

    f.seams.nextFiles.enqueue(QStringLiteral("/дом/а.docx"));
    f.control<QPushButton>("Bt_obzor")->click();
    QCOMPARE(f.seams.fileFilters, QStringList{"Документы (*.docx *.doc *.odt *.rtf)"});
    QCOMPARE(path->text(), QStringLiteral("/дом/а.docx"));
    // Choosing a file only fills in the path; way_c() turns true when "Подгрузить" has accepted
    // the document.
    QVERIFY(!f.form2->way_c());

    // An empty optional stands for a dismissed dialog. The earlier path must survive it, without a
    // message.
    f.seams.nextFiles.enqueue(std::nullopt); // cancelled
    f.control<QPushButton>("Bt_obzor")->click();
    QCOMPARE(path->text(), QStringLiteral("/дом/а.docx"));
    QVERIFY(f.seams.messages.isEmpty());
}

void tst_RegistrationWindow::load_data()
{
    QTest::addColumn<QString>("document"); // "source": the fixture's document
    QTest::addColumn<QString>("message");

    QTest::newRow("empty path") << "" << "Пожалуйста введите путь к документу";
    // This row and the next two get the same text: a path that is absent, of the wrong type or a
    // folder is reported the same way.
    QTest::newRow("missing file") << "нет такого.docx" << "Введите корректный путь - файл не найден";
    QTest::newRow("not a document") << "way.txt" << "Введите корректный путь - файл не найден";
    QTest::newRow("a folder") << "Шаблоны" << "Введите корректный путь - файл не найден";
    QTest::newRow("document") << "source" << "";
}

void tst_RegistrationWindow::load()
{
    QFETCH(QString, document);
    QFETCH(QString, message);

    RegistrationFixture f;
    f.form2->show();
    // "source" is a marker for the fixture's own document. Other names are resolved inside f.dir,
    // and the empty one stays empty, because filePath("") would give the folder instead of no
    // path.
    const QString path = document.isEmpty()          ? QString()
                         : document == "source" ? f.source
                                                      : f.dir.filePath(document);
    f.load(path);

    // The message column decides the whole outcome. An empty one means success, so way_c() is true
    // and the edit is locked; with a message the flag stays false and the edit stays open for
    // correction.
    QCOMPARE(f.seams.lastMessage(), message);
    QCOMPARE(f.form2->way_c(), message.isEmpty());
    QCOMPARE(f.control("Ed_way")->isEnabled(), !message.isEmpty());
    // A refused path is left in the edit, so the user can correct it instead of typing it anew.
    QCOMPARE(f.control<QLineEdit>("Ed_way")->text(), path);
}

void tst_RegistrationWindow::browseAfterLoad()
{
    RegistrationFixture f;
    f.form2->show();
    f.load(f.source);
    QVERIFY(f.form2->way_c());

    // The new path shows in the still disabled edit, and must be loaded again.
    const QString other = f.dir.filePath(QStringLiteral("другой.docx"));
    // A second real document is needed, as the load further down has to succeed with the new path.
    QFile::copy(f.source, other);
    f.seams.nextFiles.enqueue(other);
    f.control<QPushButton>("Bt_obzor")->click();
    QCOMPARE(f.control<QLineEdit>("Ed_way")->text(), other);
    QVERIFY(!f.control("Ed_way")->isEnabled());
    // Not typeable, and still readable.
    const double contrast = test::textContrast(*f.control("Ed_way"));
    QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
    // This is the one state where a locked edit does not mean a loaded document: the path is new,
    // and the flag has already been dropped so that the old load cannot stand for it.
    QVERIFY(!f.form2->way_c());
    f.control<QPushButton>("Bt_podg")->click();
    QVERIFY(f.form2->way_c());
    QVERIFY(f.seams.messages.isEmpty());
}

void tst_RegistrationWindow::descriptionHeight()
{
    RegistrationFixture f;
    f.form2->show();
    // The height follows the focus, and focus events reach the edit only while its window is
    // active.
    QVERIFY(QTest::qWaitForWindowActive(f.form2.get()));
    auto* description = f.control<QPlainTextEdit>("M_opis");

    description->setFocus();
    // QTRY_COMPARE keeps the event loop running while it waits, so the height may settle after
    // setFocus() has returned.
    QTRY_COMPARE(description->height(), 100);
    // It reaches below the header over the category area, and only it: beside it the
    // category area stays reachable.
    const QPoint inside = description->mapTo(f.form2.get(), QPoint(10, 90));
    // The edit starts at y 55, so a point 90 pixels down in it lies at y 145, well past the
    // header's 105. childAt() returns the deepest widget there, the edit's viewport, hence the
    // comparison with its parent.
    QVERIFY(inside.y() > 105);
    QCOMPARE(f.form2->childAt(inside)->parentWidget(), description);
    // The first block sits at (10, 10) in an area that begins at y 104, so it covers y 114 to 193.
    // The point (20, 120) is inside it and to the left of the enlarged description.
    QCOMPARE(f.form2->childAt(QPoint(20, 120)), f.lastBlock());

    f.control("Ed_naz")->setFocus();
    QTRY_COMPARE(description->height(), 25);
    // The header keeps its height: the enlarged edit lies over the panels and does not push them.
    QCOMPARE(f.control("Panel1")->height(), 105);
}

void tst_RegistrationWindow::reset_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Отмена") << "cancel";
    QTest::newRow("close button") << "close";
}

void tst_RegistrationWindow::reset()
{
    QFETCH(QString, how);

    RegistrationFixture f;
    bool wayBefore = false;
    bool catBefore = false;
    // As in addShowsFreshWindowThenClientSet, the steps run inside the window's own event loop,
    // and the two flags are carried out of it to be checked afterwards.
    QTimer::singleShot(0, f.form2.get(), [&] {
        f.fillIn("Шаблон");
        // The open category turns cat_c() false although fillIn() has finished one before it, so
        // the reset starts from a window with both kinds of block.
        f.startCategory("Открытая");
        f.control("M_opis")->setFocus();
        wayBefore = f.form2->way_c();
        catBefore = f.form2->cat_c();
        if (how == "cancel")
            f.control<QPushButton>("Bt_exit")->click();
        else
            f.form2->windowHandle()->close(); // as the title bar's button does
    });
    f.form1->B_addClick();
    QVERIFY(wayBefore);
    QVERIFY(!catBefore);

    QVERIFY(!f.form2->isVisible());
    // Closing leaves no block at all; the first empty one is made when the window is opened the
    // next time.
    QVERIFY(f.blocks().isEmpty());
    QCOMPARE(f.control<QLineEdit>("Ed_naz")->text(), QString());
    QCOMPARE(f.control<QPlainTextEdit>("M_opis")->toPlainText(), QString());
    QCOMPARE(f.control<QLineEdit>("Ed_way")->text(), QString());
    QVERIFY(f.control("Ed_way")->isEnabled());
    QVERIFY(!f.form2->way_c());
    QVERIFY(!f.form2->cat_c());
    // Closing throws the entered data away without a message.
    QVERIFY(f.seams.messages.isEmpty());

    // Closing again when already closed changes nothing.
    f.form2->Bt_exitClick();
    QVERIFY(!f.form2->isVisible());
    QVERIFY(f.blocks().isEmpty());
}

void tst_RegistrationWindow::escapeKeepsWindow()
{
    RegistrationFixture f;
    f.form2->show();
    // The name is entered first so that a reset would show too, and not just a hidden window.
    f.control<QLineEdit>("Ed_naz")->setText("Шаблон");
    QTest::keyClick(f.control("Ed_naz"), Qt::Key_Escape);
    QVERIFY(f.form2->isVisible());
    QCOMPARE(f.control<QLineEdit>("Ed_naz")->text(), QStringLiteral("Шаблон"));
}

void tst_RegistrationWindow::textsAreWhole_data()
{
    QTest::addColumn<int>("fields"); // -1: the first block still empty; 0: naming its category
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QString>("category");
    const QString parties = QStringLiteral("Стороны договора");
    QTest::newRow("empty block") << -1 << false << parties;
    QTest::newRow("naming") << 0 << false << parties;
    QTest::newRow("fields") << 2 << false << parties;
    QTest::newRow("finished") << 2 << true << parties;
    // Far too long for its label, so this row covers the shortening with "…", while the others
    // cover texts that fit.
    QTest::newRow("a long category name")
        << 2 << true
        << QStringLiteral("Сведения о представителе заказчика, действующем на основании доверенности, и о его полномочиях");
}

// Every control shows its text in the program's font, and whole (or cut with "…" where it
// does not fit), and no two texts lie on top of or against each other.
void tst_RegistrationWindow::textsAreWhole()
{
    QFETCH(int, fields);
    QFETCH(bool, finished);
    QFETCH(QString, category);
    RegistrationFixture f;
    f.form2->show();
    // With 0 the category is started and the loop below does nothing; with 2 the fields "Поле 1"
    // and "Поле 2" follow; with -1 the block is left untouched.
    if (fields >= 0)
        f.startCategory(category);
    for (int i = 0; i < fields; ++i)
        f.addField(QStringLiteral("Поле %1").arg(i + 1));
    if (finished)
        f.press("exit_category");
    // Each helper returns one entry per offending control. An empty list is a pass, and joining
    // the entries by line shows every offender in a single failure.
    const QStringList foreign = test::foreignFonts(*f.form2);
    QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(QLatin1Char('\n'))));
    const QStringList cut = test::cutTexts(*f.form2);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    const QStringList overlapping = test::overlappingTexts(*f.form2);
    QVERIFY2(overlapping.isEmpty(), qPrintable(overlapping.join(QLatin1Char('\n'))));
}

// The line over the name follows the loaded document and the fields as they are entered.
void tst_RegistrationWindow::anchorLine()
{
    RegistrationFixture f; // its source document holds <q1>, <q2> and <q3>
    f.form2->show();
    auto* line = f.control<QLabel>("L_yakor");
    // Without a document there is nothing to report, so the line starts out empty.
    QCOMPARE(line->text(), QString());
    f.load(f.source);
    const QString document = QStringLiteral("Якоря в документе: <q1>–<q3>");
    QCOMPARE(line->text(), document);

    f.startCategory("Стороны");
    f.addField("Заказчик");
    f.addField("Исполнитель");
    // Fields are matched to anchors by position: two fields take <q1> and <q2>, which leaves <q3>
    // without one.
    QCOMPARE(line->text(), document + "\nПолей: 2, якорей: 3 — для <q3> нет поля");
    f.addField("Дата");
    QCOMPARE(line->text(), document + "\nПолей: 3, якорей: 3 — совпадают");
    f.press("exit_category");
    // Numbering runs on across categories. The first field of the second category is the fourth in
    // all, and the document has no <q4>.
    f.addCategory("Ещё", {"Лишнее"});
    QCOMPARE(line->text(), document + "\nПолей: 4, якорей: 3 — в документе нет якоря <q4>");

    // Another document chosen: nothing is said about it until it is loaded.
    f.seams.nextFiles.enqueue(f.source);
    f.control<QPushButton>("Bt_obzor")->click();
    // The four fields are still there, yet the line is empty, because the comparison needs a
    // loaded document. Loading brings back the same text below.
    QCOMPARE(line->text(), QString());
    f.control<QPushButton>("Bt_podg")->click();
    QCOMPARE(line->text(), document + "\nПолей: 4, якорей: 3 — в документе нет якоря <q4>");

    f.control<QPushButton>("Bt_exit")->click();
    QCOMPARE(line->text(), QString());
}

// A long report keeps to two whole lines; the tooltip holds all of it.
void tst_RegistrationWindow::longAnchorReportFits()
{
    RegistrationFixture f;
    const QString path = f.dir.filePath("Длинный.docx");
    std::string text;
    // Only odd numbers from 1 to 39, which gives 20 anchors with a gap after each. Neighbours
    // would be folded into a short range such as <q1>–<q3>, and the report would not grow long.
    for (int k = 1; k <= 40; k += 2)
        text += "<q" + std::to_string(k) + "> ";
    // The second paragraph and the header hold near misses of an anchor, with a blank, a leading
    // zero or a missing bracket. They make the report longer still, and the one in the header must
    // be named together with its place.
    engine::DocxBuilder().paragraph(text).paragraph("<q 2> <q04> q6> <q8").header("< q10>").save(templates::toFsPath(path));
    f.form2->show();
    f.load(path);
    // Two fields against many anchors add the comparison as the second line.
    f.addCategory("Стороны", {"Заказчик", "Исполнитель"});

    auto* line = f.control<QLabel>("L_yakor");
    // One line break means two lines, the most that the label has room for.
    QCOMPARE(line->text().count('\n'), 1);
    QVERIFY2(line->text().endsWith(QStringLiteral("…")), qPrintable(line->text()));
    const QStringList cut = test::cutTexts(*f.form2);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    const QStringList foreign = test::foreignFonts(*f.form2);
    QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(QLatin1Char('\n'))));
    QVERIFY(line->toolTip().contains(QStringLiteral("Неверный якорь «< q10>» (верхний колонтитул)")));
    QVERIFY(line->toolTip().startsWith(QStringLiteral("Якоря в документе: <q1>, <q3>")));
    // The label must end above the caption of the name; a label that grew with its text would run
    // into it.
    QVERIFY(line->geometry().bottom() < f.control("L_naz")->y());
}

void tst_RegistrationWindow::loadConvertsOtherFormats_data()
{
    QTest::addColumn<bool>("withOffice"); // LibreOffice on PATH
    QTest::newRow("converted") << true;
    QTest::newRow("without LibreOffice") << false;
}

// A document of another word processor is converted as it is loaded, the user is told so,
// and the template gets the conversion; the user's file stays as it was.
void tst_RegistrationWindow::loadConvertsOtherFormats()
{
    QFETCH(bool, withOffice);
    RegistrationFixture f;
    const QString odt = f.dir.filePath(QStringLiteral("Договор поставки.odt"));
    QVERIFY(test::copyTestData(QStringLiteral("договор.odt"), odt));
    QFile original(odt);
    QVERIFY(original.open(QIODevice::ReadOnly));
    // Taken before the load, as the reference for the comparison at the end.
    const QByteArray bytes = original.readAll();
    const QString emptyBin = f.dir.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(emptyBin));
    // Conversion looks for LibreOffice through PATH, so pointing PATH at an empty folder hides an
    // installed one. The object has to stay alive until the load is done.
    const test::ScopedEnv path("PATH", withOffice ? qgetenv("PATH") : QFile::encodeName(emptyBin));

    f.form2->show();
    f.control<QLineEdit>("Ed_naz")->setText(QStringLiteral("Поставка"));
    f.control<QPlainTextEdit>("M_opis")->setPlainText(QStringLiteral("Описание"));
    f.addCategory(QStringLiteral("Стороны"), {QStringLiteral("Номер"), QStringLiteral("Покупатель")});
    f.load(odt);

    // Both rows give exactly one message: the notice of the conversion or the reason why there was
    // none.
    QCOMPARE(f.seams.messages.size(), 1);
    // The edit goes on showing the file the user chose, not the converted copy.
    QCOMPARE(f.control<QLineEdit>("Ed_way")->text(), odt);
    if (!withOffice) {
        QCOMPARE(f.seams.lastMessage(), templates::noLibreOfficeForDocxMessage(odt));
        QVERIFY(!f.form2->way_c());
        QVERIFY(f.control("Ed_way")->isEnabled());
        return;
    }
    // Here a message goes with success, unlike in load(): the document counts as loaded and the
    // text only tells the user what was done to it.
    QVERIFY2(f.seams.lastMessage().contains(QStringLiteral("«Договор поставки.odt»"))
                 && f.seams.lastMessage().contains(QStringLiteral("преобразовал")),
             qPrintable(f.seams.lastMessage()));
    QVERIFY(f.form2->way_c());
    // The anchors of the conversion agree with the two fields: no question on saving.
    f.control<QPushButton>("Bt_creates")->click();
    QCOMPARE(f.seams.questions, QStringList());
    QVERIFY(!f.form2->isVisible());
    const QString document = templates::templateDocumentPath(f.folder, store::clientKind(), QStringLiteral("Поставка"));
    // An exception that escaped a test function would end the whole program, so it is turned into
    // a failure that carries its text.
    try {
        // The map goes from anchor number to occurrences: <q1> once and <q2> once, matching the
        // two fields entered above.
        QCOMPARE(templates::scanDocument(document).counts(), (std::map<unsigned, std::size_t>{{1, 1}, {2, 1}}));
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    // The first readAll() left the position at the end of the file, so without the seek the second
    // would return nothing.
    original.seek(0);
    QCOMPARE(original.readAll(), bytes);
}

// The class with Q_OBJECT lives in this source file, so the generated moc code has to be included
// at its end, after the class is complete.
VORMID_TEST_MAIN(tst_RegistrationWindow)
#include "tst_RegistrationWindow.moc"
