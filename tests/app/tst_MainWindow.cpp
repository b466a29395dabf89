// The main window's shell: start-up with its settings files, the controls and their
// places, the side menu with the bevel marking, choosing folders, and errors.

#include "app/TForm1.h"
#include "util/FakeSeams.h"
#include "util/MainWindow.h"
#include "util/ShownText.h"
#include "util/TestMain.h"

#include <QApplication>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <memory>

#include <unistd.h>

using namespace vormid;

namespace {

template <class T = QWidget>
T* control(const QWidget& form, const char* name)
{
    auto* found = form.findChild<T*>(QLatin1String(name));
    if (!found)
        qWarning("no control %s", name);
    return found;
}

int entryCount(const QWidget& form)
{
    int n = 0;
    for (QObject* child : control(form, "P_examp_act")->children())
        n += qobject_cast<ui::Panel*>(child) != nullptr;
    return n;
}

// Which of the five bevels are enabled, as "01111" for the first one flat.
QString bevelState(const QWidget& form)
{
    QString state;
    for (const char* entry : {"P_examp", "P_org", "P_nastr", "P_help", "P_journal"})
        state += control(form, entry)->graphicsEffect()->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return state;
}

// Which pages and bars are visible, in the order of skr.
QString visiblePages(const QWidget& form)
{
    QStringList visible;
    for (const char* page : {"P_journal_act", "P_help_act", "P_examp_act", "P_org_act", "P_nastr_act", "P_type", "Panel1"}) {
        if (control(form, page)->isVisible())
            visible << QLatin1String(page);
    }
    return visible.join(QLatin1Char(' '));
}

// The edges of an entry as shown, where its bevel is drawn and no label reaches: five rows
// along the top, five along the bottom (above its last row, which the next entry covers),
// and five columns down each side, laid out as the rows of one image.
QImage edgeBands(const QImage& shot, const QRect& entry)
{
    constexpr int depth = 5;
    const int length = std::max(entry.width(), entry.height());
    QImage bands(length, 4 * depth, QImage::Format_RGB32);
    bands.fill(Qt::black);
    for (int i = 0; i < depth; ++i) {
        for (int x = 0; x < entry.width(); ++x) {
            bands.setPixel(x, i, shot.pixel(entry.left() + x, entry.top() + i));
            bands.setPixel(x, depth + i, shot.pixel(entry.left() + x, entry.bottom() - 1 - i));
        }
        for (int y = 0; y < entry.height() - 1; ++y) {
            bands.setPixel(y, 2 * depth + i, shot.pixel(entry.left() + i, entry.top() + y));
            bands.setPixel(y, 3 * depth + i, shot.pixel(entry.right() - i, entry.top() + y));
        }
    }
    return bands;
}

// The mean difference of grey levels between two images of one size.
double greyDistance(const QImage& a, const QImage& b)
{
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            sum += qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    }
    return double(sum) / (a.width() * a.height());
}

// The menu: each entry, its background panel and label, the pages and bars it shows, the
// bevels' state after it ("01111": the first flat), and the catalogue entries it leaves.
struct MenuEntry
{
    const char* entry;
    const char* background;
    const char* label;
    const char* pages;
    const char* bevels;
    int entries;
};
const MenuEntry kMenu[] = {
    {"P_examp", "Panel3", "L_examp", "P_examp_act P_type Panel1", "01111", 3},
    {"P_org", "Panel6", "L_org", "P_org_act", "10111", 0},
    {"P_nastr", "Panel5", "L_nastr", "P_nastr_act", "11011", 0},
    {"P_help", "Panel4", "L_help", "P_help_act", "11101", 0},
    {"P_journal", "Panel12", "L_journal", "P_journal_act", "11110", 0},
};

} // namespace

class tst_MainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startUp_data();
    void startUp();
    void controls_data();
    void controls();
    void stackingOrder();
    void window();
    void entryPicture();
    void menu_data();
    void menu();
    void menuFromTheKeyboard_data();
    void menuFromTheKeyboard();
    void tabOrderFollowsTheScreen();
    void focusIsFramed_data();
    void focusIsFramed();
    void menuMarksTheCurrentPageVisibly_data();
    void menuMarksTheCurrentPageVisibly();
    void textsAreWhole_data();
    void textsAreWhole();
    void catalogueEntryRebuildsTheList();
    void chooseFolder_data();
    void chooseFolder();
    void foldersAreReadable();
    void unwritableSettingIsReportedAndTheProgramGoesOn();
    void storeFailureAtStartUpStillShowsTheWindow();
    void openingClearsWhatADeadChangeLeft();
};

