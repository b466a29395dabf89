// Editing and deleting a stored template in the registration window, opened from its
// catalogue entry: the window filled as the template was entered, its changes saved through
// the template operations, a failed save that keeps what was typed, and deleting.

#include "registration/RegistrationFixture.h"
#include "util/MainWindow.h"
#include "util/RefuseStatements.h"
#include "util/TestData.h"
#include "util/ShownText.h"
#include "util/TestMain.h"

#include "store/TemplateStore.h"
#include "templates/AnchorReport.h"
#include "templates/TemplateEditing.h"
#include "templates/TemplateRegistration.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace vormid;
using vormid::test::RegistrationFixture;

namespace {

// Every block as the user sees it: its place, then each control's place and text (a label's
// or an edit's), in child order; the "×" of a stored category are left out.
QStringList layoutOf(const RegistrationFixture& f)
{
    QStringList lines;
    for (ui::Panel* block : f.blocks()) {
        lines << QStringLiteral("block %1 %2 %3").arg(ui::tagOf(block)).arg(block->y()).arg(block->height());
        for (QWidget* control : ui::childrenOfKind<QWidget>(block)) {
            if (qobject_cast<QToolButton*>(control))
                continue;
            QString text;
            if (auto* label = qobject_cast<QLabel*>(control))
                text = label->text();
            else if (auto* edit = qobject_cast<QLineEdit*>(control))
                text = edit->text();
            else if (auto* button = qobject_cast<QPushButton*>(control))
                text = button->text();
            else if (auto* box = qobject_cast<QCheckBox*>(control))
                text = box->text() + (box->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]"));
            lines << QStringLiteral("  %1,%2 %3").arg(control->x()).arg(control->y()).arg(text);
        }
    }
    return lines;
}

// The template as stored, on one line.
QString storedText(RegistrationFixture& f, qint64 key)
{
    const templates::NewTemplate t = templates::storedTemplate(f.form1->store(), f.folder, key);
    QStringList parts{t.name, t.description};
    for (const templates::NewCategory& category : t.categories)
        parts << category.name + (category.repeating ? QStringLiteral("*") : QString()) + QLatin1Char(':')
                     + category.fields.join(QLatin1Char(','));
    return parts.join(QLatin1Char('|'));
}

// Runs action once the modal window is shown; a window that the action left open is closed,
// so that a failing test never waits for it.
void whenShown(QDialog* window, const std::function<void()>& action)
{
    // The caller sets this up before it opens the window, because opening a modal window blocks
    // until it closes; the timer then fires inside the window's own event loop. The lambda holds a
    // copy of action, so the caller's function object may be gone by then. With window as the
    // context, the timer is dropped if the window is destroyed first.
    QTimer::singleShot(10, window, [window, action] {
        if (!window->isVisible()) {
            // Not shown yet: tries again in another 10 ms.
            whenShown(window, action);
            return;
        }
        action();
        if (window->isVisible())
            window->reject();
    });
}

} // namespace

class tst_EditingWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void filledAsEntered();
    void savedWithTheSameControls();
    void fieldKindsKeptThroughEditing();
    void failedSaveKeepsWhatWasTyped();
    void fieldsAgainstAnchors();
    void kindsOfFields();
    void deleting_data();
    void deleting();
    void standardTemplate();
    void newDocumentOfAnotherFormat();
    void fromTheCatalogue();
    void longNamesFitAndNothingOverlaps();

