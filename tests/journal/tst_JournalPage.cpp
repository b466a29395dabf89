// The main window's "Журнал" page through the real widgets: the list newest first with its
// search, template and period, the current row's buttons (a document that is gone greyed, its
// row kept), the keyboard, rows fetched as the list scrolls, "Заполнить снова" into the real
// filling window, "Выгрузить…" and "Очистить журнал…".

#include "generation/GenerationFixture.h"
#include "util/TestMain.h"

#include "app/TForm1.h"
#include "docx/DocxBuilder.h"
#include "generation/TForm3.h"
#include "store/JournalStore.h"
#include "store/TemplateStore.h"
#include "tables/TableFile.h"
#include "templates/DocumentJournal.h"
#include "templates/TemplateFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>

using namespace vormid;
using vormid::test::GenerationFixture;

namespace {

const QString kContract = QStringLiteral("Договор");
const QString kAct = QStringLiteral("Акт");

class Page
{
public:
    Page()
    {
        engine::DocxBuilder contract;
        contract.paragraph("Договор № <q1>: <q2> платит <q3>");
        f.addClientTemplate(kContract,
                            {{QStringLiteral("Договор"), {QStringLiteral("Номер договора")}, {QStringLiteral("Номер")}},
                             {QStringLiteral("Стороны"), {QStringLiteral("Заказчик")}},
                             {QStringLiteral("Цена"), {QStringLiteral("Сумма")}}},
                            contract);
        engine::DocxBuilder act;
        act.paragraph("Акт: <q1>");
        f.addClientTemplate(kAct, {{QStringLiteral("Работы"), {QStringLiteral("Исполнитель")}}}, act);
    }

    // A document saved as the filling window saves one, at the moment given.
    QString save(const QString& templateName, const QString& document, const QStringList& values,
                 const QDateTime& at = QDateTime::currentDateTime())
    {
        store::TemplateStore& store = f.form1().store();
        return templates::produceRecordedDocument(store, f.templates(), f.documents(),
                                                  templates::templateFields(store, templateName), document, values,
                                                  {templates::thisWorkstation(), at})
            .path;
    }

    // The main window on the page, shown, from the keyboard's Ctrl+5.
    void open()
    {
        TForm1& form = f.form1();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::keyClick(&form, Qt::Key_5, Qt::ControlModifier);
        QVERIFY(control<QWidget>("P_journal_act")->isVisible());
    }

    template <class T>
    T* control(const char* name)
    {
        return f.form1().findChild<T*>(QLatin1String(name));
    }
    QTableView* list() { return control<QTableView>("Tv_journal"); }
    QString cell(int row, int column) { return list()->model()->index(row, column).data().toString(); }
    // The list's rows as "document (date, number, template, values)".
    QStringList rows()
    {
        QStringList shown;
        for (int r = 0; r < list()->model()->rowCount(); ++r)
            shown << QStringLiteral("%1 (%2 %3 %4 %5)").arg(cell(r, 3), cell(r, 0), cell(r, 1), cell(r, 2), cell(r, 4));
        return shown;
    }
    QStringList documents()
    {
        QStringList shown;
        for (int r = 0; r < list()->model()->rowCount(); ++r)
            shown << cell(r, 3);
        return shown;
    }
    void choose(int row) { list()->setCurrentIndex(list()->model()->index(row, 0)); }
    void click(const char* button) { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }

    GenerationFixture f;
};

// Types text of any script, as a keyboard would (QTest::keyClicks knows ASCII only).
void type(QWidget* widget, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QDateTime on(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0));
}

} // namespace

class tst_JournalPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsNewestFirstAndFilters();
    void currentRowOpensAndShowsItsFolder();
    void keyboardAlone();
    void rowsFetchedAsTheListScrolls();
    void fillAgainInTheFillingWindow();
    void fillAgainAfterTheTemplateChanged();
    void exportsTheRowsShown();
    void clearsOlderRowsAfterAQuestion();
};