void tst_MainWindow::startUp_data()
{
    QTest::addColumn<QByteArray>("way");    // null: no file
    QTest::addColumn<QByteArray>("wayDoc");
    QTest::addColumn<QString>("templateFolder");
    QTest::addColumn<QString>("documentFolder");

    QTest::newRow("no settings files") << QByteArray() << QByteArray() << QString() << QString();
    QTest::newRow("one line each") << QByteArray("/home/u/Шаблоны\r\n") << QByteArray("/home/u/Документы\r\n")
                                   << "/home/u/Шаблоны" << "/home/u/Документы";
    QTest::newRow("several lines: the first only") << QByteArray("/a\r\n/b\r\n") << QByteArray("/c\n/d\n")
                                                   << "/a" << "/c";
    QTest::newRow("empty first line, empty file") << QByteArray("\r\n/b\r\n") << QByteArray("")
                                                  << QString() << QString();
    QTest::newRow("blanks kept, no line break") << QByteArray("  /a b  \r\n") << QByteArray("/c ")
                                                << "  /a b  " << "/c ";
}

void tst_MainWindow::startUp()
{
    QFETCH(QByteArray, way);
    QFETCH(QByteArray, wayDoc);
    QFETCH(QString, templateFolder);
    QFETCH(QString, documentFolder);
    test::FakeSeams seams;
    test::TemplateWorkspace workspace;
    workspace.addNumbered(2);
    if (!way.isNull())
        workspace.writeFile(QStringLiteral("way.txt"), way);
    if (!wayDoc.isNull())
        workspace.writeFile(QStringLiteral("way_doc.txt"), wayDoc);

    const auto form = test::openMainWindow(workspace);
    QCOMPARE(control<QLineEdit>(*form, "Ed_way_nastr")->text(), templateFolder);
    QCOMPARE(control<QLineEdit>(*form, "Ed_way")->text(), documentFolder);
    QCOMPARE(form->templateFolder(), templateFolder);
    QCOMPARE(form->documentFolder(), documentFolder);
    // On the catalogue page with all templates listed, "Шаблоны" marked as current.
    QCOMPARE(visiblePages(*form), QStringLiteral("P_examp_act P_type Panel1"));
    QCOMPARE(entryCount(*form), 2);
    QCOMPARE(bevelState(*form), QStringLiteral("01111"));
    QTest::qWait(0);
    QVERIFY(seams.messages.isEmpty());
    // Reading never writes.
    QCOMPARE(workspace.readFile(QStringLiteral("way.txt")), way.isNull() ? QByteArray() : way);
}

