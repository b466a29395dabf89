// Renaming a template from its catalogue entry: the edit, the store, the label and the
// template's document file, refused names, and failures that must leave everything as it was.

#include "app/TForm1.h"
#include "docx/DocxBuilder.h"
#include "templates/Messages.h"
#include "util/FakeSeams.h"
#include "util/TemplateWorkspace.h"
#include "util/TestMain.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <memory>

using namespace vormid;

namespace {

// Four templates: two client ones with their files, a standard one with its file in the
// standard subfolder, and a client one whose file is missing.
class Fixture
{
public:
    Fixture()
    {
        // The order of this list gives the indexes the tests use: 0 for "Договор", 1 for "Приказ",
        // 2 for "Без файла", 3 for "Акт". kNames repeats it, and a template added later by a test
        // becomes entry 4.
        workspace.addTemplates({{"Договор", "Аренда", store::clientKind()},
                                {"Приказ", "Кадры", store::standardKind()},
                                {"Без файла", "", store::clientKind()},
                                {"Акт", "Сверка", store::clientKind()}});
        workspace.chooseTemplateFolder();
        // The contents differ from file to file, so documents() shows which file now bears a name
        // as well as which names exist: "Договор аренды.docx=client" can only be the old
        // "Договор.docx" moved.
        writeDocument(QStringLiteral("Договор.docx"), "client");
        writeDocument(QStringLiteral("Стандартный пакет/Приказ.docx"), "standard");
        writeDocument(QStringLiteral("Акт.docx"), "act");
    }

