// The application object and the program's start-up: an exception that leaves an event
// handler is shown to the user and the program goes on; Qt's own dialogs speak Russian;
// every window and message box uses one type; captions are exactly the windows' own.

#include "app/Startup.h"
#include "app/Ui.h"
#include "util/FakeSeams.h"
#include "util/ShownText.h"
#include "util/TestMain.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <memory>
#include <stdexcept>

namespace {

class Throwing : public QObject
{
public:
    int handled = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User) {
            ++handled;
            throw std::runtime_error("Не удалось прочитать «x.docx»");
        }
        return QObject::event(event);
    }
};

QStringList buttonTexts(const QWidget& dialog)
{
    QStringList texts;
    for (const QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->isVisibleTo(&dialog))
            texts << button->text();
    }
    texts.sort();
    return texts;
}

// The texts of a dialog's own that hold a Latin letter: its labels, its buttons and their
// tool tips.
QStringList latinTexts(const QWidget& dialog)
{
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&dialog))
            texts << label->text();
    }
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(&dialog))
            texts << button->text() << button->toolTip();
    }
    return texts.filter(latin);
}

} // namespace

class tst_VormidApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exceptionFromAnEventIsReported();
    void qtSpeaksRussian();
    void captionsAreNotDecorated();
    void standardDialogs_data();
    void standardDialogs();
    void messageBox();
};

void tst_VormidApplication::exceptionFromAnEventIsReported()
{
    vormid::test::FakeSeams seams;
    Throwing receiver;
    QEvent event(QEvent::User);
    QCOMPARE(QCoreApplication::sendEvent(&receiver, &event), false);
    QCOMPARE(seams.messages, QStringList{QStringLiteral("Не удалось прочитать «x.docx»")});

    // Posted events too, and the loop goes on with the next one.
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    QTRY_COMPARE(receiver.handled, 3);
    QCOMPARE(seams.messages.size(), 3);
}

void tst_VormidApplication::qtSpeaksRussian()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    QVERIFY2(QFileInfo::exists(folder + QStringLiteral("/qtbase_ru.qm")),
             qPrintable(QStringLiteral("no qtbase_ru.qm in %1: install qt6-translations-l10n (scripts/install-deps)")
                            .arg(folder)));
    // The standard buttons, and the line edit's context menu.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    QLineEdit edit;
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList actions;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            actions << action->text();
    }
    QVERIFY2(actions.first().contains(QStringLiteral("Отменить")), qPrintable(actions.join(QLatin1Char(' '))));
    // Dates and numbers, whatever the system's locale (the tests run under LANG=C too).
    QCOMPARE(QLocale().toString(QDate(2024, 12, 30), QStringLiteral("d MMMM yyyy")), QStringLiteral("30 декабря 2024"));
    QCOMPARE(QLocale().toString(2.5), QStringLiteral("2,5"));
}

void tst_VormidApplication::captionsAreNotDecorated()
{
    // The platform appends an application display name, when one is set, to every caption
    // ("Внесение шаблона — Ostrel"). Unset, the display name falls back to the
    // application's name.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    const QString displayName = QGuiApplication::applicationDisplayName();
    QCoreApplication::setApplicationName(name);
    QCOMPARE(displayName, QStringLiteral("probe"));
}

void tst_VormidApplication::standardDialogs_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("title");
    QTest::newRow("folder, from \"Выбрать\"") << true << "выбер";
    QTest::newRow("document, from \"Обзор\"") << false << "Открыть";
}

void tst_VormidApplication::standardDialogs()
{
    QFETCH(bool, folder);
    QFETCH(QString, title);
    // The real dialogs, as the windows open them: their captions and their own texts.
    QString shownTitle;
    QStringList buttons;
    QStringList latin;
    QStringList foreign;
    QStringList columns;
    // A folder to look into, with a folder and a document in it.
    QTemporaryDir start;
    QVERIFY(QDir(start.path()).mkdir(QStringLiteral("Договоры")));
    QFile document(start.filePath(QStringLiteral("Акт.docx")));
    QVERIFY(document.open(QIODevice::WriteOnly));
    document.write(QByteArray(3000, 'x'));
    document.close();
    const QString before = QDir::currentPath();
    QDir::setCurrent(start.path());
    QTimer::singleShot(0, this, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(qobject_cast<QFileDialog*>(dialog));
        shownTitle = dialog->windowTitle();
        buttons = buttonTexts(*dialog);
        latin = latinTexts(*dialog);
        foreign = vormid::test::foreignFonts(*dialog);
        // The size, kind and date of every entry in the list, once it has been read.
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(view);
        QTRY_VERIFY(view->model()->rowCount(view->rootIndex()) >= (folder ? 1 : 2));
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
            for (int column = 1; column < 4; ++column)
                columns << view->model()->index(row, column, view->rootIndex()).data().toString();
        }
        static_cast<QDialog*>(dialog)->reject();
    });
    if (folder)
        QCOMPARE(vormid::ui::chooseFolder(QStringLiteral("выбер"), start.path()), std::nullopt);
    else
        QCOMPARE(vormid::ui::chooseOpenFile(QStringLiteral("Документы (*.docx)")), std::nullopt);
    QDir::setCurrent(before);
    QCOMPARE(shownTitle, title);
    QVERIFY2(buttons.contains(QStringLiteral("Отмена")), qPrintable(buttons.join(QLatin1Char(' '))));
    QVERIFY2(latin.isEmpty(), qPrintable(latin.join(QLatin1Char('\n'))));
    QVERIFY2(columns.contains(QStringLiteral("Папка")), qPrintable(columns.join(QLatin1Char(' '))));
    // Latin letters only where the file's own name has them (its suffix).
    static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]"));
    columns.removeAll(QStringLiteral("Файл docx"));
    const QStringList latinColumns = columns.filter(latinWord);
    QVERIFY2(latinColumns.isEmpty(), qPrintable(latinColumns.join(QLatin1Char('\n'))));
    QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(QLatin1Char('\n'))));
}

void tst_VormidApplication::messageBox()
{
    // The real message box, as every message of the program shows.
    QString title;
    QStringList buttons;
    QStringList foreign;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        buttons = buttonTexts(*box);
        foreign = vormid::test::foreignFonts(*box);
        box->accept();
    });
    vormid::ui::showMessage(QStringLiteral("Вы не заполнили все поля"));
    QCOMPARE(title, QStringLiteral("Ostrel"));
    QCOMPARE(buttons, QStringList{QStringLiteral("ОК")}); // in Cyrillic letters, as the text around it
    QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(QLatin1Char('\n'))));
}

VORMID_TEST_MAIN(tst_VormidApplication)
#include "tst_VormidApplication.moc"