void tst_MainWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry"); // width -1: sized by the toolkit
    QTest::addColumn<QString>("text");

    auto row = [](const char* name, const char* parent, QRect geometry, const QString& text = {}) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << geometry << text;
    };
    row("P_menu", "Form1", {0, 0, 193, 481});
    row("Panel2", "P_menu", {0, 0, 193, 481});
    row("L_menu", "P_menu", {8, 16, 120, 33}, QStringLiteral("Меню"));
    row("P_examp", "P_menu", {0, 106, 193, 49});
    row("Panel3", "P_examp", {0, 0, 193, 49});
    row("L_examp", "P_examp", {16, 16, -1, 0}, QStringLiteral("Шаблоны"));
    row("P_org", "P_menu", {0, 154, 193, 49});
    row("Panel6", "P_org", {0, 0, 193, 49});
    row("L_org", "P_org", {16, 16, 153, 17}, QStringLiteral("Данные об организации"));
    row("P_nastr", "P_menu", {0, 202, 193, 49});
    row("Panel5", "P_nastr", {0, 0, 193, 49});
    row("L_nastr", "P_nastr", {16, 16, -1, 0}, QStringLiteral("Настройки"));
    row("P_help", "P_menu", {0, 250, 193, 49});
    row("Panel4", "P_help", {0, 0, 193, 49});
    row("L_help", "P_help", {16, 16, -1, 0}, QStringLiteral("Помощь"));
    row("P_journal", "P_menu", {0, 298, 193, 49});
    row("Panel12", "P_journal", {0, 0, 193, 49});
    row("L_journal", "P_journal", {16, 16, -1, 0}, QStringLiteral("Журнал"));
    row("P_examp_act", "Form1", {191, 0, 449, 481});
    row("ScrollBar1", "P_examp_act", {430, 104, 18, 369});
    row("P_org_act", "Form1", {191, 0, 449, 481});
    row("Panel11", "P_org_act", {0, 0, 449, 41});
    row("Label3", "P_org_act", {8, 16, 137, 17}, QStringLiteral("Данные об организации"));
    row("P_nastr_act", "Form1", {191, 0, 449, 481});
    row("Panel9", "P_nastr_act", {0, 0, 449, 41});
    row("Label4", "P_nastr_act", {24, 16, -1, 0}, QStringLiteral("Настройки"));
    row("Label5", "P_nastr_act", {24, 48, 169, 17}, QStringLiteral("Местоположение шаблонов"));
    row("Ed_way_nastr", "P_nastr_act", {24, 80, 313, 22});
    row("Button1", "P_nastr_act", {352, 80, -1, 0}, QStringLiteral("Выбрать"));
    row("Label6", "P_nastr_act", {24, 128, 185, 17}, QStringLiteral("Папка сохранения документов"));
    row("Ed_way", "P_nastr_act", {24, 160, 313, 22});
    row("Button2", "P_nastr_act", {352, 160, -1, 0}, QStringLiteral("Выбрать"));
    row("Label_db", "P_nastr_act", {24, 208, 185, 17}, QStringLiteral("База шаблонов"));
    row("Ed_db", "P_nastr_act", {24, 240, 313, 22});
    row("Button_db", "P_nastr_act", {352, 240, -1, 0}, QStringLiteral("Подключить"));
    row("P_help_act", "Form1", {191, 0, 449, 481});
    row("Panel10", "P_help_act", {0, 0, 449, 41});
    row("Label1", "P_help_act", {16, 16, 273, 17}, QStringLiteral("Инструкция по добавлению новых шаблонов"));
    row("Label7", "P_help_act", {16, 56, -1, 0}, QStringLiteral("Для добавления шаблона требуется:"));
    row("Label8", "P_help_act", {16, 88, 233, 17}, QStringLiteral("1) Создать шаблон в Microsoft Word;"));
    row("Label9", "P_help_act", {16, 112, 433, 33},
        QStringLiteral("2) В места для добавления вставить нужные якоря от q1 до qn (n-колличество полей "
                       "для заполнения)  запись вставки -  <qn>;"));
    row("Label10", "P_help_act", {16, 152, 393, 17},
        QStringLiteral("3) Нажать на вкладке с шаблонами на кнопку добавления; "));
    row("Label11", "P_help_act", {16, 176, 425, 33},
        QStringLiteral("4) Внести название шаблона, его описание и создавать нужные категории со связными полями;"));
    row("Label12", "P_help_act", {16, 216, 417, 17},
        QStringLiteral("5) Подгрузить нужный шаблон и нажать на кнопку добавить;"));
    row("Image1", "Form1", {72, 304, 49, 50});
    row("P_type", "Form1", {192, 72, 449, 32});
    row("Panel8", "P_type", {-8, 0, 457, 34});
    row("B_oll", "P_type", {16, 3, 73, 22}, QStringLiteral("Все"));
    row("B_standart", "P_type", {88, 3, 153, 22}, QStringLiteral("Стандартный набор"));
    row("B_client", "P_type", {240, 3, 152, 22}, QStringLiteral("Клиентский набор"));
    row("Panel1", "Form1", {192, 0, 449, 72});
    row("Panel7", "Panel1", {-8, 0, 457, 72});
    row("B_add", "Panel1", {400, 40, 41, 25}, QStringLiteral("Добавить"));
    row("Label2", "Panel1", {8, 8, -1, 0}, QStringLiteral("Шаблоны"));
    row("Ed_search", "Panel1", {32, 40, 321, 22});
    row("B_search", "Panel1", {360, 40, 41, 22}, QStringLiteral("B_search"));
}

void tst_MainWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    test::FakeSeams seams;
    test::TemplateWorkspace workspace;
    const auto form = test::openMainWindow(workspace);

    auto* widget = form->findChild<QWidget*>(name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->pos(), geometry.topLeft());
    if (geometry.width() >= 0)
        QCOMPARE(widget->size(), geometry.size());
    if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty())
        QCOMPARE(label->text(), text);
    if (auto* button = qobject_cast<QPushButton*>(widget))
        QCOMPARE(button->text(), text);
}