    void writeDocument(const QString& relative, const QByteArray& bytes) const
    {
        QFile file(documentPath(relative));
        // A failed QVERIFY returns from this helper alone: the failure is recorded, but the
        // calling test runs on. The file is flushed and closed when it goes out of scope.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QString documentPath(const QString& relative) const
    {
        return workspace.templateFolder() + QLatin1Char('/') + relative;
    }

    QByteArray document(const QString& relative) const
    {
        QFile file(documentPath(relative));
        // A file that cannot be opened gives the marker "<missing>", so a comparison can tell it
        // from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // The template folder's documents, with their contents, in code-point order.
    QStringList documents() const
    {
        QStringList found;
        // "." is the template folder itself, whose files are listed by bare name; those of the
        // standard subfolder keep it as a prefix. Files in other subfolders are not listed.
        for (const QString& relative : {QStringLiteral("."), QStringLiteral("Стандартный пакет")}) {
            const QDir dir(documentPath(relative));
            for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
                const QString path = relative == QLatin1String(".") ? name : relative + QLatin1Char('/') + name;
                found << path + QLatin1Char('=') + QString::fromUtf8(document(path));
            }
        }
        // The directory's own sorting may follow the locale, and two folders are joined here, so
        // the whole list is sorted again by QString's plain comparison. Expected lists must be in
        // that same order.
        std::sort(found.begin(), found.end());
        return found;
    }

    QStringList storedNames() const
    {
        // A store of its own is opened on the database file for each call, so the names are those
        // really saved and not what the form has in memory. They are compared unsorted: a rename
        // must also keep the order of the catalogue.
        store::TemplateStore store(workspace.databasePath());
        QStringList names;
        for (const store::TemplateRow& row : store.list_templates(store::TemplateFilter::all()))
            names << row.name;
        return names;
    }

    void open()
    {
        // Kept apart from the constructor so that a test can first add templates, files or a
        // trigger for the form to meet. entries(), labels(), edit() and pressRename() use the form
        // and need this call before them.
        form = std::make_unique<TForm1>(workspace.path());
        form->show();
        // A widget has the focus only in the active window, and the tests check hasFocus(), so the
        // window is made active and waited for.
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    QList<QWidget*> entries() const
    {
        QList<QWidget*> found;
        // Entry k is the k-th ui::Panel among the direct children of the list, in the order
        // children() keeps them. The list is read again on every call, because the form may have
        // built new entries since.
        for (QObject* child : form->findChild<QWidget*>(QStringLiteral("P_examp_act"))->children()) {
            if (auto* entry = qobject_cast<ui::Panel*>(child))
                found << entry;
        }
        return found;
    }

    QStringList labels() const
    {
        QStringList shown;
        for (QWidget* entry : entries())
            shown << qobject_cast<QLabel*>(entry->children().at(1))->text();
        return shown;
    }

    // Finds the first line edit at any depth below the entry. The pointer lives as long as that
    // entry does, so ask again after anything that rebuilds the list.
    QLineEdit* edit(int k) const { return entries().at(k)->findChild<QLineEdit*>(); }

    // The pointer over entry k, then its "Изменить" clicked.
    void pressRename(int k) const
    {
        QWidget* entry = entries().at(k);
        QTest::mouseMove(entry, QPoint(5, 5));
        auto* izm = qobject_cast<QPushButton*>(entry->children().at(4));
        // The button was picked by position, so its text proves it is the right one. On a mismatch
        // the macro leaves the helper before the click, and the cast's null result must not occur,
        // as text() is called on it.
        QCOMPARE(izm->text(), QStringLiteral("Изменить"));
        QTest::mouseClick(izm, Qt::LeftButton);
    }

    // Declared before the form, hence destroyed after it: the form goes away while its workspace
    // still exists.
    test::TemplateWorkspace workspace;
    std::unique_ptr<TForm1> form;
};

// Types text of any script, as a keyboard would (QTest::keyClicks knows ASCII only).
void typeText(QWidget* widget, const QString& text)
{
    // One key press and release is sent for each QChar, and the edit takes its text from the
    // event, not from the key code. An empty text sends nothing, which is how the "empty" row
    // presses Enter in an untouched edit.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QStringList sorted(QStringList list)
{
    // Lets a data row list its documents in any order: "АКТ.docx=act" stands last in its row but
    // sorts before "Договор.docx=client", as documents() returns it.
    std::sort(list.begin(), list.end());
    return list;
}

// The state every test starts from. kNames is in catalogue order; kDocuments is already in the
// order documents() returns, so both can be compared directly. "Без файла" has no counterpart in
// kDocuments.
const QStringList kNames{"Договор", "Приказ", "Без файла", "Акт"};
const QStringList kDocuments{"Акт.docx=act", "Договор.docx=client", "Стандартный пакет/Приказ.docx=standard"};

} // namespace

class tst_Renaming : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rename_data();
    void rename();
    void leavingTheEditStoresNothing_data();
    void leavingTheEditStoresNothing();
    void menuDuringARenameMovesTheFocusOn();
    void refusedName_data();
    void refusedName();
    void storedNameOutsideTheFolder_data();
    void storedNameOutsideTheFolder();
    void refusalMessageTakingTheFocus_data();
    void refusalMessageTakingTheFocus();
    void failedRowUpdateGivesTheFileItsNameBack();
    void generatingAfterARenameUsesTheRenamedFile();
};

void tst_Renaming::rename_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("documents");