void tst_JournalPage::listsNewestFirstAndFilters()
{
    Page p;
    p.save(kContract, QStringLiteral("Договор Ромашка"), {QString(), QStringLiteral("ООО «Ромашка»"), QStringLiteral("100")},
           on(2025, 3, 5));
    p.save(kAct, QStringLiteral("Акт Ромашка"), {QStringLiteral("ИП Петров")}, on(2025, 12, 31));
    p.save(kContract, QStringLiteral("Договор Лютик"), {QString(), QStringLiteral("ООО «Лютик»"), QStringLiteral("200")},
           on(2026, 1, 10));
    p.open();
    QCOMPARE(p.f.form1().findChild<QWidget*>("P_journal")->graphicsEffect()->isEnabled(), false);
    QCOMPARE(p.rows(), (QStringList{"Договор Лютик (10.01.2026 1 Договор ООО «Лютик»; 200)",
                                    "Акт Ромашка (31.12.2025  Акт ИП Петров)",
                                    "Договор Ромашка (05.03.2025 1 Договор ООО «Ромашка»; 100)"}));
    QVERIFY(p.list()->model()->headerData(4, Qt::Horizontal).toString() == QStringLiteral("Значения"));

    // A search as it is typed, in any letter case.
    type(p.control<QLineEdit>("Ed_journal_search"), QStringLiteral("ромаш"));
    QCOMPARE(p.documents(), (QStringList{"Акт Ромашка", "Договор Ромашка"}));
    p.control<QLineEdit>("Ed_journal_search")->clear();
    // A template: the templates the rows name, by name.
    auto* templates = p.control<QComboBox>("Cb_journal_template");
    QCOMPARE(templates->count(), 3);
    QCOMPARE(templates->itemText(0), QStringLiteral("Все шаблоны"));
    QCOMPARE(templates->itemText(1), kAct);
    templates->setCurrentIndex(2);
    Q_EMIT templates->activated(2);
    QCOMPARE(p.documents(), (QStringList{"Договор Лютик", "Договор Ромашка"}));
    // A period: each end ticked on its own, its day included.
    p.control<QDateEdit>("De_journal_to")->setDate(QDate(2025, 12, 31));
    QCOMPARE(p.documents().size(), 2); // not ticked yet
    QTest::mouseClick(p.control<QCheckBox>("Chk_journal_to"), Qt::LeftButton);
    QCOMPARE(p.documents(), QStringList{"Договор Ромашка"});
    templates->setCurrentIndex(0);
    Q_EMIT templates->activated(0);
    QCOMPARE(p.documents(), (QStringList{"Акт Ромашка", "Договор Ромашка"}));
    p.control<QDateEdit>("De_journal_from")->setDate(QDate(2025, 12, 31));
    QTest::mouseClick(p.control<QCheckBox>("Chk_journal_from"), Qt::LeftButton);
    QCOMPARE(p.documents(), QStringList{"Акт Ромашка"});

    // Back on the page from the menu: the filter as it was, the rows read again.
    p.save(kAct, QStringLiteral("Акт Лютик"), {QStringLiteral("ООО «Лютик»")}, on(2025, 12, 31).addSecs(60));
    p.f.form1().P_helpClick();
    p.f.form1().P_journalClick();
    QCOMPARE(p.documents(), (QStringList{"Акт Лютик", "Акт Ромашка"}));
    QVERIFY(p.f.seams().messages.isEmpty());
}