void tst_MainWindow::stackingOrder()
{
    test::FakeSeams seams;
    test::TemplateWorkspace workspace;
    const auto form = test::openMainWindow(workspace);
    QStringList order;
    for (QObject* child : form->children()) {
        if (child->isWidgetType())
            order << child->objectName();
    }
    QCOMPARE(order, QStringList({"P_menu", "P_examp_act", "P_org_act", "P_nastr_act", "P_help_act", "P_journal_act",
                                 "Image1", "P_type", "Panel1"}));
    // Within a menu entry the background comes first, so the label lies over it.
    const QObjectList entry = control(*form, "P_org")->children();
    QCOMPARE(entry.first()->objectName(), QStringLiteral("Panel6"));
    QCOMPARE(control(*form, "P_examp_act")->children().first()->objectName(), QStringLiteral("ScrollBar1"));
    // The folder edits show the folders and cannot be typed into.
    QVERIFY(!control(*form, "Ed_way_nastr")->isEnabled());
    QVERIFY(!control(*form, "Ed_way")->isEnabled());
    QVERIFY(!control(*form, "Ed_db")->isEnabled());
}

void tst_MainWindow::window()
{
    test::FakeSeams seams;
    test::TemplateWorkspace workspace;
    const auto form = test::openMainWindow(workspace);
    QCOMPARE(form->windowTitle(), QStringLiteral("Ostrel"));
    QCOMPARE(form->size(), QSize(640, 480));
    QCOMPARE(form->minimumSize(), form->maximumSize());
    // A main window: closing it must end the run, which a tool window would not.
    QCOMPARE(form->windowType(), Qt::Window);
    QVERIFY(form->testAttribute(Qt::WA_QuitOnClose));
}

void tst_MainWindow::entryPicture()
{
    test::FakeSeams seams;
    test::TemplateWorkspace workspace;
    workspace.addNumbered(2);
    const auto form = test::openMainWindow(workspace);

    auto* image1 = control<QLabel>(*form, "Image1");
    QVERIFY(!image1->isVisible());
    const QImage icon = image1->pixmap().toImage();
    QCOMPARE(icon.size(), QSize(512, 512));
    QVERIFY(icon.hasAlphaChannel());
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);       // transparent around the page
    QCOMPARE(qAlpha(icon.pixel(256, 470)), 255); // the page itself

    // Every entry shows the one picture, made once at the entries' size.
    QList<qint64> keys;
    for (QObject* entry : control(*form, "P_examp_act")->children()) {
        if (!qobject_cast<ui::Panel*>(entry))
            continue;
        auto* picture = qobject_cast<QLabel*>(entry->children().first());
        QVERIFY(picture);
        QCOMPARE(picture->pixmap().size(), QSize(50, 50));
        keys << picture->pixmap().cacheKey();
    }
    QCOMPARE(keys.size(), 2);
    QCOMPARE(keys[0], keys[1]);
}

void tst_MainWindow::menu_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("clickOn"); // the entry panel, its background panel or its label
    QTest::addColumn<QString>("pages");
    QTest::addColumn<QString>("bevels");
    QTest::addColumn<int>("entries");

    for (const MenuEntry& m : kMenu) {
        for (const char* target : {m.entry, m.background, m.label}) {
            QTest::addRow("%s via %s", m.entry, target)
                << QString::fromLatin1(m.entry) << QString::fromLatin1(target) << QString::fromLatin1(m.pages)
                << QString::fromLatin1(m.bevels) << m.entries;
        }
    }
}

void tst_MainWindow::menu()
{
    QFETCH(QString, entry);
    QFETCH(QString, clickOn);
    QFETCH(QString, pages);
    QFETCH(QString, bevels);
    QFETCH(int, entries);
    test::FakeSeams seams;
    test::TemplateWorkspace workspace;
    workspace.addNumbered(3);
    const auto form = test::openMainWindow(workspace);

    // Start from another page, so every entry shows its change.
    QTest::mouseClick(control(*form, entry == QLatin1String("P_help") ? "L_nastr" : "L_help"), Qt::LeftButton);
    QTest::mouseClick(form->findChild<QWidget*>(clickOn), Qt::LeftButton);
    QCOMPARE(visiblePages(*form), pages);
    QCOMPARE(bevelState(*form), bevels);
    QCOMPARE(entryCount(*form), entries);

    // The current entry again runs its handler again: same page, same marking.
    QTest::mouseClick(form->findChild<QWidget*>(clickOn), Qt::LeftButton);
    QCOMPARE(visiblePages(*form), pages);
    QCOMPARE(bevelState(*form), bevels);
    QCOMPARE(entryCount(*form), entries);
    QVERIFY(seams.messages.isEmpty());
}