private:
    // Registers "Договор" (A: a1, a2; B: b1, a repeating category) through the window as a user
    // would; its layout as entered, before the window closed.
    static QStringList registerContract(RegistrationFixture& f)
    {
        f.form2->show();
        f.control<QLineEdit>("Ed_naz")->setText(QStringLiteral("Договор"));
        f.control<QPlainTextEdit>("M_opis")->setPlainText(QStringLiteral("услуги"));
        f.addCategory(QStringLiteral("A"), {QStringLiteral("a1"), QStringLiteral("a2")});
        f.addCategory(QStringLiteral("B"), {QStringLiteral("b1")});
        QTest::mouseClick(f.blocks().at(1)->findChild<QCheckBox*>(QStringLiteral("table_category")), Qt::LeftButton);
        // The table's anchor <q3> in a row of a table, as it must stand.
        const QString document = QFileInfo(f.source).dir().filePath(QStringLiteral("Договор с таблицей.docx"));
        engine::DocxBuilder().paragraph("<q1>|<q2>").tableCell("<q3>").save(templates::toFsPath(document));
        f.load(document);
        RegistrationFixture::deleteLater();
        const QStringList layout = layoutOf(f);
        f.control<QPushButton>("Bt_creates")->click();
        return layout;
    }

    static qint64 keyOf(RegistrationFixture& f, const QString& name)
    {
        // Gives 0 if no template has the name, and the first key if several share it.
        return f.form1->store().template_keys(name).value(0);
    }

    // Registers "Договор" and opens it for editing in the shown window; its key.
    static qint64 editContract(RegistrationFixture& f)
    {
        registerContract(f);
        const qint64 key = keyOf(f, QStringLiteral("Договор"));
        // The key exists only after the registration above has been saved. Editing is started
        // before the window is shown, so that it appears filled with the template and not as an
        // empty form.
        f.form2->startEditing(key);
        f.form2->show();
        RegistrationFixture::deleteLater();
        return key;
    }

    QTemporaryDir m_dataHome; // the desktop's trash lies under it
};

void tst_EditingWindow::initTestCase()
{
    // The desktop's trash is the folder Trash under XDG_DATA_HOME. Without this line the deleting
    // tests would put their documents into the trash of whoever runs them.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
}

void tst_EditingWindow::filledAsEntered()
{
    RegistrationFixture f;
    const QStringList entered = registerContract(f);
    QVERIFY(!f.form2->isVisible());

    f.form2->startEditing(keyOf(f, QStringLiteral("Договор")));
    f.form2->show();
    RegistrationFixture::deleteLater();
    QCOMPARE(f.form2->windowTitle(), QStringLiteral("Изменение шаблона"));
    QCOMPARE(f.control<QLineEdit>("Ed_naz")->text(), QStringLiteral("Договор"));
    QCOMPARE(f.control<QPlainTextEdit>("M_opis")->toPlainText(), QStringLiteral("услуги"));
    // Its document is the loaded source.
    QCOMPARE(f.control<QLineEdit>("Ed_way")->text(), f.folder + QStringLiteral("/Договор.docx"));
    QVERIFY(!f.control("Ed_way")->isEnabled());
    QVERIFY(f.form2->way_c());
    QVERIFY(f.form2->cat_c());
    // The blocks where entering them put them, with the same names; the "×" beside.
    QCOMPARE(layoutOf(f), entered);
    QCOMPARE(f.lastBlock()->findChildren<QToolButton*>().size(), 0);
    QCOMPARE(f.blocks().at(0)->findChildren<QToolButton*>().size(), 3);
    QVERIFY(f.control("Bt_delete")->isVisible());
    QCOMPARE(f.control<QPushButton>("Bt_creates")->text(), QStringLiteral("Сохранить"));

    // "Отмена" changes nothing, and the window registers again afterwards.
    f.control<QLineEdit>("Ed_naz")->setText(QStringLiteral("Другое"));
    f.control<QPushButton>("Bt_exit")->click();
    f.form2->finishEditing();
    QCOMPARE(storedText(f, keyOf(f, QStringLiteral("Договор"))), QStringLiteral("Договор|услуги|A:a1,a2|B*:b1"));
    QCOMPARE(f.form2->editResult(), TForm2::EditResult::Unchanged);
    f.form2->show();
    QCOMPARE(f.form2->windowTitle(), QStringLiteral("Внесение шаблона"));
    QCOMPARE(f.blocks().size(), 1);
    QVERIFY(!f.control("Bt_delete")->isVisible());
}

