// "Формировать" on a catalogue entry: a standard template is copied into the document
// folder; a client template opens the filling window.

#include "generation/GenerationFixture.h"
#include "util/DocxPackage.h"
#include "util/TestMain.h"

#include "app/TForm1.h"
#include "docx/DocxBuilder.h"
#include "store/JournalStore.h"
#include "store/TemplateStore.h"
#include "templates/Messages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace vormid;
using vormid::test::GenerationFixture;

namespace {

// Holds blanks to be filled by hand and an unreplaced `<q1>` mark, so a test can tell a plain copy
// from a document that went through value substitution.
engine::DocxBuilder standardDocument()
{
    engine::DocxBuilder builder;
    builder.header("Бланк");
    builder.paragraph("Доверенность № ____ на получение <q1>");
    builder.tableCell("Подпись ______");
    return builder;
}

// Only joins the path and creates nothing; the tests save a document here themselves when the
// click should find a source.
QString standardSource(const GenerationFixture& f, const QString& name)
{
    return f.templates() + QStringLiteral("/Стандартный пакет/") + name + QStringLiteral(".docx");
}

// Mirrors the source path under the document folder, with "Время " put before the name: "Бланк"
// becomes "Стандартный пакет/Время Бланк.docx".
QString standardCopy(const GenerationFixture& f, const QString& name)
{
    return f.documents() + QStringLiteral("/Стандартный пакет/Время ") + name + QStringLiteral(".docx");
}

} // namespace

// Qt Test runs the slots one by one and feeds each `_data` slot's rows to the slot of the same
// name. Each test builds its own GenerationFixture, so folders, register records, messages and
// queued answers do not carry over. Form_click is called directly or reached through key presses,
// and the outcome is then read from the disk, the register and the fixture's recorded messages.
class tst_FormClick : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copiesEveryKindButClient_data();
    void copiesEveryKindButClient();
    void copyFailureStopsBeforeTheFolder();
    void existingCopyReplacedOnlyWhenConfirmed();
    void copyRefusals_data();
    void copyRefusals();
    void clientOpensTheFillingWindow();
    void copyNotThroughALinkOutside();
    void documentFromTheKeyboardAlone();
};

void tst_FormClick::copiesEveryKindButClient_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("стандарт") << "стандарт";
    QTest::newRow("unknown kind") << "бланк";
    QTest::newRow("empty kind") << "";
    // "-" is not stored as a kind: it tells the test to skip addTemplate, so the source file
    // exists but the store was given no template of that name.
    QTest::newRow("no such template") << "-";
}

void tst_FormClick::copiesEveryKindButClient()
{
    QFETCH(QString, kind);
    GenerationFixture f;
    const QString name = QStringLiteral("Доверенность");
    if (kind != QLatin1String("-"))
        f.addTemplate(name, kind);
    standardDocument().save(QFile::encodeName(standardSource(f, name)).toStdString());
    // The click itself has to create this folder; if it were already there, the checks below would
    // prove less.
    QVERIFY(!QFileInfo::exists(f.documents() + QStringLiteral("/Стандартный пакет")));

    f.form1().Form_click(f.makeEntry(name));

    QVERIFY(QFileInfo::exists(standardCopy(f, name)));
    QCOMPARE(test::docxText(standardCopy(f, name)), test::docxText(standardSource(f, name)));
    // Two empty texts would also compare equal, so this pins real content and shows that the mark
    // was left as it was.
    QVERIFY(test::docxText(standardCopy(f, name)).contains(QStringLiteral("на получение <q1>")));
    // The whole listing is compared, so a leftover temporary file or a second copy fails the test
    // too.
    QCOMPARE(QDir(f.documents() + QStringLiteral("/Стандартный пакет")).entryList(QDir::Files),
             QStringList{QStringLiteral("Время ") + name + QStringLiteral(".docx")});
    QVERIFY(f.seams().messages.isEmpty());
    QVERIFY(f.seams().openedDocuments.isEmpty());
    QVERIFY(!f.form3().isVisible());
    // The copy is recorded in the register, without values.
    const QList<store::JournalEntry> recorded = f.form1().store().journal().list({}, 10);
    // The size is checked first because QCOMPARE leaves the function on failure, which keeps
    // `recorded[0]` from reading an empty list.
    QCOMPARE(recorded.size(), 1);
    QCOMPARE(recorded[0].documentName, QStringLiteral("Время ") + name);
    QCOMPARE(recorded[0].documentPath, standardCopy(f, name));
    QVERIFY(recorded[0].fields.isEmpty());
}