void tst_MainWindow::menuFromTheKeyboard_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("how"); // Ctrl+digit, or Enter or Space on the focused entry
    QTest::addColumn<QString>("pages");
    QTest::addColumn<QString>("bevels");

    for (const MenuEntry& m : kMenu) {
        for (const char* how : {"Ctrl", "Enter", "Space"})
            QTest::addRow("%s by %s", m.entry, how) << QString::fromLatin1(m.entry) << QString::fromLatin1(how)
                                                    << QString::fromLatin1(m.pages) << QString::fromLatin1(m.bevels);
    }
}

void tst_MainWindow::menuFromTheKeyboard()
{
    QFETCH(QString, entry);
    QFETCH(QString, how);
    QFETCH(QString, pages);
    QFETCH(QString, bevels);
    test::FakeSeams seams;
    test::TemplateWorkspace workspace;
    workspace.addNumbered(3);
    const auto form = test::openMainWindow(workspace);
    QApplication::setActiveWindow(form.get());
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // From another page, so that every entry shows its change.
    if (entry == QLatin1String("P_help"))
        form->P_nastrClick();
    else
        form->P_helpClick();

    const QStringList order{"P_examp", "P_org", "P_nastr", "P_help", "P_journal"};
    QWidget* menuEntry = control(*form, entry.toLatin1().constData());
    if (how == QLatin1String("Ctrl")) {
        QTest::keyClick(form.get(), Qt::Key(Qt::Key_1 + order.indexOf(entry)), Qt::ControlModifier);
    } else {
        menuEntry->setFocus(Qt::TabFocusReason);
        QTest::keyClick(menuEntry, how == QLatin1String("Enter") ? Qt::Key_Return : Qt::Key_Space);
        QVERIFY(menuEntry->hasFocus()); // the focus stays on the menu
    }
    QCOMPARE(visiblePages(*form), pages);
    QCOMPARE(bevelState(*form), bevels);
    QVERIFY(seams.messages.isEmpty());
}

// Tab runs down the menu, then through the page shown as it reads; the window starts in the
// search edit.
void tst_MainWindow::tabOrderFollowsTheScreen()
{
    test::FakeSeams seams;
    test::TemplateWorkspace workspace;
    workspace.addNumbered(3);
    const auto form = test::openMainWindow(workspace);
    QApplication::setActiveWindow(form.get());
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QCOMPARE(QApplication::focusWidget(), control(*form, "Ed_search"));
    const auto order = [&form] { return test::objectNames(test::tabOrder(*control(*form, "P_examp"))); };
    const QStringList menu{"P_examp", "P_org", "P_nastr", "P_help", "P_journal"};
    const QStringList catalogue{"Ed_search", "B_search", "B_add", "B_oll", "B_standart", "B_client", "P_examp_act"};
    QCOMPARE(order(), menu + catalogue);
    // The keys follow it, from the last menu entry into the catalogue and round.
    control(*form, "P_journal")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(control(*form, "P_journal"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control(*form, "Ed_search"));
    QTest::keyClick(control(*form, "Ed_search"), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), control(*form, "P_journal"));

    // A page chosen with the pointer from the search edit keeps the focus off the menu,
    // which it would mark.
    control(*form, "Ed_search")->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(control(*form, "L_nastr"), Qt::LeftButton);
    const QStringList settings{"Button1", "Button2", "Button_db"};
    QCOMPARE(order(), menu + settings);
    QVERIFY(!control(*form, "P_menu")->isAncestorOf(QApplication::focusWidget()));
}