    QTest::newRow("client template")
        << 0 << "Договор аренды" << QStringList{"Договор аренды", "Приказ", "Без файла", "Акт"}
        << QStringList{"Акт.docx=act", "Договор аренды.docx=client", "Стандартный пакет/Приказ.docx=standard"};
    QTest::newRow("standard template")
        << 1 << "Приказ о приёме" << QStringList{"Договор", "Приказ о приёме", "Без файла", "Акт"}
        << QStringList{"Акт.docx=act", "Договор.docx=client", "Стандартный пакет/Приказ о приёме.docx=standard"};
    // With no file to move, the rename still succeeds and without a message, since rename()
    // expects none in any row.
    QTest::newRow("no document file: the store alone")
        << 2 << "Письмо" << QStringList{"Договор", "Приказ", "Письмо", "Акт"} << kDocuments;
    // The entry's own name must not be taken for a duplicate: Enter closes the edit quietly and
    // leaves the store and the file as they were.
    QTest::newRow("same name changes nothing") << 0 << "Договор" << kNames << kDocuments;
    // The blanks stay in the edit until Enter; what is stored and shown on the label is "Письмо".
    QTest::newRow("blanks around the name") << 2 << " Письмо  " << QStringList{"Договор", "Приказ", "Письмо", "Акт"}
                                            << kDocuments;
    // The duplicate check ignores letter case, as the "акт" row of refusedName_data shows, so it
    // has to leave out the template being renamed. The file must take the new case too.
    QTest::newRow("letter case only")
        << 3 << "АКТ" << QStringList{"Договор", "Приказ", "Без файла", "АКТ"}
        << QStringList{"Договор.docx=client", "Стандартный пакет/Приказ.docx=standard", "АКТ.docx=act"};
}

void tst_Renaming::rename()
{
    QFETCH(int, entry);
    QFETCH(QString, typed);
    QFETCH(QStringList, names);
    QFETCH(QStringList, documents);
    // Made before the fixture, so it is destroyed after the form and can take messages for as long
    // as the form lives.
    test::FakeSeams seams;
    Fixture f;
    f.open();

    f.pressRename(entry);
    QLineEdit* edit = f.edit(entry);
    QVERIFY(edit->isVisible());
    QVERIFY(edit->text().isEmpty()); // the current name is not copied in
    // The focus may arrive only after some events have been handled, so this waits for it instead
    // of checking once.
    QTRY_VERIFY(edit->hasFocus());

    typeText(edit, typed);
    QCOMPARE(edit->text(), typed);
    QCOMPARE(f.storedNames(), kNames); // nothing stored before Enter

    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(seams.messages, QStringList());
    QCOMPARE(f.storedNames(), names);
    QCOMPARE(f.documents(), sorted(documents));
    QStringList labels = kNames;
    labels[entry] = typed.trimmed();
    QCOMPARE(f.labels(), labels); // only this entry's label, in its place
    QVERIFY(edit->isHidden());
    QVERIFY(edit->text().isEmpty());
}

void tst_Renaming::leavingTheEditStoresNothing_data()
{
    // The word selects a branch in the test. "other" is the final else there, so a new row needs a
    // branch of its own before it.
    QTest::addColumn<QString>("how");
    QTest::newRow("Tab") << "tab";
    QTest::newRow("click on the search edit") << "click";
    QTest::newRow("closing every rename edit") << "nill_naz";
    QTest::newRow("another entry's Изменить") << "other";
}

void tst_Renaming::leavingTheEditStoresNothing()
{
    QFETCH(QString, how);
    test::FakeSeams seams;
    Fixture f;
    f.open();
    f.pressRename(0);
    QLineEdit* edit = f.edit(0);
    QTRY_VERIFY(edit->hasFocus());
    // A valid and unused name: if leaving the edit stored it by mistake, the store, the label and
    // the file name would all show it.
    typeText(edit, QStringLiteral("Новое имя"));

    if (how == QLatin1String("tab"))
        QTest::keyClick(edit, Qt::Key_Tab);
    else if (how == QLatin1String("click"))
        QTest::mouseClick(f.form->findChild<QWidget*>(QStringLiteral("Ed_search")), Qt::LeftButton);
    else if (how == QLatin1String("nill_naz"))
        f.form->nill_naz();
    else
        f.pressRename(1);

    // The pointer taken before leaving the edit is used again here, so this test relies on none of
    // the four ways rebuilding the entries.
    QVERIFY(edit->isHidden());
    QVERIFY(edit->text().isEmpty());
    QCOMPARE(f.storedNames(), kNames);
    QCOMPARE(f.labels(), kNames);
    QCOMPARE(f.documents(), kDocuments);
    QVERIFY(seams.messages.isEmpty());
    // Starting a second rename closes the first and opens an empty edit: the text typed for entry
    // 0 must not turn up in entry 1.
    if (how == QLatin1String("other")) {
        QVERIFY(f.edit(1)->isVisible());
        QVERIFY(f.edit(1)->text().isEmpty());
        QTRY_VERIFY(f.edit(1)->hasFocus());
    }
}

// "Шаблоны" while a rename edit has the focus: the list is built again, nothing is renamed,
// and the focus moves on to a control outside the list rather than being dropped with it.
void tst_Renaming::menuDuringARenameMovesTheFocusOn()
{
    test::FakeSeams seams;
    Fixture f;
    f.open();
    f.pressRename(0);
    QTRY_VERIFY(f.edit(0)->hasFocus());
    typeText(f.edit(0), QStringLiteral("Новое имя"));

    // Called directly rather than by a mouse click, so nothing moves the focus beforehand and the
    // edit still has it when its list is rebuilt. From here on f.edit(0) is the new entry's edit.
    f.form->P_exampClick();

    QCOMPARE(f.labels(), kNames);
    QVERIFY(f.edit(0)->isHidden());
    QCOMPARE(f.storedNames(), kNames);
    QWidget* focused = QApplication::focusWidget();
    // No focus widget at all would mean the focus was lost with the old edit. This is ruled out
    // first, since a null pointer is not inside the list either.
    QVERIFY(focused);
    QVERIFY(!f.form->findChild<QWidget*>(QStringLiteral("P_examp_act"))->isAncestorOf(focused));
    QVERIFY(seams.messages.isEmpty());
}

void tst_Renaming::refusedName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // the message, or the start of it