void tst_JournalPage::currentRowOpensAndShowsItsFolder()
{
    Page p;
    const QString first = p.save(kAct, QStringLiteral("Первый"), {QStringLiteral("а")});
    const QString second = p.save(kAct, QStringLiteral("Второй"), {QStringLiteral("б")});
    p.open();
    QVERIFY(!p.control<QPushButton>("B_journal_open")->isEnabled()); // no row chosen yet
    p.choose(1);
    QVERIFY(p.control<QPushButton>("B_journal_open")->isEnabled());
    p.click("B_journal_open");
    p.click("B_journal_folder");
    QCOMPARE(p.f.seams().openedDocuments, QStringList{first});
    QCOMPARE(p.f.seams().openedFolders, QStringList{QFileInfo(first).absolutePath()});

    // A document that is gone: said so, nothing opened, the row stays, greyed.
    QVERIFY(QFile::remove(second));
    p.choose(0);
    p.click("B_journal_open");
    QCOMPARE(p.f.seams().messages.size(), 1);
    QVERIFY(p.f.seams().messages.first().startsWith(QStringLiteral("Документа «Второй» нет на месте")));
    QCOMPARE(p.f.seams().openedDocuments.size(), 1);
    QCOMPARE(p.documents(), (QStringList{"Второй", "Первый"}));
    QCOMPARE(p.list()->model()->index(0, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    QVERIFY(!p.list()->model()->index(1, 3).data(Qt::ForegroundRole).isValid());
    // Read again, it is greyed from the start.
    p.f.form1().P_journalClick();
    QCOMPARE(p.list()->model()->index(0, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
}

void tst_JournalPage::keyboardAlone()
{
    Page p;
    const QString first = p.save(kAct, QStringLiteral("Первый"), {QStringLiteral("а")});
    p.save(kAct, QStringLiteral("Второй"), {QStringLiteral("б")});
    p.open();
    QApplication::setActiveWindow(&p.f.form1());
    QVERIFY(QTest::qWaitForWindowActive(&p.f.form1()));
    // The page's controls follow the menu in Tab's order, the search first.
    QWidget* search = p.control<QWidget>("Ed_journal_search");
    p.control<QWidget>("P_journal")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(p.control<QWidget>("P_journal"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), search);
    // Down into the list, on its first row; Down again; Enter opens the document.
    QTest::keyClick(search, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), p.list());
    QCOMPARE(p.list()->currentIndex().row(), 0);
    QTest::keyClick(p.list(), Qt::Key_Down);
    QCOMPARE(p.list()->currentIndex().row(), 1);
    QTest::keyClick(p.list(), Qt::Key_Return);
    QCOMPARE(p.f.seams().openedDocuments, QStringList{first});
    QTest::keyClick(p.list(), Qt::Key_Home);
    QCOMPARE(p.list()->currentIndex().row(), 0);
    // Tab goes on to the row's buttons.
    QTest::keyClick(p.list(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), p.control<QWidget>("B_journal_open"));
}

void tst_JournalPage::rowsFetchedAsTheListScrolls()
{
    Page p;
    {
        store::TemplateStore& store = p.f.form1().store();
        store::TemplateStore::Transaction recording(store);
        for (int i = 1; i <= 450; ++i) {
            store::JournalEntry entry;
            entry.madeAt = on(2026, 1, 1).addSecs(i);
            entry.templateKey = 2;
            entry.templateName = kAct;
            entry.documentName = QStringLiteral("Акт %1").arg(i);
            entry.documentPath = QStringLiteral("/нет/Акт %1.docx").arg(i);
            store.journal().record(entry);
        }
        recording.commit();
    }
    p.open();
    QCOMPARE(p.list()->model()->rowCount(), 200);
    QCOMPARE(p.cell(0, 3), QStringLiteral("Акт 450"));
    // Scrolled to its end, the list reads the next page.
    QTRY_VERIFY(p.list()->verticalScrollBar()->maximum() > 0);
    p.list()->verticalScrollBar()->setValue(p.list()->verticalScrollBar()->maximum());
    QTRY_COMPARE(p.list()->model()->rowCount(), 400);
    // End: the last row read, and the rest behind it.
    p.list()->setFocus();
    QTest::keyClick(p.list(), Qt::Key_End);
    QCOMPARE(p.list()->currentIndex().row(), 399);
    QTRY_COMPARE(p.list()->model()->rowCount(), 450);
    QCOMPARE(p.cell(449, 3), QStringLiteral("Акт 1"));
}

void tst_JournalPage::fillAgainInTheFillingWindow()
{
    Page p;
    p.save(kContract, QStringLiteral("Ромашка"), {QString(), QStringLiteral("ООО «Ромашка»"), QStringLiteral("150000")});
    p.open();
    p.choose(0);
    QStringList seen;
    QTimer::singleShot(0, &p.f.form3(), [&] {
        // The filling window of the template, its fields given the document's values and the
        // next free number.
        for (QLineEdit* edit : p.f.fieldEdits())
            seen << edit->text();
        seen << QString::number(p.f.control<QLabel>("L_saved")->isVisible());
        p.f.control<QLineEdit>("Ed_naz")->setText(QStringLiteral("Ромашка 2"));
        p.f.click("Button3");
        p.f.click("Button4");
    });
    p.click("B_journal_refill");
    QCOMPARE(seen, (QStringList{"2", "ООО «Ромашка»", "150000", "0"}));
    QVERIFY2(p.f.seams().messages.isEmpty(), qPrintable(p.f.seams().messages.join(u'\n')));
    // The document made there comes first.
    QCOMPARE(p.documents(), (QStringList{"Ромашка 2", "Ромашка"}));
    QCOMPARE(p.cell(0, 1), QStringLiteral("2"));
}

void tst_JournalPage::fillAgainAfterTheTemplateChanged()
{
    Page p;
    p.save(kContract, QStringLiteral("Ромашка"), {QString(), QStringLiteral("ООО «Ромашка»"), QStringLiteral("150000")});
    // The template now: "Сумма" gone, "Срок" new, "Заказчик" moved to another category.
    store::TemplateStore& store = p.f.form1().store();
    const qint64 key = store.template_keys(kContract).value(0);
    store.remove_categories(key);
    store.add_field_of_type(store.add_category(key, QStringLiteral("Договор")), QStringLiteral("Номер договора"),
                            QStringLiteral("Номер"));
    const qint64 sides = store.add_category(key, QStringLiteral("Заказ"));
    store.add_field(sides, QStringLiteral("Заказчик"));
    store.add_field(sides, QStringLiteral("Срок"));
    p.open();
    p.choose(0);
    QStringList seen;
    QString line;
    QTimer::singleShot(0, &p.f.form3(), [&] {
        for (QLineEdit* edit : p.f.fieldEdits())
            seen << edit->text();
        line = QTextDocumentFragment::fromHtml(p.f.control<QLabel>("L_saved")->text()).toPlainText();
        p.f.click("Button4");
    });
    p.click("B_journal_refill");
    QCOMPARE(seen, (QStringList{"2", "ООО «Ромашка»", ""}));
    QCOMPARE(line, QStringLiteral("В шаблоне нет полей для значений: Цена: Сумма: «150000»"));

    // A template that is gone cannot be filled again; its rows stay.
    store.remove_template(key);
    p.f.form1().P_journalClick();
    p.choose(0);
    p.click("B_journal_refill");
    QCOMPARE(p.f.seams().messages,
             QStringList{"Шаблона «Договор» больше нет в каталоге: заполнить документ снова не по чему"});
    QCOMPARE(p.documents(), QStringList{"Ромашка"});
}

void tst_JournalPage::exportsTheRowsShown()
{
    Page p;
    p.save(kContract, QStringLiteral("Ромашка"), {QString(), QStringLiteral("ООО «Ромашка»"), QStringLiteral("150000")});
    p.save(kAct, QStringLiteral("Акт"), {QStringLiteral("ИП Петров")});
    p.open();
    type(p.control<QLineEdit>("Ed_journal_search"), QStringLiteral("ромашка"));
    const QString path = p.f.root() + QStringLiteral("/реестр");
    p.f.seams().nextSaveFiles.enqueue(path);
    p.click("B_journal_export");
    QCOMPARE(p.f.seams().saveSuggestions, QStringList{p.f.documents() + QStringLiteral("/Журнал документов.xlsx")});
    QCOMPARE(p.f.seams().messages, QStringList{QStringLiteral("Журнал выгружен: документов 1 — %1.xlsx").arg(path)});
    const tables::Table read = tables::readTableFile(path + QStringLiteral(".xlsx"));
    QCOMPARE(read.rows.size(), 2);
    QCOMPARE(read.rows[0].cells,
             (QStringList{"Дата", "Номер", "Шаблон", "Документ", "Пользователь", "Номер договора", "Заказчик", "Сумма"}));
    QCOMPARE(read.rows[1].cells.mid(1), (QStringList{"1", "Договор", "Ромашка", templates::thisWorkstation().user, "1",
                                                     "ООО «Ромашка»", "150000"}));
    // Cancelled, nothing is written.
    p.click("B_journal_export");
    QCOMPARE(p.f.seams().messages.size(), 1);
}

void tst_JournalPage::clearsOlderRowsAfterAQuestion()
{
    Page p;
    p.save(kAct, QStringLiteral("Старый"), {QStringLiteral("а")}, on(2024, 5, 1));
    p.save(kAct, QStringLiteral("Новый"), {QStringLiteral("б")}, on(2025, 5, 1));
    p.open();
    // Asked, and answered "Нет": nothing goes.
    p.f.seams().nextDates.enqueue(QDate(2025, 1, 1));
    p.click("B_journal_clear");
    QCOMPARE(p.f.seams().questions.size(), 1);
    QVERIFY(p.f.seams().questions.first().contains(QStringLiteral("до 01.01.2025 (записей: 1)")));
    QCOMPARE(p.documents(), (QStringList{"Новый", "Старый"}));
    // "Да": the older row goes, its document stays.
    p.f.seams().nextDates.enqueue(QDate(2025, 1, 1));
    p.f.seams().nextAnswers.enqueue(true);
    p.click("B_journal_clear");
    QCOMPARE(p.documents(), QStringList{"Новый"});
    QCOMPARE(p.f.seams().messages, QStringList{"Удалено записей из журнала: 1"});
    QVERIFY(QFile::exists(p.f.documents() + QStringLiteral("/Акт/Старый.docx")));
    // Nothing before the day: said so, not asked.
    p.f.seams().nextDates.enqueue(QDate(2025, 1, 1));
    p.click("B_journal_clear");
    QCOMPARE(p.f.seams().questions.size(), 2);
    QCOMPARE(p.f.seams().messages.last(), QStringLiteral("В журнале нет записей о документах, сделанных до 01.01.2025"));
}

VORMID_TEST_MAIN(tst_JournalPage)
#include "tst_JournalPage.moc"