void tst_MainWindow::focusIsFramed_data()
{
    QTest::addColumn<QString>("control"); // "entry": the catalogue's current entry
    for (const char* name : {"B_oll", "B_client", "B_search", "B_add", "Ed_search", "P_examp", "P_nastr", "entry",
                             "Button1", "Button_db"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// The focus is marked by a frame that shows clearly on buttons, edits, the menu and the
// catalogue's current entry: on the pixels, against the same control unfocused.
void tst_MainWindow::focusIsFramed()
{
    QFETCH(QString, control);
    test::FakeSeams seams;
    test::TemplateWorkspace workspace;
    workspace.addNumbered(3);
    const auto form = test::openMainWindow(workspace);
    QApplication::setActiveWindow(form.get());
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QString problem;
    if (control == QLatin1String("entry")) {
        // Shown with its buttons already, by the pointer: the frame is what the focus adds.
        QWidget* entry = test::catalogueEntry(*form, 1);
        QTest::mouseMove(entry, QPoint(300, 15));
        QWidget* list = ::control(*form, "P_examp_act");
        problem = test::focusAppearanceProblem(*entry, [list] { list->setFocus(Qt::TabFocusReason); });
    } else {
        if (control.startsWith(QLatin1String("Button")))
            form->P_nastrClick();
        problem = test::focusAppearanceProblem(*::control(*form, control.toLatin1().constData()));
    }
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void tst_MainWindow::menuMarksTheCurrentPageVisibly_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("current");
    QTest::newRow("Шаблоны") << "L_examp" << 0;
    QTest::newRow("Данные об организации") << "L_org" << 1;
    QTest::newRow("Настройки") << "L_nastr" << 2;
    QTest::newRow("Помощь") << "L_help" << 3;
    QTest::newRow("Журнал") << "L_journal" << 4;
}

void tst_MainWindow::menuMarksTheCurrentPageVisibly()
{
    QFETCH(QString, label);
    QFETCH(int, current);
    test::FakeSeams seams;
    test::TemplateWorkspace workspace;
    const auto form = test::openMainWindow(workspace);
    // Shown from another page: the marking has to move.
    QTest::mouseClick(control(*form, current == 3 ? "L_nastr" : "L_help"), Qt::LeftButton);
    QCoreApplication::processEvents();
    QTest::mouseClick(form->findChild<QWidget*>(label), Qt::LeftButton);
    QCoreApplication::processEvents();

    // What the screen shows, not the window drawn afresh.
    const QImage shot = form->screen()->grabWindow(form->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.size(), form->size());
    QList<QImage> edges;
    for (const char* name : {"P_examp", "P_org", "P_nastr", "P_help", "P_journal"}) {
        const QWidget* entry = control(*form, name);
        edges.append(edgeBands(shot, QRect(entry->mapTo(form.get(), QPoint(0, 0)), entry->size())));
    }
    // The raised entries alike (to a grey level, where one borders on another part of the
    // window), the current one visibly apart from them.
    const int raised = current == 0 ? 1 : 0;
    for (int i = 0; i < int(edges.size()); ++i) {
        const double d = greyDistance(edges[i], edges[raised]);
        if (i == current)
            QVERIFY2(d >= 8, qPrintable(QStringLiteral("the current entry looks like the others (%1)").arg(d)));
        else
            QVERIFY2(d < 1, qPrintable(QStringLiteral("entry %1 looks unlike the other raised ones (%2)").arg(i).arg(d)));
    }
}

void tst_MainWindow::textsAreWhole_data()
{
    QTest::addColumn<QString>("label");
    QTest::newRow("catalogue") << "L_examp";
    QTest::newRow("organisation") << "L_org";
    QTest::newRow("settings") << "L_nastr";
    QTest::newRow("help") << "L_help";
    QTest::newRow("register") << "L_journal";
}

// Every control of each page shows its text in the program's font, and whole (or cut with
// "…" where it cannot be), and no two texts lie on top of or against each other; also over an
// entry, which shows its buttons.
void tst_MainWindow::textsAreWhole()
{
    QFETCH(QString, label);
    test::FakeSeams seams;
    test::TemplateWorkspace workspace;
    const QString longName = QStringLiteral("Договор оказания консультационных услуг в области бухгалтерского учёта");
    workspace.addTemplates({{"Договор оказания услуг", "Описание договора"},
                            {longName, QStringLiteral("Для организаций, применяющих упрощённую систему "
                                                      "налогообложения, с ежемесячной сверкой расчётов и актом")}});
    const auto form = test::openMainWindow(workspace);
    QTest::mouseClick(form->findChild<QWidget*>(label), Qt::LeftButton);
    // The menu's title has a type of its own.
    const QStringList foreign = test::foreignFonts(*form, {QStringLiteral("L_menu")});
    QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(QLatin1Char('\n'))));
    for (const bool hovered : {false, true}) {
        if (hovered && label == QLatin1String("L_examp"))
            QTest::mouseMove(test::catalogueEntry(*form, 1), QPoint(300, 60));
        const QStringList cut = test::cutTexts(*form);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        const QStringList overlapping = test::overlappingTexts(*form);
        QVERIFY2(overlapping.isEmpty(), qPrintable(overlapping.join(QLatin1Char('\n'))));
    }
    if (label == QLatin1String("L_examp")) {
        // The long name: its label keeps it whole, for whoever reads it, and shows it cut.
        QCOMPARE(test::catalogueEntryNames(*form).at(1), longName);
        auto* name = form->findChildren<ui::ElidedLabel*>().value(0);
        for (auto* shown : form->findChildren<ui::ElidedLabel*>()) {
            if (shown->text() == longName)
                name = shown;
        }
        QCOMPARE(name->text(), longName);
        QVERIFY(name->shownText().endsWith(QChar(0x2026)));
    }
}

void tst_MainWindow::catalogueEntryRebuildsTheList()
{
    test::FakeSeams seams;
    test::TemplateWorkspace workspace;
    workspace.addTemplates({{"Договор", "", store::clientKind()}, {"Приказ", "", store::standardKind()}});
    const auto form = test::openMainWindow(workspace);

    // A search and a filter shown, then "Шаблоны": all templates again, search text kept.
    auto* search = control<QLineEdit>(*form, "Ed_search");
    search->setText(QStringLiteral("Прик"));
    form->B_searchClick();
    QCOMPARE(entryCount(*form), 1);
    workspace.addTemplates({{"Акт", "", store::clientKind()}});
    QTest::mouseClick(control(*form, "L_examp"), Qt::LeftButton);
    QCOMPARE(entryCount(*form), 3);
    QCOMPARE(search->text(), QStringLiteral("Прик"));
}

void tst_MainWindow::chooseFolder_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("before"); // null: no file

    QTest::newRow("template folder, no file") << "Button1" << "Ed_way_nastr" << "way.txt" << QByteArray();
    QTest::newRow("template folder, several lines")
        << "Button1" << "Ed_way_nastr" << "way.txt" << QByteArray("/old\r\n/more\r\n");
    QTest::newRow("document folder, no file") << "Button2" << "Ed_way" << "way_doc.txt" << QByteArray();
    QTest::newRow("document folder, one line") << "Button2" << "Ed_way" << "way_doc.txt" << QByteArray("/old\r\n");
}