void tst_FormClick::copyFailureStopsBeforeTheFolder()
{
    GenerationFixture f;
    // The template is registered but no file is saved for it, so the copy has no source to read.
    f.addTemplate(QStringLiteral("Нет файла"), store::standardKind());

    ui::guarded([&] { f.form1().Form_click(f.makeEntry(QStringLiteral("Нет файла"))); });

    QCOMPARE(f.seams().messages.size(), 1);
    QVERIFY2(f.seams().lastMessage().contains(QStringLiteral("Нет файла.docx")), qPrintable(f.seams().lastMessage()));
    // A failed copy must not leave an empty folder behind, so a missing source has to be noticed
    // before the folder is made.
    QVERIFY(!QFileInfo::exists(f.documents() + QStringLiteral("/Стандартный пакет")));
    QCOMPARE(f.form1().store().journal().count(), 0);
}

// The copy made before may have been filled in since: it is replaced only when the user says so.
void tst_FormClick::existingCopyReplacedOnlyWhenConfirmed()
{
    GenerationFixture f;
    const QString name = QStringLiteral("Доверенность");
    f.addTemplate(name, store::standardKind());
    standardDocument().save(QFile::encodeName(standardSource(f, name)).toStdString());
    QVERIFY(QDir().mkpath(f.documents() + QStringLiteral("/Стандартный пакет")));
    // The text differs from the template's, so reading the file back tells whether it was kept or
    // replaced.
    engine::DocxBuilder().paragraph("заполненный бланк").save(QFile::encodeName(standardCopy(f, name)).toStdString());

    f.form1().Form_click(f.makeEntry(name)); // answered "Нет"
    QCOMPARE(f.seams().questions,
             QStringList{QStringLiteral("Документ «Время Доверенность» уже есть в папке «%1». Заменить его?")
                             .arg(f.documents() + QStringLiteral("/Стандартный пакет"))});
    QCOMPARE(test::docxText(standardCopy(f, name)), QStringLiteral("заполненный бланк\n"));
    // A declined replacement makes no document and so must add no record; the count of 1 further
    // down then belongs to the second click alone.
    QCOMPARE(f.form1().store().journal().count(), 0);

    // The answer has to be queued before the click, because the question is asked while Form_click
    // is running.
    f.seams().nextAnswers.enqueue(true);
    f.form1().Form_click(f.makeEntry(name));
    QCOMPARE(test::docxText(standardCopy(f, name)), test::docxText(standardSource(f, name)));
    QCOMPARE(f.form1().store().journal().count(), 1);
    QVERIFY(f.seams().messages.isEmpty());
}

// Each row breaks one condition and keeps the others valid, so the expected message can have only
// one cause.
void tst_FormClick::copyRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("templateFolderSet");
    QTest::addColumn<bool>("documentFolderSet");
    QTest::addColumn<QString>("message");

    QTest::newRow("no template folder") << "Бланк" << false << true
                                        << "Пожалуйста выберите папку для хранения шаблонов";
    QTest::newRow("no document folder") << "Бланк" << true << false
                                        << "Пожалуйста выберите папку для сохранения документов";
    // From "Стандартный пакет" inside the template folder, "../../Бланк" climbs two levels and
    // lands beside the template folder, not in it.
    QTest::newRow("name leaves the folder") << "../../Бланк" << true << true << templates::invalidNameMessage();
}