    QTest::newRow("empty") << "" << templates::invalidNameMessage();
    QTest::newRow("a slash") << "Договор/2024" << templates::invalidNameMessage();
    QTest::newRow("two dots") << ".." << templates::invalidNameMessage();
    // The test renames entry 0, and "Акт" is the name of entry 3; the next row shows that the
    // comparison ignores letter case.
    QTest::newRow("another template's name") << "Акт" << templates::duplicateNameMessage();
    QTest::newRow("another template's name in other case") << "акт" << templates::duplicateNameMessage();
    // No template is called "Лишний", so the name itself is acceptable; the refusal comes from the
    // file refusedName() puts there. Only the start of the message is given, as the rest depends
    // on the file.
    QTest::newRow("a file of that name in the way")
        << "Лишний" << QStringLiteral("Не удалось переименовать шаблон: файл «");
}

void tst_Renaming::refusedName()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    test::FakeSeams seams;
    Fixture f;
    // Written for every row, though only the last one runs into it, which is why each row expects
    // "Лишний.docx=stray" among the documents. It also proves that the file in the way was not
    // overwritten.
    f.writeDocument(QStringLiteral("Лишний.docx"), "stray");
    f.open();
    f.pressRename(0);
    QLineEdit* edit = f.edit(0);
    QTRY_VERIFY(edit->hasFocus());
    typeText(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);

    QCOMPARE(seams.messages.size(), 1);
    QVERIFY2(seams.lastMessage().startsWith(message), qPrintable(seams.lastMessage()));
    QCOMPARE(f.storedNames(), kNames);
    QCOMPARE(f.labels(), kNames);
    QCOMPARE(f.documents(), sorted(QStringList(kDocuments) << "Лишний.docx=stray"));
    // Still open with what was typed, so the user can correct it.
    QVERIFY(edit->isVisible());
    QCOMPARE(edit->text(), typed);
    QTRY_VERIFY(edit->hasFocus());

    // The refused text is still in the edit, so it is selected for the typing to replace it;
    // otherwise "Акт" would become "АктДоговор подряда".
    edit->selectAll();
    typeText(edit, QStringLiteral("Договор подряда"));
    // The Enter key of the keypad is a different key code from Return and has to store the name as
    // well. The message count stays at 1, so the second attempt was accepted.
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(seams.messages.size(), 1);
    QCOMPARE(f.storedNames(), QStringList({"Договор подряда", "Приказ", "Без файла", "Акт"}));
    QCOMPARE(f.document(QStringLiteral("Договор подряда.docx")), QByteArray("client"));
    QVERIFY(edit->isHidden());
}

void tst_Renaming::storedNameOutsideTheFolder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("file"); // where the stored name points, from the working directory

    // From an older or foreign catalogue: names that no window would have let through.
    QTest::newRow("client template") << store::clientKind() << "../Вне папки" << "Вне папки.docx";
    // A standard template's file lies one folder deeper, so its name needs one more ".." to reach
    // the same file. Both rows point at "Вне папки.docx" in the working directory, beside the
    // template folder.
    QTest::newRow("standard template") << store::standardKind() << "../../Вне папки" << "Вне папки.docx";
}