void tst_EditingWindow::savedWithTheSameControls()
{
    RegistrationFixture f;
    const qint64 key = editContract(f);
    const int secondBlockY = ui::tagOf(f.blocks().at(1));

    f.control<QLineEdit>("Ed_naz")->setText(QStringLiteral("Договор поставки"));
    // a1 removed: the rows below it and the blocks below move up a row.
    f.blocks().at(0)->findChildren<QToolButton*>(QStringLiteral("remove_pole")).first()->click();
    RegistrationFixture::deleteLater();
    QCOMPARE(RegistrationFixture::fieldEdits(f.blocks().at(0)).size(), 1);
    QCOMPARE(RegistrationFixture::fieldEdits(f.blocks().at(0)).first()->y(), 60);
    QCOMPARE(ui::tagOf(f.blocks().at(1)), secondBlockY - 30);
    // b1 renamed in place, category B renamed, a new category entered below.
    RegistrationFixture::fieldEdits(f.blocks().at(1)).first()->setText(QStringLiteral("Сумма"));
    f.blocks().at(1)->findChild<QLineEdit*>(QStringLiteral("ed_name_category"))->setText(QStringLiteral("Б"));
    f.addCategory(QStringLiteral("C"), {QStringLiteral("c1")});
    // The table moves from B to the new category.
    QTest::mouseClick(f.blocks().at(1)->findChild<QCheckBox*>(QStringLiteral("table_category")), Qt::LeftButton);
    QTest::mouseClick(f.blocks().at(2)->findChild<QCheckBox*>(QStringLiteral("table_category")), Qt::LeftButton);
    f.control<QPushButton>("Bt_creates")->click();

    QVERIFY(f.seams.messages.isEmpty());
    QVERIFY(!f.form2->isVisible());
    QCOMPARE(f.form2->editResult(), TForm2::EditResult::Saved);
    QCOMPARE(storedText(f, key), QStringLiteral("Договор поставки|услуги|A:a2|Б:Сумма|C*:c1"));
    QVERIFY(QFile::exists(f.folder + QStringLiteral("/Договор поставки.docx")));
    QVERIFY(!QFile::exists(f.folder + QStringLiteral("/Договор.docx")));
}

// A field's kind chosen in its box is stored, shown again for editing and kept by a save.
void tst_EditingWindow::fieldKindsKeptThroughEditing()
{
    RegistrationFixture f;
    f.form2->show();
    f.control<QLineEdit>("Ed_naz")->setText(QStringLiteral("Договор"));
    f.control<QPlainTextEdit>("M_opis")->setPlainText(QStringLiteral("услуги"));
    f.addCategory(QStringLiteral("A"), {QStringLiteral("Номер договора"), QStringLiteral("a2")});
    f.addCategory(QStringLiteral("B"), {QStringLiteral("b1")});
    f.blocks().at(0)->findChildren<QComboBox*>(QStringLiteral("type_pole")).first()->setCurrentText(QStringLiteral("Номер"));
    f.load(f.source);
    RegistrationFixture::deleteLater();
    f.control<QPushButton>("Bt_creates")->click();
    QVERIFY2(f.seams.messages.isEmpty(), qPrintable(f.seams.messages.join('\n') + f.seams.questions.join('\n')));
    const qint64 key = keyOf(f, QStringLiteral("Договор"));
    const auto kinds = [&f, key] {
        QStringList stored;
        for (const templates::NewCategory& category : templates::storedTemplate(f.form1->store(), f.folder, key).categories)
            stored << category.types;
        return stored;
    };
    QCOMPARE(kinds(), (QStringList{"Номер", "Текст", "Текст"}));

    f.form2->startEditing(key);
    f.form2->show();
    RegistrationFixture::deleteLater();
    QStringList shown;
    for (ui::Panel* block : f.blocks()) {
        for (QComboBox* box : block->findChildren<QComboBox*>(QStringLiteral("type_pole")))
            shown << box->currentText();
    }
    QCOMPARE(shown, (QStringList{"Номер", "Текст", "Текст"}));
    // Saved with another field renamed and the kinds as they are, one changed.
    RegistrationFixture::fieldEdits(f.blocks().at(0)).last()->setText(QStringLiteral("Заказчик"));
    f.blocks().at(1)->findChild<QComboBox*>(QStringLiteral("type_pole"))->setCurrentText(QStringLiteral("Номер"));
    f.control<QPushButton>("Bt_creates")->click();
    QVERIFY(f.seams.messages.isEmpty());
    QCOMPARE(kinds(), (QStringList{"Номер", "Текст", "Номер"}));
}