void tst_MainWindow::chooseFolder()
{
    QFETCH(QString, button);
    QFETCH(QString, edit);
    QFETCH(QString, file);
    QFETCH(QByteArray, before);
    test::FakeSeams seams;
    test::TemplateWorkspace workspace;
    if (!before.isNull())
        workspace.writeFile(file, before);
    const auto form = test::openMainWindow(workspace);
    QTest::mouseClick(control(*form, "L_nastr"), Qt::LeftButton);
    auto* folderEdit = form->findChild<QLineEdit*>(edit);
    const QString shown = folderEdit->text();

    // Cancelled: nothing changes.
    seams.nextFolders.enqueue(std::nullopt);
    QTest::mouseClick(form->findChild<QWidget*>(button), Qt::LeftButton);
    QCOMPARE(seams.folderTitles, QStringList{QStringLiteral("выбер")});
    QCOMPARE(seams.folderStarts, QStringList{QDir::homePath()});
    QCOMPARE(folderEdit->text(), shown);
    QCOMPARE(workspace.readFile(file), before.isNull() ? QByteArray() : before);
    QCOMPARE(QFileInfo::exists(workspace.filePath(file)), !before.isNull());

    // Chosen: the edit shows it and the file holds exactly that one line; twice the same.
    const QString folder = QStringLiteral("/home/пользователь/Мои документы");
    for (int i = 0; i < 2; ++i) {
        seams.nextFolders.enqueue(folder);
        QTest::mouseClick(form->findChild<QWidget*>(button), Qt::LeftButton);
        QCOMPARE(folderEdit->text(), folder);
        QCOMPARE(workspace.readFile(file), folder.toUtf8() + "\r\n");
    }
    QVERIFY(seams.messages.isEmpty());

    // The next start reads it back.
    const auto again = test::openMainWindow(workspace);
    QCOMPARE(again->findChild<QLineEdit*>(edit)->text(), folder);
}