void tst_Renaming::storedNameOutsideTheFolder()
{
    QFETCH(QString, kind);
    QFETCH(QString, stored);
    QFETCH(QString, file);
    test::FakeSeams seams;
    Fixture f;
    // Added after the fixture's four, so it is entry 4, and before open(), so the form shows it.
    f.workspace.addTemplates({{stored, "", kind}});
    f.workspace.writeFile(file, "outside");
    f.open();

    f.pressRename(4);
    QLineEdit* edit = f.edit(4);
    QTRY_VERIFY(edit->hasFocus());
    // The new name is a valid one. The refusal can therefore come only from the stored name, whose
    // path leads out of the template folder, and the file there must be neither moved nor changed.
    typeText(edit, QStringLiteral("Внутри"));
    QTest::keyClick(edit, Qt::Key_Return);

    QCOMPARE(seams.messages, QStringList{templates::invalidNameMessage()});
    QCOMPARE(f.workspace.readFile(file), QByteArray("outside"));
    QCOMPARE(f.documents(), kDocuments);
    QCOMPARE(f.storedNames(), QStringList(kNames) << stored);
}

void tst_Renaming::refusalMessageTakingTheFocus_data()
{
    QTest::addColumn<bool>("realMessageBox");
    QTest::newRow("a message that takes the focus") << false;
    QTest::newRow("the real message box") << true;
}

void tst_Renaming::refusalMessageTakingTheFocus()
{
    QFETCH(bool, realMessageBox);
    test::FakeSeams seams;
    Fixture f;
    f.open();
    QStringList shown;
    // Without a message function set, the real message box is shown, which the second row needs.
    // Once installed, this takes the place of the fake seams, so the messages are gathered in
    // shown.
    ui::Seams showing;
    QTimer closer;
    if (realMessageBox) {
        // The real box, closed as soon as it is up; it runs its own event loop meanwhile.
        connect(&closer, &QTimer::timeout, &closer, [&shown] {
            // The timer repeats because the box may not be up at its first tick. With no modal
            // widget, or one of another class, the cast gives null and the tick does nothing.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown << box->text();
                box->done(0);
            }
        });
        // The key press below does not return while the box is open, so only something running in
        // the box's own event loop can close it.
        closer.start(20);
    } else {
        // A message that moves the focus elsewhere in the window while it is shown.
        showing.message = [&shown, &f](const QString& text) {
            shown << text;
            // Moving the focus to the search edit normally closes a rename, as
            // leavingTheEditStoresNothing() shows. While a refusal is being shown it must not, or
            // the typed name would be lost.
            f.form->findChild<QWidget*>(QStringLiteral("Ed_search"))->setFocus(Qt::MouseFocusReason);
        };
    }
    const ui::Seams previous = ui::installSeams(showing);

    f.pressRename(0);
    QLineEdit* edit = f.edit(0);
    QTRY_VERIFY(edit->hasFocus());
    typeText(edit, QStringLiteral("Акт"));
    QTest::keyClick(edit, Qt::Key_Return);
    // Put back before the checks below, since a failed check returns from the test and the message
    // function holds references to shown and f, which end with it.
    ui::installSeams(previous);

    QCOMPARE(shown, QStringList{templates::duplicateNameMessage()});
    QVERIFY(edit->isVisible());
    QCOMPARE(edit->text(), QStringLiteral("Акт"));
    // Back in the window, the focus is in the edit again.
    QCOMPARE(f.form->focusWidget(), edit);
    QApplication::setActiveWindow(f.form.get());
    QTRY_VERIFY(edit->hasFocus());
    QCOMPARE(edit->text(), QStringLiteral("Акт"));
}