void tst_EditingWindow::failedSaveKeepsWhatWasTyped()
{
    RegistrationFixture f;
    const qint64 key = editContract(f);
    test::refuseStatements(f.dir.filePath(store::defaultDatabaseName()), QStringLiteral("INSERT ON poles"));
    f.control<QLineEdit>("Ed_naz")->setText(QStringLiteral("Акт"));
    const QStringList typed = layoutOf(f);

    f.control<QPushButton>("Bt_creates")->click();
    QCOMPARE(f.seams.messages.size(), 1);
    QVERIFY2(f.seams.lastMessage().contains(QStringLiteral("диск переполнен")), qPrintable(f.seams.lastMessage()));
    QVERIFY(f.form2->isVisible());
    QCOMPARE(f.control<QLineEdit>("Ed_naz")->text(), QStringLiteral("Акт"));
    QCOMPARE(layoutOf(f), typed);
    QCOMPARE(storedText(f, key), QStringLiteral("Договор|услуги|A:a1,a2|B*:b1"));
    QVERIFY(QFile::exists(f.folder + QStringLiteral("/Договор.docx")));
    QVERIFY(!QFile::exists(f.folder + QStringLiteral("/Акт.docx")));
}

// The anchor line and the question on saving follow the edited fields as they follow entered ones.
void tst_EditingWindow::fieldsAgainstAnchors()
{
    RegistrationFixture f;
    const qint64 key = editContract(f);
    auto* line = f.control<QLabel>("L_yakor");
    QVERIFY2(line->toolTip().contains(QStringLiteral("<q1>–<q3>")), qPrintable(line->toolTip()));
    QVERIFY2(!line->toolTip().contains(QStringLiteral("нет пол")), qPrintable(line->toolTip()));
    // A table whose anchors stand outside a table's row is told as soon as it is ticked.
    auto* table = f.blocks().at(0)->findChild<QCheckBox*>(QStringLiteral("table_category"));
    QTest::mouseClick(table, Qt::LeftButton);
    QVERIFY2(line->toolTip().contains(QStringLiteral("Якоря таблицы «A» должны стоять в одной строке таблицы документа, а "
                                                     "<q1>, <q2> — вне таблицы")),
             qPrintable(line->toolTip()));
    QTest::mouseClick(table, Qt::LeftButton);
    QVERIFY2(!line->toolTip().contains(QStringLiteral("Якоря таблицы")), qPrintable(line->toolTip()));

    f.blocks().at(0)->findChildren<QToolButton*>(QStringLiteral("remove_pole")).first()->click();
    RegistrationFixture::deleteLater();
    QVERIFY2(line->toolTip().contains(QStringLiteral("Полей: 2, якорей: 3")), qPrintable(line->toolTip()));

    f.seams.nextAnswers.enqueue(false);
    f.control<QPushButton>("Bt_creates")->click();
    QCOMPARE(f.seams.questions.size(), 1);
    QVERIFY(f.seams.questions.first().startsWith(QStringLiteral("Поля шаблона и якоря документа не совпадают")));
    QVERIFY(f.form2->isVisible());
    QCOMPARE(storedText(f, key), QStringLiteral("Договор|услуги|A:a1,a2|B*:b1"));

    f.seams.nextAnswers.enqueue(true);
    f.control<QPushButton>("Bt_creates")->click();
    QVERIFY(!f.form2->isVisible());
    QCOMPARE(storedText(f, key), QStringLiteral("Договор|услуги|A:a2|B*:b1"));
}