void tst_FormClick::copyRefusals()
{
    QFETCH(QString, name);
    QFETCH(bool, templateFolderSet);
    QFETCH(bool, documentFolderSet);
    QFETCH(QString, message);

    GenerationFixture f;
    // An empty string stands for a folder that has not been chosen.
    f.setSettings(templateFolderSet ? f.templates() : QString(), documentFolderSet ? f.documents() : QString());
    f.addTemplate(name, store::standardKind());
    // Saved under the plain name in every row, so in the two folder rows the source is present and
    // the unset folder is the only reason to refuse.
    standardDocument().save(QFile::encodeName(standardSource(f, QStringLiteral("Бланк"))).toStdString());
    // Taken after the setup is finished, so a later difference comes from the click. It holds
    // top-level names only, which is why the document folder is checked separately below.
    const QString before = QDir(f.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u',');

    // As the button runs it: a refusal may leave the handler as an error.
    ui::guarded([&] { f.form1().Form_click(f.makeEntry(name)); });

    // Comparing the whole list also demands that the user is told once, not twice.
    QCOMPARE(f.seams().messages, QStringList{message});
    QCOMPARE(QDir(f.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u','), before);
    QVERIFY(QDir(f.documents()).isEmpty());
}

void tst_FormClick::clientOpensTheFillingWindow()
{
    GenerationFixture f;
    f.addTemplate(QStringLiteral("Договор"), store::clientKind(),
                  {{QStringLiteral("Стороны"), {QStringLiteral("Исполнитель"), QStringLiteral("Заказчик")}}});

    // These start with values that fail the checks below, so a callback that never ran cannot pass
    // for a success.
    bool modal = false;
    QString shownName;
    int blocks = -1;
    // Queued before the click because Form_click does not return while the modal window is open;
    // the callback runs inside that window's event loop.
    QTimer::singleShot(0, &f.form3(), [&] {
        modal = f.form3().isVisible() && f.form3().isModal();
        shownName = f.control<QLabel>("L_name")->text();
        blocks = int(f.blocks().size());
        // Comes last, since it closes the window and the state above must be read while it is
        // still shown.
        f.click("Button4");
    });
    f.form1().Form_click(f.makeEntry(QStringLiteral("Договор")));

    QVERIFY(modal);
    QCOMPARE(shownName, QStringLiteral("Договор"));
    QCOMPARE(f.form3().doc(), QStringLiteral("Договор"));
    // One block holding two fields counts as 1, not 2.
    QCOMPARE(blocks, 1);
    QVERIFY(!f.form3().isVisible());
    QVERIFY(QDir(f.documents()).isEmpty());
    QVERIFY(f.seams().messages.isEmpty());
}

void tst_FormClick::copyNotThroughALinkOutside()
{
    GenerationFixture f;
    const QString name = QStringLiteral("Доверенность");
    f.addTemplate(name, store::standardKind());
    standardDocument().save(QFile::encodeName(standardSource(f, name)).toStdString());
    // The document folder's "Стандартный пакет" is a link to a folder beside it.
    const QString outside = f.root() + QStringLiteral("/чужая папка");
    // The target really exists, so a copy that followed the link could succeed and would show up
    // in the emptiness check at the end.
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(QFile::link(outside, f.documents() + QStringLiteral("/Стандартный пакет")));

    ui::guarded([&] { f.form1().Form_click(f.makeEntry(name)); });

    QCOMPARE(f.seams().messages.size(), 1);
    QVERIFY2(f.seams().lastMessage().contains(QStringLiteral("ведёт за пределы папки «%1»").arg(f.documents())),
             qPrintable(f.seams().lastMessage()));
    QVERIFY(QDir(outside).isEmpty());
}

namespace {

// A key pressed, or text typed, where the focus is, as a keyboard gives them.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Looked up anew for each key, because the previous one may have moved the focus.
    QWidget* focus = QApplication::focusWidget();
    // On failure QVERIFY returns from this helper only and the caller carries on, so loops that
    // call it must also test currentTestFailed().
    QVERIFY(focus);
    QTest::keyClick(focus, key, modifiers);
}