void tst_Renaming::failedRowUpdateGivesTheFileItsNameBack()
{
    test::FakeSeams seams;
    Fixture f;
    {
        // The store refuses every update of the catalogue from now on.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("saboteur"));
        db.setDatabaseName(f.workspace.databasePath());
        QVERIFY(db.open());
        QSqlQuery query(db);
        // The trigger is part of the database file, so it also applies to the form's own
        // connection. RAISE(ABORT) makes the UPDATE fail with this text, while reading the
        // catalogue still works.
        QVERIFY2(query.exec(QStringLiteral("CREATE TRIGGER no_rename BEFORE UPDATE ON inform_examp "
                                           "BEGIN SELECT RAISE(ABORT, 'обновление запрещено'); END")),
                 qPrintable(query.lastError().text()));
        db.close();
    }
    // Must come after the block: db and query have to be destroyed first, because Qt warns about
    // removing a connection that is still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("saboteur"));
    f.open();

    f.pressRename(0);
    QLineEdit* edit = f.edit(0);
    QTRY_VERIFY(edit->hasFocus());
    typeText(edit, QStringLiteral("Договор аренды"));
    QTest::keyClick(edit, Qt::Key_Return);

    QCOMPARE(seams.messages.size(), 1);
    // The trigger's own text in the message proves that the failure came from the row update and
    // not from an earlier check of the name or the file.
    QVERIFY2(seams.lastMessage().contains(QStringLiteral("обновление запрещено")), qPrintable(seams.lastMessage()));
    QCOMPARE(f.storedNames(), kNames);
    // The client file is under "Договор.docx" again, and no "Договор аренды.docx" is left, so the
    // store and the folder still agree.
    QCOMPARE(f.documents(), kDocuments);
    QCOMPARE(f.labels(), kNames);
    QVERIFY(edit->isVisible());
    QCOMPARE(edit->text(), QStringLiteral("Договор аренды"));
}

void tst_Renaming::generatingAfterARenameUsesTheRenamedFile()
{
    test::FakeSeams seams;
    Fixture f;
    // Replaces the fixture's few bytes with a real document under the same path, so it is this
    // file that the rename of entry 1 moves. The UTF-16 path keeps the Cyrillic name intact
    // whatever the narrow encoding is.
    engine::DocxBuilder().paragraph("Приказ о приёме на работу").save(
        std::filesystem::path(f.documentPath(QStringLiteral("Стандартный пакет/Приказ.docx")).toStdU16String()));
    const QString documents = f.workspace.filePath(QStringLiteral("документы"));
    QVERIFY(QDir().mkpath(documents));
    // Names the folder for generated documents; the copy is looked for there at the end.
    f.workspace.writeFile(QStringLiteral("way_doc.txt"), documents.toUtf8() + "\r\n");
    f.open();

    f.pressRename(1);
    QLineEdit* edit = f.edit(1);
    QTRY_VERIFY(edit->hasFocus());
    typeText(edit, QStringLiteral("Приказ о приёме"));
    QTest::keyClick(edit, Qt::Key_Return);
    // A refused rename keeps its edit open, so a hidden one shows that the new name was accepted
    // before the document is generated.
    QVERIFY(edit->isHidden());

    // "Формировать" on the renamed entry copies the standard template under its new name.
    QWidget* entry = f.entries().at(1);
    QTest::mouseMove(entry, QPoint(5, 5));
    auto* generate = qobject_cast<QPushButton*>(entry->children().at(3));
    QCOMPARE(generate->text(), QStringLiteral("Формировать"));
    QTest::mouseClick(generate, Qt::LeftButton);
    QCOMPARE(seams.messages, QStringList());
    const QFileInfo copy(documents + QStringLiteral("/Стандартный пакет/Время Приказ о приёме.docx"));
    QVERIFY2(copy.isFile() && copy.size() > 0, qPrintable(copy.filePath()));
    // The form must not go on using the name it had read when it opened: a copy named after
    // "Приказ" would show that.
    QVERIFY(!QFileInfo::exists(documents + QStringLiteral("/Стандартный пакет/Время Приказ.docx")));
}

VORMID_TEST_MAIN(tst_Renaming)
#include "tst_Renaming.moc"