// The kind of each field, chosen in its type box, is stored as its name and shown again when
// the template is edited; the anchor line says which forms do not suit their field's kind.
void tst_EditingWindow::kindsOfFields()
{
    RegistrationFixture f;
    const QString source = f.dir.filePath(QStringLiteral("Формы.docx"));
    engine::DocxBuilder().paragraph("<q1:родительный> <q2:сумма прописью> <q3:прописю>").save(templates::toFsPath(source));
    f.form2->show();
    f.control<QLineEdit>("Ed_naz")->setText(QStringLiteral("Договор"));
    f.control<QPlainTextEdit>("M_opis")->setPlainText(QStringLiteral("услуги"));
    f.addCategory(QStringLiteral("Стороны"), {QStringLiteral("Директор"), QStringLiteral("Сумма"), QStringLiteral("Срок")});
    f.load(source);
    const auto typeBoxes = [&](int block) { return f.blocks().at(block)->findChildren<QComboBox*>(QStringLiteral("type_pole")); };
    auto* line = f.control<QLabel>("L_yakor");
    typeBoxes(0).at(1)->setCurrentText(QStringLiteral("ФИО"));
    QVERIFY2(line->toolTip().contains(QStringLiteral("<q2:сумма прописью> у поля вида «ФИО»")), qPrintable(line->toolTip()));
    QVERIFY2(line->toolTip().contains(QStringLiteral("Неверный якорь «<q3:прописю>» (основной текст): неизвестная форма")),
             qPrintable(line->toolTip()));
    typeBoxes(0).at(0)->setCurrentText(QStringLiteral("ФИО"));
    typeBoxes(0).at(1)->setCurrentText(QStringLiteral("Сумма"));
    typeBoxes(0).at(2)->setCurrentText(QStringLiteral("Дата"));
    QVERIFY2(!line->toolTip().contains(QStringLiteral("у поля вида")), qPrintable(line->toolTip()));
    f.seams.nextAnswers.enqueue(true); // saved with the unknown form
    f.control<QPushButton>("Bt_creates")->click();
    QVERIFY(!f.form2->isVisible());
    const qint64 key = keyOf(f, QStringLiteral("Договор"));
    const auto storedTypes = [&] {
        return templates::storedTemplate(f.form1->store(), f.folder, key).categories.value(0).types;
    };
    QCOMPARE(storedTypes(), (QStringList{"ФИО", "Сумма", "Дата"}));

    // A type this program does not know is shown as it is stored and kept.
    const qint64 category = f.form1->store().list_categories_of(key).first().id;
    f.form1->store().add_field_of_type(category, QStringLiteral("Номер договора"), QStringLiteral("Номер"));
    f.form2->startEditing(key);
    f.form2->show();
    RegistrationFixture::deleteLater();
    QStringList shown;
    for (QComboBox* box : typeBoxes(0))
        shown << box->currentText();
    QCOMPARE(shown, (QStringList{"ФИО", "Сумма", "Дата", "Номер"}));
    typeBoxes(0).at(2)->setCurrentText(QStringLiteral("Многострочный текст"));
    f.seams.nextAnswers.enqueue(true);
    f.control<QPushButton>("Bt_creates")->click();
    QVERIFY(!f.form2->isVisible());
    QCOMPARE(storedTypes(), (QStringList{"ФИО", "Сумма", "Многострочный текст", "Номер"}));
}

void tst_EditingWindow::deleting_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("byEnter"); // the button focused and Enter pressed, or clicked
    QTest::newRow("Да") << true << false;
    QTest::newRow("Нет") << false << false;
    QTest::newRow("Enter, then Да") << true << true;
}

void tst_EditingWindow::deleting()
{
    QFETCH(bool, yes);
    QFETCH(bool, byEnter);
    QVERIFY(QDir(m_dataHome.filePath(QStringLiteral("Trash"))).removeRecursively());
    RegistrationFixture f;
    const qint64 key = editContract(f);
    f.seams.nextAnswers.enqueue(yes);

    auto* deleteButton = f.control<QPushButton>("Bt_delete");
    if (byEnter) {
        deleteButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(deleteButton, Qt::Key_Return);
    } else {
        deleteButton->click();
    }
    QCOMPARE(f.seams.questions,
             QStringList{QStringLiteral("Удалить шаблон «Договор»? Его документ будет перемещён в корзину.")});
    QCOMPARE(f.form2->isVisible(), !yes);
    QCOMPARE(f.form1->store().find_template(key).has_value(), !yes);
    QCOMPARE(QFile::exists(f.folder + QStringLiteral("/Договор.docx")), !yes);
    QCOMPARE(QFile::exists(m_dataHome.filePath(QStringLiteral("Trash/files/Договор.docx"))), yes);
    QCOMPARE(f.form2->editResult(), yes ? TForm2::EditResult::Deleted : TForm2::EditResult::Unchanged);
}