void type(const QString& text)
{
    for (const QChar c : text) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        // The character travels as the event's text, so Cyrillic letters, "№" and "«" need no key
        // code of their own.
        QTest::sendKeyEvent(QTest::Click, focus, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace

// A document from the catalogue without the mouse: a search typed, down into the list,
// Enter; the values typed, Tab to "Сохранить", Enter; Shift+Tab to "Отмена", Enter.
void tst_FormClick::documentFromTheKeyboardAlone()
{
    GenerationFixture f;
    engine::DocxBuilder document;
    document.paragraph("Поставщик <q1>, покупатель <q2>, товар <q3>.");
    // "Акт сверки" does not contain "пост", which gives the search an entry to leave out.
    f.addTemplate(QStringLiteral("Акт сверки"), store::clientKind(), {{QStringLiteral("Стороны"), {QStringLiteral("Сторона")}}});
    f.addClientTemplate(QStringLiteral("Договор поставки"),
                        {{QStringLiteral("Стороны"), {QStringLiteral("Поставщик"), QStringLiteral("Покупатель")}},
                         {QStringLiteral("Предмет"), {QStringLiteral("Товар")}}},
                        document);
    f.form1().show();
    // Key presses go to the focus widget, and there is one only while a window of the application
    // is active.
    QApplication::setActiveWindow(&f.form1());
    QVERIFY(QTest::qWaitForWindowActive(&f.form1()));

    bool filled = false;
    // Has to be queued before the keys below: the last Enter opens the modal window and comes back
    // only once it is closed.
    QTimer::singleShot(0, &f.form3(), [&] {
        QApplication::setActiveWindow(&f.form3());
        QVERIFY(QTest::qWaitForWindowActive(&f.form3()));
        QCOMPARE(QApplication::focusWidget(), f.control<QWidget>("Ed_naz")); // the document's name first
        type(QStringLiteral("Поставка № 1"));
        press(Qt::Key_Return);
        type(QStringLiteral("ООО «Ромашка»"));
        press(Qt::Key_Return);
        type(QStringLiteral("ИП Петров"));
        // The keypad's Enter has a key code different from Return, so both are tried for moving to
        // the next field.
        press(Qt::Key_Enter, Qt::KeypadModifier);
        type(QStringLiteral("гвозди"));
        // Stops at the button, or once a press has failed; without the second condition a lost
        // focus would loop forever.
        while (QApplication::focusWidget() != f.control<QWidget>("Button3") && !QTest::currentTestFailed())
            press(Qt::Key_Tab);
        press(Qt::Key_Return);
        // Read between saving and cancelling, so it is true only if the steps up to saving raised
        // no message.
        filled = f.seams().messages.isEmpty();
        while (QApplication::focusWidget() != f.control<QWidget>("Button4") && !QTest::currentTestFailed())
            press(Qt::Key_Tab, Qt::ShiftModifier);
        press(Qt::Key_Return);
        // If the keys did not close the window, it is closed here; otherwise its event loop would
        // keep the test from ending.
        if (f.form3().isVisible())
            f.form3().reject();
    });
    QCOMPARE(QApplication::focusWidget(), f.form1().findChild<QWidget*>(QStringLiteral("Ed_search")));
    type(QStringLiteral("пост"));
    press(Qt::Key_Return);
    press(Qt::Key_Down);
    press(Qt::Key_Return);

    QVERIFY(filled);
    QVERIFY2(f.seams().messages.isEmpty(), qPrintable(f.seams().messages.join(u'\n')));
    QVERIFY(!f.form3().isVisible());
    // The folder takes the template's name and the file the typed one, without the "Время " used
    // for standard copies.
    const QString saved = f.documents() + QStringLiteral("/Договор поставки/Поставка № 1.docx");
    QVERIFY(QFileInfo::exists(saved));
    // Marks are numbered across blocks in field order: `<q1>` and `<q2>` come from "Стороны", and
    // `<q3>` is the first field of "Предмет".
    QCOMPARE(test::docxText(saved), QStringLiteral("Поставщик ООО «Ромашка», покупатель ИП Петров, товар гвозди.\n"));
}

// The Q_OBJECT class is defined in a .cpp, so its generated moc code has to be included after the
// definition.
VORMID_TEST_MAIN(tst_FormClick)
#include "tst_FormClick.moc"