void tst_MainWindow::foldersAreReadable()
{
    test::FakeSeams seams;
    test::TemplateWorkspace workspace;
    workspace.writeFile(QStringLiteral("way.txt"), "/home/пользователь/Шаблоны\r\n");
    workspace.writeFile(QStringLiteral("way_doc.txt"), "/home/пользователь/Документы\r\n");
    const auto form = test::openMainWindow(workspace);
    QTest::mouseClick(control(*form, "L_nastr"), Qt::LeftButton);
    // Not typeable, and still readable.
    for (const char* name : {"Ed_way_nastr", "Ed_way"}) {
        QVERIFY(!control(*form, name)->isEnabled());
        const double contrast = test::textContrast(*control(*form, name));
        QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name)).arg(contrast)));
    }
}

void tst_MainWindow::unwritableSettingIsReportedAndTheProgramGoesOn()
{
    test::FakeSeams seams;
    test::TemplateWorkspace workspace;
    // A folder where the settings file should be: it cannot be replaced by a file.
    QVERIFY(QDir(workspace.path()).mkdir(QStringLiteral("way.txt")));
    const auto form = test::openMainWindow(workspace);
    QTest::mouseClick(control(*form, "L_nastr"), Qt::LeftButton);

    seams.nextFolders.enqueue(QStringLiteral("/srv/шаблоны"));
    QTest::mouseClick(control(*form, "Button1"), Qt::LeftButton);
    QCOMPARE(seams.messages.size(), 1);
    QVERIFY2(seams.lastMessage().contains(QStringLiteral("way.txt")), qPrintable(seams.lastMessage()));
    // The edit holds the folder for this run; the window goes on working.
    QCOMPARE(form->templateFolder(), QStringLiteral("/srv/шаблоны"));
    seams.nextFolders.enqueue(QStringLiteral("/srv/документы"));
    QTest::mouseClick(control(*form, "Button2"), Qt::LeftButton);
    QCOMPARE(seams.messages.size(), 1);
    QCOMPARE(workspace.readFile(QStringLiteral("way_doc.txt")), QByteArray("/srv/документы\r\n"));
}

void tst_MainWindow::storeFailureAtStartUpStillShowsTheWindow()
{
    test::FakeSeams seams;
    test::TemplateWorkspace workspace;
    const QByteArray foreign = QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(2000, 'x');
    workspace.writeFile(store::defaultDatabaseName(), foreign);

    const auto form = test::openMainWindow(workspace);
    QVERIFY(form->isVisible());
    QTRY_COMPARE(seams.messages.size(), 1);
    QVERIFY2(seams.lastMessage().contains(store::defaultDatabaseName()), qPrintable(seams.lastMessage()));
    QCOMPARE(workspace.readFile(store::defaultDatabaseName()), foreign);
    // The listing failed after the pages were hidden; the menu still works.
    QCOMPARE(visiblePages(*form), QString());
    QCOMPARE(bevelState(*form), QStringLiteral("01111"));
    QTest::mouseClick(control(*form, "L_help"), Qt::LeftButton);
    QCOMPARE(visiblePages(*form), QStringLiteral("P_help_act"));
}


// A template's document added by a save that died (an older version's, here) and new content
// that never took its place: the window, as it opens, clears them away.
void tst_MainWindow::openingClearsWhatADeadChangeLeft()
{
    test::FakeSeams seams;
    test::TemplateWorkspace workspace;
    workspace.addTemplates({{"Договор", "", store::clientKind()}});
    workspace.chooseTemplateFolder();
    workspace.writeFile(QStringLiteral("шаблоны/Договор.docx"), "договор");
    workspace.writeFile(QStringLiteral("шаблоны/.Договор.docx.editing"), "не дописан");
    workspace.writeFile(QStringLiteral("шаблоны/Брошенный.docx"), "без шаблона");
    const QString dropped = workspace.filePath(QStringLiteral("шаблоны/Брошенный.docx"));
    QVERIFY(::link(QFile::encodeName(dropped).constData(), QFile::encodeName(test::olderPendingPath(dropped)).constData()) == 0);

    const auto form = test::openMainWindow(workspace);
    QCOMPARE(QDir(workspace.templateFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Договор.docx")});
    QCOMPARE(entryCount(*form), 1);
    QTest::qWait(0);
    QVERIFY(seams.messages.isEmpty());
}

VORMID_TEST_MAIN(tst_MainWindow)
#include "tst_MainWindow.moc"