void tst_EditingWindow::standardTemplate()
{
    RegistrationFixture f;
    // Registered through the template operations with the standard kind and no categories, then
    // opened in the window like the contract.
    templates::registerTemplate(f.form1->store(), f.folder,
                                {QStringLiteral("Приказ"), QStringLiteral("кадры"), store::standardKind(), {}, f.source},
                                templates::SourceCopy::Verbatim);
    const QString replacement = f.dir.filePath(QStringLiteral("новый приказ.docx"));
    // Its content differs from the source registered above, so the comparison of bytes at the end
    // can tell whether the document was replaced.
    engine::DocxBuilder().paragraph("новый").save(templates::toFsPath(replacement));
    const qint64 key = keyOf(f, QStringLiteral("Приказ"));
    f.form2->startEditing(key);
    f.form2->show();
    // Name, description and document only.
    QVERIFY(!f.control("P_cat")->isEnabled());
    f.control<QPlainTextEdit>("M_opis")->setPlainText(QStringLiteral("приём на работу"));
    // Choosing a file only fills in its path; it has to be loaded with Bt_podg before the save can
    // use it.
    f.seams.nextFiles.enqueue(replacement);
    f.control<QPushButton>("Bt_obzor")->click();
    f.control<QPushButton>("Bt_podg")->click();
    f.control<QPushButton>("Bt_creates")->click();

    QVERIFY(f.seams.messages.isEmpty());
    QVERIFY(!f.form2->isVisible());
    QCOMPARE(storedText(f, key), QStringLiteral("Приказ|приём на работу"));
    // Saving through the window must not turn the template into a client one.
    QCOMPARE(f.form1->store().get_template_kind(QStringLiteral("Приказ")), store::standardKind());
    QFile document(templates::templateDocumentPath(f.folder, store::standardKind(), QStringLiteral("Приказ")));
    QFile source(replacement);
    // Both files must open, or two empty reads would compare as equal.
    QVERIFY(document.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
    QCOMPARE(document.readAll(), source.readAll());
    // The category area is needed again for the next registration, so ending the edit has to
    // enable it.
    f.form2->finishEditing();
    QVERIFY(f.control("P_cat")->isEnabled());
}

// A new document of another word processor is converted as it is loaded, and its conversion
// replaces the template's document; the user's file stays as it was.
void tst_EditingWindow::newDocumentOfAnotherFormat()
{
    RegistrationFixture f;
    const qint64 key = editContract(f);
    const QString doc = f.dir.filePath(QStringLiteral("новый договор.doc"));
    QVERIFY(test::copyTestData(QStringLiteral("договор.doc"), doc));
    QFile original(doc);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    // Its two anchors for the first two fields: the third goes.
    f.blocks().at(1)->findChild<QToolButton*>(QStringLiteral("remove_category"))->click();
    RegistrationFixture::deleteLater();
    f.seams.nextFiles.enqueue(doc);
    f.control<QPushButton>("Bt_obzor")->click();
    f.control<QPushButton>("Bt_podg")->click();
    QCOMPARE(f.seams.messages.size(), 1);
    QVERIFY2(f.seams.lastMessage().contains(QStringLiteral("преобразовал")), qPrintable(f.seams.lastMessage()));
    f.control<QPushButton>("Bt_creates")->click();

    QCOMPARE(f.seams.questions, QStringList());
    QVERIFY(!f.form2->isVisible());
    QCOMPARE(f.form2->editResult(), TForm2::EditResult::Saved);
    QCOMPARE(storedText(f, key), QStringLiteral("Договор|услуги|A:a1,a2"));
    try {
        QCOMPARE(templates::scanDocument(f.folder + QStringLiteral("/Договор.docx")).counts(),
                 (std::map<unsigned, std::size_t>{{1, 1}, {2, 1}}));
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    original.seek(0);
    QCOMPARE(original.readAll(), bytes);
}

void tst_EditingWindow::fromTheCatalogue()
{
    // An older catalogue: two templates named "Акт". The entry clicked is the one edited.
    RegistrationFixture f;
    registerContract(f);
    store::TemplateStore& store = f.form1->store();
    // Added straight to the store, which accepts the same name twice. From here on only the key
    // tells the two apart.
    const qint64 first = store.add_template(QStringLiteral("Акт"), QStringLiteral("первый"));
    const qint64 second = store.add_template(QStringLiteral("Акт"), QStringLiteral("второй"));
    for (const qint64 key : {first, second})
        store.add_field(store.add_category(key, QStringLiteral("Стороны")), QStringLiteral("Заказчик"));
    QVERIFY(QFile::copy(f.source, f.folder + QStringLiteral("/Акт.docx"))); // the document both share
    f.form1->show();
    f.form1->B_ollClick();
    QCOMPARE(test::catalogueEntryNames(*f.form1), (QStringList{"Договор", "Акт", "Акт"}));

    const auto pressEdit = [&f](int entry, const std::function<void()>& inWindow) {
        // Set up before the click, which does not return until the window has closed.
        whenShown(f.form2.get(), inWindow);
        // Looked up on each call, because the catalogue's entries change after a save or a
        // deletion.
        QWidget* pod = test::catalogueEntries(*f.form1).at(entry);
        QTest::mouseMove(pod, QPoint(5, 5));
        auto* red = qobject_cast<QPushButton*>(pod->children().at(2));
        // The button is found by its position among the entry's children; its text confirms that
        // it is the right one.
        QCOMPARE(red->text(), QStringLiteral("Редактировать"));
        QTest::mouseClick(red, Qt::LeftButton);
        RegistrationFixture::deleteLater();
    };
    // Entry 2 is the second "Акт". An edit that looked the template up by name could change the
    // first one instead.
    pressEdit(2, [&f] {
        f.control<QLineEdit>("Ed_naz")->setText(QStringLiteral("Акт 2"));
        f.control<QPlainTextEdit>("M_opis")->setPlainText(QStringLiteral("изменён"));
        f.seams.nextAnswers.enqueue(true); // one field for three anchors: saved all the same
        f.control<QPushButton>("Bt_creates")->click();
    });
    QCOMPARE(f.seams.messages, QStringList());
    // The catalogue shows the new name without B_ollClick being called again, and the other "Акт"
    // is untouched.
    QCOMPARE(test::catalogueEntryNames(*f.form1), (QStringList{"Договор", "Акт", "Акт 2"}));
    QCOMPARE(store.find_template(first)->name, QStringLiteral("Акт"));
    QCOMPARE(store.find_template(second)->description, QStringLiteral("изменён"));

    // The answer to the question that deleting asks.
    f.seams.nextAnswers.enqueue(true);
    pressEdit(0, [&f] { f.control<QPushButton>("Bt_delete")->click(); });
    QCOMPARE(test::catalogueEntryNames(*f.form1), (QStringList{"Акт", "Акт 2"}));
    // The catalogue is laid out anew after the deletion, with the entry that is now first at 110.
    QCOMPARE(test::catalogueEntries(*f.form1).at(0)->y(), 110);
    QVERIFY(store.template_keys(QStringLiteral("Договор")).isEmpty());
    QVERIFY(f.seams.messages.isEmpty());
}

// The heights of the runs of rows of image that hold ink (text), top to bottom.
QList<int> inkBands(const QImage& image)
{
    QList<int> bands;
    int run = 0;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 128;
        if (ink) {
            ++run;
        } else if (run > 0) {
            bands << run;
            run = 0;
        }
    }
    if (run > 0)
        bands << run;
    return bands;
}

// A stored template of 17 fields with long names, opened for editing: names from their start,
// the description on whole lines, the anchor line clear of the captions below it, and no two
// texts on top of or against each other, wherever the blocks stand.
void tst_EditingWindow::longNamesFitAndNothingOverlaps()
{
    RegistrationFixture f;
    store::TemplateStore& store = f.form1->store();
    const QString name = QStringLiteral("Договор оказания консультационных услуг в области бухгалтерского учёта");
    // Capitals without descenders: every line's ink is as high as every other's.
    const qint64 key = store.add_template(name, QStringLiteral("ПЕРВАЯ СТРОКА\nВТОРАЯ СТРОКА\nТРЕТЬЯ"));
    int k = 0;
    for (const int count : {3, 2, 1, 5, 4, 2}) {
        const qint64 category = store.add_category(
            key, QStringLiteral("Сведения о представителе заказчика по доверенности, раздел %1").arg(k));
        for (int j = 0; j < count; ++j)
            store.add_field(category, QStringLiteral("Представитель заказчика по доверенности, поле %1").arg(++k));
    }
    QVERIFY(QFile::copy(f.source, f.folder + QLatin1Char('/') + name + QStringLiteral(".docx")));
    f.form2->startEditing(key);
    f.form2->show();
    RegistrationFixture::deleteLater();

    auto* bar = f.control<QScrollBar>("ScrollBar1");
    for (const int value : {0, bar->maximum()}) {
        bar->setValue(value);
        const QStringList overlapping = test::overlappingTexts(*f.form2);
        QVERIFY2(overlapping.isEmpty(), qPrintable(overlapping.join(QLatin1Char('\n'))));
        const QStringList cut = test::cutTexts(*f.form2);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }
    int fields = 0;
    for (ui::Panel* block : f.blocks()) {
        for (QLineEdit* edit : block->findChildren<QLineEdit*>()) {
            QVERIFY(edit->text().startsWith(QStringLiteral("Представитель")) || edit->text().startsWith(QStringLiteral("Сведения")));
            QCOMPARE(edit->cursorPosition(), 0);
            fields += ui::tagOf(edit) == 300;
        }
    }
    QCOMPARE(fields, 17);
    // Tab through them, which selects each whole and shows its end: left, each shows its start.
    QApplication::setActiveWindow(f.form2.get());
    QVERIFY(QTest::qWaitForWindowActive(f.form2.get()));
    f.control("Ed_naz")->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 60; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    for (QLineEdit* edit : f.form2->findChildren<QLineEdit*>()) {
        if (edit != QApplication::focusWidget() && edit->isVisible() && edit->isEnabled()) // not the loaded path
            QVERIFY2(edit->cursorPosition() == 0, qPrintable(edit->text()));
    }

    // The description: whole lines only, low and high.
    auto* description = f.control<QPlainTextEdit>("M_opis");
    description->setCursorWidth(0); // the caret's ink is not a line's
    for (const bool focused : {false, true}) {
        if (focused)
            description->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const QList<int> bands =
            inkBands(description->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32));
        QVERIFY(!bands.isEmpty());
        QCOMPARE(bands.size(), focused ? 3 : 1);
        for (const int band : bands)
            QCOMPARE(band, bands.first());
    }

    // The anchor line keeps a clear space above the captions of the name and the description.
    QRect anchorLine;
    QList<QRect> captions;
    for (const test::TextPlace& place : test::textPlaces(*f.form2)) {
        if (place.what.startsWith(QStringLiteral("L_yakor ")))
            anchorLine = place.place;
        else if (place.what.startsWith(QStringLiteral("L_naz ")) || place.what.startsWith(QStringLiteral("L_opis ")))
            captions << place.place;
    }
    QVERIFY(!anchorLine.isEmpty());
    QCOMPARE(captions.size(), 2);
    for (const QRect& caption : captions)
        QVERIFY2(caption.top() - anchorLine.bottom() > 4,
                 qPrintable(QStringLiteral("%1 below %2").arg(caption.top()).arg(anchorLine.bottom())));
}

VORMID_TEST_MAIN(tst_EditingWindow)
#include "tst_EditingWindow.moc"
